// The inputs of a multiple alignment: their checks and their reading.
#include "multi/multi_inputs.hpp"

#include <sys/stat.h>

#include "common/error.hpp"
#include "network/readers.hpp"

namespace zelka {

namespace {

// Whether two paths name one file: the same text, or the same device and inode.
bool same_file(const std::string& a, const std::string& b) {
  // Equal text counts as the same file even when stat would fail on it.
  if (a == b) return true;
  struct stat x {};
  struct stat y {};
  // Paths that cannot be examined count as different, so a missing file is not reported here as a
  // repeated network.
  if (stat(a.c_str(), &x) != 0 || stat(b.c_str(), &y) != 0) return false;
  return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}  // namespace

// Compares every two networks, then tests each table's range before its pairing with earlier
// tables. multi_tables_read and multi_model_build index by these numbers without testing them
// again, so this has to run before them.
void multi_inputs_check(const std::vector<std::string>& networks, const std::vector<multi_table_file>& tables) {
  for (std::size_t i = 0; i < networks.size(); ++i) {
    for (std::size_t j = i + 1; j < networks.size(); ++j) {
      if (!same_file(networks[i], networks[j])) continue;
      zk_error("The same network is given twice (networks %zu and %zu: %s): give each network once.", i + 1, j + 1,
               networks[j].c_str());
      zk_quit(1);
    }
  }
  const auto k = static_cast<int32_t>(networks.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const multi_table_file& table = tables[t];
    if (table.first < 0 || table.first >= k || table.second < 0 || table.second >= k) {
      zk_error("--similarity %d %d %s: the networks are numbered 1 to %d.", table.first + 1, table.second + 1,
               table.path.c_str(), k);
      zk_quit(1);
    }
    if (table.first == table.second) {
      zk_error("--similarity %d %d %s: a table pairs two different networks.", table.first + 1, table.second + 1,
               table.path.c_str());
      zk_quit(1);
    }
    // Order within a pair does not matter: tables for (0, 2) and (2, 0) both reduce to smallest 0
    // and largest 2 and so clash. The model keeps one node table per pair, and a second would
    // replace the first.
    for (std::size_t e = 0; e < t; ++e) {
      const multi_table_file& earlier = tables[e];
      if (std::min(earlier.first, earlier.second) != std::min(table.first, table.second) ||
          std::max(earlier.first, earlier.second) != std::max(table.first, table.second))
        continue;
      zk_error("--similarity: networks %d and %d are given two tables (%s and %s).",
               std::min(table.first, table.second) + 1, std::max(table.first, table.second) + 1,
               earlier.path.c_str(), table.path.c_str());
      zk_quit(1);
    }
  }
}

std::vector<std::unique_ptr<graph>> multi_networks_read(const std::vector<std::string>& networks,
                                                        const graph_read_options& reading, int32_t slots) {
  std::vector<std::unique_ptr<graph>> read;
  // The order of the paths is kept, because a network's position is its number in the tables, the
  // pairs and the messages.
  for (const std::string& path : networks) read.push_back(graph_read(path, reading));
  multi_networks_check(multi_views(read), networks, slots);
  return read;
}

// The views borrow: they stay valid as long as the graphs themselves are owned, even if the owning
// vector is moved.
std::vector<const graph*> multi_views(const std::vector<std::unique_ptr<graph>>& networks) {
  std::vector<const graph*> views;
  for (const auto& g : networks) views.push_back(g.get());
  return views;
}

std::vector<multi_similarity> multi_tables_read(const std::vector<multi_table_file>& tables,
                                                const std::vector<const graph*>& networks, similarity_scale scale,
                                                bool skip_header) {
  similarity_read_options options;
  options.scale = scale;
  options.skip_header = skip_header;
  std::vector<multi_similarity> read;
  for (const multi_table_file& t : tables) {
    multi_similarity s;
    s.first = t.first;
    s.second = t.second;
    // Rows and columns stay in the order the user gave; multi_model_build exchanges them when the
    // pair's source turns out to be the second network.
    s.table = sparse_similarity_read(t.path, *networks[static_cast<std::size_t>(t.first)],
                                     *networks[static_cast<std::size_t>(t.second)], options);
    read.push_back(std::move(s));
  }
  return read;
}

}  // namespace zelka
