// GO annotation files (GAF 2.x and two-column), GO consistency of a mapping, and the Jaccard table of
// shared terms.
#include "similarity/go_annotations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>

#include "common/error.hpp"
#include "common/table_fields.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"
#include "network/header_check.hpp"
#include "similarity/matrix_input.hpp"

namespace zelka {

namespace {

// Turns annotation files into sorted term lists per vertex and compares those lists between two
// networks. The reader class collects (vertex, term) pairs line by line, and build sorts them,
// drops repeats and lays them out as offsets and terms. Both the consistency of a mapping and the
// table of similar pairs rest on that order, since they count shared terms by merging two sorted
// lists.
constexpr const char* allocation_message = "Error allocating GO annotations. Not enough memory?";

std::size_t to_size(int32_t i) { return static_cast<std::size_t>(i); }

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The tab-separated columns of a GAF line, empty ones kept.
void split_tabs(std::string_view line, std::vector<std::string_view>& columns) {
  columns.clear();
  // Each turn takes one column up to the next tab, and the last has no tab after it. "a\t\tb"
  // gives "a", "" and "b", so column numbers stay fixed when a column is empty; an empty line
  // gives one empty column.
  std::size_t pos = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', pos);
    columns.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) return;
    pos = tab + 1;
  }
}

// True when a GAF qualifier column (such as "NOT|enables") holds NOT.
bool negated(std::string_view qualifier) {
  // Compares whole parts between bars, so "NOT|enables" matches but a longer word that merely
  // contains NOT does not.
  std::size_t pos = 0;
  for (;;) {
    const std::size_t bar = qualifier.find('|', pos);
    if (qualifier.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos) == "NOT")
      return true;
    if (bar == std::string_view::npos) return false;
    pos = bar + 1;
  }
}

// Reads one file in a single pass. Every line ends in one of three ways: a pair is stored, the
// line is skipped, or the process ends with a message.
class annotation_reader {
 public:
  annotation_reader(const std::string& path, const graph& g, const go_read_options& options)
      : path_(path),
        in_(path),
        lines_(in_, allocation_message),
        fields_(table_separators_of(input_format_name(path))),
        options_(options),
        names_(g),
        gaf_(ends_with(input_format_name(path), ".gaf")) {
    if (!in_.is_open() || in_.is_folder()) {
      zk_error("Couldn't open annotation file: %s", path_.c_str());
      zk_quit(1);
    }
  }

  // Can be used once per reader, as the collected pairs are moved out at the end.
  std::vector<std::pair<int32_t, int32_t>> read() {
    while (lines_.next()) {
      ++line_number_;
      const std::string_view line = trim_trailing_space(lines_.line());
      if (line_number_ == 1 && line.starts_with("!gaf-version")) gaf_ = true;
      if (gaf_ ? read_gaf_line(line) : read_pair_line(line)) continue;
    }
    // The loop also stops on a read error, so without this test a partly read file would pass as
    // complete.
    if (in_.failed()) read_failed();
    return std::move(pairs_);
  }

 private:
  bool read_gaf_line(std::string_view line) {
    if (line.empty() || line.front() == '!') return true;
    split_tabs(line, columns_);
    // The highest index used below is 6, the evidence code, hence at least seven columns.
    if (columns_.size() < 7) refuse("Error in annotation file (line = %lld): %s");
    // The ID is checked before the names, so a malformed ID ends the run even on a line about a
    // protein the network doesn't have.
    const int32_t term = go_number(columns_[4]);
    if (term < 0) refuse("Bad GO ID in annotation file (line = %lld): %s");
    int32_t v = names_.find(columns_[1]);
    if (v < 0) v = names_.find(columns_[2]);
    if (v < 0 || negated(columns_[3])) return true;
    if (options_.skip_iea && columns_[6] == "IEA") return true;
    pairs_.emplace_back(v, term);
    return true;
  }

  bool read_pair_line(std::string_view line) {
    const std::string_view trimmed = trim_space(line);
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == '!') return true;
    const bool split = fields_.split(line) && fields_.size() >= 2;
    // --skip-header skips a line 1 that is no protein and GO term; one that is stays, with a note.
    if (line_number_ == 1 && options_.skip_header) {
      if (!split || go_number(fields_[1]) < 0) return true;
      note_write(options_.notes,
                 header_data_note(path_, {fields_[0], fields_[1]}, "a protein and a GO term"));
    }
    if (!split) refuse("Error in annotation file (line = %lld): %s");
    const int32_t term = go_number(fields_[1]);
    if (term < 0) refuse("Bad GO ID in annotation file (line = %lld): %s");
    const int32_t v = names_.find(fields_[0]);
    if (v < 0) return true;
    if (options_.skip_iea && fields_.at_or_empty(2) == "IEA") return true;
    pairs_.emplace_back(v, term);
    return true;
  }

  [[noreturn]] void refuse(const char* format) {
    // Damaged input can produce a malformed line, so the state of the input is tested first and a
    // read error takes precedence over the complaint about the text.
    if (!in_.intact()) read_failed();
    zk_error(format, line_number_, path_.c_str());
    zk_quit(1);
  }

  [[noreturn]] void read_failed() {
    zk_error("Error reading annotation file: %s", path_.c_str());
    zk_quit(1);
  }

  // Held by reference, like options_, so both arguments must outlive the reader.
  const std::string& path_;
  input_stream in_;
  line_source lines_;
  table_fields fields_;
  const go_read_options& options_;
  name_index names_;
  bool gaf_;
  // Views into the current line, refilled for each GAF line; kept as a member so its storage is
  // reused.
  std::vector<std::string_view> columns_;
  std::vector<std::pair<int32_t, int32_t>> pairs_;
  long long line_number_ = 0;
};

