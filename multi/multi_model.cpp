// Building the model of a multiple alignment: each network's pair index and adjacency with its
// ghost, the pairs in order with their settings and tables.
#include "multi/multi_model.hpp"

#include <algorithm>
#include <new>

#include "common/error.hpp"

namespace zelka {

namespace {

// The table of `from` (rows G, columns H) with rows and columns exchanged.
sparse_similarity transposed(const sparse_similarity& from, const graph& G, const graph& H) {
  // Walks the entries row by row and emits each with its numbers exchanged. With row_start 0, 2, 3
  // and column 1, 4, 0, row 0 gives (1, 0) and (4, 0), and row 1 gives (0, 1).
  std::vector<similarity_pair> pairs;
  pairs.reserve(from.column.size());
  for (int32_t g = 0; g < from.rows; ++g)
    for (std::size_t e = from.row_start[static_cast<std::size_t>(g)];
         e < from.row_start[static_cast<std::size_t>(g) + 1]; ++e)
      pairs.push_back({from.column[e], g, static_cast<double>(from.value[e])});
  // The scores are in 0..1 already: taken as they are.
  return sparse_similarity_build(std::move(pairs), H, G, similarity_scale::none);
}

}  // namespace

int32_t multi_default_slots(const std::vector<const graph*>& networks) {
  int32_t largest = 0;
  for (const graph* g : networks) largest = std::max(largest, g->vertex_count);
  return largest;
}

void multi_networks_check(const std::vector<const graph*>& networks, const std::vector<std::string>& names,
                          int32_t slots) {
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (networks[i]->edge_count == 0) {
      zk_error("Network %s has no interactions: every measure of its pairs would be undefined. Give networks "
               "with interactions.",
               names[i].c_str());
      zk_quit(1);
    }
  }
  // Zero or less means that no slot count was asked for, so there is nothing to compare; the
  // interaction test above applies either way.
  if (slots <= 0) return;
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (networks[i]->vertex_count > slots) {
      zk_error("--slots %d is fewer than the %d proteins of %s: every protein needs a slot of its own.", slots,
               networks[i]->vertex_count, names[i].c_str());
      zk_quit(1);
    }
  }
}

// The model keeps pointers to the given graphs and does not own them, so they must outlive it. The
// slot count is taken as given; callers make sure that it holds the largest network.
std::unique_ptr<multi_model> multi_model_build(const std::vector<const graph*>& networks, int32_t slots,
                                               edge_measure measure, float alpha,
                                               const std::vector<multi_similarity>& tables,
                                               std::size_t adjacency_budget) {
  try {
    auto model = std::make_unique<multi_model>();
    model->slots = slots;
    const auto k = static_cast<int32_t>(networks.size());
    model->networks.resize(networks.size());
    for (int32_t i = 0; i < k; ++i) {
      multi_network& n = model->networks[static_cast<std::size_t>(i)];
      const graph& g = *networks[static_cast<std::size_t>(i)];
      n.network = &g;
      n.vertices = g.vertex_count;
      n.edges = g.edge_count;
      n.index = pair_index_build(g, g);
      // A failed index build shows as null, not as an exception, so the handler at the end would
      // not catch it.
      if (n.index == nullptr) {
        zk_error("Allocation error.");
        zk_quit(1);
      }
      // The adjacency test over the network's numbers and one more, the ghost of an empty slot.
      pair_index ghosted;
      // In a network of 5 proteins, numbered 0 to 4, the ghost is number 5. The pairs are copied
      // unchanged and none names the ghost, so an empty slot tests as adjacent to nothing, without
      // a branch for it.
      ghosted.target_vertices = g.vertex_count + 1;
      ghosted.target_pairs = n.index->target_pairs;
      n.adjacency = target_adjacency_build(ghosted, adjacency_budget);
      // Collects, in increasing order, the proteins with a non-empty range in the index: offsets
      // 0, 2, 2, 3 give proteins 0 and 2.
      for (int32_t x = 0; x < g.vertex_count; ++x)
        if (n.index->source_offsets[static_cast<std::size_t>(x) + 1] > n.index->source_offsets[static_cast<std::size_t>(x)])
          n.linked.push_back(x);
    }
    // The diagonal keeps -1, as a network forms no pair with itself.
    model->pair_of.assign(static_cast<std::size_t>(k) * static_cast<std::size_t>(k), -1);
    for (int32_t i = 0; i < k; ++i) {
      for (int32_t j = i + 1; j < k; ++j) {
        multi_pair p;
        // The smaller network becomes the source and a tie keeps i: with 50 proteins in network 0
        // and 30 in network 1, the source is 1 and the target 0.
        const bool swapped = networks[static_cast<std::size_t>(j)]->vertex_count <
                             networks[static_cast<std::size_t>(i)]->vertex_count;
        p.source = swapped ? j : i;
        p.target = swapped ? i : j;
        p.settings.measure = measure;
        p.settings.alpha = alpha;
        for (const multi_similarity& t : tables) {
          if (!((t.first == i && t.second == j) || (t.first == j && t.second == i))) continue;
          p.settings.has_node_matrix = 1;
          p.settings.sparse_node_data = true;
          const graph& first = *networks[static_cast<std::size_t>(t.first)];
          const graph& second = *networks[static_cast<std::size_t>(t.second)];
          // The node table must have the source's proteins as rows, so a table given the other way
          // round is transposed.
          p.settings.node_table = t.first == p.source ? t.table : transposed(t.table, first, second);
        }
        // Read before the push, so it is the new pair's index. With three networks, pair (0, 2) is
        // number 1, stored at both 0 * 3 + 2 and 2 * 3 + 0, so a lookup works in either order.
        const auto number = static_cast<int32_t>(model->pairs.size());
        model->pair_of[static_cast<std::size_t>(i * k + j)] = number;
        model->pair_of[static_cast<std::size_t>(j * k + i)] = number;
        model->pairs.push_back(std::move(p));
      }
    }
    return model;
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
}

}  // namespace zelka
