// The star start: the pairwise alignments of every network with the hub, and the slots they give.
#include "multi/multi_star.hpp"

#include <algorithm>
#include <memory>
#include <numeric>

#include "alignment/pair_index.hpp"
#include "search/search_context.hpp"

namespace zelka {

namespace {

std::size_t at(int32_t x) { return static_cast<std::size_t>(x); }

// zelka's permutation of the alignment of G into H (G no larger) that the slots induce: G's
// protein v onto H's protein in its slot, or onto an H protein that no other maps onto.
std::vector<int32_t> induced_permutation(const std::vector<int32_t>& g_slots, int32_t g_vertices,
                                         const std::vector<int32_t>& h_in, int32_t h_vertices) {
  std::vector<int32_t> perm(at(h_vertices), -1);
  std::vector<uint8_t> taken(at(h_vertices), 0);
  for (int32_t v = 0; v < g_vertices; ++v) {
    const int32_t h = h_in[at(g_slots[at(v)])];
    if (h >= 0) {
      perm[at(v)] = h;
      taken[at(h)] = 1;
    }
  }
  int32_t free_h = 0;
  const auto next_free = [&] {
    while (taken[at(free_h)] != 0) ++free_h;
    taken[at(free_h)] = 1;
    return free_h;
  };
  for (int32_t v = 0; v < g_vertices; ++v)
    if (perm[at(v)] < 0) perm[at(v)] = next_free();
  for (int32_t p = g_vertices; p < h_vertices; ++p) perm[at(p)] = next_free();
  return perm;
}

// Network i's permutation of the slots with `placed` of its proteins (slot or -1) in their slots
// and the rest, then its empty places, in the slots left over in increasing order.
std::vector<int32_t> slots_with(const std::vector<int32_t>& placed, int32_t slots) {
  std::vector<uint8_t> used(at(slots), 0);
  for (int32_t s : placed)
    if (s >= 0) used[at(s)] = 1;
  std::vector<int32_t> perm(at(slots), -1);
  int32_t next = 0;
  const auto next_free = [&] {
    while (used[at(next)] != 0) ++next;
    used[at(next)] = 1;
    return next;
  };
  for (std::size_t v = 0; v < placed.size(); ++v) perm[v] = placed[v] >= 0 ? placed[v] : next_free();
  for (std::size_t p = placed.size(); p < perm.size(); ++p) perm[p] = next_free();
  return perm;
}

}  // namespace

int32_t multi_star_hub(const multi_model& model) {
  std::vector<int32_t> order(at(model.count()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&model](int32_t a, int32_t b) {
    return model.networks[at(a)].vertices < model.networks[at(b)].vertices;
  });
  return order[(order.size() - 1) / 2];
}

multi_alignment multi_star(const multi_model& model, const multi_alignment& a, const search_settings& settings,
                           worker_pool& pool, const std::function<void(int32_t network, const search_result&)>& after,
                           const std::function<void()>& boundary) {
  const int32_t hub = multi_star_hub(model);
  const multi_network& hub_network = model.networks[at(hub)];
  const std::vector<int32_t>& hub_slots = a.slots[at(hub)];
  multi_alignment star = a;
  carrier edges_only;
  edges_only.measure = model.pairs[0].settings.measure;
  search_hooks hooks;
  if (boundary) hooks.epoch = [&boundary](search_exchange&) { boundary(); };
  for (int32_t i = 0; i < model.count(); ++i) {
    if (i == hub) continue;
    if (settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed)) break;
    const multi_network& other = model.networks[at(i)];
    // The pair as zelka aligns it: the smaller into the larger (the hub into i when i is larger).
    const bool into_hub = other.vertices <= hub_network.vertices;
    const multi_network& G = into_hub ? other : hub_network;
    const multi_network& H = into_hub ? hub_network : other;
    const int32_t g_network = into_hub ? i : hub;
    const int32_t h_network = into_hub ? hub : i;
    const std::vector<int32_t> start = induced_permutation(a.slots[at(g_network)], G.vertices,
                                                           multi_occupants(model, a, h_network), H.vertices);
    const std::shared_ptr<const pair_index> index = pair_index_build(*G.network, *H.network);
    const std::unique_ptr<search_context> context = search_context_build(*index, edges_only);
    const search_result found = parallel_search(*context, start, settings, pool, hooks);
    if (after) after(i, found);
    // Every protein of i aligned to a hub protein takes that protein's slot.
    std::vector<int32_t> placed(at(other.vertices), -1);
    if (into_hub) {
      for (int32_t v = 0; v < other.vertices; ++v) placed[at(v)] = hub_slots[at(found.perm[at(v)])];
    } else {
      for (int32_t h = 0; h < hub_network.vertices; ++h) placed[at(found.perm[at(h)])] = hub_slots[at(h)];
    }
    star.slots[at(i)] = slots_with(placed, model.slots);
  }
  return star;
}

}  // namespace zelka
