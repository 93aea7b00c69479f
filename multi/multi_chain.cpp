// The annealing chain of a multiple alignment: picking one network's move, and the Metropolis
// loop over the exact deltas.
#include "multi/multi_chain.hpp"

#include "search/metropolis.hpp"

#include <algorithm>
#include <cmath>

namespace zelka {

namespace {

using multi_kernel::at;

// A protein of all networks at random: its network and number.
inline void pick_protein(const multi_picker& picker, search_random& rng, int32_t* network, int32_t* protein) {
  // At least 1 here: multi_pick_move returns early unless some network has a protein.
  const uint64_t total = static_cast<uint64_t>(picker.total);
  // Multiplying the high 32 bits by total and keeping the upper half maps the draw to 0 .. total -
  // 1 without a division. The product fits 64 bits only while total is below 2^32, hence the other
  // branch. With total = 10, a high half of 2^31 gives 5.
  const uint64_t draw = total <= 0xffffffffull ? ((rng.next() >> 32) * total) >> 32 : rng.next() % total;
  // first holds running protein counts, so larger networks are picked more often and empty ones
  // are passed over. With first = {0, 3, 8}, draw 5 is protein 2 of network 1.
  int32_t i = 0;
  while (static_cast<uint64_t>(picker.first[at(i) + 1]) <= draw) ++i;
  *network = i;
  *protein = static_cast<int32_t>(static_cast<int64_t>(draw) - picker.first[at(i)]);
}

// The multiple chain's parts of a Metropolis stretch: its picker, the exact change of a move by
// marks, and the move made (the chain's fitness then the state's mean afresh, which never drifts).
struct multi_walker {
  multi_chain& chain;
  bool pick(multi_move& m) { return multi_pick_move(chain.state, chain.picker, chain.rng, &m); }
  double after(const multi_move& m) {
    multi_kernel::change_of_marks(chain.state, m, chain.change);
    return chain.change.fitness_after;
  }
  // Applies chain.change as after left it, so the move made must be the one priced last.
  double make(const multi_move& m, double) {
    multi_delta_apply(chain.state, m, chain.change);
    return chain.state.fitness;
  }
  // best.slots is brought up to date only when the chain moves away from its best, which saves a
  // copy at each improvement. The copy has to happen before the state changes.
  void leave_best() { chain.best.slots = chain.state.slots; }
};

}  // namespace

// Turns the weights into cumulative thresholds on a 32-bit draw. Weights swap 1, unused 1, guided
// 2 give swap_below = 2^30 and unused_below = 2^31; draws from there up are guided.
multi_picker multi_picker_make(const multi_model& model, const move_mix& mix) {
  multi_picker picker;
  picker.first.push_back(0);
  bool linked = false;
  for (const multi_network& n : model.networks) {
    picker.first.push_back(picker.first.back() + n.vertices);
    picker.any = picker.any || (n.vertices >= 1 && model.slots >= 2);
    linked = linked || !n.linked.empty();
  }
  picker.total = picker.first.back();
  const double swap = std::max(mix.swap, 0.0);
  const double unused = std::max(mix.unused, 0.0);
  // Guided moves need a second network and some interaction to follow. Otherwise their weight is
  // left out of the total, and the other kinds share the whole range.
  const double guided = linked && model.count() >= 2 ? std::max(mix.guided, 0.0) : 0.0;
  double total = swap + unused + guided;
  if (total <= 0.0) total = 1.0;  // no kind weighted: every move uniform
  const double scale = 4294967296.0 / total;
  // The cap matters when swap has all the weight: its threshold would be 2^32, which does not fit
  // in uint32_t.
  picker.swap_below = static_cast<uint32_t>(std::min(4294967295.0, swap * scale));
  picker.unused_below =
      guided == 0.0 ? 0xffffffffu : static_cast<uint32_t>(std::min(4294967295.0, (swap + unused) * scale));
  // The threshold alone cannot switch guided moves off, since a draw of 0xffffffff still reaches
  // it.
  picker.guided = guided > 0.0;
  return picker;
}

bool multi_pick_move(const multi_state& s, const multi_picker& picker, search_random& rng, multi_move* move) {
  // Past this test there are at least one protein and two slots, so pick_protein terminates and
  // rng.below(n - 1) has a positive bound. It is the one case that returns false.
  if (!picker.any) return false;
  const multi_model& model = *s.model;
  const int32_t n = model.slots;
  int32_t i = 0;
  int32_t u = 0;
  pick_protein(picker, rng, &i, &u);
  const multi_network& net = model.networks[at(i)];
  const int32_t n_i = net.vertices;
  move->network = i;
  move->p = u;
  const auto kind = static_cast<uint32_t>(rng.next() >> 32);
  if (kind >= picker.unused_below && picker.guided) {
    // Guided: next to a neighbour z in another network's view.
    const int32_t* offsets = net.index->source_offsets.data();
    const int32_t degree = offsets[u + 1] - offsets[u];
    if (degree > 0) {
      const int32_t z = net.index->source_neighbours[at(offsets[u] + rng.below(degree))];
      // Draws among the k - 1 other networks and steps over i: for i = 1 and k = 3, draws 0 and 1
      // give networks 0 and 2. picker.guided implies k >= 2.
      int32_t j = rng.below(s.k - 1);
      if (j >= i) ++j;
      const multi_network& other = model.networks[at(j)];
      // The protein of network j that shares z's slot. The value other.vertices means there is
      // none and must not reach the offsets below.
      const int32_t y = s.partner[at(i)][at(z) * at(s.k) + at(j)];
      if (y != other.vertices) {
        const int32_t* j_offsets = other.index->source_offsets.data();
        const int32_t j_degree = j_offsets[y + 1] - j_offsets[y];
        if (j_degree > 0) {
          const int32_t h = other.index->source_neighbours[at(j_offsets[y] + rng.below(j_degree))];
          // The entry of network i that has h's slot. With u there and z still beside y, the
          // interaction u-z lands on the same slot pair as h-y. If u already has that slot, or an
          // earlier step found nothing, the uniform move at the end is used.
          const int32_t q = s.position[at(i)][at(s.slots[at(j)][at(h)])];
          if (q != u) {
            move->q = q;
            return true;
          }
        }
      }
    }
  } else if (kind >= picker.swap_below && n > n_i) {
    // Entries n_i .. n - 1 are the empty places: with n = 10 and n_i = 7, q is 7, 8 or 9.
    move->q = n_i + rng.below(n - n_i);
    return true;
  } else if (kind < picker.swap_below && n_i >= 2) {
    // Another protein of the same network, stepping over u: for u = 2 and n_i = 4, draws 0, 1, 2
    // give 0, 1, 3.
    const int32_t v = rng.below(n_i - 1);
    move->q = v >= u ? v + 1 : v;
    return true;
  }
  // Uniform: any other slot.
  const int32_t q = rng.below(n - 1);
  // Also reached when the drawn kind is impossible, such as a swap in a network of one protein. q
  // may be a protein or an empty place.
  move->q = q >= u ? q + 1 : q;
  return true;
}

std::vector<double> multi_sample_losses(const multi_state& state, const multi_picker& picker, search_random& rng,
                                        int32_t samples, multi_change& change) {
  std::vector<double> losses;
  for (int32_t k = 0; k < samples; ++k) {
    multi_move move;
    if (!multi_pick_move(state, picker, rng, &move)) break;
    multi_delta_of(state, move, change);
    // Moves are priced but not made, so every loss is measured from the same state. Only strict
    // losses are kept, so the result may be shorter than samples, or empty.
    if (change.fitness_after < state.fitness) losses.push_back(state.fitness - change.fitness_after);
  }
  return losses;
}

void multi_chain_start(multi_chain& chain, const multi_model& model, const move_mix& mix,
                       const multi_alignment& start, uint64_t seed) {
  multi_state_init(chain.state, model, start);
  multi_change_reserve(chain.change, model);
  chain.current = chain.state.fitness;
  chain.rng = search_random(seed);
  chain.picker = multi_picker_make(model, mix);
  chain.best = start;
  chain.best_fitness = chain.current;
  chain.at_best = true;
  chain.counts = anneal_counts{};
  // Given its full length up front, because multi_chain_run hands out the raw pointer to it.
  chain.recent_losses.assign(static_cast<std::size_t>(recent_loss_capacity), 0.0);
  chain.recent_loss_count = 0;
}

void multi_chain_flush_best(multi_chain& chain) {
  // While at_best holds, best.slots may lag behind the state, so flush before reading best or
  // replacing the state.
  if (chain.at_best) chain.best.slots = chain.state.slots;
}

void multi_chain_reset(multi_chain& chain, const multi_alignment& a) {
  // Must precede multi_state_init, which overwrites the state that may be the only copy of the
  // best alignment.
  multi_chain_flush_best(chain);
  multi_state_init(chain.state, *chain.state.model, a);
  chain.current = chain.state.fitness;
  chain.at_best = false;
  // A tie keeps the earlier best. The generator, the counts and the recent losses carry on across
  // a reset.
  if (chain.current > chain.best_fitness) {
    chain.best_fitness = chain.current;
    chain.at_best = true;
    multi_chain_flush_best(chain);
  }
}

std::vector<double> multi_chain_recent_losses(const multi_chain& chain) {
  // The count can run past the capacity, so it is capped here before it serves as a length.
  const auto filled = static_cast<std::size_t>(std::min(chain.recent_loss_count, recent_loss_capacity));
  return std::vector<double>(chain.recent_losses.begin(),
                             chain.recent_losses.begin() + static_cast<std::ptrdiff_t>(filled));
}

anneal_counts multi_chain_run(multi_chain& chain, double t_begin, double t_end, int64_t moves,
                              std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop) {
  const multi_model& model = *chain.state.model;
  const bool node = std::any_of(model.pairs.begin(), model.pairs.end(),
                                [](const multi_pair& p) { return p.settings.has_node_matrix != 0; });
  if (node) {
    // Drop the rounding of the node deltas: the chain continues from its exact node sums.
    multi_chain_flush_best(chain);
    multi_state_refresh_node_sum(chain.state);
    // The refresh can shift the state's fitness slightly, so current is read again; best_fitness
    // keeps its value.
    chain.current = chain.state.fitness;
  }
  multi_walker walker{chain};
  const anneal_counts c = metropolis_stretch<multi_move>(walker, chain.rng, chain.current, chain.best_fitness,
                                                         chain.at_best, chain.recent_losses.data(),
                                                         chain.recent_loss_count, t_begin, t_end, moves, deadline, stop);
  // The caller gets this stretch's counts alone, while the chain keeps the running total. at_best
  // may still hold afterwards, so best.slots needs a flush before use.
  anneal_counts_add(chain.counts, c);
  return c;
}

}  // namespace zelka
