// The star start of a multiple polish: every network aligned with one of them (the hub) by zelka's
// pairwise search, and placed in the hub's slots by that alignment, so that the multiple search
// starts where every pair already agrees through the hub.
#pragma once

#include <cstdint>
#include <functional>

#include "common/worker_pool.hpp"
#include "multi/multi_alignment.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// The hub: the network of the median size (the lower median of the sizes; of several of that size,
// the first given), the one nearest to the others in size: a pair through the hub is two of its
// alignments composed, and a hub unlike the others (the largest, say, of one far larger network)
// would align every other pair through the network least like them.
int32_t multi_star_hub(const multi_model& model);

// From alignment a (valid for the model): for every network i but the hub, the pairwise alignment
// of the two that a's slots induce (the smaller into the larger, as zelka aligns them; a protein
// without a partner is mapped onto one no other maps onto) is searched further by parallel_search
// with `settings` (its budget is each pair's) on pool, scored by the model's edge measure alone;
// then every protein of i aligned to a hub protein takes that protein's slot, and i's other
// proteins and its empty places the slots left over, in increasing order. The hub keeps its slots. after(i, result) is told each pair's search as it ends; a stop request in settings ends
// the pair being searched with its best so far and skips those after it (they keep a's slots).
// boundary is called at every epoch boundary of the pairs' searches, on the calling thread.
multi_alignment multi_star(const multi_model& model, const multi_alignment& a, const search_settings& settings,
                           worker_pool& pool, const std::function<void(int32_t network, const search_result&)>& after = {},
                           const std::function<void()>& boundary = {});

}  // namespace zelka
