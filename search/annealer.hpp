// One simulated-annealing chain on the fast exact moves: its generator, its mix of move kinds, its
// temperature schedule and the run of one stretch of moves between two temperatures.
#pragma once

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <vector>

#include "search/delta_state.hpp"

namespace zelka {

// xoshiro256** seeded through splitmix64: fast, small, and the same stream on every machine.
class search_random {
 public:
  explicit search_random(uint64_t seed = 0);
  uint64_t next() {
    const uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 45);
    return result;
  }
  // Uniform in 0 .. bound-1 (bound > 0), by the multiply-shift of the top 32 bits.
  int32_t below(int32_t bound) {
    return static_cast<int32_t>(((next() >> 32) * static_cast<uint64_t>(static_cast<uint32_t>(bound))) >> 32);
  }
  // Uniform in (0, 1): never 0, so its logarithm is finite.
  double open_fraction() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53; }

 private:
  uint64_t s_[4];
};

// The natural logarithm of x in (0, 1] to about 1e-7, from the exponent and a short series:
// machine-independent and several times cheaper than std::log.
inline double fast_log(double x) {
  const auto bits = std::bit_cast<uint64_t>(x);
  const auto exponent = static_cast<int32_t>((bits >> 52) & 0x7ff) - 1023;
  // Mantissa m in [1, 2), brought into [sqrt(1/2), sqrt(2)) so that the series converges fast.
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
  int32_t e = exponent;
  if (m > 1.4142135623730951) {
    m *= 0.5;
    ++e;
  }
  const double t = (m - 1.0) / (m + 1.0);
  const double t2 = t * t;
  const double series = t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0 + t2 * (2.0 / 9.0)))));
  return static_cast<double>(e) * 0.6931471805599453 + series;
}

// Shares of the move kinds (any non-negative weights): exchanging the images of two G vertices,
// moving a G vertex onto an H vertex outside the image, and a guided move that takes a G
// neighbour z of the moved vertex and sends it next to z's image (onto a random H neighbour of it,
// by a swap when that vertex is an image, a move otherwise).
struct move_mix {
  double swap = 0.4;
  double unused = 0.2;
  double guided = 0.4;
};

// A chain's move picker: the mix's cumulative thresholds over 32-bit draws, with the kinds a pair
// of networks cannot offer given no weight.
struct move_picker {
  uint32_t swap_below = 0;    // draws below this: a swap
  uint32_t unused_below = 0;  // then, below this: a move onto an unused vertex; the rest guided
  bool unused = false;        // moves onto unused vertices exist and have weight
  bool guided = false;        // guided moves exist and have weight
  bool any = false;           // false: no move exists (|V(G)| = 0, or nothing to exchange)
  // When set, only these G vertices move (the others keep their images): movable lists them,
  // movable_flag[i] is 1 for each of them (|V(G)| entries). Not owned; at least two of them, or one
  // with an H vertex outside the image to move onto.
  const int32_t* movable = nullptr;
  const uint8_t* movable_flag = nullptr;
  int32_t movable_count = 0;
};
move_picker move_picker_make(const search_context& context, const move_mix& mix);

// The guided move's partner of G vertex u (which has a G neighbour): a G neighbour z of u at
// random, then an H neighbour h of z's image at random; false when that image has no H neighbour,
// else the position of h in *p (u's partner when p != u).
[[gnu::always_inline]] inline bool guided_partner(const delta_state& s, int32_t u, search_random& rng,
                                                  int32_t* p) {
  const pair_index& index = *s.context->index;
  const int32_t g_first = index.source_offsets[u];
  const int32_t z = index.source_neighbours[static_cast<std::size_t>(
      g_first + rng.below(index.source_offsets[u + 1] - g_first))];
  const int32_t y = s.image[static_cast<std::size_t>(z)];
  const int32_t h_first = index.offsets[y];
  const int32_t h_degree = index.offsets[y + 1] - h_first;
  if (h_degree <= 0) return false;
  const int32_t h = index.neighbours[static_cast<std::size_t>(h_first + rng.below(h_degree))];
  *p = s.position[static_cast<std::size_t>(h)];
  return true;
}

// pick_move when only picker.movable move: the same kinds and shares, each drawn among them (a
// guided move whose target is held falls back to a uniform one).
bool pick_restricted_move(const delta_state& s, const move_picker& picker, search_random& rng, int32_t* i,
                          int32_t* j);

