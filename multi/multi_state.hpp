// Exact fitness changes of one network's moves in a multiple alignment, without making them: the
// slots of every network with their inverse, each protein's partners in the other networks, and
// every pair's counts, kept up to date as moves are made. A move's change costs O(k x the degrees
// of the one or two proteins it moves): each neighbour's slot is looked up in the k - 1 other
// networks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "multi/multi_alignment.hpp"
#include "multi/multi_model.hpp"
#include "search/delta_state.hpp"  // delta_kernel::dense_rows, hashed_rows: the adjacency forms

namespace zelka {

// slots: the alignment (per network a permutation of the n slots). position[i]: its inverse (the
// entry of network i's permutation at each slot; below |V(Ni)| the protein there). occupant[i][s]:
// the protein of network i in slot s, or the ghost |V(Ni)| for an empty place. partner[i][x * k +
// j]: the protein of network j in the slot of network i's protein x (the ghost of j when it has
// none; entry j = i unused). inside[p][y]: for pair p with target network b, the b-neighbours of
// b's protein y whose slots hold a protein of the pair's source (|V(b)| + 1 entries, the ghost's 0).
// Per pair: conserved and induced counts (multi_pair_measures), node_sum (the table's values of the
// aligned source proteins, summed in double precision; 0 without a table) and the pair's fitness.
// fitness: the mean of the pairs' fitnesses (summed in double precision in pair order, afresh at
// every move made, so that it never drifts).
struct multi_state {
  const multi_model* model = nullptr;
  int32_t k = 0;
  std::vector<std::vector<int32_t>> slots;
  std::vector<std::vector<int32_t>> position;
  std::vector<std::vector<int32_t>> occupant;
  std::vector<std::vector<int32_t>> partner;
  std::vector<std::vector<int32_t>> inside;
  std::vector<int32_t> conserved;
  std::vector<int32_t> induced;
  std::vector<double> node_sum;
  std::vector<float> pair_fitness;
  double fitness = 0.0;
  // Per network i the other networks (others[i], in increasing order) and the pairs of i with each
  // (touching[i], in the same order); per network its ghost (its number of proteins).
  std::vector<std::vector<int32_t>> others;
  std::vector<std::vector<int32_t>> touching;
  std::vector<int32_t> ghost;
  // Every network's adjacency in the kernel's forms: bit-matrix rows when all of them are bit
  // matrices (dense), the general test otherwise.
  bool dense = false;
  std::vector<delta_kernel::dense_rows> dense_rows;
  std::vector<delta_kernel::hashed_rows> hashed_rows;
};

// One move of network `network`: its permutation's entries p (< |V(network)|: a protein) and q
// (!= p, < n) exchange their slots: a swap of two proteins when q < |V(network)|, else the move of
// protein p into the empty slot at entry q.
struct multi_move {
  int32_t network = 0;
  int32_t p = 0;
  int32_t q = 0;
};

// The change one move would make: per other network j (entry j; the moving network's entry
// unused) the new counts and fitness of the pair of the two, and the mean fitness after it (the
// state's plus the mean change of the k - 1 pairs it touches, within rounding of the sum afresh).
// Sized by multi_change_reserve, then reused: computing a change allocates nothing.
struct multi_change {
  std::vector<int32_t> conserved;
  std::vector<int32_t> induced;
  std::vector<double> node;  // the change of node_sum
  std::vector<float> fitness;
  double fitness_after = 0.0;
  // Scratch of the kernel: per network the neighbours' gain and presence, and the rows of its
  // proteins in the two slots in each adjacency form.
  std::vector<int32_t> gain;
  std::vector<int32_t> occupied;
  std::pair<std::vector<const uint64_t*>, std::vector<const uint64_t*>> dense_rows;
  std::pair<std::vector<delta_kernel::hashed_rows::row_ref>, std::vector<delta_kernel::hashed_rows::row_ref>>
      hashed_rows;
  // The marked kernel's stamps: per slot, the last move whose first (second) protein has a
  // neighbour there, and the last stamp given.
  std::vector<uint32_t> marks_u;
  std::vector<uint32_t> marks_v;
  uint32_t mark_epoch = 0;
};
void multi_change_reserve(multi_change& change, const multi_model& model);

// Sets state to alignment a (valid for the model) and counts it from scratch in O(k x n + k x the
// interactions x k). Reuses the state's storage.
void multi_state_init(multi_state& state, const multi_model& model, const multi_alignment& a);

// The state's alignment (a copy of its slots).
multi_alignment multi_state_alignment(const multi_state& state);

// How a move's change tests the other networks' interactions (the change is the same either way):
// - marks: the slots of the moved proteins' neighbours are stamped, and each other network's
//   proteins in the two slots list their neighbours' slots against the stamps: every access in
//   arrays of n entries, which a core's cache holds;
// - rows: each neighbour's partner in every other network is tested in that network's adjacency
//   (the bit matrices, or the hashed sets).
enum class multi_kernel_form { marks, rows };

// The change of a move without making it.
void multi_delta_of(const multi_state& state, const multi_move& move, multi_change& change,
                    multi_kernel_form form = multi_kernel_form::marks);

// Makes the move whose change multi_delta_of returned: O(k x the degrees of the proteins moved and
// of the proteins of the other networks in the two slots).
void multi_delta_apply(multi_state& state, const multi_move& move, const multi_change& change);

// Sums every pair's node values again from the alignment, dropping the rounding the deltas have
// gathered, and the fitness with them.
void multi_state_refresh_node_sum(multi_state& state);

// The fitness gained by one more conserved interaction in one pair at the state's counts (the first
// pair's), the unit in which a loss of interactions is felt.
double multi_state_edge_unit(const multi_state& state);

// Whether every network's adjacency is a bit matrix (the kernel's fast form).
bool multi_model_dense(const multi_model& model);

namespace multi_kernel {

inline std::size_t at(int32_t x) { return static_cast<std::size_t>(x); }

// The change's row scratch of an adjacency form.
template <class Rows>
inline auto& multi_change_rows(multi_change& change) {
  if constexpr (std::is_same_v<Rows, delta_kernel::dense_rows>) {
    return change.dense_rows;
  } else {
    return change.hashed_rows;
  }
}

// The node value of source protein g and target protein h of pair p (0 for a ghost target).
inline double node_value(const multi_pair& pair, int32_t g, int32_t h) {
  return static_cast<double>(sparse_similarity_at(pair.settings.node_table, g, h));
}

// The fitness of pair p at the given counts and node sum.
inline float pair_fitness_at(const multi_model& model, std::size_t p, int32_t conserved, int32_t induced,
                             double node_sum) {
  const multi_pair& pair = model.pairs[p];
  const multi_network& source = model.networks[at(pair.source)];
  const float node_score = pair.settings.has_node_matrix != 0
                               ? static_cast<float>(node_sum) / static_cast<float>(source.vertices)
                               : 0.0f;
  return fitness_from_counts(pair.settings, conserved, induced, source.edges + induced - conserved, source.edges,
                             node_score)
      .score;
}

// The change of pair p's node sum when network i's protein u moves from slot s to t (and v, a
// protein or i's ghost, from t to s), a_s and a_t the other network's proteins there (or its ghost);
// moving_source: i is the pair's source.
inline double node_change(const multi_pair& pair, bool moving_source, bool swap, int32_t u, int32_t v, int32_t a_s,
                          int32_t a_t, bool present_s, bool present_t) {
  if (pair.settings.has_node_matrix == 0) return 0.0;
  double node = 0.0;
  if (moving_source) {
    node = node_value(pair, u, a_t) - node_value(pair, u, a_s);
    if (swap) node += node_value(pair, v, a_s) - node_value(pair, v, a_t);
  } else {
    if (present_s) node += node_value(pair, a_s, v) - node_value(pair, a_s, u);
    if (present_t) node += node_value(pair, a_t, u) - node_value(pair, a_t, v);
  }
  return node;
}

// Records pair p's counts after a move (the other network j's entry of out) and returns the
// change of the pair's fitness.
inline double record_pair(const multi_state& st, multi_change& out, int32_t j, std::size_t p, int32_t conserved,
                          int32_t induced, double node) {
  out.conserved[at(j)] = conserved;
  out.induced[at(j)] = induced;
  out.node[at(j)] = node;
  const float f = pair_fitness_at(*st.model, p, conserved, induced, st.node_sum[p] + node);
  out.fitness[at(j)] = f;
  return static_cast<double>(f) - static_cast<double>(st.pair_fitness[p]);
}

// The change of move m with Rows the adjacency form of every network (delta_kernel::dense_rows or
// hashed_rows), rows[j] network j's. Each neighbour x of the moved protein u (from slot s to t)
// trades the interaction of j's protein in t with x's partner for that of j's protein in s, and
// the reverse for the protein v moved from t to s in a swap; an interaction {u, v} stays between
// s and t and is counted twice as lost by the two loops, so it is added back. The induced count of
// a pair whose source moves changes only with a move into an empty slot (as in the pairwise
// engine, through inside); of a pair whose target moves, by the neighbours whose slots hold a
// source protein times the change of the source's presence in s and t.
template <class Rows>
inline void change_of(const multi_state& st, const Rows* rows, const multi_move& m, multi_change& out) {
  const multi_model& model = *st.model;
  const int32_t k = st.k;
  const int32_t i = m.network;
  const multi_network& net = model.networks[at(i)];
  const int32_t n_i = net.vertices;
  const int32_t u = m.p;
  const bool swap = m.q < n_i;
  const int32_t v = swap ? m.q : n_i;  // the ghost for a move into an empty slot
  const int32_t s = st.slots[at(i)][at(m.p)];
  const int32_t t = st.slots[at(i)][at(m.q)];
  const int32_t* offsets = net.index->source_offsets.data();
  const int32_t* neighbours = net.index->source_neighbours.data();
  const int32_t* partner = st.partner[at(i)].data();
  const int32_t* others = st.others[at(i)].data();
  const auto count = static_cast<int32_t>(st.others[at(i)].size());
  const int32_t* ghost = st.ghost.data();
  int32_t* gain = out.gain.data();
  int32_t* occupied = out.occupied.data();
  // The rows of the other networks' proteins in s and t (by the other network's place in
  // others), in the change's scratch of this form.
  auto& [row_s_store, row_t_store] = multi_change_rows<Rows>(out);
  auto* row_s = row_s_store.data();
  auto* row_t = row_t_store.data();
  // The induced count of a pair whose target moves changes only when exactly one of s and t holds
  // a protein of the pair's source: only then are the neighbours' slots counted.
  bool count_occupied = false;
  for (int32_t c = 0; c < count; ++c) {
    const int32_t j = others[c];
    const int32_t a_s = st.occupant[at(j)][at(s)];
    const int32_t a_t = st.occupant[at(j)][at(t)];
    gain[c] = 0;
    occupied[c] = 0;
    row_s[c] = rows[j].row(a_s);
    row_t[c] = rows[j].row(a_t);
    count_occupied = count_occupied || ((a_s == ghost[j]) != (a_t == ghost[j]));
  }
  int32_t joined = 0;
  for (int32_t e = offsets[u]; e < offsets[u + 1]; ++e) {
    const int32_t x = neighbours[e];
    const int32_t* px = partner + at(x) * at(k);
    joined |= static_cast<int32_t>(x == v);
    for (int32_t c = 0; c < count; ++c) {
      const int32_t y = px[others[c]];
      gain[c] += Rows::test(row_t[c], y) - Rows::test(row_s[c], y);
    }
    if (count_occupied)
      for (int32_t c = 0; c < count; ++c) occupied[c] += static_cast<int32_t>(px[others[c]] != ghost[others[c]]);
  }
  if (swap) {
    for (int32_t e = offsets[v]; e < offsets[v + 1]; ++e) {
      const int32_t* px = partner + at(neighbours[e]) * at(k);
      for (int32_t c = 0; c < count; ++c) {
        const int32_t y = px[others[c]];
        gain[c] += Rows::test(row_s[c], y) - Rows::test(row_t[c], y);
      }
      if (count_occupied)
        for (int32_t c = 0; c < count; ++c) occupied[c] -= static_cast<int32_t>(px[others[c]] != ghost[others[c]]);
    }
  }
  double delta = 0.0;
  const int32_t* touching = st.touching[at(i)].data();
  for (int32_t c = 0; c < count; ++c) {
    const int32_t j = others[c];
    const auto p = static_cast<std::size_t>(touching[c]);
    const multi_pair& pair = model.pairs[p];
    const int32_t a_s = st.occupant[at(j)][at(s)];
    const int32_t a_t = st.occupant[at(j)][at(t)];
    int32_t conserved = st.conserved[p] + gain[c];
    if (swap) conserved += 2 * (joined & Rows::test(row_s[c], a_t));
    int32_t induced = st.induced[p];
    const bool present_s = a_s != ghost[j];
    const bool present_t = a_t != ghost[j];
    if (pair.source == i) {
      if (!swap) {
        const int32_t* inside = st.inside[p].data();
        induced += inside[a_t] - Rows::test(row_t[c], a_s) - inside[a_s];
      }
    } else if (present_s != present_t) {
      const int32_t turn = static_cast<int32_t>(present_t) - static_cast<int32_t>(present_s);
      induced += (occupied[c] - joined * turn) * turn;
    }
    delta += record_pair(st, out, j, p, conserved, induced,
                         node_change(pair, pair.source == i, swap, u, v, a_s, a_t, present_s, present_t));
  }
  out.fitness_after = st.fitness + delta / static_cast<double>(model.pairs.size());
}

// The change of move m by marks: with S_u (S_v) the slots of the neighbours of the moved
// protein u (of v, the protein it swaps with), the interactions of u in network j after the move
// are those of j's protein B in t whose neighbours sit in S_u, and so on: every test is a stamp of
// S_u or S_v read at the slot of a neighbour of B or of A (j's protein in s). Counts as change_of.
inline void change_of_marks(const multi_state& st, const multi_move& m, multi_change& out) {
  const multi_model& model = *st.model;
  const int32_t k = st.k;
  const int32_t i = m.network;
  const multi_network& net = model.networks[at(i)];
  const int32_t n_i = net.vertices;
  const int32_t u = m.p;
  const bool swap = m.q < n_i;
  const int32_t v = swap ? m.q : n_i;
  const int32_t* slot_i = st.slots[at(i)].data();
  const int32_t s = slot_i[m.p];
  const int32_t t = slot_i[m.q];
  const int32_t* offsets = net.index->source_offsets.data();
  const int32_t* neighbours = net.index->source_neighbours.data();
  const int32_t* others = st.others[at(i)].data();
  const auto count = static_cast<int32_t>(st.others[at(i)].size());
  const int32_t* ghost = st.ghost.data();
  if (++out.mark_epoch == 0) {
    // The stamps wrapped around: start the marks afresh.
    std::fill(out.marks_u.begin(), out.marks_u.end(), 0u);
    std::fill(out.marks_v.begin(), out.marks_v.end(), 0u);
    out.mark_epoch = 1;
  }
  const uint32_t stamp = out.mark_epoch;
  uint32_t* mark_u = out.marks_u.data();
  uint32_t* mark_v = out.marks_v.data();
  // The loops' bounds are read once: the stamps' stores could otherwise alias them.
  const int32_t u_begin = offsets[u];
  const int32_t u_end = offsets[u + 1];
  const int32_t v_begin = swap ? offsets[v] : 0;
  const int32_t v_end = swap ? offsets[v + 1] : 0;
  for (int32_t e = u_begin; e < u_end; ++e) mark_u[slot_i[neighbours[e]]] = stamp;
  for (int32_t e = v_begin; e < v_end; ++e) mark_v[slot_i[neighbours[e]]] = stamp;
  // u and v interact when v's slot t holds a neighbour of u.
  const int32_t joined = static_cast<int32_t>(swap && mark_u[t] == stamp);
  double delta = 0.0;
  const int32_t* touching = st.touching[at(i)].data();
  for (int32_t c = 0; c < count; ++c) {
    const int32_t j = others[c];
    const auto p = static_cast<std::size_t>(touching[c]);
    const multi_pair& pair = model.pairs[p];
    const multi_network& other = model.networks[at(j)];
    const int32_t* j_offsets = other.index->source_offsets.data();
    const int32_t* j_neighbours = other.index->source_neighbours.data();
    const int32_t* slot_j = st.slots[at(j)].data();
    const int32_t a_s = st.occupant[at(j)][at(s)];
    const int32_t a_t = st.occupant[at(j)][at(t)];
    const bool present_s = a_s != ghost[j];
    const bool present_t = a_t != ghost[j];
    int32_t gain = 0;
    int32_t between = 0;  // j joins its proteins in s and t
    if (present_t) {
      const int32_t end = j_offsets[a_t + 1];
      for (int32_t e = j_offsets[a_t]; e < end; ++e) {
        const int32_t y = j_neighbours[e];
        const int32_t slot = slot_j[y];
        gain += static_cast<int32_t>(mark_u[slot] == stamp) - static_cast<int32_t>(mark_v[slot] == stamp);
        between |= static_cast<int32_t>(y == a_s);
      }
    }
    if (present_s) {
      const int32_t end = j_offsets[a_s + 1];
      for (int32_t e = j_offsets[a_s]; e < end; ++e) {
        const int32_t slot = slot_j[j_neighbours[e]];
        gain += static_cast<int32_t>(mark_v[slot] == stamp) - static_cast<int32_t>(mark_u[slot] == stamp);
      }
    }
    int32_t conserved = st.conserved[p] + gain;
    if (swap) conserved += 2 * (joined & between);
    int32_t induced = st.induced[p];
    if (pair.source == i) {
      if (!swap) {
        const int32_t* inside = st.inside[p].data();
        induced += inside[a_t] - between - inside[a_s];
      }
    } else if (present_s != present_t) {
      // The neighbours of u and v whose slots hold a protein of j (the source).
      const int32_t* partner = st.partner[at(i)].data();
      int32_t occupied = 0;
      for (int32_t e = u_begin; e < u_end; ++e)
        occupied += static_cast<int32_t>(partner[at(neighbours[e]) * at(k) + at(j)] != ghost[j]);
      for (int32_t e = v_begin; e < v_end; ++e)
        occupied -= static_cast<int32_t>(partner[at(neighbours[e]) * at(k) + at(j)] != ghost[j]);
      const int32_t turn = static_cast<int32_t>(present_t) - static_cast<int32_t>(present_s);
      induced += (occupied - joined * turn) * turn;
    }
    delta += record_pair(st, out, j, p, conserved, induced,
                         node_change(pair, pair.source == i, swap, u, v, a_s, a_t, present_s, present_t));
  }
  out.fitness_after = st.fitness + delta / static_cast<double>(model.pairs.size());
}

}  // namespace multi_kernel

}  // namespace zelka
