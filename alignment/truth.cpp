// The truth file reader and node correctness against the reference it gives.
#include "alignment/truth.hpp"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "common/error.hpp"
#include "common/table_fields.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"
#include "network/header_check.hpp"
#include "network/table_layout.hpp"

namespace zelka {

namespace {

// Turns a text list of name pairs into a compact table of partners per G vertex and measures
// alignments against it. truth_read drives the reading: truth_reader resolves names to vertex
// numbers line by line, truth_mapping_build sorts the pairs into offsets and one flat partner
// array, and truth_notes words what was left out or is ambiguous. truth_correctness_of needs just
// that table and an image vector, and its binary search relies on the order set by the build.
constexpr const char* allocation_message = "Error allocating truth mapping. Not enough memory?";

// Good for one read() call, since the stream and the line counter only move forward. Path, options
// and graphs are held by reference and must outlive the reader.
class truth_reader {
 public:
  truth_reader(const std::string& path, const graph& G, const graph& H, const truth_read_options& options)
      : path_(path),
        in_(path),
        lines_(in_, allocation_message),
        fields_(table_separators_of(input_format_name(path))),
        options_(options),
        G_(G),
        H_(H) {
    if (!in_.is_open() || in_.is_folder()) {
      zk_error("Couldn't open truth file: %s", path_.c_str());
      zk_quit(1);
    }
  }

  truth_mapping read() {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    long long unknown = 0;
    std::string first_unknown;  // the first name of the first line naming a missing protein
    while (lines_.next()) {
      ++line_number_;
      // Comment lines are dropped before the split, so an open quote inside one is not refused as
      // a bad line.
      if (trim_space(lines_.line()).starts_with('#')) continue;
      const bool split = fields_.split(lines_.line());
      if (split && fields_.size() == 0) continue;
      const bool pair = split && fields_.size() >= 2;
      const int32_t g = pair ? graph_find_vertex_number(G_, fields_[0]) : -1;
      const int32_t h = pair ? graph_find_vertex_number(H_, fields_[1]) : -1;
      // --skip-header skips a line 1 that pairs no known proteins; one that does stays, with a note.
      if (line_number_ == 1 && options_.skip_header) {
        // g and h are also -1 when the line has fewer than two fields, so a one-word header is
        // skipped here before the refusal below can see it.
        if (g < 0 || h < 0) continue;
        note_write(options_.notes, header_data_note(path_, {fields_[0], fields_[1]},
                                                    "a pair of a protein of G and one of H"));
      }
      if (!pair) refuse("Error in truth file (line = %lld): %s");
      if (g < 0 || h < 0) {
        // The G name is kept even when the H name is the missing one, because the hint after the
        // loop compares it with a name from G.
        if (unknown == 0) first_unknown.assign(fields_[0]);
        ++unknown;
        continue;
      }
      pairs.emplace_back(g, h);
    }
    // Checked before the pairs are judged, so that a broken read is reported as such and not as a
    // file with the wrong names.
    if (in_.failed()) read_failed();
    // A file without any data lines is no error: it has no unknown names either and gives an empty
    // mapping.
    if (pairs.empty() && unknown > 0) {
      const std::string hint =
          G_.vertex_count > 0 ? database_prefix_hint(first_unknown, graph_find_vertex_name(G_, 0)) : "";
      zk_error(
          "No line of truth file %s pairs a protein of G (first column) with one of H (second column); "
          "%lld lines name proteins missing from them.%s%s",
          path_.c_str(), unknown, hint.empty() ? "" : "\n", hint.c_str());
      zk_quit(1);
    }
    return truth_mapping_build(G_.vertex_count, std::move(pairs), unknown);
  }

 private:
  [[noreturn]] void refuse(const char* format) {
    // Damaged input can produce a malformed line, so the read failure is reported in its place.
    // format must take the line number first, then the path.
    if (!in_.intact()) read_failed();
    zk_error(format, line_number_, path_.c_str());
    zk_quit(1);
  }

  [[noreturn]] void read_failed() {
    zk_error("Error reading truth file: %s", path_.c_str());
    zk_quit(1);
  }

