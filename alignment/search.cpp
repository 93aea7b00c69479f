// Hill climbing and simulated annealing over the exact move deltas.
#include "alignment/search.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelka {

namespace {

// Uniform integer in 0 .. bound-1 from a 31-bit draw.
int32_t below(random_source& rng, int32_t bound) {
  // bound must be above 0. A draw of 10 with a bound of 4 gives 2.
  return static_cast<int32_t>(static_cast<uint32_t>(rng.draw()) % static_cast<uint32_t>(bound));
}

// Uniform fraction in [0, 1) from two draws.
double fraction(random_source& rng) {
  const auto hi = static_cast<uint64_t>(rng.draw());
  const auto lo = static_cast<uint64_t>(rng.draw());
  return static_cast<double>((hi << 22) ^ lo) / 4611686018427387904.0;  // 2^62
}

}  // namespace

bool move_pick(const move_state& state, random_source& rng, int32_t* i, int32_t* j) {
  const pair_index& index = *state.index;
  const int32_t n = index.source_vertices;
  const int32_t m = index.target_vertices;
  // With n and m both 1, i and j could only be 0 and the redraw loop at the end would not finish,
  // so this case is turned away first.
  if (n == 0 || m < 2) return false;
  const int32_t* image = state.perm->values.data();
  *i = below(rng, n);
  if (rng.draw() & 1) {
    // Guided: next to the image of a G neighbour of i.
    const int32_t gfirst = index.source_offsets[*i];
    const int32_t gdegree = index.source_offsets[*i + 1] - gfirst;
    if (gdegree > 0) {
      const int32_t z = index.source_neighbours[static_cast<std::size_t>(gfirst + below(rng, gdegree))];
      const int32_t y = image[z];
      const int32_t hfirst = index.offsets[y];
      const int32_t hdegree = index.offsets[y + 1] - hfirst;
      if (hdegree > 0) {
        const int32_t h = index.neighbours[static_cast<std::size_t>(hfirst + below(rng, hdegree))];
        // position leads from an H vertex back to the place that holds it as image, so exchanging
        // i with p gives i the image h.
        const int32_t p = state.position[static_cast<std::size_t>(h)];
        // p equals i when h is already the image of i. That exchange would change nothing, so the
        // pick falls through to the uniform draw, as it does when a vertex has no neighbours.
        if (p != *i) {
          *j = p;
          return true;
        }
      }
    }
  }
  do {
    *j = below(rng, m);
  } while (*j == *i);
  return true;
}

// Rejected exchanges are rolled back with the same i, j and delta, so current stays the fitness of
// the permutation between attempts. Equal fitness is kept, which lets the climb drift across
// plateaus.
void local_search(alignment& a, const pair_index& index, const carrier& settings, int32_t attempts,
                  random_source& rng, move_state& state) {
  if (attempts <= 0) return;
  move_state_init(state, index, settings, *a.perm);
  float current = move_fitness(state);
  for (int32_t k = 0; k < attempts; ++k) {
    int32_t i = 0;
    int32_t j = 0;
    if (!move_pick(state, rng, &i, &j)) return;
    const move_delta d = move_exchange(state, i, j);
    const float next = move_fitness(state);
    // NaN fitness (no edges to measure by) never counts as an improvement.
    if (next >= current) {
      current = next;
    } else {
      move_undo(state, i, j, d);
    }
  }
}

anneal_result anneal(permutation& perm, const pair_index& index, const carrier& settings,
                     std::chrono::steady_clock::time_point deadline, random_source& rng) {
  using clock = std::chrono::steady_clock;
  anneal_result result;
  move_state state;
  move_state_init(state, index, settings, perm);
  float current = move_fitness(state);
  result.fitness = current;
  // A fitness that is not finite gives no scale for a temperature, so perm stays as it came and
  // the result carries that value.
  if (!std::isfinite(current)) return result;

  // Sample worsening deltas to set the scale of the temperature.
  double worse_sum = 0.0;
  int32_t worse_count = 0;
  for (int32_t k = 0; k < 2000; ++k) {
    int32_t i = 0;
    int32_t j = 0;
    if (!move_pick(state, rng, &i, &j)) return result;
    const move_delta d = move_exchange(state, i, j);
    const float next = move_fitness(state);
    if (next < current) {
      worse_sum += current - next;
      ++worse_count;
    }
    // Rolling back each sample measures all losses from the same start, and the search then begins
    // from there.
    move_undo(state, i, j, d);
  }
  // Dividing by ln 2 makes exp(-loss / t0) equal 1/2 at the mean loss: a mean of 0.00693 gives a
  // t0 of about 0.01. With no loss sampled, 1e-6 keeps the later divisions away from zero.
  const double t0 = worse_count > 0 ? (worse_sum / worse_count) / std::log(2.0) : 1e-6;
  const double t_end = t0 * 1e-3;
  result.start_temperature = t0;

  std::vector<int32_t> best(perm.values);
  float best_fitness = current;
  const clock::time_point start = clock::now();
  const double span = std::chrono::duration<double>(deadline - start).count();
  double temperature = t0;
  for (int64_t step = 0;; ++step) {
    // The clock is read once per 1024 moves, step 0 included, so the temperature changes in steps
    // and the run can pass the deadline by part of a batch.
    if ((step & 1023) == 0) {
      const clock::time_point now = clock::now();
      if (now >= deadline || span <= 0) break;
      const double progress = std::chrono::duration<double>(now - start).count() / span;
      // Halfway through the span the factor is 0.001^0.5, so the temperature is about 0.032 of t0.
      temperature = t0 * std::pow(t_end / t0, progress);
    }
    int32_t i = 0;
    int32_t j = 0;
    if (!move_pick(state, rng, &i, &j)) break;
    const move_delta d = move_exchange(state, i, j);
    const float next = move_fitness(state);
    ++result.moves;
    if (next >= current || fraction(rng) < std::exp((next - current) / temperature)) {
      current = next;
      if (current > best_fitness) {
        best_fitness = current;
        best = perm.values;
      }
    } else {
      move_undo(state, i, j, d);
    }
  }
  // The walk may have ended on a worse permutation than the best it passed, so perm is overwritten
  // here.
  perm.values = best;
  result.fitness = best_fitness;
  return result;
}

void polish(alignment& a, const pair_index& index, const carrier& settings, double seconds, worker_pool& pool,
            uint32_t seed) {
  if (seconds <= 0) return;
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  const auto annealers = static_cast<std::size_t>(pool.size());
  // Annealers work on separate copies and write to their own slots of perms and results, so they
  // need no lock between them.
  std::vector<permutation> perms(annealers, *a.perm);
  std::vector<anneal_result> results(annealers);
  pool.run_each([&](int32_t k) {
    worker_random rng(seed ^ static_cast<uint32_t>(k));
    results[k] = anneal(perms[k], index, settings, deadline, rng);
  });
  std::size_t best = 0;
  for (std::size_t k = 1; k < results.size(); ++k) {
    if (results[k].fitness > results[best].fitness) best = k;
  }
  // Keep the start when no annealer found anything at least as good.
  move_state start;
  move_state_init(start, index, settings, *a.perm);
  // The comparison is false for NaN, so a permutation without a measurable fitness is left as it
  // was.
  if (results[best].fitness >= move_fitness(start)) a.perm->values = perms[best].values;
}

void polish(alignment& a, const pair_index& index, const carrier& settings, double seconds, int32_t threads,
            uint32_t seed) {
  if (seconds <= 0 || threads < 1) return;
  worker_pool pool(threads);
  polish(a, index, settings, seconds, pool, seed);
}

}  // namespace zelka
