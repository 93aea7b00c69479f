// One annealing chain: the move picker, the schedule's temperatures from sampled losses, and the
// Metropolis loop over the fast exact deltas.
#include "search/annealer.hpp"

#include "search/metropolis.hpp"

#include <algorithm>
#include <cmath>

namespace zelka {

namespace {

// Advances x in place by an odd constant and returns a mixed copy, so repeated calls on one
// variable give a stream of different words.
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The pairwise chain's parts of a Metropolis stretch: its picker, the exact change of a move by
// the adjacency form, and the move made.
template <class Adjacency>
struct pairwise_walker {
  annealer& chain;
  // Held by reference only: annealer_run passes a temporary, which lives until its run_with call
  // returns, so a walker must not outlast that call.
  const Adjacency& adjacency;
  // Filled by after and consumed by make, so make must follow the after call for the same move,
  // with no other change to the state between them.
  move_change change;
  struct move {
    int32_t i = 0;
    int32_t j = 0;
  };
  bool pick(move& m) { return pick_move(chain.state, chain.picker, chain.rng, &m.i, &m.j); }
  // Evaluates the move without making it; a rejected move therefore needs no undoing.
  float after(const move& m) {
    change = delta_kernel::change_of(chain.state, adjacency, m.i, m.j);
    return delta_fitness_after(chain.state, change);
  }
  float make(const move& m, float next) {
    delta_apply(chain.state, m.i, m.j, change);
    return next;
  }
  // Has to run while the image is still the best one: once make has altered it, the best could no
  // longer be copied.
  void leave_best() {
    std::copy(chain.state.image.begin(), chain.state.image.begin() + chain.state.context->source_vertices,
              chain.best.begin());
  }
};

template <class Adjacency>
anneal_counts run_with(annealer& chain, const Adjacency& adjacency, double t_begin, double t_end,
                       int64_t moves, std::chrono::steady_clock::time_point deadline,
                       const std::atomic<bool>* stop) {
  pairwise_walker<Adjacency> walker{chain, adjacency, {}};
  const anneal_counts c = metropolis_stretch<typename pairwise_walker<Adjacency>::move>(
      walker, chain.rng, chain.current, chain.best_fitness, chain.at_best, chain.recent_losses.data(),
      chain.recent_loss_count, t_begin, t_end, moves, deadline, stop);
  anneal_counts_add(chain.counts, c);
  return c;
}

}  // namespace

search_random::search_random(uint64_t seed) {
  uint64_t x = seed;
  // The four additions give four different inputs to a one-to-one mixing, so at most one word is
  // zero. An all-zero state, from which xoshiro would never leave, cannot arise even for seed 0.
  for (uint64_t& word : s_) word = splitmix64(x);
}

// Turns the weights into cumulative thresholds on a 32-bit draw. With weights 0.4, 0.2, 0.4 and
// every kind possible, swap_below is 1717986918 and unused_below 2576980377. When m equals n the
// unused weight drops out, both thresholds land near 2147483648, and the draws split evenly
// between swap and guided.
move_picker move_picker_make(const search_context& context, const move_mix& mix) {
  const int32_t n = context.source_vertices;
  const int32_t m = context.target_vertices;
  double swap = n >= 2 ? std::max(mix.swap, 0.0) : 0.0;
  double unused = m > n ? std::max(mix.unused, 0.0) : 0.0;
  double guided = !context.linked_sources.empty() && context.index->neighbours.size() > 0
                      ? std::max(mix.guided, 0.0)
                      : 0.0;
  move_picker picker;
  // With n = 1 there is nothing to swap, but m >= 2 leaves a vertex outside the image to move
  // onto.
  picker.any = n >= 1 && m >= 2;
  double total = swap + unused + guided;
  if (total <= 0.0) {
    // No weighted kind is possible: fall back to whatever uniform move exists.
    swap = 1.0;
    unused = 0.0;
    total = 1.0;
  }
  const double scale = 4294967296.0 / total;
  // The cap matters when one kind has all the weight: the product is then 2^32, which does not fit
  // in uint32_t.
  picker.swap_below = static_cast<uint32_t>(std::min(4294967295.0, swap * scale));
  picker.unused_below =
      guided == 0.0 ? 0xffffffffu : static_cast<uint32_t>(std::min(4294967295.0, (swap + unused) * scale));
  // A draw of exactly 0xffffffff still passes the >= tests, so the two flags below are what
  // finally rule a kind out.
  if (unused == 0.0 && guided == 0.0) picker.swap_below = 0xffffffffu;
  picker.unused = unused > 0.0;
  picker.guided = guided > 0.0;
  return picker;
}

bool pick_restricted_move(const delta_state& s, const move_picker& picker, search_random& rng, int32_t* i,
                          int32_t* j) {
  const search_context& cx = *s.context;
  const int32_t n = cx.source_vertices;
  const int32_t m = cx.target_vertices;
  const int32_t count = picker.movable_count;
  const auto kind = static_cast<uint32_t>(rng.next() >> 32);
  if (kind >= picker.unused_below && picker.guided) {
    const pair_index& index = *cx.index;
    const int32_t u = picker.movable[rng.below(count)];
    int32_t p = 0;
    // A movable vertex may have no G neighbour, unlike those in linked_sources, and guided_partner
    // needs one. A partner at p >= n is outside the image and free to take; one below n would be
    // displaced, so it must be movable too.
    if (index.source_offsets[u + 1] > index.source_offsets[u] && guided_partner(s, u, rng, &p) && p != u &&
        (p >= n || picker.movable_flag[p] != 0)) {
      *i = u;
      *j = p;
      return true;
    }
  } else if ((kind >= picker.swap_below && picker.unused) || (count < 2 && m > n)) {
    *i = picker.movable[rng.below(count)];
    *j = n + rng.below(m - n);
    return true;
  }
  if (count < 2) return false;
  const int32_t a = rng.below(count);
  int32_t b = rng.below(count - 1);
  // Skipping over a gives a uniform pair of different entries without redrawing: with count 5 and
  // a = 2, b is drawn from 0..3, where 0 and 1 stay and 2 and 3 become 3 and 4.
  if (b >= a) ++b;
  *i = picker.movable[a];
  *j = picker.movable[b];
  return true;
}

double temperature_for_acceptance(const std::vector<double>& losses, double acceptance) {
  if (losses.empty() || !(acceptance > 0.0 && acceptance < 1.0)) return 0.0;
  // At most this many losses, evenly strided, decide: the answer is a mean over them.
  constexpr std::size_t most = 4096;
  // Rounded up so that no more than 4096 are used: 10000 losses give stride 3 and 3334 samples.
  const std::size_t stride = (losses.size() + most - 1) / most;
  double smallest = losses[0];
  double sum = 0.0;
  std::size_t used = 0;
  for (std::size_t k = 0; k < losses.size(); k += stride) {
    smallest = std::min(smallest, losses[k]);
    sum += losses[k];
    ++used;
  }
  const auto share_at = [&](double t) {
    double total = 0.0;
    for (std::size_t k = 0; k < losses.size(); k += stride) total += std::exp(-losses[k] / t);
    return total / static_cast<double>(used);
  };
  // The share grows with the temperature, lies below exp(-smallest / T) and, by Jensen's
  // inequality, above exp(-mean / T): the answer lies between the two temperatures where those
  // bounds equal the share. Bisection on the logarithm.
  const double depth = -std::log(acceptance);
  // Needs losses above zero, since a zero would send this bound to minus infinity. If all losses
  // are equal, the bounds coincide and the loop has nothing to do: losses of 0.02 at acceptance
  // 0.5 give 0.02 / 0.693, about 0.0289.
  double lo = std::log(smallest / depth);
  double hi = std::log(sum / static_cast<double>(used) / depth);
  for (int k = 0; k < 40 && hi - lo > 1e-9; ++k) {
    const double mid = 0.5 * (lo + hi);
    // Too few accepted means too cold, so the answer lies above mid.
    if (share_at(std::exp(mid)) < acceptance) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return std::exp(0.5 * (lo + hi));
}

// Every move is judged from the same state, though rng advances. Moves that keep or raise the
// fitness are dropped, so the result may be shorter than samples, or empty, for which
// temperature_for_acceptance gives 0, a temperature annealer_run does not accept.
std::vector<double> sample_losses(const delta_state& state, const move_picker& picker, search_random& rng,
                                  int32_t samples) {
  std::vector<double> losses;
  const float current = delta_state_fitness(state);
  for (int32_t k = 0; k < samples; ++k) {
    int32_t i = 0;
    int32_t j = 0;
    if (!pick_move(state, picker, rng, &i, &j)) break;
    const float next = delta_fitness_after(state, delta_of(state, i, j));
    if (next < current) losses.push_back(static_cast<double>(current) - static_cast<double>(next));
  }
  return losses;
}

void annealer_start(annealer& chain, const search_context& context, const move_mix& mix,
                    const std::vector<int32_t>& perm, uint64_t seed) {
  delta_state_init(chain.state, context, perm);
  chain.current = delta_state_fitness(chain.state);
  chain.rng = search_random(seed);
  // A fresh picker has no movable list, so any restriction to certain vertices must be set again
  // after each start.
  chain.picker = move_picker_make(context, mix);
  chain.kernel = search_kernel_choose(context);
  // This also fixes the size of best, on which the later std::copy calls rely, as they do not
  // resize it.
  chain.best.assign(chain.state.image.begin(), chain.state.image.begin() + context.source_vertices);
  chain.best_fitness = chain.current;
  chain.at_best = true;
  chain.counts = anneal_counts{};
  chain.recent_losses.assign(static_cast<std::size_t>(recent_loss_capacity), 0.0);
  chain.recent_loss_count = 0;
}

std::vector<double> annealer_recent_losses(const annealer& chain) {
  // The count may run past the capacity once the ring has wrapped; from then on every slot is
  // filled, and the slots are returned in storage order, not by age.
  const auto filled = static_cast<std::size_t>(std::min(chain.recent_loss_count, recent_loss_capacity));
  return std::vector<double>(chain.recent_losses.begin(),
                             chain.recent_losses.begin() + static_cast<std::ptrdiff_t>(filled));
}

void annealer_flush_best(annealer& chain) {
  // When at_best is false, the state is no longer the best, and copying it would overwrite the
  // better image.
  if (!chain.at_best) return;
  std::copy(chain.state.image.begin(), chain.state.image.begin() + chain.state.context->source_vertices,
            chain.best.begin());
}

void annealer_reset(annealer& chain, const std::vector<int32_t>& perm) {
  // Must come before the state is rebuilt, which would lose a best image not yet copied.
  annealer_flush_best(chain);
  delta_state_init(chain.state, *chain.state.context, perm);
  chain.current = delta_state_fitness(chain.state);
  chain.at_best = false;
  // Strictly greater, so on a tie the earlier best image stays.
  if (chain.current > chain.best_fitness) {
    chain.best_fitness = chain.current;
    chain.at_best = true;
    annealer_flush_best(chain);
  }
}

// Reads chain.best, which can lag behind the state while at_best is true, so call
// annealer_flush_best first. For a best of {3, 0} and four H vertices the result is {3, 0, 1, 2}.
std::vector<int32_t> annealer_best_permutation(const annealer& chain) {
  const search_context& context = *chain.state.context;
  std::vector<int32_t> perm(chain.best);
  std::vector<uint8_t> used(static_cast<std::size_t>(context.target_vertices), 0);
  for (int32_t h : chain.best) used[static_cast<std::size_t>(h)] = 1;
  for (int32_t h = 0; h < context.target_vertices; ++h)
    if (!used[static_cast<std::size_t>(h)]) perm.push_back(h);
  return perm;
}

anneal_counts annealer_run(annealer& chain, double t_begin, double t_end, int64_t moves,
                           std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop) {
  if (chain.state.context->settings->has_node_matrix != 0) {
    // Drop the rounding of the node deltas: the chain continues from its exact node sum.
    annealer_flush_best(chain);
    delta_state_refresh_node_sum(chain.state);
    chain.current = delta_state_fitness(chain.state);
  }
  const target_adjacency& adjacency = chain.state.context->adjacency;
  // The row lookup is a template argument of run_with, so this choice is made once per stretch and
  // not on every move. The marks kernel takes precedence over the adjacency's dense or hashed
  // form.
  if (chain.kernel == search_kernel::marks)
    return run_with(chain, delta_kernel::marked_rows(chain.state), t_begin, t_end, moves, deadline, stop);
  if (adjacency.dense)
    return run_with(chain, delta_kernel::dense_rows(adjacency), t_begin, t_end, moves, deadline, stop);
  return run_with(chain, delta_kernel::hashed_rows(adjacency), t_begin, t_end, moves, deadline, stop);
}

}  // namespace zelka
