// The fast state of a multiple alignment: its full count, and the application of moves.
#include "multi/multi_state.hpp"

#include <algorithm>

namespace zelka {

using multi_kernel::at;

bool multi_model_dense(const multi_model& model) {
  return std::all_of(model.networks.begin(), model.networks.end(),
                     [](const multi_network& n) { return n.adjacency.dense; });
}

// Zeroed marks with mark_epoch 0 work together: change_of_marks raises the epoch before stamping,
// so the first stamp is 1 and matches no untouched slot. The marks are indexed by slot and the
// rest by network, so a model with more of either needs a new reserve.
void multi_change_reserve(multi_change& change, const multi_model& model) {
  const auto k = model.networks.size();
  change.conserved.assign(k, 0);
  change.induced.assign(k, 0);
  change.node.assign(k, 0.0);
  change.fitness.assign(k, 0.0f);
  change.gain.assign(k, 0);
  change.occupied.assign(k, 0);
  change.dense_rows.first.assign(k, nullptr);
  change.dense_rows.second.assign(k, nullptr);
  change.hashed_rows.first.assign(k, {});
  change.hashed_rows.second.assign(k, {});
  change.marks_u.assign(static_cast<std::size_t>(model.slots), 0u);
  change.marks_v.assign(static_cast<std::size_t>(model.slots), 0u);
  change.mark_epoch = 0;
}

// The steps build on each other: occupants of every network, then partners, then the pair counts,
// and last the node sums and fitness.
void multi_state_init(multi_state& state, const multi_model& model, const multi_alignment& a) {
  const int32_t k = model.count();
  const int32_t n = model.slots;
  // Only a pointer is kept, so the model must outlive the state and stay in place.
  state.model = &model;
  state.k = k;
  state.slots = a.slots;
  state.position.resize(at(k));
  state.occupant.resize(at(k));
  state.partner.resize(at(k));
  for (int32_t i = 0; i < k; ++i) {
    const int32_t n_i = model.networks[at(i)].vertices;
    auto& position = state.position[at(i)];
    auto& occupant = state.occupant[at(i)];
    position.resize(at(n));
    // Every slot starts as the ghost and only real proteins overwrite it. With 3 proteins in 5
    // slots, entries 3 and 4 are empty places, and their slots keep occupant 3.
    occupant.assign(at(n), n_i);
    for (int32_t p = 0; p < n; ++p) {
      const int32_t s = state.slots[at(i)][at(p)];
      position[at(s)] = p;
      if (p < n_i) occupant[at(s)] = p;
    }
  }
  // A separate pass, because a partner is looked up in the occupants of all the networks, which
  // the first loop has to finish.
  for (int32_t i = 0; i < k; ++i) {
    const int32_t n_i = model.networks[at(i)].vertices;
    auto& partner = state.partner[at(i)];
    partner.assign(at(n_i) * at(k), 0);
    for (int32_t x = 0; x < n_i; ++x) {
      const int32_t s = state.slots[at(i)][at(x)];
      for (int32_t j = 0; j < k; ++j) partner[at(x) * at(k) + at(j)] = j == i ? x : state.occupant[at(j)][at(s)];
    }
  }
  const std::size_t pairs = model.pairs.size();
  state.inside.resize(pairs);
  state.conserved.assign(pairs, 0);
  state.induced.assign(pairs, 0);
  state.node_sum.assign(pairs, 0.0);
  state.pair_fitness.assign(pairs, 0.0f);
  for (std::size_t p = 0; p < pairs; ++p) {
    const multi_pair& pair = model.pairs[p];
    const multi_network& src = model.networks[at(pair.source)];
    const multi_network& tgt = model.networks[at(pair.target)];
    const std::vector<int32_t>& src_partner = state.partner[at(pair.source)];
    const std::vector<int32_t>& tgt_partner = state.partner[at(pair.target)];
    int32_t conserved = 0;
    for (const pair_index::pair& e : src.index->source_pairs)
      conserved += static_cast<int32_t>(target_adjacent(tgt.adjacency, src_partner[at(e.r) * at(k) + at(pair.target)],
                                                        src_partner[at(e.c) * at(k) + at(pair.target)]));
    // Target proteins whose slot holds a source protein, and the target interactions between two.
    const auto held = [&](int32_t y) { return tgt_partner[at(y) * at(k) + at(pair.source)] != src.vertices; };
    auto& inside = state.inside[p];
    // The extra entry stays 0, so the kernels can read inside at a ghost without a branch.
    inside.assign(at(tgt.vertices) + 1, 0);
    int32_t induced = 0;
    for (const pair_index::pair& e : tgt.index->source_pairs) {
      const bool r = held(e.r);
      const bool c = held(e.c);
      // Each end counts the other end's presence. For an interaction {4, 7} where only 7 is held,
      // inside[4] rises by one, while inside[7] and induced stay as they are.
      inside[at(e.r)] += c;
      inside[at(e.c)] += r;
      induced += r && c;
    }
    state.conserved[p] = conserved;
    state.induced[p] = induced;
  }
  state.others.assign(at(k), {});
  state.touching.assign(at(k), {});
  state.ghost.clear();
  for (int32_t i = 0; i < k; ++i) {
    state.ghost.push_back(model.networks[at(i)].vertices);
    // Both lists are filled in the same step, since the kernels use one index c to read the other
    // network and its pair.
    for (int32_t j = 0; j < k; ++j) {
      if (j == i) continue;
      state.others[at(i)].push_back(j);
      state.touching[at(i)].push_back(model.pair_of[at(i) * at(k) + at(j)]);
    }
  }
  // Bit-matrix rows when every network has them, the general test otherwise.
  state.dense = multi_model_dense(model);
  state.dense_rows.clear();
  state.hashed_rows.clear();
  for (const multi_network& net : model.networks) {
    state.hashed_rows.emplace_back(net.adjacency);
    if (state.dense) state.dense_rows.emplace_back(net.adjacency);
  }
  // Comes last because it reads the partners and the counts; it also sets the pair fitnesses and
  // the mean.
  multi_state_refresh_node_sum(state);
}

// The integer counts are exact and are taken as they stand; only the floating-point sums are
// rebuilt. The mean divides by the number of pairs, so the model needs at least one.
void multi_state_refresh_node_sum(multi_state& state) {
  const multi_model& model = *state.model;
  const int32_t k = state.k;
  double sum = 0.0;
  for (std::size_t p = 0; p < model.pairs.size(); ++p) {
    const multi_pair& pair = model.pairs[p];
    double node = 0.0;
    if (pair.settings.has_node_matrix != 0) {
      const multi_network& src = model.networks[at(pair.source)];
      const std::vector<int32_t>& partner = state.partner[at(pair.source)];
      for (int32_t u = 0; u < src.vertices; ++u)
        node += multi_kernel::node_value(pair, u, partner[at(u) * at(k) + at(pair.target)]);
    }
    state.node_sum[p] = node;
    state.pair_fitness[p] = multi_kernel::pair_fitness_at(model, p, state.conserved[p], state.induced[p], node);
    sum += static_cast<double>(state.pair_fitness[p]);
  }
  state.fitness = sum / static_cast<double>(model.pairs.size());
}

multi_alignment multi_state_alignment(const multi_state& state) {
  multi_alignment a;
  a.slots = state.slots;
  return a;
}

void multi_delta_of(const multi_state& state, const multi_move& move, multi_change& change,
                    multi_kernel_form form) {
  // The marks form reads neighbour lists and slots alone, so it does not depend on whether the
  // adjacencies are dense.
  if (form == multi_kernel_form::marks) {
    multi_kernel::change_of_marks(state, move, change);
  } else if (state.dense) {
    multi_kernel::change_of(state, state.dense_rows.data(), move, change);
  } else {
    multi_kernel::change_of(state, state.hashed_rows.data(), move, change);
  }
}

// The change must have been computed for this very move on the state as it is now: its counts
// replace the stored ones without a check. The slots s and t and their occupants are read first,
// and network i's own arrays are rewritten only after the pair loop.
void multi_delta_apply(multi_state& state, const multi_move& move, const multi_change& change) {
  const multi_model& model = *state.model;
  const int32_t k = state.k;
  const int32_t i = move.network;
  const multi_network& net = model.networks[at(i)];
  const int32_t n_i = net.vertices;
  const int32_t u = move.p;
  const bool swap = move.q < n_i;
  // For a move into an empty slot, v is the ghost, so the later writes of v record an empty place.
  // With 100 proteins and q = 104, v is 100.
  const int32_t v = swap ? move.q : n_i;
  const int32_t s = state.slots[at(i)][at(move.p)];
  const int32_t t = state.slots[at(i)][at(move.q)];
  const int32_t* offsets = net.index->source_offsets.data();
  const int32_t* neighbours = net.index->source_neighbours.data();
  for (std::size_t p = 0; p < model.pairs.size(); ++p) {
    const multi_pair& pair = model.pairs[p];
    // A pair without the moving network keeps its counts and fitness: a move in network 1 leaves
    // the pair of 0 and 2 alone.
    if (pair.source != i && pair.target != i) continue;
    const int32_t j = pair.source == i ? pair.target : pair.source;
    const multi_network& other = model.networks[at(j)];
    const int32_t a_s = state.occupant[at(j)][at(s)];
    const int32_t a_t = state.occupant[at(j)][at(t)];
    int32_t* inside = state.inside[p].data();
    if (pair.source == i) {
      // In a swap both slots still hold a source protein afterwards, so inside does not change.
      if (!swap) {
        // Slot s loses its source protein and t gains one: the target's proteins around them see it.
        const int32_t* j_offsets = other.index->source_offsets.data();
        const int32_t* j_neighbours = other.index->source_neighbours.data();
        // A ghost has no neighbour list, so its offsets must not be read. A protein next to both
        // a_s and a_t loses one and gains one.
        if (a_s != other.vertices)
          for (int32_t e = j_offsets[a_s]; e < j_offsets[a_s + 1]; ++e) --inside[j_neighbours[e]];
        if (a_t != other.vertices)
          for (int32_t e = j_offsets[a_t]; e < j_offsets[a_t + 1]; ++e) ++inside[j_neighbours[e]];
      }
    } else {
      // The target's proteins u and v move between a slot with a source protein and one without.
      const int32_t change_u = static_cast<int32_t>(a_t != other.vertices) - static_cast<int32_t>(a_s != other.vertices);
      // change_u is 1 when u becomes held, -1 when it stops being held, and 0 when s and t are
      // alike. In a swap v goes the other way, hence the opposite sign for its neighbours.
      if (change_u != 0) {
        for (int32_t e = offsets[u]; e < offsets[u + 1]; ++e) inside[neighbours[e]] += change_u;
        if (swap)
          for (int32_t e = offsets[v]; e < offsets[v + 1]; ++e) inside[neighbours[e]] -= change_u;
      }
    }
    // The partners across the two networks.
    state.partner[at(i)][at(u) * at(k) + at(j)] = a_t;
    if (swap) state.partner[at(i)][at(v) * at(k) + at(j)] = a_s;
    // The ghost has no row in partner, so only real proteins are updated; a_s now faces v, which
    // is the ghost if slot s was left empty.
    if (a_s != other.vertices) state.partner[at(j)][at(a_s) * at(k) + at(i)] = v;
    if (a_t != other.vertices) state.partner[at(j)][at(a_t) * at(k) + at(i)] = u;
    state.conserved[p] = change.conserved[at(j)];
    state.induced[p] = change.induced[at(j)];
    // The counts are copied as new totals, but the node value is a difference and is added, so
    // rounding gathers here until multi_state_refresh_node_sum. The change is indexed by the other
    // network j, the state by pair p.
    state.node_sum[p] += change.node[at(j)];
    state.pair_fitness[p] = change.fitness[at(j)];
  }
  std::vector<int32_t>& slots = state.slots[at(i)];
  std::vector<int32_t>& position = state.position[at(i)];
  std::vector<int32_t>& occupant = state.occupant[at(i)];
  slots[at(move.p)] = t;
  slots[at(move.q)] = s;
  // position stores the permutation entry even for an empty place, while occupant stores the
  // ghost. With 100 proteins and q = 104, position[s] becomes 104 and occupant[s] becomes 100.
  position[at(t)] = move.p;
  position[at(s)] = move.q;
  occupant[at(t)] = u;
  occupant[at(s)] = v;
  // The sum is taken over all pairs again, so the result may differ from the change's
  // fitness_after by rounding.
  double sum = 0.0;
  for (float f : state.pair_fitness) sum += static_cast<double>(f);
  state.fitness = sum / static_cast<double>(state.pair_fitness.size());
}

// The induced count and node sum are held fixed, and the gain is divided by the number of pairs
// because the state's fitness is their mean. If the first pair would go from 0.400 to 0.403 among
// 3 pairs, the unit is 0.001.
double multi_state_edge_unit(const multi_state& state) {
  const multi_model& model = *state.model;
  const double now = static_cast<double>(state.pair_fitness[0]);
  const double more = static_cast<double>(
      multi_kernel::pair_fitness_at(model, 0, state.conserved[0] + 1, state.induced[0], state.node_sum[0]));
  return (more - now) / static_cast<double>(model.pairs.size());
}

}  // namespace zelka
