// Alignment files: the alignment file (written and read), the conserved common subgraph and the
// alignment graph, both as SIF.
#include "alignment/files.hpp"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/error.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"
#include "network/graph.hpp"
#include "permutation/permutation.hpp"

namespace zelka {

namespace {

// A file opened for writing by one of the writers. Opening and every failed write or close print
// "<writer>: Couldn't open file: %s\n" or "<writer>: Couldn't write file: %s\n" on standard output
// and end the process. The destructor only closes, so nothing leaks when zk_quit unwinds.
class writer_file {
 public:
  writer_file(const char* writer, std::string_view path) : writer_(writer) {
    try {
      path_ = path;
    } catch (const std::bad_alloc&) {
      std::printf("%s: Couldn't open file: %.*s\n", writer_, static_cast<int>(path.size()), path.data());
      zk_quit(1);
    }
    file_.emplace(path_);
    if (!file_->is_open()) {
      std::printf("%s: Couldn't open file: %s\n", writer_, path_.c_str());
      zk_quit(1);
    }
  }

  std::FILE* get() const { return file_->get(); }

  // Checks the result of one formatted write.
  void check(int written) {
    if (written < 0) fail();
  }

  // Flushes and closes, refusing a file whose buffered data could not be written out.
  void close() {
    if (!file_->close()) fail();
  }

 private:
  [[noreturn]] void fail() {
    std::printf("%s: Couldn't write file: %s\n", writer_, path_.c_str());
    zk_quit(1);
  }

  const char* writer_;
  std::string path_;
  std::optional<output_file> file_;
};

const char* name_of(const graph& g, int32_t number) { return graph_find_vertex_name(g, number).c_str(); }

// Calls put(G name, H name) for each G vertex and its image, in G's number order.
template <typename Put>
void for_each_pair(const alignment& a, Put&& put) {
  const graph& G = *a.domain;
  const graph& H = *a.range;
  for (int32_t i = 0; i < G.vertex_count; ++i) put(name_of(G, i), name_of(H, evaluate(*a.perm, i)));
}

void write_lines(const alignment& a, std::FILE* out, writer_file* checked) {
  for_each_pair(a, [&](const char* g, const char* h) {
    const int written = std::fprintf(out, "%s %s\n", g, h);
    if (checked != nullptr) checked->check(written);
  });
}

// Calls put(H name, G name, H name, G name) for both ends of every conserved interaction of a,
// whose composite graph space holds, in the matrix's storage order: by column, then by row.
template <typename Put>
void for_each_conserved(const alignment& a, const compute_aux_space& space, Put&& put) {
  const graph& G = *a.domain;
  const graph& H = *a.range;
  // Entry h of the inverse is the G vertex mapped onto h, for every image h.
  auto inv = permutation_calloc(a.perm->degree);
  inverse(*inv, *a.perm);
  const composite_matrix& adjacency = space.adjacency;
  const std::vector<int32_t>& marks = space.image_marks;
  for (int32_t c = 0; c < adjacency.outerSize(); ++c) {
    for (composite_matrix::InnerIterator it(adjacency, c); it; ++it) {
      const int32_t r = it.row();
      if (std::min(marks[r], marks[c]) < 2 || it.value() < 2) continue;
      put(name_of(H, r), name_of(G, evaluate(*inv, r)), name_of(H, c), name_of(G, evaluate(*inv, c)));
    }
  }
}

// The tokens of an alignment file with the number of the line each starts on.
class token_reader {
 public:
  explicit token_reader(input_stream& in) : in_(in) {}

  // The next white-space-separated token of any length into token; false at the end of the input
  // (and once the input has failed: a token cut short by damaged gzip data is not handed out).
  bool next(std::string& token) {
    token.clear();
    int ch = in_.get();
    // White space between the tokens, as the C library's "%s" conversion sees it.
    while (ch != EOF && is_space(static_cast<char>(ch))) {
      if (ch == '\n') ++line_;
      ch = in_.get();
    }
    if (ch == EOF) return false;
    token_line_ = line_;
    while (ch != EOF && !is_space(static_cast<char>(ch))) {
      token.push_back(static_cast<char>(ch));
      ch = in_.get();
    }
    if (ch == '\n') ++line_;
    return !in_.failed();
  }

  // The line the last token started on, from 1; the line the input ended on.
  long long token_line() const { return token_line_; }
  long long line() const { return line_; }