// Sorting by vertex, then term, puts each vertex's terms together in increasing order and makes
// repeats adjacent for unique. With 3 vertices, the pairs (2,7) (0,5) (2,7) (2,3) become the terms
// 5, 3, 7 with the offsets 0, 1, 1, 3.
go_annotations build(int32_t vertex_count, std::vector<std::pair<int32_t, int32_t>>& pairs) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  go_annotations a;
  a.start.assign(to_size(vertex_count) + 1, 0);
  a.term.reserve(pairs.size());
  for (const auto& [v, t] : pairs) {
    // Counts are kept one slot ahead, so the running sum below turns them into start offsets. A
    // count still at 0 means this is the vertex's first term, which makes it annotated.
    if (a.start[to_size(v) + 1]++ == 0) ++a.annotated;
    a.term.push_back(t);
  }
  for (std::size_t v = 1; v < a.start.size(); ++v) a.start[v] += a.start[v - 1];
  return a;
}

// The number of terms two sorted term lists share.
std::size_t shared_terms(const int32_t* a, const int32_t* a_end, const int32_t* b, const int32_t* b_end) {
  // Merges the two lists in one pass, always advancing the side with the smaller term. This needs
  // both lists sorted and free of repeats.
  std::size_t shared = 0;
  while (a != a_end && b != b_end) {
    if (*a < *b) {
      ++a;
    } else if (*b < *a) {
      ++b;
    } else {
      ++shared;
      ++a;
      ++b;
    }
  }
  return shared;
}

}  // namespace

int32_t go_number(std::string_view id) {
  if (id.size() != 10 || id.substr(0, 3) != "GO:") return -1;
  int32_t n = 0;
  for (const char c : id.substr(3)) {
    if (c < '0' || c > '9') return -1;
    // Seven digits give at most 9999999, which fits in 32 bits.
    n = n * 10 + (c - '0');
  }
  return n;
}

// Takes the pairs by value because build sorts and shortens them in place.
go_annotations go_annotations_build(int32_t vertex_count, std::vector<std::pair<int32_t, int32_t>> pairs) {
  try {
    return build(vertex_count, pairs);
  } catch (const std::bad_alloc&) {
    zk_error("%s", allocation_message);
    zk_quit(1);
  }
}

go_annotations go_annotations_read(const std::string& path, const graph& g, const std::string& network_name,
                                   const go_read_options& options) {
  try {
    std::vector<std::pair<int32_t, int32_t>> pairs = annotation_reader(path, g, options).read();
    go_annotations a = build(g.vertex_count, pairs);
    std::string note;
    if (a.annotated == 0)
      note = text_format("%s: no line names a protein of %s.", path.c_str(), network_name.c_str());
    if (options.notes != nullptr) {
      if (!note.empty()) options.notes->push_back(std::move(note));
    } else {
      std::printf("GO annotations %s read. %d of %d proteins annotated (%zu protein-term pairs).\n",
                  path.c_str(), a.annotated, g.vertex_count, a.term.size());
      if (!note.empty()) {
        // Flushes the announcement first, so it comes before the note when both streams go to the
        // same place.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", note.c_str());
      }
    }
    return a;
  } catch (const std::bad_alloc&) {
    zk_error("%s", allocation_message);
    zk_quit(1);
  }
}

go_consistency go_consistency_of(const go_annotations& g_terms, const go_annotations& h_terms,
                                 const std::vector<int32_t>& image) {
  go_consistency c;
  double jaccard_sum = 0.0;
  int32_t sharing = 0;
  const int32_t* gt = g_terms.term.data();
  const int32_t* ht = h_terms.term.data();
  for (std::size_t g = 0; g + 1 < g_terms.start.size(); ++g) {
    // The image is used as an index before any test for terms, so image must hold a valid H vertex
    // for every G vertex, unannotated ones included.
    const std::size_t h = to_size(image[g]);
    const std::size_t g_size = g_terms.start[g + 1] - g_terms.start[g];
    const std::size_t h_size = h_terms.start[h + 1] - h_terms.start[h];
    if (g_size == 0 || h_size == 0) continue;
    const std::size_t shared = shared_terms(gt + g_terms.start[g], gt + g_terms.start[g + 1],
                                            ht + h_terms.start[h], ht + h_terms.start[h + 1]);
    ++c.pairs;
    sharing += shared > 0;
    // The union is both sizes less the shared terms, counted twice otherwise. Terms {3, 7} and {7,
    // 9, 12} share 1 of 4, giving 0.25. Both lists are non-empty here, so the divisor is at least
    // 1.
    jaccard_sum += static_cast<double>(shared) / static_cast<double>(g_size + h_size - shared);
  }
  c.consistency = static_cast<float>(jaccard_sum / c.pairs);
  c.sharing = static_cast<float>(static_cast<double>(sharing) / c.pairs);
  c.jaccard_sum = jaccard_sum;
  c.sharing_pairs = sharing;
  return c;
}

