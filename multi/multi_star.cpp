// The star start: the pairwise alignments of every network onto the hub, and the slots they give.
#include "multi/multi_star.hpp"

#include <memory>

#include "alignment/pair_index.hpp"
#include "search/search_context.hpp"

namespace zelka {

namespace {

std::size_t at(int32_t x) { return static_cast<std::size_t>(x); }

}  // namespace

int32_t multi_star_hub(const multi_model& model) {
  int32_t hub = 0;
  for (int32_t i = 1; i < model.count(); ++i)
    if (model.networks[at(i)].vertices > model.networks[at(hub)].vertices) hub = i;
  return hub;
}

multi_alignment multi_star(const multi_model& model, const multi_alignment& a, const search_settings& settings,
                           worker_pool& pool, const std::function<void(int32_t network, const search_result&)>& after,
                           const std::function<void()>& boundary) {
  const int32_t hub = multi_star_hub(model);
  const multi_network& H = model.networks[at(hub)];
  const std::vector<int32_t> hub_in = multi_occupants(model, a, hub);
  multi_alignment star = a;
  carrier settings_of_pairs;
  settings_of_pairs.measure = model.pairs[0].settings.measure;
  for (int32_t i = 0; i < model.count(); ++i) {
    if (i == hub) continue;
    if (settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed)) break;
    const multi_network& G = model.networks[at(i)];
    // The induced alignment of i into the hub, as zelka's permutation of the hub's proteins.
    std::vector<int32_t> perm(at(H.vertices), -1);
    std::vector<uint8_t> taken(at(H.vertices), 0);
    for (int32_t v = 0; v < G.vertices; ++v) {
      const int32_t h = hub_in[at(a.slots[at(i)][at(v)])];
      if (h >= 0) {
        perm[at(v)] = h;
        taken[at(h)] = 1;
      }
    }
    int32_t free_hub = 0;
    const auto next_free = [&] {
      while (taken[at(free_hub)] != 0) ++free_hub;
      taken[at(free_hub)] = 1;
      return free_hub;
    };
    for (int32_t v = 0; v < G.vertices; ++v)
      if (perm[at(v)] < 0) perm[at(v)] = next_free();
    for (int32_t p = G.vertices; p < H.vertices; ++p) perm[at(p)] = next_free();
    const std::shared_ptr<const pair_index> index = pair_index_build(*G.network, *H.network);
    const std::unique_ptr<search_context> context = search_context_build(*index, settings_of_pairs);
    search_hooks hooks;
    if (boundary) hooks.epoch = [&boundary](search_exchange&) { boundary(); };
    const search_result found = parallel_search(*context, perm, settings, pool, hooks);
    if (after) after(i, found);
    // Each protein of i in the slot of its image; i's empty places in the slots left over.
    std::vector<uint8_t> used(at(model.slots), 0);
    std::vector<int32_t>& slots = star.slots[at(i)];
    for (int32_t v = 0; v < G.vertices; ++v) {
      slots[at(v)] = a.slots[at(hub)][at(found.perm[at(v)])];
      used[at(slots[at(v)])] = 1;
    }
    int32_t q = G.vertices;
    for (int32_t s = 0; s < model.slots; ++s)
      if (used[at(s)] == 0) slots[at(q++)] = s;
  }
  return star;
}

}  // namespace zelka