 private:
  input_stream& in_;
  long long line_ = 1;
  long long token_line_ = 1;
};

// Why a file could not be read to its end.
std::string unreadable_reason(const input_stream& in) {
  return in.compressed() ? "its gzip data is damaged or cut short" : "it could not be read to its end";
}

// The specified message, then a second line saying why.
[[noreturn]] void format_error(const std::string& path, const std::string& reason) {
  zk_error("File format error in alignment file: %s\n%s", path.c_str(), reason.c_str());
  zk_quit(1);
}

// A pair that cannot be used, with the reason on a second line. In damaged gzip data the damage is
// what is reported.
[[noreturn]] void refuse(input_stream& in, const char* format, const std::string& path,
                         const std::string& name, const std::string& reason) {
  if (!in.intact()) format_error(path, unreadable_reason(in));
  const std::string first = text_format(format, path.c_str(), name.c_str());
  zk_error("%s\n%s", first.c_str(), reason.c_str());
  zk_quit(1);
}

// Why the file ended before every G vertex was named: how far it got, and the G vertices left
// unnamed (a network read with its header line as an interaction has one or two of them).
std::string short_file_reason(const graph& G, const std::vector<int32_t>& images, int32_t pairs,
                              long long line, bool odd_token) {
  std::string reason =
      odd_token ? text_format("line %lld holds one name where a pair of names is expected; ", line) : "";
  reason += text_format("the file ends after %d pairs, but G has %d vertices", pairs, G.vertex_count);
  std::vector<std::string> missing;
  for (int32_t g = 0; g < G.vertex_count && missing.size() <= 3; ++g)
    if (images[static_cast<std::size_t>(g)] < 0) missing.push_back(graph_find_vertex_name(G, g));
  const int32_t unnamed = G.vertex_count - pairs;
  if (unnamed <= 3 && !missing.empty()) {
    reason += " (not named: ";
    for (std::size_t k = 0; k < missing.size(); ++k) reason += (k > 0 ? ", " : "") + missing[k];
    reason += ")";
    // A header line read as an interaction gives G two vertices joined only to each other.
    if (unnamed == 2) {
      const int32_t a = graph_find_vertex_number(G, missing[0]);
      const int32_t b = graph_find_vertex_number(G, missing[1]);
      int32_t touching = 0;
      bool joined = false;
      for (const edge& e : G.edges) {
        touching += (e.u == a || e.v == a || e.u == b || e.v == b) ? 1 : 0;
        joined = joined || (e.u == std::min(a, b) && e.v == std::max(a, b));
      }
      if (joined && touching == 1)
        reason += "; they look like the header line of G's file, which --skip-header skips";
    }
  }
  return reason;
}

// Why a name is not one of the network's, with the line it is on.
std::string unknown_reason(long long line, const std::string& name, const char* network, int32_t pairs,
                           int32_t n) {
  std::string reason = text_format("line %lld names '%s', which is not a vertex of %s", line, name.c_str(), network);
  if (pairs >= n) reason += text_format(" (after the %d pairs of G's vertices)", n);
  if (line == 1) reason += "; an alignment file has no header line";
  return reason;
}

}  // namespace

void alignment_write(const alignment& a, std::optional<std::string_view> path) {
  if (!path) {
    write_lines(a, stdout, nullptr);
    return;
  }
  writer_file out("alignment_write", *path);
  write_lines(a, out.get(), &out);
  out.close();
}

void alignment_print(const alignment& a) { alignment_write(a, std::nullopt); }

void alignment_common_subgraph_write(const alignment& a, std::string_view path,
                                     const scoring_context& scoring) {
  auto space = compute_aux_space_malloc(*scoring.source, *scoring.target, scoring.pairs);
  alignment_common_subgraph_write(a, path, *space);
}

void alignment_common_subgraph_write(const alignment& a, std::string_view path, compute_aux_space& space) {
  alignment_composite_graph(a, space);
  writer_file out("alignment_common_subgraph_write", path);
  for_each_conserved(a, space, [&](const char* h1, const char* g1, const char* h2, const char* g2) {
    out.check(std::fprintf(out.get(), "%s=%s i ", h1, g1));
    out.check(std::fprintf(out.get(), "%s=%s\n", h2, g2));
  });
  out.close();
}

std::string alignment_text(const alignment& a) {
  std::string text;
  for_each_pair(a, [&](const char* g, const char* h) {
    text += g;
    text += ' ';
    text += h;
    text += '\n';
  });
  return text;
}

std::string alignment_common_subgraph_text(const alignment& a, compute_aux_space& space) {
  alignment_composite_graph(a, space);
  std::string text;
  for_each_conserved(a, space, [&](const char* h1, const char* g1, const char* h2, const char* g2) {
    for (const char* part : {h1, "=", g1, " i ", h2, "=", g2, "\n"}) text += part;
  });
  return text;
}

std::string alignment_unconserved_text(const alignment& a) {
  const graph& G = *a.domain;
  const graph& H = *a.range;
  std::string text;
  edge scratch;
  // The readers' networks name each interaction once; a network built otherwise may repeat one.
  std::unordered_set<uint64_t> listed;
  for (const edge& e : G.edges) {
    if (e.u == e.v) continue;
    const int32_t x = evaluate(*a.perm, e.u);
    const int32_t y = evaluate(*a.perm, e.v);
    if (graph_is_edge(H, x, y, scratch) != 0) continue;
    const auto low = static_cast<uint64_t>(static_cast<uint32_t>(std::min(e.u, e.v)));
    const auto high = static_cast<uint64_t>(static_cast<uint32_t>(std::max(e.u, e.v)));
    if (!listed.insert(low << 32 | high).second) continue;
    for (const char* part : {name_of(G, e.u), "\t", name_of(G, e.v), "\t", name_of(H, x), "\t", name_of(H, y), "\n"})
      text += part;
  }
  return text;
}

void alignment_graph_write(const alignment& a, std::string_view path) {
  writer_file out("alignment_graph_write", path);
  const graph& G = *a.domain;
  const graph& H = *a.range;
  for (const edge& e : G.edges)
    out.check(std::fprintf(out.get(), "dom_%s i dom_%s\n", name_of(G, e.u), name_of(G, e.v)));
  for (const edge& e : H.edges)
    out.check(std::fprintf(out.get(), "ran_%s i ran_%s\n", name_of(H, e.u), name_of(H, e.v)));
  for (int32_t i = 0; i < G.vertex_count; ++i)
    out.check(std::fprintf(out.get(), "dom_%s a ran_%s\n", name_of(G, i), name_of(H, evaluate(*a.perm, i))));
  out.close();
}

namespace {

// The body of alignment_read; any allocation failure inside it reaches alignment_read as
// std::bad_alloc.
void read_alignment_file(alignment& a, std::string_view path_view) {
  const graph& G = *a.domain;
  const graph& H = *a.range;
  const int32_t n = G.vertex_count;
  const int32_t m = H.vertex_count;
  const std::string path(path_view);

  // Gunzipped when the name ends in ".gz"; directories are refused like files that cannot be opened.
  input_stream in(path);
  if (!in.is_open() || in.is_folder()) {
    zk_error("Couldn't open alignment file: %s", path.c_str());
    zk_quit(1);
  }

  // The mapping is built aside and only replaces the alignment's permutation once it is known to
  // be injective, so a refused file never leaves a mapping that is not a permutation behind.
  std::vector<int32_t> images(static_cast<std::size_t>(n), -1);
  std::vector<uint8_t> named(static_cast<std::size_t>(m), 0);  // per H vertex: 1 once a pair names it
  std::string g_name;
  std::string h_name;
  token_reader tokens(in);
  // Every pair of the file is checked, also after the n that name G's vertices: a stray line
  // naming an unknown protein (or a vertex again) is refused rather than silently left unread.
  for (int32_t k = 0;; ++k) {
    if (!tokens.next(g_name)) {
      if (k >= n) break;
      if (in.failed()) format_error(path, unreadable_reason(in));
      format_error(path, short_file_reason(G, images, k, tokens.line(), false));
    }
    const long long line = tokens.token_line();
    if (!tokens.next(h_name)) {
      if (in.failed()) format_error(path, unreadable_reason(in));
      if (k >= n) format_error(path, text_format("line %lld holds one name where a pair of names is expected", line));
      format_error(path, short_file_reason(G, images, k, line, true));
    }
    const int32_t g = graph_find_vertex_number(G, g_name);
    if (g < 0)
      refuse(in, "Unknown source network vertex in alignment file: %s: %s", path, g_name,
             unknown_reason(line, g_name, "G", k, n));
    const int32_t h = graph_find_vertex_number(H, h_name);
    if (h < 0)
      refuse(in, "Unknown target network vertex in alignment file: %s: %s", path, h_name,
             unknown_reason(line, h_name, "H", k, n));
    if (images[g] >= 0)
      refuse(in, "Source network vertex named twice in alignment file: %s: %s", path, g_name,
             text_format("line %lld names it again", line));
    if (named[h] != 0)
      refuse(in, "Target network vertex named twice in alignment file: %s: %s", path, h_name,
             text_format("line %lld maps a second vertex of G onto it", line));
    images[g] = h;
    named[h] = 1;
  }
  // Gzip data is only known to be sound at its end.
  if (!in.intact()) format_error(path, unreadable_reason(in));

  // n different G vertices were named, each onto a different H vertex: the m - n H vertices left
  // over, in increasing order, fill the tail of the permutation in one random order.
  std::vector<int32_t> unnamed;
  unnamed.reserve(static_cast<std::size_t>(m - n));
  for (int32_t h = 0; h < m; ++h)
    if (named[h] == 0) unnamed.push_back(h);
  auto order = permutation_calloc(m - n);
  knuth_shuffle(*order);

  std::vector<int32_t>& values = a.perm->values;
  for (int32_t i = 0; i < n; ++i) values[i] = images[i];
  for (int32_t i = 0; i < m - n; ++i) values[n + i] = unnamed[evaluate(*order, i)];

  std::printf("Alignment %s read.\n", path.c_str());
}

}  // namespace

void alignment_read(alignment& a, std::string_view path) {
  try {
    read_alignment_file(a, path);
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating vertex map. Not enough memory?");
    zk_quit(1);
  }
}

}  // namespace zelka
