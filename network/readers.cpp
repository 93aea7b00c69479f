// Readers of the three network formats (.gw, SIF, edge list).
#include "network/readers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/error.hpp"
#include "common/table_fields.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"
#include "network/header_check.hpp"
#include "network/table_layout.hpp"

namespace zelka {

namespace {

// A note for standard error, or for the library caller that asked for the notes.
void note(const graph_read_options& options, std::string text) { note_write(options.notes, std::move(text)); }

// Messages naming the file; the path is passed with its length, so reporting allocates nothing.
constexpr const char* format_message = "File format error in network file: %.*s";
constexpr const char* reading_message = "Error reading network file: %.*s";
constexpr const char* open_message = "Couldn't open network file: %.*s";
constexpr const char* line_message = "Error allocating line buffer. Not enough memory?";
constexpr const char* vertex_set_message = "Error allocating vertex set by name/number. Not enough memory?";
constexpr const char* edge_set_message = "Error allocating edge set. Not enough memory?";

// Room the builders reserve before the first entry; the arrays double from there.
constexpr std::size_t initial_capacity = 1024;
// A .gw count is taken on trust only as far as this many entries; beyond it the arrays grow with
// the lines actually read, so a hostile count in a small file cannot exhaust memory.
constexpr std::size_t gw_reservation_cap = 1 << 16;

[[noreturn]] void fail(const char* message) {
  zk_error("%s", message);
  zk_quit(1);
}

[[noreturn]] void fail_for(const char* format, std::string_view path) {
  zk_error(format, static_cast<int>(path.size()), path.data());
  zk_quit(1);
}

// The message naming the file, then a second line saying what was wrong.
[[noreturn]] void fail_because(const char* format, std::string_view path, const std::string& reason) {
  const std::string first = text_format(format, static_cast<int>(path.size()), path.data());
  zk_error("%s\n%s", first.c_str(), reason.c_str());
  zk_quit(1);
}

// Why a line of a SIF or edge-list file holds too few fields: a comma-separated line is one name.
std::string short_line_reason(long long line_number, std::string_view line, const char* expected) {
  const std::string_view text = trim_space(line);
  if (text.find(',') != std::string_view::npos)
    return text_format("line %lld (%.*s) is separated by commas; names are separated by blanks or tabs",
                       line_number, static_cast<int>(std::min<std::size_t>(text.size(), 80)), text.data());
  return text_format("line %lld (%.*s) holds too few names: %s", line_number,
                     static_cast<int>(std::min<std::size_t>(text.size(), 80)), text.data(), expected);
}

// Appends a new vertex (name, number = the current count) to both views and counts it.
vertex* append_vertex(graph& g, std::string_view name, int32_t number) {
  std::unique_ptr<vertex> v = vertex_malloc(name, number);
  vertex* raw = v.get();
  try {
    g.vertex_by_number.push_back(std::move(v));
    g.vertex_by_name.push_back(raw);
  } catch (const std::bad_alloc&) {
    fail(vertex_set_message);
  }
  g.vertex_count = number + 1;
  return raw;
}

// The next token of text at pos: skips the characters for which sep holds, returns the run up to
// the next one and leaves pos behind it; empty when the text holds no further token.
template <typename Sep>
std::string_view next_token(std::string_view text, std::size_t& pos, Sep sep) {
  while (pos < text.size() && sep(text[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !sep(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// Empties both vertex views (count 0) and gives them room for n vertices.
void vertices_start(graph& g, std::size_t n) {
  g.vertex_by_number.clear();
  g.vertex_by_name.clear();
  g.vertex_count = 0;
  try {
    g.vertex_by_number.reserve(n);
    g.vertex_by_name.reserve(n);
  } catch (const std::bad_alloc&) {
    fail(vertex_set_message);
  }
}

// Builds the vertex set of a SIF or edge-list network: numbers by first appearance, with a hash
// index from name to number so that each lookup costs O(name length). The index refers to the
// names the vertices own, which never move (every vertex is its own heap object).
class vertex_builder {
 public:
  explicit vertex_builder(graph& g) : g_(g) {
    vertices_start(g_, initial_capacity);
    try {
      index_.reserve(initial_capacity);
    } catch (const std::bad_alloc&) {
      fail(vertex_set_message);
    }
  }

  // The number of the vertex with this name, added behind the others when it is new.
  int32_t find_or_add(std::string_view name) {
    if (const auto it = index_.find(name); it != index_.end()) return it->second;
    if (g_.vertex_count == std::numeric_limits<int32_t>::max()) fail(vertex_set_message);
    const int32_t number = g_.vertex_count;
    // Both views hold the vertex once it is appended, so it is owned and counted before the
    // index can fail.
    const vertex* raw = append_vertex(g_, name, number);
    try {
      index_.emplace(std::string_view(raw->name), number);
    } catch (const std::bad_alloc&) {
      fail(vertex_set_message);
    }
    return number;
  }

 private:
  graph& g_;
  std::unordered_map<std::string_view, int32_t> index_;
};

// Empties the edge array (count 0, nothing dropped yet) and gives it room for n edges.
void edges_start(graph& g, std::size_t n) {
  g.edges.clear();
  g.edge_count = 0;
  g.repeated_edges_dropped = 0;
  g.self_loops_dropped = 0;
  try {
    g.edges.reserve(n);
  } catch (const std::bad_alloc&) {
    fail(edge_set_message);
  }
}

// Appends the undirected edge {a, b} with the smaller number first (a self-loop too: it is
// counted and dropped with the repeats when the network is made simple).
void add_sorted_edge(graph& g, int32_t a, int32_t b) {
  if (g.edge_count == std::numeric_limits<int32_t>::max()) fail(edge_set_message);
  try {
    g.edges.push_back(a < b ? edge{a, b} : edge{b, a});
  } catch (const std::bad_alloc&) {
    fail(edge_set_message);
  }
  g.edge_count = static_cast<int32_t>(g.edges.size());
}

// The end of the SIF and edge-list readers: a failed input (a read error, damaged gzip data) is
// fatal, then the network is made simple, the arrays are cut back to their exact sizes and both
// views are sorted.
void finish_named(graph& g, input_stream& in, std::string_view path) {
  if (in.failed()) fail_for(reading_message, path);
  graph_make_simple(g);
  try {
    g.vertex_by_number.shrink_to_fit();
    g.vertex_by_name.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    fail(vertex_set_message);
  }
  try {
    g.edges.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    fail(edge_set_message);
  }
  graph_sort_vertices(g);
  graph_sort_edges(g);
}

// A .gw count: white space (blank lines included) is skipped, then an optionally signed decimal
// number is read, then every white-space character after it. A missing number, a value outside
// 0 .. 2^31-1 or a failed input is a format error.
int32_t read_gw_count(input_stream& in, std::string_view path) {
  int c = in.get();
  while (c != EOF && is_space(static_cast<char>(c))) c = in.get();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = in.get();
  }
  int64_t value = 0;
  bool digits = false;
  while (c >= '0' && c <= '9') {
    digits = true;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max()) fail_for(format_message, path);
    c = in.get();
  }
  if (!digits || (negative && value != 0) || in.failed()) fail_for(format_message, path);
  while (c != EOF && is_space(static_cast<char>(c))) c = in.get();
  in.unget(c);
  if (in.failed()) fail_for(format_message, path);
  return static_cast<int32_t>(value);
}

bool is_gw_delimiter(char c) { return c == '|' || c == '{' || c == '}'; }
bool is_gw_separator(char c) { return c == ' '; }

// A .gw vertex end: a 1-based vertex number in 1..n, after optional leading white space and an
// optional sign, with nothing but white space (the line ending) behind its digits. Returns the
// 0-based number, or -1 when the token is no such number.
int32_t gw_vertex_end(std::string_view token, int32_t n) {
  std::size_t i = 0;
  while (i < token.size() && is_space(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int64_t value = 0;
  bool digits = false;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    digits = true;
    value = value * 10 + (token[i] - '0');
    if (value > n) return -1;
  }
  for (; i < token.size(); ++i) {
    if (!is_space(token[i])) return -1;
  }
  if (!digits || negative || value < 1) return -1;
  return static_cast<int32_t>(value - 1);
}

// The notes of a .gw or SIF network read with options for interaction tables, which do not apply.
void untabled_notes(std::string_view path, const graph_read_options& options) {
  const int path_size = static_cast<int>(path.size());
  const table_options& tables = options.tables;
  if (tables.experimental_system_type || tables.biogrid_names)
    note(options,
         text_format("%.*s: not a BioGRID table; --%s does not apply.\n", path_size, path.data(),
                     tables.experimental_system_type ? "experimental-system-type" : "biogrid-names"));
  if (tables.min_score)
    note(options,
         text_format("%.*s: no score column; --min-score does not apply.\n", path_size, path.data()));
}

}  // namespace

std::unique_ptr<graph> graph_read(std::string_view path) { return graph_read(path, graph_read_options{}); }

std::unique_ptr<graph> graph_read(std::string_view path, const graph_read_options& options) {
  std::string name;
  try {
    name.assign(path);
  } catch (const std::bad_alloc&) {
    fail("Error allocating graph. Not enough memory?");
  }
  std::optional<input_stream> in;
  try {
    in.emplace(name);
  } catch (const std::bad_alloc&) {
    fail(line_message);
  }
  if (!in->is_open()) fail_for(open_message, path);
  // Compressed data under a plain name would be read as text and make no sense.
  // The look is taken from the stream's own buffer: a pipe loses nothing to it.
  if (!in->compressed() && in->peek(2) == "\x1f\x8b")
    fail_because(reading_message, path,
                 "it holds gzip data, but its name does not end in .gz (only such names are read "
                 "gunzipped)");

  std::unique_ptr<graph> g = graph_malloc();
  // The format is chosen by the name without a final ".gz".
  const std::string_view format = input_format_name(path);
  if (format.ends_with(".gw")) {
    graph_read_vertices(*g, *in, path);
    graph_read_edges(*g, *in, path);
    // Nothing after the edges is used, but compressed data is only known to be sound at its end.
    if (!in->intact()) fail_for(format_message, path);
    untabled_notes(path, options);
  } else {
    // The readers report the allocations of the network with their own messages; what else cannot
    // be had (a table line's fields, a note) is the line's.
    try {
      if (format.ends_with(".sif")) {
        graph_sif_read(*g, *in, path, options);
        untabled_notes(path, options);
      } else {
        graph_edge_list_read(*g, *in, path, options);
      }
    } catch (const std::bad_alloc&) {
      fail(line_message);
    }
  }
  in.reset();
  if (options.notes == nullptr)
    std::printf("Graph %s read. %d vertices, %d edges.\n", name.c_str(), g->vertex_count, g->edge_count);
  if (g->repeated_edges_dropped != 0 || g->self_loops_dropped != 0) {
    // Written straight to standard error, so that the command line allocates nothing here.
    constexpr const char* repeats_note = "%s: %d repeated interactions and %d self-interactions ignored.";
    if (options.notes == nullptr) {
      std::fprintf(stderr, repeats_note, name.c_str(), g->repeated_edges_dropped, g->self_loops_dropped);
      std::fputc('\n', stderr);
    } else {
      options.notes->push_back(
          text_format(repeats_note, name.c_str(), g->repeated_edges_dropped, g->self_loops_dropped));
    }
  }
  if (g->edge_count == 0) {
    // The size line comes first in a log of both streams.
    if (options.notes == nullptr) std::fflush(stdout);
    note(options, network_empty_warning(name, *g) + "\n");
  }
  return g;
}

std::string network_empty_warning(std::string_view path, const graph& g) {
  if (g.edge_count != 0) return "";
  std::string text(path);
  text += g.vertex_count == 0
              ? ": the network has no proteins; every edge measure (EC, ICS, S3) will be undefined (nan)."
              : ": the network has no interactions; every edge measure (EC, ICS, S3) will be undefined (nan) "
                "or 0, whatever the alignment.";
  return text;
}

void graph_read_vertices(graph& g, input_stream& in, std::string_view path) {
  line_source lines(in, line_message);
  // Four header lines, whatever they hold; a shorter file fails at the count below.
  for (int i = 0; i < 4; ++i) lines.next();
  const int32_t n = read_gw_count(in, path);

  vertices_start(g, std::min<std::size_t>(static_cast<std::size_t>(n), gw_reservation_cap));
  for (int32_t k = 0; k < n; ++k) {
    if (!lines.next()) fail_for(format_message, path);
    // The name is the first run free of "|{}"; the line feed belongs to the line, so a name not
    // closed by a delimiter ends in it. A line of nothing but delimiters names nothing.
    std::size_t pos = 0;
    const std::string_view token = next_token(lines.line(), pos, is_gw_delimiter);
    if (token.empty()) fail_for(format_message, path);
    append_vertex(g, token, k);
  }
  graph_sort_vertices(g);
}

void graph_read_edges(graph& g, input_stream& in, std::string_view path) {
  const int32_t m = read_gw_count(in, path);
  line_source lines(in, line_message);
  edges_start(g, std::min<std::size_t>(static_cast<std::size_t>(m), gw_reservation_cap));
  for (int32_t k = 0; k < m; ++k) {
    if (!lines.next()) fail_for(format_message, path);
    // Ends are split on the space character only; tokens after the second are ignored.
    std::size_t pos = 0;
    const std::string_view first = next_token(lines.line(), pos, is_gw_separator);
    const std::string_view second = next_token(lines.line(), pos, is_gw_separator);
    const int32_t u = gw_vertex_end(first, g.vertex_count);
    const int32_t v = gw_vertex_end(second, g.vertex_count);
    if (u < 0 || v < 0) fail_for(format_message, path);
    try {
      g.edges.push_back(edge{u, v});
    } catch (const std::bad_alloc&) {
      fail(edge_set_message);
    }
    g.edge_count = k + 1;
  }
  graph_make_simple(g);
  graph_sort_edges(g);
}

namespace {

// Takes the vertices numbered below k (the names of line 1, which no other line names) and the
// edge at index 0 (line 1's interaction) out of a network being built, and numbers the other
// vertices and edges down by k: the network as if line 1 had never been read.
void drop_first_line(graph& g, int32_t k) {
  g.edges.erase(g.edges.begin());
  for (edge& e : g.edges) {
    e.u -= k;
    e.v -= k;
  }
  g.edge_count = static_cast<int32_t>(g.edges.size());
  g.vertex_by_number.erase(g.vertex_by_number.begin(), g.vertex_by_number.begin() + k);
  // Until the final sort, vertex_by_name is in number order too.
  g.vertex_by_name.erase(g.vertex_by_name.begin(), g.vertex_by_name.begin() + k);
  for (auto& v : g.vertex_by_number) v->number -= k;
  g.vertex_count -= k;
}

// Line 1 of a SIF or edge-list network, once every line is read and before the network is
// finished. Without skip_header, a line 1 that looks like a header stays an interaction, and the
// warning is noted after the network is finished (header_warning_note). With skip_header it is
// taken out, with a note, when it looks like a header; otherwise it stays, with a note that says
// why it was not skipped.
struct first_line_outcome {
  int32_t a = -1;  // line 1's two vertices (a source and one target in SIF), when it named two
  int32_t b = -1;
  bool looked_like_header = false;
};

first_line_outcome settle_first_line(graph& g, const header_check& check, const int32_t (&first)[2],
                                     std::string_view path, const graph_read_options& options) {
  first_line_outcome out{first[0], first[1], check.looks_like_header()};
  if (out.a < 0 || !options.skip_header) return out;
  const std::string& a = graph_find_vertex_name(g, out.a);
  const std::string& b = graph_find_vertex_name(g, out.b);
  if (out.looked_like_header) {
    // The note is made while the names are still there.
    note(options, header_skipped_note(path, a, b));
    drop_first_line(g, out.a == out.b ? 1 : 2);
  } else {
    note(options, header_kept_note(path, a, b));
  }
  return out;
}

// The warning about a header-like line 1 read as an interaction (without skip_header); vertex
// numbers stay as they were through the final sorts.
void header_warning_note(const graph& g, const first_line_outcome& first, std::string_view path,
                         const graph_read_options& options) {
  if (options.skip_header || !first.looked_like_header) return;
  note(options, header_warning(path, graph_find_vertex_name(g, first.a), graph_find_vertex_name(g, first.b)));
}

}  // namespace

void graph_sif_read(graph& g, input_stream& in, std::string_view path, const graph_read_options& options) {
  vertex_builder vertices(g);
  edges_start(g, initial_capacity);
  line_source lines(in, line_message);
  header_check check;
  int32_t first[2] = {-1, -1};
  const auto separator = [](char c) { return c == ' ' || c == '\r' || c == '\t' || c == '\n'; };
  long long line_number = 0;
  while (lines.next()) {
    ++line_number;
    // Trailing white space goes first (all six characters), then the line splits on " \r\t\n".
    const std::string_view line = trim_trailing_space(lines.line());
    std::size_t pos = 0;
    const std::string_view source = next_token(line, pos, separator);
    if (source.empty() || source.front() == '#') continue;
    const std::string_view type = next_token(line, pos, separator);
    std::size_t targets_at = pos;
    const std::string_view first_target = next_token(line, targets_at, separator);
    if (type.empty() || first_target.empty()) {
      // A line 1 that is no SIF line ("Node1 Node2") is a header that --skip-header skips.
      if (line_number == 1 && options.skip_header) continue;
      fail_because(reading_message, path,
                   short_line_reason(line_number, line,
                                     "a SIF line is a source, an interaction type and "
                                     "one or more targets"));
    }

    const int32_t s = vertices.find_or_add(source);
    check.named(s);
    int32_t targets = 0;
    int32_t last = -1;
    for (std::string_view target = next_token(line, pos, separator); !target.empty();
         target = next_token(line, pos, separator)) {
      const int32_t t = vertices.find_or_add(target);
      check.named(t);
      add_sorted_edge(g, s, t);
      ++targets;
      last = t;
    }
    // A header names two proteins: a source and one target.
    if (line_number == 1 && targets == 1) {
      first[0] = s;
      first[1] = last;
      check.first_line(s, last);
    }
  }
  const first_line_outcome line_one = settle_first_line(g, check, first, path, options);
  finish_named(g, in, path);
  header_warning_note(g, line_one, path, options);
}

namespace {

// What the layouts of an edge list leave out, counted for the notes.
struct table_counts {
  long long below_score = 0;  // --min-score
  long long other_type = 0;   // --experimental-system-type
  long long unnamed = 0;      // a "-" (or empty) name
};

// The number of a score field (strtod's syntax, the whole field), or none; a field of 64
// characters or more is no score.
std::optional<double> score_of(std::string_view field) {
  char text[64];
  if (field.empty() || field.size() >= sizeof text || is_space(field.front())) return std::nullopt;
  field.copy(text, field.size());
  text[field.size()] = '\0';
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end != text + field.size()) return std::nullopt;
  return value;
}

// The note of a recognised database table, at its first line of data.
void layout_note(const table_columns& columns, std::string_view a, std::string_view path,
                 const graph_read_options& options) {
  if (columns.layout == table_layout::biogrid) {
    note(options,
         text_format("%.*s: a BioGRID table; its proteins are the %s of columns %zu and %zu.\n",
                     static_cast<int>(path.size()), path.data(),
                     biogrid_name_description(options.tables.biogrid_names.value_or(biogrid_name::symbol)),
                     columns.a + 1, columns.b + 1));
  } else if (columns.layout == table_layout::mitab) {
    const std::string_view id = trim_space(a.substr(0, a.find('|')));
    note(options,
         text_format("%.*s: a PSI-MITAB table; its proteins are the identifiers of columns 1 and 2 "
                     "without their database prefix (%.*s is read as %.*s).\n",
                     static_cast<int>(path.size()), path.data(), static_cast<int>(id.size()), id.data(),
                     static_cast<int>(mitab_accession(id).size()), mitab_accession(id).data()));
  }
}

// The notes of what a table's layout left out, and of options that did not apply to it.
void table_notes(const table_columns& columns, const table_counts& counts, bool scored, std::string_view path,
                 const graph_read_options& options) {
  const int path_size = static_cast<int>(path.size());
  const table_options& tables = options.tables;
  // "1 line names ...; it is left out", "2 lines name ...; they are left out".
  const auto lines = [](long long n) { return n == 1 ? "line" : "lines"; };
  const auto is = [](long long n) { return n == 1 ? "is" : "are"; };
  if (counts.unnamed > 0)
    note(options,
         text_format("%.*s: %lld %s name%s no protein in column %zu or %zu (a \"-\"); %s %s left out.\n",
                     path_size, path.data(), counts.unnamed, lines(counts.unnamed),
                     counts.unnamed == 1 ? "s" : "", columns.a + 1, columns.b + 1,
                     counts.unnamed == 1 ? "it" : "they", is(counts.unnamed)));
  if (counts.other_type > 0)
    note(options, text_format("%.*s: %lld %s of an experimental system type other than %s %s left out "
                              "(--experimental-system-type).\n",
                              path_size, path.data(), counts.other_type, lines(counts.other_type),
                              tables.experimental_system_type->c_str(), is(counts.other_type)));
  const bool biogrid = columns.layout == table_layout::biogrid;
  if (!biogrid && (tables.experimental_system_type || tables.biogrid_names))
    note(options,
         text_format("%.*s: not a BioGRID table; --%s does not apply.\n", path_size, path.data(),
                     tables.experimental_system_type ? "experimental-system-type" : "biogrid-names"));
  if (!tables.min_score) return;
  if (scored) {
    if (counts.below_score > 0)
      note(options, text_format("%.*s: %lld %s scoring below %g %s left out (--min-score).\n", path_size,
                                path.data(), counts.below_score, lines(counts.below_score), *tables.min_score,
                                is(counts.below_score)));
  } else {
    note(options, text_format("%.*s: no score in column %zu; --min-score does not apply.\n", path_size,
                              path.data(), columns.score + 1));
  }
}

}  // namespace

void graph_edge_list_read(graph& g, input_stream& in, std::string_view path,
                          const graph_read_options& options) {
  vertex_builder vertices(g);
  edges_start(g, initial_capacity);
  line_source lines(in, line_message);
  header_check check;
  int32_t first[2] = {-1, -1};
  long long line_number = 0;
  table_columns columns;
  table_counts counts;
  bool data_seen = false;
  bool scored = false;  // with --min-score: the lines carry a score (decided by the first line of data)
  table_fields csv_fields(table_separators::csv);
  std::vector<std::string_view> tab_columns;
  const std::optional<double>& min_score = options.tables.min_score;
  const auto too_few = [&](const char* expected) {
    fail_because(reading_message, path, short_line_reason(line_number, lines.line(), expected));
  };
  while (lines.next()) {
    ++line_number;
    // Tab-separated tables keep their trailing empty columns: only the line break is cut.
    std::string_view line = lines.line();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line_number == 1) {
      const layout_choice choice = table_layout_of(input_format_name(path), line, options.tables);
      if (!choice.error.empty())
        fail_because(reading_message, path, "line 1 opens a BioGRID table, but " + choice.error);
      columns = choice.columns;
      // The header of a database table names its columns: no interaction.
      if (columns.layout == table_layout::biogrid || columns.layout == table_layout::mitab) continue;
    }
    const std::string_view trimmed = trim_space(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (!data_seen && columns.layout == table_layout::plain && looks_like_mitab_line(line))
      columns.layout = table_layout::mitab;  // PSI-MITAB without its header line

    std::string_view a;
    std::string_view b;
    std::optional<std::string_view> score_field;
    switch (columns.layout) {
      case table_layout::plain: {
        std::size_t pos = 0;
        a = next_token(line, pos, is_space);
        b = next_token(line, pos, is_space);
        if (b.empty()) {
          // A line 1 of one word is a header that --skip-header skips.
          if (line_number == 1 && options.skip_header) continue;
          too_few("an edge-list line is two names");
        }
        std::string_view field = b;
        for (std::size_t k = 2; k <= columns.score && !field.empty(); ++k)
          field = next_token(line, pos, is_space);
        if (!field.empty()) score_field = field;
        break;
      }
      case table_layout::csv:
        if (!csv_fields.split(line))
          fail_because(
              reading_message, path,
              text_format("line %lld (%.*s) holds a double quote that is not closed, or text after a "
                          "closing quote",
                          line_number, static_cast<int>(std::min<std::size_t>(trimmed.size(), 80)),
                          trimmed.data()));
        if (csv_fields.size() < 2) {
          if (line_number == 1 && options.skip_header) continue;
          too_few("a CSV network line is two comma-separated names");
        }
        a = csv_fields[0];
        b = csv_fields[1];
        if (csv_fields.size() > columns.score) score_field = csv_fields[columns.score];
        break;
      case table_layout::biogrid:
      case table_layout::mitab: {
        const std::size_t last = std::max({columns.a, columns.b, columns.system_type.value_or(0)});
        try {
          split_tab_columns(line, last, tab_columns);
        } catch (const std::bad_alloc&) {
          fail(line_message);
        }
        if (tab_columns.size() <= last)
          too_few(columns.layout == table_layout::biogrid
                      ? "a BioGRID line holds the tab-separated columns its header names"
                      : "a PSI-MITAB line is 15 or more tab-separated columns");
        if (!data_seen) layout_note(columns, tab_columns[columns.a], path, options);
        data_seen = true;
        if (columns.system_type &&
            trim_space(tab_columns[*columns.system_type]) != *options.tables.experimental_system_type) {
          ++counts.other_type;
          continue;
        }
        if (columns.layout == table_layout::mitab) {
          a = mitab_accession(tab_columns[columns.a]);
          b = mitab_accession(tab_columns[columns.b]);
        } else {
          a = trim_space(tab_columns[columns.a]);
          b = trim_space(tab_columns[columns.b]);
          if (a == "-") a = {};
          if (b == "-") b = {};
        }
        if (a.empty() || b.empty()) {
          ++counts.unnamed;
          continue;
        }
        break;
      }
    }
    if (min_score && (columns.layout == table_layout::plain || columns.layout == table_layout::csv)) {
      if (!data_seen) scored = score_field.has_value();
      if (scored) {
        const std::optional<double> score = score_field ? score_of(*score_field) : std::nullopt;
        if (!score) {
          // A header's score column holds its name: --skip-header skips it.
          if (line_number == 1 && options.skip_header) continue;
          fail_because(
              reading_message, path,
              text_format("line %lld (%.*s) holds no score in column %zu for --min-score%s", line_number,
                          static_cast<int>(std::min<std::size_t>(trimmed.size(), 80)), trimmed.data(),
                          columns.score + 1,
                          line_number == 1 ? "; it looks like a header, which --skip-header skips" : ""));
        }
        data_seen = true;
        if (*score < *min_score) {
          ++counts.below_score;
          continue;
        }
      }
    }
    data_seen = true;
    const int32_t x = vertices.find_or_add(a);
    const int32_t y = vertices.find_or_add(b);
    const bool headed = columns.layout == table_layout::plain || columns.layout == table_layout::csv;
    if (headed) {
      check.named(x);
      check.named(y);
      if (line_number == 1) {
        first[0] = x;
        first[1] = y;
        check.first_line(x, y);
      }
    }
    add_sorted_edge(g, x, y);
  }
  const first_line_outcome line_one = settle_first_line(g, check, first, path, options);
  table_notes(columns, counts, scored, path, options);
  finish_named(g, in, path);
  header_warning_note(g, line_one, path, options);
}

}  // namespace zelka
