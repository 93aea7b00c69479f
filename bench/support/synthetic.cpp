// Synthetic network pairs for the benchmarks: preferential attachment with a shared core.
#include "synthetic.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "network/readers.hpp"

using namespace zelka;

namespace zb {

namespace {

// Draws below k from the 64-bit engine. The standard distributions differ between standard
// libraries; this does not, so a seed gives the same networks everywhere.
int32_t below(std::mt19937_64& rng, int32_t k) {
  return static_cast<int32_t>(rng() % static_cast<uint64_t>(k));
}

void shuffle(std::vector<int32_t>& values, std::mt19937_64& rng) {
  for (auto i = static_cast<int32_t>(values.size()) - 1; i > 0; --i)
    std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(below(rng, i + 1))]);
}

uint64_t pair_key(int32_t a, int32_t b) {
  const auto lo = static_cast<uint64_t>(std::min(a, b));
  const auto hi = static_cast<uint64_t>(std::max(a, b));
  return (lo << 32) | hi;
}

int32_t scaled(int32_t base, double scale) { return static_cast<int32_t>(std::lround(base * scale)); }

// prefix followed by the decimal number (built by appending: GCC 12 warns falsely on "x" + string).
std::string numbered(const char* prefix, int32_t number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

int64_t half_the_pairs(int32_t n) { return static_cast<int64_t>(n) * (n - 1) / 4; }

// Simple undirected edge set that grows by preferential attachment: a vertex is drawn with a
// probability growing with its degree (an end of a random edge) or, one time in five, uniformly.
class edge_set {
 public:
  bool add(int32_t a, int32_t b) {
    if (a == b || !keys_.insert(pair_key(a, b)).second) return false;
    edges_.push_back(edge{std::min(a, b), std::max(a, b)});
    ends_.push_back(a);
    ends_.push_back(b);
    return true;
  }
  int32_t preferential(std::mt19937_64& rng, int32_t vertices) const {
    if (ends_.empty() || below(rng, 5) == 0) return below(rng, vertices);
    return ends_[static_cast<std::size_t>(below(rng, static_cast<int32_t>(ends_.size())))];
  }
  const std::vector<edge>& edges() const { return edges_; }
  std::size_t size() const { return edges_.size(); }

 private:
  std::unordered_set<uint64_t> keys_;
  std::vector<edge> edges_;
  std::vector<int32_t> ends_;
};

// Tops set up to target edges among vertices 0 .. vertices-1 (target at most half the pairs).
void top_up(edge_set& set, int32_t vertices, std::size_t target, std::mt19937_64& rng) {
  while (set.size() < target) set.add(set.preferential(rng, vertices), set.preferential(rng, vertices));
}

}  // namespace

std::unique_ptr<graph> finished_graph(const std::vector<std::string>& names, const std::vector<edge>& edges) {
  auto g = graph_malloc();
  graph_vertex_malloc(*g, static_cast<int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    g->vertex_by_number[i] = vertex_malloc(names[i], static_cast<int32_t>(i));
    g->vertex_by_name[i] = g->vertex_by_number[i].get();
  }
  graph_edge_malloc(*g, static_cast<int32_t>(edges.size()));
  std::copy(edges.begin(), edges.end(), g->edges.begin());
  graph_sort_vertices(*g);
  graph_sort_edges(*g);
  return g;
}