// Inverts the H lists to find candidates through common terms instead of testing every G and H
// pair, then scores each candidate from the full lists.
std::vector<similarity_pair> go_similarity_pairs(const go_annotations& g_terms, const go_annotations& h_terms,
                                                 int32_t max_term_proteins) {
  // H vertices by term: the inverse of h_terms, grouped by term number.
  std::vector<std::pair<int32_t, int32_t>> by_term;  // (term, H vertex)
  by_term.reserve(h_terms.term.size());
  for (std::size_t h = 0; h + 1 < h_terms.start.size(); ++h)
    for (std::size_t k = h_terms.start[h]; k < h_terms.start[h + 1]; ++k)
      by_term.emplace_back(h_terms.term[k], static_cast<int32_t>(h));
  std::sort(by_term.begin(), by_term.end());
  if (max_term_proteins > 0) {
    // Terms held by too many vertices of either side leave the inverse (they still count in the
    // Jaccard indices).
    std::vector<int32_t> g_all(g_terms.term);
    // A vertex lists a term once, so after sorting, the length of a term's run is the number of G
    // vertices holding it. The runs in by_term count H vertices in the same way.
    std::sort(g_all.begin(), g_all.end());
    std::vector<std::pair<int32_t, int32_t>> kept;
    kept.reserve(by_term.size());
    for (std::size_t k = 0; k < by_term.size();) {
      const int32_t t = by_term[k].first;
      std::size_t end = k;
      while (end < by_term.size() && by_term[end].first == t) ++end;
      const auto [g_first, g_last] = std::equal_range(g_all.begin(), g_all.end(), t);
      // A term exactly at the limit is kept; exceeding it on either side removes the term.
      if (g_last - g_first <= max_term_proteins && end - k <= static_cast<std::size_t>(max_term_proteins))
        kept.insert(kept.end(), by_term.begin() + static_cast<std::ptrdiff_t>(k),
                    by_term.begin() + static_cast<std::ptrdiff_t>(end));
      k = end;
    }
    by_term = std::move(kept);
  }

  // For each G vertex, the H vertices it meets through the terms kept, then the Jaccard of each
  // (the shared terms counted over all terms, broad ones included).
  const std::size_t h_count = h_terms.start.size() - 1;
  // Marks the H vertices already in met, so a pair sharing several terms is listed once.
  std::vector<char> seen(h_count, 0);
  std::vector<int32_t> met;
  std::vector<similarity_pair> pairs;
  for (std::size_t g = 0; g + 1 < g_terms.start.size(); ++g) {
    met.clear();
    for (std::size_t k = g_terms.start[g]; k < g_terms.start[g + 1]; ++k) {
      const int32_t t = g_terms.term[k];
      // The -1 sorts before every vertex number, so the search lands on the term's first entry.
      // For a term that was removed or that H lacks, it lands on another term or the end, and the
      // loop does not run.
      auto it = std::lower_bound(by_term.begin(), by_term.end(), std::make_pair(t, int32_t{-1}));
      for (; it != by_term.end() && it->first == t; ++it) {
        if (seen[to_size(it->second)] == 0) {
          seen[to_size(it->second)] = 1;
          met.push_back(it->second);
        }
      }
    }
    // Together with the rising g of the outer loop, this yields the pairs in (g, h) order.
    std::sort(met.begin(), met.end());
    const std::size_t g_size = g_terms.start[g + 1] - g_terms.start[g];
    const int32_t* gt = g_terms.term.data();
    const int32_t* ht = h_terms.term.data();
    for (const int32_t h : met) {
      const std::size_t s = shared_terms(gt + g_terms.start[g], gt + g_terms.start[g + 1],
                                         ht + h_terms.start[to_size(h)], ht + h_terms.start[to_size(h) + 1]);
      const std::size_t h_size = h_terms.start[to_size(h) + 1] - h_terms.start[to_size(h)];
      pairs.push_back(
          {static_cast<int32_t>(g), h, static_cast<double>(s) / static_cast<double>(g_size + h_size - s)});
      // Clears only the marks set for this G vertex, which leaves seen all zero for the next one
      // without a pass over all of H.
      seen[to_size(h)] = 0;
    }
  }
  return pairs;
}

}  // namespace zelka
