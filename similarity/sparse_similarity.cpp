// The sparse similarity table: read from a file of scored pairs, kept row by row, looked up by pair.
#include "similarity/sparse_similarity.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "common/table_fields.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"
#include "network/header_check.hpp"
#include "network/table_layout.hpp"
#include "similarity/matrix_input.hpp"

namespace zelka {

namespace {

constexpr const char* allocation_message = "Error allocating similarity table. Not enough memory?";

[[noreturn]] void table_allocation_failed() {
  zk_error("%s", allocation_message);
  zk_quit(1);
}

// The whole field as a decimal number (strtod's syntax, C locale), or false.
bool parse_score(std::string_view field, std::string& scratch, double& score) {
  scratch.assign(field);
  if (scratch.empty() || is_space(scratch.front())) return false;
  char* end = nullptr;
  score = std::strtod(scratch.c_str(), &end);
  return end == scratch.c_str() + scratch.size();
}

// One pair as read, before repeated pairs are merged.
class similarity_reader {
 public:
  similarity_reader(const std::string& path, const graph& G, const graph& H,
                    const similarity_read_options& options)
      : path_(path),
        in_(path),
        lines_(in_, allocation_message),
        fields_(table_separators_of(input_format_name(path))),
        options_(options),
        g_names_(G),
        h_names_(H) {
    if (!in_.is_open() || in_.is_folder()) {
      zk_error("Couldn't open similarity file: %s", path_.c_str());
      zk_quit(1);
    }
  }

  // Every line of the file into pairs_; the counts of unknown names on the way.
  void read() {
    while (lines_.next()) {
      ++line_number_;
      if (trim_space(lines_.line()).starts_with('#')) continue;  // a comment, whatever its quotes
      const bool split = fields_.split(lines_.line());
      // --skip-header skips a line 1 that is no scored pair; one that is stays, with a note.
      if (line_number_ == 1 && options_.skip_header) {
        double ignored = 0.0;
        if (!split || fields_.size() < 3 || !parse_score(fields_[2], scratch_, ignored)) continue;
        note_write(options_.notes,
                   header_data_note(path_, {fields_[0], fields_[1], fields_[2]}, "a pair with a score"));
      }
      if (!split) refuse_line("Error in similarity file (line = %lld): %s");
      const std::string_view g_name = fields_.at_or_empty(0);
      if (g_name.empty() || g_name.front() == '#') continue;
      const std::string_view h_name = fields_.at_or_empty(1);
      const std::string_view score_text = fields_.at_or_empty(2);
      double score = 0.0;
      if (score_text.empty() || !parse_score(score_text, scratch_, score)) {
        // A first line of three fields whose third is no number, naming no pair of proteins, is
        // most likely a header.
        const bool proteins = g_names_.find(g_name) >= 0 && h_names_.find(h_name) >= 0;
        if (line_number_ == 1 && !score_text.empty() && !proteins && in_.intact()) {
          zk_error("Error in similarity file (line = %lld): %s", line_number_, path_.c_str());
          // The header warning of the networks follows the error, or goes to the caller's notes.
          std::string warning = header_warning(path_, g_name, h_name);
          if (options_.notes != nullptr) {
            warning.pop_back();  // the notes are kept without their newline
            options_.notes->push_back(std::move(warning));
          } else {
            std::fputs(warning.c_str(), stderr);
          }
          zk_quit(1);
        }
        refuse_line("Error in similarity file (line = %lld): %s");
      }
      if (!std::isfinite(score) || score < 0)
        refuse_line("Disallowed score in similarity file (line = %lld): %s");
      if (options_.scale == similarity_scale::none && score > 1)
        refuse_line("Score above 1 in similarity file (line = %lld): %s");
      const int32_t g = g_names_.find(g_name);
      const int32_t h = h_names_.find(h_name);
      if (g < 0 || h < 0) {
        if (unknown_ == 0) first_unknown_.assign(g_name);
        ++unknown_;
        continue;
      }
      pairs_.push_back({g, h, score == 0 ? 0.0 : score});
    }
    if (in_.failed()) read_failed();
  }

  long long unknown() const { return unknown_; }
  // The first name of the first line that named a missing protein.
  const std::string& first_unknown() const { return first_unknown_; }

  std::vector<similarity_pair>& pairs() { return pairs_; }