network_pair synthetic_pair(double scale, uint64_t seed) {
  if (!(scale >= 0.01)) throw std::invalid_argument("synthetic_pair: scale below 0.01");
  std::mt19937_64 rng(seed);
  const int32_t nH = scaled(target_vertices_at_scale_1, scale);
  const auto mH =
      static_cast<std::size_t>(std::min<int64_t>(scaled(target_edges_at_scale_1, scale), half_the_pairs(nH)));
  const int32_t nG = scaled(source_vertices_at_scale_1, scale);
  const auto mG =
      static_cast<std::size_t>(std::min<int64_t>(scaled(source_edges_at_scale_1, scale), half_the_pairs(nG)));

  // H: a small clique, then every new vertex attaches its share of the edges to older vertices.
  edge_set h;
  constexpr int32_t seed_clique = 6;
  for (int32_t a = 0; a < seed_clique; ++a)
    for (int32_t b = a + 1; b < seed_clique; ++b) h.add(a, b);
  const std::size_t clique_edges = h.size();
  const double per_vertex = static_cast<double>(mH - clique_edges) / static_cast<double>(nH - seed_clique);
  for (int32_t v = seed_clique; v < nH; ++v) {
    // Edges so far once vertex v has attached: the clique plus the running share.
    const std::size_t target =
        clique_edges + static_cast<std::size_t>(std::llround(per_vertex * (v - seed_clique + 1)));
    for (int32_t attempts = 0; h.size() < target && attempts < 64; ++attempts)
      h.add(v, h.preferential(rng, v));
  }
  top_up(h, nH, mH, rng);

  // G: the oldest H vertices with most of their core edges, then edges of its own.
  std::vector<edge> core;
  for (const edge& e : h.edges())
    if (e.u < nG && e.v < nG && below(rng, 10) != 0) core.push_back(e);
  std::vector<int32_t> order(core.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
  shuffle(order, rng);
  if (order.size() > mG) order.resize(mG);
  edge_set g;
  for (int32_t k : order) g.add(core[static_cast<std::size_t>(k)].u, core[static_cast<std::size_t>(k)].v);
  top_up(g, nG, mG, rng);

  // Renumber G so that the identity is no special alignment; three names in four are shared.
  std::vector<int32_t> renumber(static_cast<std::size_t>(nG));
  for (int32_t i = 0; i < nG; ++i) renumber[static_cast<std::size_t>(i)] = i;
  shuffle(renumber, rng);
  std::vector<std::string> g_names(static_cast<std::size_t>(nG));
  for (int32_t j = 0; j < nG; ++j) {
    const int32_t number = renumber[static_cast<std::size_t>(j)];
    g_names[static_cast<std::size_t>(number)] = below(rng, 4) != 0 ? numbered("H", j) : numbered("G", number);
  }
  std::vector<edge> g_edges;
  g_edges.reserve(g.size());
  for (const edge& e : g.edges()) {
    const int32_t a = renumber[static_cast<std::size_t>(e.u)];
    const int32_t b = renumber[static_cast<std::size_t>(e.v)];
    g_edges.push_back(edge{std::min(a, b), std::max(a, b)});
  }

  std::vector<std::string> h_names(static_cast<std::size_t>(nH));
  for (int32_t i = 0; i < nH; ++i) h_names[static_cast<std::size_t>(i)] = numbered("H", i);

  network_pair pair;
  pair.G = finished_graph(g_names, g_edges);
  pair.H = finished_graph(h_names, h.edges());
  return pair;
}

network_pair known_answer_pair(const graph& source, double extra_share, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::string> names;
  for (int32_t v = 0; v < source.vertex_count; ++v) names.push_back(graph_find_vertex_name(source, v));
  edge_set h;
  for (const edge& e : source.edges) h.add(e.u, e.v);
  const auto extra = static_cast<int64_t>(std::llround(extra_share * static_cast<double>(source.edge_count)));
  const int32_t n = source.vertex_count;
  const int64_t room = static_cast<int64_t>(n) * (n - 1) / 2 - source.edge_count;
  for (int64_t added = 0; added < std::min(extra, room);)
    added += h.add(below(rng, n), below(rng, n)) ? 1 : 0;
  network_pair pair;
  pair.G = finished_graph(names, source.edges);
  pair.H = finished_graph(names, h.edges());
  return pair;
}

network_pair ppi_pair() {
  std::vector<std::filesystem::path> folders;
  if (const char* dir = std::getenv("ZELKA_PPI_DIR")) folders.emplace_back(dir);
  folders.emplace_back(std::filesystem::path(ZELKA_SOURCE_DIR) / ".." / "shared" / "data" / "ppi");
  network_pair pair;
  for (const auto& folder : folders) {
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / "YeastNet.txt", error) &&
        std::filesystem::is_regular_file(folder / "HumanNet.txt", error)) {
      pair.G = graph_read((folder / "YeastNet.txt").string());
      pair.H = graph_read((folder / "HumanNet.txt").string());
      break;
    }
  }
  return pair;
}

void write_edge_list(const graph& g, const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  bool ok = true;
  for (int32_t k = 0; k < g.edge_count && ok; ++k) {
    const edge& e = g.edges[static_cast<std::size_t>(k)];
    ok = std::fprintf(file, "%s %s\n", graph_find_vertex_name(g, e.u).c_str(),
                      graph_find_vertex_name(g, e.v).c_str()) >= 0;
  }
  if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot write " + path.string());
}

std::unique_ptr<alignment> random_alignment(const graph& G, const graph& H, std::mt19937_64& rng) {
  auto a = alignment_calloc(G, H);
  if (!a) throw std::invalid_argument("random_alignment: G is larger than H");
  shuffle(a->perm->values, rng);
  return a;
}

}  // namespace zb