  const std::string& path_;
  input_stream in_;
  line_source lines_;
  table_fields fields_;
  const truth_read_options& options_;
  const graph& G_;
  const graph& H_;
  long long line_number_ = 0;
};

// The notes of a mapping read from path, in the order they are written.
std::vector<std::string> truth_notes(const std::string& path, const truth_mapping& truth,
                                     int32_t g_vertices) {
  std::vector<std::string> notes;
  if (truth.unknown_lines == 1) {
    notes.push_back(text_format(
        "%s: 1 line names proteins missing from G (first column) or H (second column); it is left out.",
        path.c_str()));
  } else if (truth.unknown_lines > 1) {
    notes.push_back(text_format(
        "%s: %lld lines name proteins missing from G (first column) or H (second column); they are left out.",
        path.c_str(), truth.unknown_lines));
  }
  if (truth.several == 1) {
    notes.push_back(
        text_format("%s: 1 source network vertex is listed with several partners; it counts as "
                    "right when mapped onto any of them.",
                    path.c_str()));
  } else if (truth.several > 1) {
    notes.push_back(
        text_format("%s: %d source network vertices are listed with several partners; each counts "
                    "as right when mapped onto any of them.",
                    path.c_str(), truth.several));
  }
  // With 100 vertices in G and 97 listed, 3 are reported as not counted.
  const int32_t unlisted = g_vertices - truth.listed;
  if (unlisted == 1) {
    notes.push_back(
        text_format("%s: 1 of %d source network vertices is not in the truth file; it is not counted.",
                    path.c_str(), g_vertices));
  } else if (unlisted > 1) {
    notes.push_back(
        text_format("%s: %d of %d source network vertices are not in the truth file; they are not counted.",
                    path.c_str(), unlisted, g_vertices));
  }
  return notes;
}

}  // namespace

truth_mapping truth_mapping_build(int32_t g_vertices, std::vector<std::pair<int32_t, int32_t>> pairs,
                                  long long unknown_lines) {
  try {
    // Sorting by g, then h, groups the partners of a vertex in increasing order and puts repeats
    // side by side, which unique needs to drop them.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    truth_mapping truth;
    truth.unknown_lines = unknown_lines;
    truth.start.assign(static_cast<std::size_t>(g_vertices) + 1, 0);
    truth.partner.reserve(pairs.size());
    for (const auto& [g, h] : pairs) {
      // The count for g is stored one slot ahead, so that the running sum below turns slot g into
      // the start of its range. g must lie in 0 .. g_vertices - 1.
      ++truth.start[static_cast<std::size_t>(g) + 1];
      truth.partner.push_back(h);
    }
    for (std::size_t g = 1; g < truth.start.size(); ++g) {
      // The plain count has to be read before the sum overwrites it. For 3 vertices and pairs
      // (0,4), (0,7), (2,1), start goes from 0,2,0,1 to 0,2,2,3, with listed 2 and several 1;
      // vertex 1 gets the empty range 2 .. 2.
      const std::size_t count = truth.start[g];
      truth.listed += count > 0 ? 1 : 0;
      truth.several += count > 1 ? 1 : 0;
      truth.start[g] += truth.start[g - 1];
    }
    return truth;
  } catch (const std::bad_alloc&) {
    zk_error("%s", allocation_message);
    zk_quit(1);
  }
}

truth_mapping truth_read(const std::string& path, const graph& G, const graph& H,
                         const truth_read_options& options) {
  try {
    truth_mapping truth = truth_reader(path, G, H, options).read();
    std::vector<std::string> notes = truth_notes(path, truth, G.vertex_count);
    if (options.notes != nullptr) {
      for (std::string& note : notes) options.notes->push_back(std::move(note));
    } else {
      std::printf("Truth file %s read. %zu pairs.\n", path.c_str(), truth.partner.size());
      // Flushed so that the announcement comes out ahead of the notes on standard error.
      std::fflush(stdout);
      for (const std::string& note : notes) std::fprintf(stderr, "%s\n", note.c_str());
    }
    return truth;
  } catch (const std::bad_alloc&) {
    zk_error("%s", allocation_message);
    zk_quit(1);
  }
}

truth_correctness truth_correctness_of(const truth_mapping& truth, const std::vector<int32_t>& image) {
  truth_correctness c;
  // Adding 1 to g, rather than taking 1 from the size, keeps the loop from running on a mapping
  // whose start is empty, where the unsigned size would wrap around.
  for (std::size_t g = 0; g + 1 < truth.start.size(); ++g) {
    const auto first = truth.partner.begin() + static_cast<std::ptrdiff_t>(truth.start[g]);
    const auto last = truth.partner.begin() + static_cast<std::ptrdiff_t>(truth.start[g + 1]);
    if (first == last) continue;
    ++c.pairs;
    // image must reach every listed g, as it is indexed without a check.
    c.correct += std::binary_search(first, last, image[g]) ? 1 : 0;
  }
  // One right out of two listed gives 0.5; with nothing listed, 0 / 0 in floating point gives nan.
  c.node_correctness = static_cast<float>(c.correct) / static_cast<float>(c.pairs);
  return c;
}

}  // namespace zelka
