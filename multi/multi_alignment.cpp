// The plain scoring of a multiple alignment, straight from the definitions: the slot pairs each
// network's interactions land on, sorted and counted, and every pair's counts from them.
#include "multi/multi_alignment.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "alignment/fitness.hpp"

namespace zelka {

namespace {

// Sizes and slots are int32_t throughout. A negative value such as the -1 of an empty place would
// wrap to a huge index here, so callers test the sign first.
std::size_t at(int32_t x) { return static_cast<std::size_t>(x); }

}  // namespace

multi_alignment multi_alignment_identity(const multi_model& model) {
  multi_alignment a;
  a.slots.resize(model.networks.size());
  for (auto& perm : a.slots) {
    perm.resize(at(model.slots));
    for (int32_t s = 0; s < model.slots; ++s) perm[at(s)] = s;
  }
  return a;
}

multi_alignment multi_alignment_random(const multi_model& model, search_random& rng) {
  multi_alignment a = multi_alignment_identity(model);
  // Position s takes a draw from 0 .. s, its own place included, so an entry may stay put. With 4
  // slots the bounds are 4, 3 and 2. The shuffle starts from the identity, so the result depends
  // on the draws alone, and changing their order changes the alignment a seed gives.
  for (auto& perm : a.slots)
    for (int32_t s = model.slots - 1; s > 0; --s) std::swap(perm[at(s)], perm[at(rng.below(s + 1))]);
  return a;
}

bool multi_alignment_valid(const multi_model& model, const multi_alignment& a) {
  if (a.slots.size() != model.networks.size()) return false;
  for (const auto& perm : a.slots) {
    if (perm.size() != at(model.slots)) return false;
    std::vector<uint8_t> seen(at(model.slots), 0);
    for (int32_t s : perm) {
      // The range tests must come before the lookup in seen. The length is already known to be n,
      // so n entries in range without a repeat make a full permutation and no slot needs a
      // separate check for being missed.
      if (s < 0 || s >= model.slots || seen[at(s)] != 0) return false;
      seen[at(s)] = 1;
    }
  }
  return true;
}

std::vector<int32_t> multi_occupants(const multi_model& model, const multi_alignment& a, int32_t i) {
  std::vector<int32_t> occupant(at(model.slots), -1);
  const auto& perm = a.slots[at(i)];
  // Only the entries of real proteins are inverted; those from vertices on name empty places and
  // stay -1. With 3 slots, 2 proteins and the permutation {2, 0, 1}, the result is {1, -1, 0}.
  for (int32_t v = 0; v < model.networks[at(i)].vertices; ++v) occupant[at(perm[at(v)])] = v;
  return occupant;
}

float multi_mean(const std::vector<float>& values) {
  double sum = 0.0;
  for (float v : values) sum += static_cast<double>(v);
  return static_cast<float>(sum / static_cast<double>(values.size()));
}

multi_measures multi_measures_of(const multi_model& model, const multi_alignment& a) {
  const int32_t k = model.count();
  const int32_t n = model.slots;
  std::vector<std::vector<int32_t>> occupant(at(k));
  for (int32_t i = 0; i < k; ++i) occupant[at(i)] = multi_occupants(model, a, i);

  multi_measures m;
  m.networks = k;
  m.slots = n;
  for (int32_t s = 0; s < n; ++s) {
    int32_t held = 0;
    // Each comparison adds 0 or 1. For k = 3, a slot with proteins of networks 0 and 2 only has
    // held = 2: it counts as used but not as covered.
    for (int32_t i = 0; i < k; ++i) held += occupant[at(i)][at(s)] >= 0;
    m.used_slots += held > 0;
    m.coverage += held == k;
  }

  // Every interaction of every network as the slot pair it lands on, with its network.
  std::vector<std::pair<uint64_t, int32_t>> landed;
  for (int32_t i = 0; i < k; ++i) {
    const graph& g = *model.networks[at(i)].network;
    for (const edge& e : g.edges) {
      const auto s = static_cast<uint64_t>(a.slots[at(i)][at(e.u)]);
      const auto t = static_cast<uint64_t>(a.slots[at(i)][at(e.v)]);
      // The smaller slot goes into the high half, so an interaction gives the same key whichever
      // way round its ends are stored. Slots 5 and 2 give 2 * 2^32 + 5 = 8589934597.
      landed.emplace_back(s < t ? (s << 32) | t : (t << 32) | s, i);
    }
  }
  // Sorting by key and then by network puts all holders of a slot pair side by side, in ascending
  // network order. The run loop needs the first property, and the pair lookup relies on the second
  // to ask with the lower network first.
  std::sort(landed.begin(), landed.end());

  const std::size_t pair_count = model.pairs.size();
  std::vector<int32_t> conserved(pair_count, 0);
  // Indexed by the number of holders, so entry w counts the slot pairs held by exactly w networks.
  std::vector<int32_t> with_weight(at(k) + 1, 0);
  double share_numerator = 0.0;
  double share_denominator = 0.0;
  std::vector<int32_t> holders;
  // Each pass consumes one run of equal keys, [first, last), which is one slot pair with at least
  // one interaction.
  for (std::size_t first = 0; first < landed.size();) {
    std::size_t last = first;
    holders.clear();
    while (last < landed.size() && landed[last].first == landed[first].first) holders.push_back(landed[last++].second);
    const auto s = static_cast<int32_t>(landed[first].first >> 32);
    const auto t = static_cast<int32_t>(landed[first].first & 0xffffffffu);
    // Every two holders conserve this interaction in their pair. Holders {0, 1, 3} with k = 4 look
    // up entries 1, 3 and 7 of pair_of.
    for (std::size_t x = 0; x < holders.size(); ++x)
      for (std::size_t y = x + 1; y < holders.size(); ++y) ++conserved[at(model.pair_of[at(holders[x] * k + holders[y])])];
    const auto w = static_cast<int32_t>(holders.size());
    ++with_weight[at(w)];
    // A holder has proteins in both slots, so could is at least w and the division below never
    // meets a zero.
    int32_t could = 0;
    for (int32_t i = 0; i < k; ++i) could += occupant[at(i)][at(s)] >= 0 && occupant[at(i)][at(t)] >= 0;
    // A slot pair with w = 2 and could = 3 adds 4/3 above and 2 below; one with w = 1 adds nothing
    // above and 1 below. Those two alone give a share of 1.333 / 3 = 0.444.
    if (w >= 2) share_numerator += static_cast<double>(w) * static_cast<double>(w) / static_cast<double>(could);
    share_denominator += static_cast<double>(w);
    first = last;
  }
  m.conserved_at_least.assign(at(k) + 1, 0);
  // A running sum from the top, so w must descend. For k = 3 and exact counts 5, 2, 1 for w = 1,
  // 2, 3, the entries become 8, 3, 1.
  for (int32_t w = k; w >= 1; --w)
    m.conserved_at_least[at(w)] = with_weight[at(w)] + (w < k ? m.conserved_at_least[at(w) + 1] : 0);
  m.conserved_at_least[0] = m.conserved_at_least[1];
  m.conserved_share = static_cast<float>(share_numerator / share_denominator);

  std::vector<float> scores, ecs, icss, s3s, nodes;
  for (std::size_t p = 0; p < pair_count; ++p) {
    const multi_pair& pair = model.pairs[p];
    const multi_network& src = model.networks[at(pair.source)];
    const multi_network& tgt = model.networks[at(pair.target)];
    const std::vector<int32_t>& src_occupant = occupant[at(pair.source)];
    const std::vector<int32_t>& tgt_occupant = occupant[at(pair.target)];
    const std::vector<int32_t>& src_slots = a.slots[at(pair.source)];
    const std::vector<int32_t>& tgt_slots = a.slots[at(pair.target)];
    multi_pair_measures r;
    r.source = pair.source;
    r.target = pair.target;
    r.source_edges = src.edges;
    r.conserved_edges = conserved[p];
    // Induced edges are counted from the target's side: both ends must share their slots with some
    // source protein, whether or not those two interact.
    for (const edge& e : tgt.network->edges)
      r.induced_edges += src_occupant[at(tgt_slots[at(e.u)])] >= 0 && src_occupant[at(tgt_slots[at(e.v)])] >= 0;
    // Conserved edges are in both other counts, so they are taken off once: 10 source, 8 induced
    // and 6 conserved edges give a union of 12.
    r.union_edges = r.source_edges + r.induced_edges - r.conserved_edges;
    int32_t same_name = 0;
    float node_sum = 0.0f;
    for (int32_t u = 0; u < src.vertices; ++u) {
      const int32_t partner = tgt_occupant[at(src_slots[at(u)])];
      // An unaligned protein adds nothing to the sums but stays in the divisors below, which use
      // all source vertices. With 4 proteins, 3 of them aligned at similarity 0.5, node_score is
      // 1.5 / 4 = 0.375.
      if (partner < 0) continue;
      ++r.aligned;
      same_name += src.network->vertex_by_number[at(u)]->name == tgt.network->vertex_by_number[at(partner)]->name;
      if (pair.settings.has_node_matrix != 0) node_sum += sparse_similarity_at(pair.settings.node_table, u, partner);
    }
    r.node_score = pair.settings.has_node_matrix != 0 ? node_sum / static_cast<float>(src.vertices) : 0.0f;
    const float conserved_f = static_cast<float>(r.conserved_edges);
    r.ec = conserved_f / static_cast<float>(r.source_edges);
    r.ics = conserved_f / static_cast<float>(r.induced_edges);
    r.s3 = conserved_f / static_cast<float>(r.union_edges);
    r.node_correctness = static_cast<float>(same_name) / static_cast<float>(src.vertices);
    r.score = fitness_from_counts(pair.settings, r.conserved_edges, r.induced_edges, r.union_edges, r.source_edges,
                                  r.node_score)
                  .score;
    scores.push_back(r.score);
    ecs.push_back(r.ec);
    icss.push_back(r.ics);
    s3s.push_back(r.s3);
    nodes.push_back(r.node_score);
    m.pairs.push_back(r);
  }
  m.score = multi_mean(scores);
  // Pairs weigh equally whatever their size; the counts are not pooled. Ratios of 1/2 and 1/10
  // average to 0.3, where pooling would give 2/12.
  m.ec = multi_mean(ecs);
  m.ics = multi_mean(icss);
  m.s3 = multi_mean(s3s);
  m.node_score = multi_mean(nodes);
  return m;
}

// Runs after multi_measures_of, since it only fills truth in the pairs already listed there. truth
// needs a row for every network and an entry for every protein of it.
void multi_truth_add(multi_measures& measures, const multi_model& model, const multi_alignment& a,
                     const std::vector<std::vector<int32_t>>& truth) {
  // The reference's slots: per network, the protein it places in each.
  int32_t reference_slots = 0;
  // One past the highest reference slot in use; a -1 contributes 0. If nothing is placed the rows
  // below are empty, and the sign test on s keeps them from being read.
  for (const auto& places : truth)
    for (int32_t s : places) reference_slots = std::max(reference_slots, s + 1);
  const int32_t k = model.count();
  std::vector<std::vector<int32_t>> in_reference(at(k), std::vector<int32_t>(at(reference_slots), -1));
  // Inverts the reference into slot to protein. If two proteins of one network name the same
  // reference slot, the higher-numbered one stays.
  for (int32_t i = 0; i < k; ++i)
    for (std::size_t v = 0; v < truth[at(i)].size(); ++v)
      if (truth[at(i)][v] >= 0) in_reference[at(i)][at(truth[at(i)][v])] = static_cast<int32_t>(v);
  for (multi_pair_measures& r : measures.pairs) {
    const std::vector<int32_t> target_occupant = multi_occupants(model, a, r.target);
    std::vector<int32_t> image(at(model.networks[at(r.source)].vertices), -1);
    std::vector<std::pair<int32_t, int32_t>> partners;
    for (std::size_t u = 0; u < image.size(); ++u) {
      // The image is filled before the test that may skip u, so it covers every source protein,
      // with -1 for the unaligned ones.
      image[u] = target_occupant[at(a.slots[at(r.source)][u])];
      const int32_t s = truth[at(r.source)][u];
      // The sign test must come first, because s indexes the row in the second one. A source
      // protein counts only if the reference also places a target protein in its slot.
      if (s < 0 || in_reference[at(r.target)][at(s)] < 0) continue;
      partners.emplace_back(static_cast<int32_t>(u), in_reference[at(r.target)][at(s)]);
    }
    const truth_mapping reference =
        truth_mapping_build(static_cast<int32_t>(image.size()), std::move(partners), 0);
    r.truth = truth_correctness_of(reference, image);
  }
}

}  // namespace zelka