 private:
  // A line that cannot be used; in damaged compressed data the damage is the fault reported.
  [[noreturn]] void refuse_line(const char* format) {
    if (!in_.intact()) read_failed();
    zk_error(format, line_number_, path_.c_str());
    zk_quit(1);
  }

  [[noreturn]] void read_failed() {
    zk_error("Error reading similarity file: %s", path_.c_str());
    zk_quit(1);
  }

  const std::string& path_;
  input_stream in_;
  line_source lines_;
  table_fields fields_;
  const similarity_read_options& options_;
  name_index g_names_;
  name_index h_names_;
  std::string scratch_;
  long long line_number_ = 0;
  long long unknown_ = 0;
  std::string first_unknown_;
  std::vector<similarity_pair> pairs_;
};

// The table of the pairs read: sorted by (g, h), a repeated pair merged into its largest score,
// scores scaled.
sparse_similarity build_table(std::vector<similarity_pair>& pairs, const graph& G, const graph& H,
                              similarity_scale scale) {
  std::sort(pairs.begin(), pairs.end(), [](const similarity_pair& a, const similarity_pair& b) {
    return a.g != b.g ? a.g < b.g : a.h != b.h ? a.h < b.h : a.score > b.score;
  });
  // The first of each run of equal pairs holds its largest score.
  const auto last = std::unique(
      pairs.begin(), pairs.end(),
      [](const similarity_pair& a, const similarity_pair& b) { return a.g == b.g && a.h == b.h; });
  pairs.erase(last, pairs.end());

  double largest = 0.0;
  for (const similarity_pair& p : pairs) largest = std::max(largest, p.score);
  const double divisor = scale == similarity_scale::max && largest > 0 ? largest : 1.0;

  sparse_similarity table;
  table.rows = G.vertex_count;
  table.columns = H.vertex_count;
  table.row_start.assign(static_cast<std::size_t>(G.vertex_count) + 1, 0);
  table.column.reserve(pairs.size());
  table.value.reserve(pairs.size());
  for (const similarity_pair& p : pairs) {
    ++table.row_start[static_cast<std::size_t>(p.g) + 1];
    table.column.push_back(p.h);
    table.value.push_back(static_cast<float>(p.score / divisor));
  }
  for (std::size_t g = 1; g < table.row_start.size(); ++g) table.row_start[g] += table.row_start[g - 1];
  return table;
}

}  // namespace

sparse_similarity sparse_similarity_build(std::vector<similarity_pair> pairs, const graph& G, const graph& H,
                                          similarity_scale scale) {
  try {
    return build_table(pairs, G, H, scale);
  } catch (const std::bad_alloc&) {
    table_allocation_failed();
  }
}

sparse_similarity sparse_similarity_read(const std::string& path, const graph& G, const graph& H,
                                         const similarity_read_options& options) {
  try {
    similarity_reader reader(path, G, H, options);
    reader.read();
    // A table none of whose lines pairs a protein of G with one of H would weigh every fitness by a
    // node score of 0: most likely the wrong file, or networks named otherwise.
    if (reader.pairs().empty()) {
      const std::string hint =
          G.vertex_count > 0 ? database_prefix_hint(reader.first_unknown(), graph_find_vertex_name(G, 0))
                             : "";
      zk_error(
          "No line of similarity file %s pairs a protein of G (first column) with one of H (second "
          "column); %lld lines name proteins missing from them.%s%s",
          path.c_str(), reader.unknown(), hint.empty() ? "" : "\n", hint.c_str());
      zk_quit(1);
    }
    sparse_similarity table = build_table(reader.pairs(), G, H, options.scale);
    std::string note;
    if (reader.unknown() == 1) {
      note = text_format(
          "%s: 1 pair names proteins missing from G (first column) or H (second column); it is ignored.",
          path.c_str());
    } else if (reader.unknown() > 1) {
      note = text_format(
          "%s: %lld pairs name proteins missing from G (first column) or H (second column); they are "
          "ignored.",
          path.c_str(), reader.unknown());
    }
    if (options.notes != nullptr) {
      if (!note.empty()) options.notes->push_back(std::move(note));
    } else {
      if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
      std::printf("Similarity table %s read. %zu pairs.\n", path.c_str(), table.column.size());
    }
    return table;
  } catch (const std::bad_alloc&) {
    table_allocation_failed();
  }
}

}  // namespace zelka