// Picks one move (i < |V(G)|, j != i) for the state; false when none exists.
[[gnu::always_inline]] inline bool pick_move(const delta_state& s, const move_picker& picker,
                                             search_random& rng, int32_t* i, int32_t* j) {
  const search_context& cx = *s.context;
  const int32_t n = cx.source_vertices;
  const int32_t m = cx.target_vertices;
  if (!picker.any) return false;
  if (picker.movable != nullptr) return pick_restricted_move(s, picker, rng, i, j);
  const auto kind = static_cast<uint32_t>(rng.next() >> 32);
  if (kind >= picker.unused_below && picker.guided) {
    // Guided: a linked G vertex u and one of its G neighbours z; u goes next to z's image.
    const int32_t u = cx.linked_sources[static_cast<std::size_t>(
        rng.below(static_cast<int32_t>(cx.linked_sources.size())))];
    int32_t p = 0;
    if (guided_partner(s, u, rng, &p) && p != u) {
      *i = u;
      *j = p;
      return true;
    }
    // Nothing to guide by: fall back to a uniform move below.
  } else if (kind >= picker.swap_below && picker.unused) {
    *i = rng.below(n);
    *j = n + rng.below(m - n);
    return true;
  }
  if (n >= 2) {
    *i = rng.below(n);
    int32_t v = rng.below(n - 1);
    *j = v >= *i ? v + 1 : v;
  } else {
    *i = 0;
    *j = 1 + rng.below(m - 1);
  }
  return true;
}

// The temperature at which a share `acceptance` (in (0, 1)) of the given worsening fitness losses
// (all > 0) would be accepted by the Metropolis rule: the mean of exp(-loss / T) equals the share.
// 0 when losses is empty.
double temperature_for_acceptance(const std::vector<double>& losses, double acceptance);

// Fitness losses of `samples` random moves (by the picker) from the state that would lower the
// fitness; the state is not changed.
std::vector<double> sample_losses(const delta_state& state, const move_picker& picker, search_random& rng,
                                  int32_t samples);

// Counters of a stretch of moves.
struct anneal_counts {
  int64_t moves = 0;
  int64_t accepted = 0;
  int64_t worsening = 0;           // moves that would lower the fitness
  int64_t worsening_accepted = 0;  // of which accepted
};

// One chain: its state, fitness, generator, and the best image seen (the first |V(G)| entries;
// kept lazily: copied when the chain leaves a best state, so at_best means the state itself is the
// best so far).
struct annealer {
  delta_state state;
  float current = 0.0f;
  search_random rng;
  move_picker picker;
  search_kernel kernel = search_kernel::matrix;  // search_kernel_choose of the context at the start
  std::vector<int32_t> best;
  float best_fitness = 0.0f;
  bool at_best = true;
  anneal_counts counts;  // since the chain started
  // The fitness losses of the last recent_loss_capacity worsening moves the chain evaluated (a
  // ring; recent_loss_count of them filled), from which the schedule can read its temperature.
  std::vector<double> recent_losses;
  int64_t recent_loss_count = 0;
};

inline constexpr int64_t recent_loss_capacity = 4096;  // a power of two

// The filled part of a chain's ring of recent losses.
std::vector<double> annealer_recent_losses(const annealer& chain);

// Starts a chain from perm (a permutation of degree |V(H)|) with the given generator seed.
void annealer_start(annealer& chain, const search_context& context, const move_mix& mix,
                    const std::vector<int32_t>& perm, uint64_t seed);

// Moves the chain to perm, keeping its generator and its best (updated when perm is better).
void annealer_reset(annealer& chain, const std::vector<int32_t>& perm);

// Writes the best image into chain.best when the state itself is the best (at_best).
void annealer_flush_best(annealer& chain);

// The full best permutation of a chain: its best image followed by the H vertices outside it, in
// increasing order.
std::vector<int32_t> annealer_best_permutation(const annealer& chain);

// One stretch of Metropolis moves: the temperature falls geometrically from t_begin to t_end over
// the stretch, which ends after `moves` moves (moves > 0) or, with moves = 0, at `deadline`
// (the clock read every 1024 moves; the temperature follows the clock). With stop given, the
// stretch also ends at the first block of 1024 moves that begins with *stop true. Returns its
// counts (also added to chain.counts). Temperatures must be positive.
anneal_counts annealer_run(annealer& chain, double t_begin, double t_end, int64_t moves,
                           std::chrono::steady_clock::time_point deadline,
                           const std::atomic<bool>* stop = nullptr);

}  // namespace zelka
