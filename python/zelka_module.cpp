// zelka._zelka, the compiled core of the Python package zelka: networks, scoring and the search of
// ZELKA++ behind a small pybind11 API over names as str. The package (python/zelka/) adds the
// Python face: names of any hashable kind, networkx and pandas, measures in double precision.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "alignment/aligned_network.hpp"
#include "alignment/evaluate.hpp"
#include "alignment/files.hpp"
#include "common/error.hpp"
#include "common/text_output.hpp"
#include "driver/history.hpp"
#include "driver/results.hpp"
#include "driver/run.hpp"
#include "driver/run_config.hpp"
#include "multi/multi_files.hpp"
#include "multi/multi_run.hpp"
#include "network/graph.hpp"
#include "network/readers.hpp"
#include "similarity/carrier.hpp"
#include "similarity/sparse_similarity.hpp"

namespace py = pybind11;

namespace zelka {
namespace {

// zelka.FormatError, a ValueError raised with the reader's message for a file it cannot read.
PyObject* format_error_type = nullptr;

// --- Names ---------------------------------------------------------------------------------------

// Names are byte strings; in Python they are str, UTF-8 with the bytes that are not UTF-8 kept as
// surrogate escapes, so that every name of a file survives the trip through Python unchanged.
py::str name_to_python(std::string_view name) {
  PyObject* text = PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

std::string name_from_python(py::handle name, const char* what) {
  if (!PyUnicode_Check(name.ptr()))
    throw py::type_error(std::string(what) + " must be a str, not " +
                         std::string(py::str(name.get_type().attr("__name__"))));
  PyObject* bytes = PyUnicode_AsEncodedString(name.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  const py::bytes owned = py::reinterpret_steal<py::bytes>(bytes);
  return std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
}

// A file name as the operating system takes it: str, bytes or any os.PathLike.
std::string path_from_python(py::handle path) {
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
  return std::string(encoded);
}

// --- Messages ------------------------------------------------------------------------------------

// Replaces every `from` in text by `to`.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A message of the readers in Python's words: the command line's --skip-header is read_network's
// skip_header=True here.
std::string in_python_words(std::string text) {
  return replace_all(std::move(text), "--skip-header", "skip_header=True");
}

// --- Errors --------------------------------------------------------------------------------------

// Raises the Python form of the failure that zk_error reported inside the current capture scope:
// OSError (with its errno, so a missing file is a FileNotFoundError) for a file that cannot be
// opened or read, MemoryError for an allocation failure, ValueError for G larger than H,
// RuntimeError for a thread that cannot be started, and FormatError for everything a reader
// refuses. The exception's message is the system's own text.
[[noreturn]] void raise_reported_failure() {
  const zk_message& reported = zk_last_error();
  const std::string_view text = reported.text;
  const py::str message = name_to_python(in_python_words(std::string(text)));
  auto starts = [&text](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
  if (text.empty()) {
    PyErr_SetString(PyExc_RuntimeError, "zelka: the run ended without a message");
  } else if (starts("Couldn't open") || starts("Error opening") ||
             (starts("Error reading") && reported.error_number != 0)) {
    if (reported.error_number != 0) {
      PyErr_SetObject(PyExc_OSError, py::make_tuple(reported.error_number, message).ptr());
    } else {
      PyErr_SetObject(PyExc_OSError, message.ptr());
    }
  } else if (text.find("Not enough memory?") != std::string_view::npos || text == "Allocation error.") {
    PyErr_SetObject(PyExc_MemoryError, message.ptr());
  } else if (starts("The number of nodes in Network 1")) {
    PyErr_SetObject(PyExc_ValueError, message.ptr());
  } else if (starts("Error creating thread")) {
    PyErr_SetObject(PyExc_RuntimeError, message.ptr());
  } else {
    PyErr_SetObject(format_error_type, message.ptr());
  }
  throw py::error_already_set();
}

// Runs body with the fatal channel captured: a zk_quit inside it becomes the Python exception of
// its message instead of ending the interpreter. errno is cleared first, so that the errno kept
// with a message belongs to the failure. Body may release the GIL; it is held again here.
template <typename Body>
auto guarded(Body&& body) -> decltype(body()) {
  const zk_error_capture capture;
  errno = 0;
  try {
    return body();
  } catch (const zk_exit&) {
    raise_reported_failure();
  }
}

[[noreturn]] void refuse(const std::string& message) { throw py::value_error(message); }

// An integer argument (anything with __index__; TypeError otherwise), checked to lie in lo .. hi.
int64_t integer_argument(py::handle value, const char* name, int64_t lo, int64_t hi, const char* range) {
  PyObject* index = PyNumber_Index(value.ptr());
  if (index == nullptr) throw py::error_already_set();
  int overflow = 0;
  const long long x = PyLong_AsLongLongAndOverflow(index, &overflow);
  Py_DECREF(index);
  if (x == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || x < lo || x > hi) refuse(std::string(name) + " must be " + range);
  return x;
}

// A real number argument (TypeError for anything float() would not take).
double real_argument(py::handle value) {
  const double x = PyFloat_AsDouble(value.ptr());
  if (x == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return x;
}

// --- Networks ------------------------------------------------------------------------------------

// zelka.Network: an immutable network shared by every object that uses it.
struct network {
  std::shared_ptr<const graph> g;
};

// Collects a network as the edge-list reader does: vertices numbered by first appearance, each
// edge stored as (smaller, larger); finish() makes it simple (graph_make_simple: self-loops and
// repeated pairs dropped) and sorts both views.
class network_builder {
 public:
  int32_t vertex(std::string name) {
    const auto [it, added] = numbers_.try_emplace(name, static_cast<int32_t>(names_.size()));
    if (added) {
      if (names_.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        refuse("network has too many vertices");
      names_.push_back(std::move(name));
    }
    return it->second;
  }
  void edge_between(int32_t a, int32_t b) { edges_.push_back(edge{std::min(a, b), std::max(a, b)}); }
  network finish() const {
    return guarded([this] {
      if (edges_.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        refuse("network has too many edges");
      std::unique_ptr<graph> g = graph_malloc();
      graph_vertex_malloc(*g, static_cast<int32_t>(names_.size()));
      for (std::size_t i = 0; i < names_.size(); ++i) {
        g->vertex_by_number[i] = vertex_malloc(names_[i], static_cast<int32_t>(i));
        g->vertex_by_name[i] = g->vertex_by_number[i].get();
      }
      graph_edge_malloc(*g, static_cast<int32_t>(edges_.size()));
      std::copy(edges_.begin(), edges_.end(), g->edges.begin());
      graph_make_simple(*g);
      graph_sort_vertices(*g);
      graph_sort_edges(*g);
      return network{std::shared_ptr<const graph>(std::move(g))};
    });
  }

 private:
  std::unordered_map<std::string, int32_t> numbers_;
  std::vector<std::string> names_;
  std::vector<edge> edges_;
};

std::pair<py::object, py::object> pair_of(py::handle item, const char* what) {
  if (PyUnicode_Check(item.ptr()) || PyBytes_Check(item.ptr()) || !py::isinstance<py::sequence>(item))
    throw py::type_error(std::string(what) + " must be pairs of names");
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(item);
  if (pair.size() != 2)
    refuse(std::string(what) + " must be pairs of names; got one of " + std::to_string(pair.size()) +
           " items");
  return {pair[0], pair[1]};
}

// nodes: names numbered first, in their order (vertices without edges stay); then the names of
// the pairs by first appearance.
network network_from_pairs(py::iterable pairs, py::iterable nodes) {
  network_builder builder;
  for (py::handle node : nodes) builder.vertex(name_from_python(node, "a vertex name"));
  for (py::handle item : pairs) {
    const auto [a, b] = pair_of(item, "network edges");
    const int32_t u = builder.vertex(name_from_python(a, "a vertex name"));
    const int32_t v = builder.vertex(name_from_python(b, "a vertex name"));
    builder.edge_between(u, v);
  }
  return builder.finish();
}

// Hands each note a reader kept to Python as a UserWarning (the text zelka writes on standard
// error).
void warn_notes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes)
    py::module_::import("warnings")
        .attr("warn")(name_to_python(in_python_words(note)), py::handle(PyExc_UserWarning),
                      py::arg("stacklevel") = 1);
}

// Runs a reader with notes collected: the notes become warnings, also those kept before the reader
// refused its file (the warning that its first line looks like a header comes with that refusal).
// header_hint, when given, replaces the header warning's advice to use --skip-header.
template <typename Read>
auto read_with_notes(std::vector<std::string>& notes, Read&& read, std::string_view header_hint = {})
    -> decltype(read()) {
  const auto warn = [&] {
    if (!header_hint.empty())
      for (std::string& note : notes)
        note = replace_all(std::move(note), "use --skip-header to skip it", header_hint);
    warn_notes(notes);
  };
  try {
    auto result = guarded(read);
    warn();
    return result;
  } catch (py::error_already_set&) {
    warn();
    throw;
  }
}

// The readers of the command line (graph_read), without their size line; their notes (repeated
// and self-interactions, a first line that looks like a header) become UserWarnings. skip_header
// passes over the first line of an edge list or SIF file, as --skip-header does.
network read_network(py::handle path_object, bool skip_header, py::object min_score, py::object biogrid_names,
                     py::object experimental_system_type) {
  const std::string path = path_from_python(path_object);
  table_options tables;
  if (!min_score.is_none()) {
    const double score = py::cast<double>(min_score);
    if (!std::isfinite(score)) refuse("min_score must be a finite number");
    tables.min_score = score;
  }
  if (!biogrid_names.is_none()) {
    tables.biogrid_names = biogrid_name_parse(py::cast<std::string>(biogrid_names));
    if (!tables.biogrid_names) refuse("biogrid_names must be 'symbol', 'systematic' or 'entrez'");
  }
  if (!experimental_system_type.is_none()) {
    tables.experimental_system_type =
        experimental_system_type_parse(py::cast<std::string>(experimental_system_type));
    if (!tables.experimental_system_type) refuse("experimental_system_type must be 'physical' or 'genetic'");
  }
  std::vector<std::string> notes;
  std::unique_ptr<graph> g = read_with_notes(notes, [&] {
    const py::gil_scoped_release release;
    graph_read_options options;
    options.skip_header = skip_header;
    options.tables = tables;
    options.notes = &notes;
    return graph_read(path, options);
  });
  return network{std::shared_ptr<const graph>(std::move(g))};
}

py::list network_names(const network& n) {
  py::list names;
  for (const auto& v : n.g->vertex_by_number) names.append(name_to_python(v->name));
  return names;
}

// Edges in increasing (u, v) order of the stored orientation.
py::list network_edges(const network& n) {
  py::list edges;
  const graph& g = *n.g;
  for (auto it = g.edges.rbegin(); it != g.edges.rend(); ++it)
    edges.append(py::make_tuple(name_to_python(graph_find_vertex_name(g, it->u)),
                                name_to_python(graph_find_vertex_name(g, it->v))));
  return edges;
}

// --- Settings shared by align and evaluate -------------------------------------------------------

edge_measure measure_from_python(const std::string& measure) {
  if (measure == "EC") return edge_measure::ec;
  if (measure == "ICS") return edge_measure::ics;
  if (measure == "S3") return edge_measure::s3;
  refuse("Unknown measure: " + measure + " (EC, ICS or S3)");
}

void check_sizes(const graph& G, const graph& H) {
  if (G.vertex_count > H.vertex_count)
    refuse("The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2");
}

similarity_scale scale_from_python(const std::string& scale) {
  if (scale == "max") return similarity_scale::max;
  if (scale == "none") return similarity_scale::none;
  refuse("Unknown similarity_scale: " + scale + " (max or none)");
}

// The node similarity of a search or a scoring as --similarity reads it: none; a similarity file
// ("G-name H-name score" lines; the reader's failures raise with its messages, its note is a
// UserWarning); or a dict {(g, h): score}, taken as the lines of such a file (pairs naming
// proteins missing from G or H are ignored with a warning; a score that is negative, nan or inf,
// or above 1 without scaling, raises ValueError). Scores are divided by the largest one
// (scale "max") or taken as they are ("none").
std::shared_ptr<const sparse_similarity> similarity_from_python(py::handle similarity,
                                                                const std::string& scale_name, const graph& G,
                                                                const graph& H) {
  const similarity_scale scale = scale_from_python(scale_name);
  if (similarity.is_none()) return nullptr;
  if (!py::isinstance<py::dict>(similarity)) {
    const std::string path = path_from_python(similarity);
    std::vector<std::string> notes;
    sparse_similarity table = read_with_notes(
        notes,
        [&] {
          const py::gil_scoped_release release;
          similarity_read_options options;
          options.scale = scale;
          options.notes = &notes;
          return sparse_similarity_read(path, G, H, options);
        },
        "remove it, or give the similarity as a dict");
    return std::make_shared<const sparse_similarity>(std::move(table));
  }
  std::vector<similarity_pair> pairs;
  long long missing = 0;
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(similarity)) {
    const auto [a, b] = pair_of(key, "similarity keys");
    const std::string g_name = name_from_python(a, "a similarity key's source name");
    const std::string h_name = name_from_python(b, "a similarity key's target name");
    const double score = real_argument(value);
    if (!std::isfinite(score) || score < 0.0)
      refuse("Disallowed score in similarity: " + g_name + " " + h_name);
    if (scale == similarity_scale::none && score > 1.0)
      refuse("Score above 1 in similarity: " + g_name + " " + h_name);
    const int32_t g = graph_find_vertex_number(G, g_name);
    const int32_t h = graph_find_vertex_number(H, h_name);
    if (g < 0 || h < 0) {
      ++missing;
      continue;
    }
    pairs.push_back({g, h, score});
  }
  if (missing > 0) {
    warn_notes({"similarity: " + std::to_string(missing) + (missing == 1 ? " pair names" : " pairs name") +
                " proteins missing from G (first name) or H (second name); " +
                (missing == 1 ? "it is" : "they are") + " ignored."});
  }
  return guarded([&] {
    return std::make_shared<const sparse_similarity>(sparse_similarity_build(std::move(pairs), G, H, scale));
  });
}

// --- evaluate ------------------------------------------------------------------------------------

// The reference mapping of evaluate's truth: a truth file (the reader's failures raise with its
// messages, its notes are UserWarnings) or a dict {G name: H name, or an iterable of H names for
// one-to-many partners}. As in a file, pairs naming a protein missing from G or H are left out with
// a warning (a dict that pairs no known proteins raises ValueError), and G proteins it does not
// name are not counted, with the same note.
truth_mapping truth_from_python(py::handle truth, const graph& G, const graph& H) {
  std::vector<std::string> notes;
  if (!py::isinstance<py::dict>(truth)) {
    const std::string path = path_from_python(truth);
    truth_mapping t = guarded([&] {
      const py::gil_scoped_release release;
      truth_read_options options;
      options.notes = &notes;
      return truth_read(path, G, H, options);
    });
    warn_notes(notes);
    return t;
  }
  std::vector<std::pair<int32_t, int32_t>> pairs;
  long long unknown = 0;
  const auto add = [&](int32_t g, py::handle value) {
    const int32_t h = graph_find_vertex_number(H, name_from_python(value, "a truth value"));
    if (g < 0 || h < 0) {
      ++unknown;
      return;
    }
    pairs.emplace_back(g, h);
  };
  for (const auto& [a, b] : py::reinterpret_borrow<py::dict>(truth)) {
    const int32_t g = graph_find_vertex_number(G, name_from_python(a, "a truth key"));
    if (py::isinstance<py::str>(b) || py::isinstance<py::bytes>(b)) {
      add(g, b);
    } else {
      if (!py::isinstance<py::iterable>(b))
        throw py::type_error("a truth value must be an H name or an iterable of H names");
      for (py::handle value : b) add(g, value);
    }
  }
  if (pairs.empty() && unknown > 0)
    refuse("No pair of truth pairs a protein of G with one of H; " + std::to_string(unknown) +
           (unknown == 1 ? " pair names" : " pairs name") + " proteins missing from them.");
  truth_mapping t = guarded([&] { return truth_mapping_build(G.vertex_count, std::move(pairs), unknown); });
  if (unknown > 0)
    notes.push_back("truth: " + std::to_string(unknown) +
                    (unknown == 1 ? " pair names proteins missing from G or H; it is left out."
                                  : " pairs name proteins missing from G or H; they are left out."));
  if (t.several > 0)
    notes.push_back("truth: " + std::to_string(t.several) +
                    (t.several == 1
                         ? " source network vertex is listed with several partners; it counts as "
                           "right when mapped onto any of them."
                         : " source network vertices are listed with several partners; each counts "
                           "as right when mapped onto any of them."));
  const int32_t unlisted = G.vertex_count - t.listed;
  if (unlisted > 0)
    notes.push_back("truth: " + std::to_string(unlisted) + " of " + std::to_string(G.vertex_count) +
                    (unlisted == 1 ? " source network vertices is not in the truth; it is not counted."
                                   : " source network vertices are not in the truth; they are not counted."));
  warn_notes(notes);
  return t;
}

// The GO annotations of one network from a dict {protein: terms}, terms an iterable of GO IDs (or
// one GO ID as a str). Proteins that are not vertices of g are left out, as a proteome-wide file's
// lines are; a UserWarning says so when none is. A bad GO ID raises ValueError.
go_annotations annotations_from_dict(py::handle annotations, const graph& g, const char* network_name) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  bool any = false;
  for (const auto& [key, terms] : py::reinterpret_borrow<py::dict>(annotations)) {
    const std::string name = name_from_python(key, "a protein of the GO annotations");
    const int32_t v = graph_find_vertex_number(g, name);
    const py::iterable each = PyUnicode_Check(terms.ptr()) ? py::iterable(py::make_tuple(terms))
                                                           : py::reinterpret_borrow<py::iterable>(terms);
    for (py::handle term : each) {
      const std::string id = name_from_python(term, "a GO term");
      const int32_t number = go_number(id);
      if (number < 0) refuse("Bad GO ID in the " + std::string(network_name) + " annotations of " + name + ": " + id);
      if (v >= 0) pairs.emplace_back(v, number);
    }
    any = any || v >= 0;
  }
  if (!any && py::len(annotations) > 0)
    warn_notes({std::string(network_name) + " annotations: no protein of them is a vertex of " + network_name + "."});
  return guarded([&] { return go_annotations_build(g.vertex_count, std::move(pairs)); });
}

// The GO annotations of one network: a dict (annotations_from_dict) or a file, as zelka-eval --go
// reads it.
go_annotations annotations_from_python(py::handle file, const graph& g, const char* network_name,
                                       bool no_iea) {
  if (py::isinstance<py::dict>(file)) return annotations_from_dict(file, g, network_name);
  const std::string path = path_from_python(file);
  std::vector<std::string> notes;
  go_annotations a = guarded([&] {
    const py::gil_scoped_release release;
    go_read_options options;
    options.skip_iea = no_iea;
    options.notes = &notes;
    return go_annotations_read(path, g, network_name, options);
  });
  warn_notes(notes);
  return a;
}

// The permutation of a mapping {G name: H name}: the images of G's vertices, then the H vertices
// nothing maps onto, in increasing order.
std::vector<int32_t> mapping_values(py::handle mapping, const graph& G, const graph& H) {
  py::object items =
      py::hasattr(mapping, "items") ? mapping.attr("items")() : py::reinterpret_borrow<py::object>(mapping);
  std::vector<int32_t> image(static_cast<std::size_t>(G.vertex_count), -1);
  std::vector<char> taken(static_cast<std::size_t>(H.vertex_count), 0);
  for (py::handle item : items) {
    const auto [a, b] = pair_of(item, "mapping items");
    const std::string g_name = name_from_python(a, "a mapping's source name");
    const std::string h_name = name_from_python(b, "a mapping's target name");
    const int32_t g = graph_find_vertex_number(G, g_name);
    if (g < 0) refuse("Unknown source network vertex in mapping: " + g_name);
    const int32_t h = graph_find_vertex_number(H, h_name);
    if (h < 0) refuse("Unknown target network vertex in mapping: " + h_name);
    if (image[g] >= 0) refuse("Source network vertex named twice in mapping: " + g_name);
    if (taken[h] != 0) refuse("Target network vertex named twice in mapping: " + h_name);
    image[g] = h;
    taken[h] = 1;
  }
  for (int32_t g = 0; g < G.vertex_count; ++g)
    if (image[g] < 0)
      refuse("Source network vertex without an image in mapping: " + graph_find_vertex_name(G, g));
  std::vector<int32_t> values = std::move(image);
  for (int32_t h = 0; h < H.vertex_count; ++h)
    if (taken[h] == 0) values.push_back(h);
  return values;
}

// --- Measures in double precision -----------------------------------------------------------

// part / whole in double precision: nan for 0 / 0 and inf for a / 0, as IEEE division gives them.
double count_ratio(int64_t part, int64_t whole) { return static_cast<double>(part) / static_cast<double>(whole); }

// The G vertices mapped onto the H vertex of the same name.
int32_t same_name_count(const graph& G, const graph& H, const std::vector<int32_t>& perm) {
  int32_t same = 0;
  for (int32_t g = 0; g < G.vertex_count; ++g)
    same += graph_find_vertex_name(G, g) == graph_find_vertex_name(H, perm[static_cast<std::size_t>(g)]) ? 1 : 0;
  return same;
}

// The measures of Python: the counts of the scoring in double precision.
struct exact_measures {
  double ec = 0.0, ics = 0.0, s3 = 0.0;
};

exact_measures exact_of(int32_t source, int32_t conserved, int32_t induced, int32_t union_edges) {
  return {count_ratio(conserved, source), count_ratio(conserved, induced), count_ratio(conserved, union_edges)};
}

// How a search turns measures into its fitness: its edge measure, blended with the node score by
// alpha when it has node data; computed here in double precision from the exact measures.
struct fitness_rule {
  edge_measure measure = edge_measure::s3;
  double alpha = 1.0;
  bool node_data = false;

  double of(const exact_measures& m, double node_score) const {
    const double edge = measure == edge_measure::ec ? m.ec : measure == edge_measure::ics ? m.ics : m.s3;
    return node_data ? alpha * edge + (1.0 - alpha) * node_score : edge;
  }
};

// The keys and values of zelka-eval in Python's names: the counts as int; ec, ics, s3 and
// node_correctness computed from the integer counts in double precision; node_score the
// scoring's mean similarity (single precision, as the search sums it). same_names counts the G
// proteins mapped onto the H protein of the same name.
py::dict measures_to_python(const alignment_measures& m, int32_t same_names, int32_t source_vertices) {
  const exact_measures x = exact_of(m.source_edges, m.conserved_edges, m.induced_edges, m.union_edges);
  py::dict result;
  result["source_edges"] = m.source_edges;
  result["conserved_edges"] = m.conserved_edges;
  result["induced_edges"] = m.induced_edges;
  result["union_edges"] = m.union_edges;
  result["ec"] = x.ec;
  result["ics"] = x.ics;
  result["s3"] = x.s3;
  result["node_score"] = static_cast<double>(m.node_score);
  result["node_correctness"] = count_ratio(same_names, source_vertices);
  result["lccs_proteins"] = m.lccs_proteins;
  result["lccs_interactions"] = m.lccs_interactions;
  return result;
}

py::dict evaluate_mapping(const network& Gn, const network& Hn, py::handle mapping, py::handle similarity,
                          const std::string& similarity_scale_name, py::handle truth, py::handle go,
                          bool no_iea) {
  const graph& G = *Gn.g;
  const graph& H = *Hn.g;
  check_sizes(G, H);
  std::vector<int32_t> values = mapping_values(mapping, G, H);
  const int32_t same_names = same_name_count(G, H, values);
  evaluation_extras extras;
  if (!truth.is_none()) extras.truth = truth_correctness_of(truth_from_python(truth, G, H), values);
  if (!go.is_none()) {
    const auto [g_file, h_file] = pair_of(go, "go");
    const go_annotations g_terms = annotations_from_python(g_file, G, "G", no_iea);
    const go_annotations h_terms = annotations_from_python(h_file, H, "H", no_iea);
    extras.go = go_consistency_of(g_terms, h_terms, values);
  } else if (no_iea) {
    refuse("no_iea needs go=(G annotations, H annotations)");
  }
  const std::shared_ptr<const sparse_similarity> table =
      similarity_from_python(similarity, similarity_scale_name, G, H);
  const alignment_measures m = guarded([&] {
    const py::gil_scoped_release release;
    // The settings of zelka-eval: S3, alpha 1, the similarity for the node score.
    std::unique_ptr<carrier> settings = carrier_create(G, H, edge_measure::s3, 1.0f, std::nullopt);
    if (table) {
      settings->has_node_matrix = 1;
      settings->sparse_node_data = true;
      settings->node_table = *table;
    }
    return alignment_evaluate(G, H, std::move(values), *settings);
  });
  py::dict result = measures_to_python(m, same_names, G.vertex_count);
  if (extras.truth) {
    result["truth_pairs"] = extras.truth->pairs;
    result["truth_correct"] = extras.truth->correct;
    result["truth_node_correctness"] = count_ratio(extras.truth->correct, extras.truth->pairs);
  }
  if (extras.go) {
    result["go_annotated_pairs"] = extras.go->pairs;
    result["go_consistency"] = extras.go->jaccard_sum / static_cast<double>(extras.go->pairs);
    result["go_sharing"] = count_ratio(extras.go->sharing_pairs, extras.go->pairs);
  }
  return result;
}

// --- align ---------------------------------------------------------------------------------------

// A history row of either phase: the row and the phase it comes from.
struct phase_row {
  history_row row;
  run_phase phase = run_phase::generations;
};

// A history row as a tuple of the columns of zelka.HISTORY_COLUMNS: the best alignment's
// measures and fitness computed from its counts in double precision (fitness by rule), the mean
// score as the search keeps it.
py::tuple row_to_python(const phase_row& p, const fitness_rule& rule) {
  const history_row& r = p.row;
  const exact_measures x = exact_of(r.source_edges, r.conserved_edges, r.induced_edges, r.union_edges);
  const auto node_score = static_cast<double>(r.best_node_score);
  return py::make_tuple(r.generation, r.elapsed_seconds, rule.of(x, node_score), r.mean_score, x.ec, x.ics, x.s3,
                        node_score, p.phase == run_phase::polish ? "polish" : "ga");
}

// Watches a search from its own thread, the thread that called align: keeps the history, and at
// most every 50 ms takes the GIL for a moment to let Python handle signals (Ctrl-C) and, at most
// every 250 ms, to hand the latest row to on_progress. The history holds every generation's row
// and the polish's rows at the pace of on_progress (whether or not one is given), so that every
// row on_progress is handed is in it. An exception from either stops the search and is raised
// when the search has ended.
class python_watch {
 public:
  python_watch(py::object on_progress, const fitness_rule& rule) : on_progress_(std::move(on_progress)), rule_(rule) {}

  // The run's poll: true when the run is to stop.
  bool poll(run_phase phase, const history_row& row) {
    const phase_row offered{row, phase};
    if (phase == run_phase::generations) history_.push_back(offered);
    if (stopped_) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_check_ < std::chrono::milliseconds(50)) return false;
    last_check_ = now;
    const bool progress_due = now - last_progress_ >= std::chrono::milliseconds(250);
    if (progress_due) {
      last_progress_ = now;
      if (phase == run_phase::polish) history_.push_back(offered);
    }
    const py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) return stop();
    if (!on_progress_.is_none() && progress_due) {
      try {
        on_progress_(row_to_python(offered, rule_));
      } catch (py::error_already_set& e) {
        e.restore();
        return stop();
      }
    }
    return false;
  }

  // Raises the exception that stopped the search, if one did (GIL held).
  void raise_if_stopped() {
    if (!stopped_) return;
    PyErr_Restore(error_type_.release().ptr(), error_value_.release().ptr(), error_trace_.release().ptr());
    throw py::error_already_set();
  }

  std::vector<phase_row> take_history() { return std::move(history_); }

 private:
  bool stop() {
    PyObject *type, *value, *trace;
    PyErr_Fetch(&type, &value, &trace);
    error_type_ = py::reinterpret_steal<py::object>(type);
    error_value_ = py::reinterpret_steal<py::object>(value);
    error_trace_ = py::reinterpret_steal<py::object>(trace);
    stopped_ = true;
    return true;
  }

  py::object on_progress_;
  fitness_rule rule_;
  std::vector<phase_row> history_;
  std::chrono::steady_clock::time_point last_check_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_progress_ = last_check_;
  bool stopped_ = false;
  py::object error_type_, error_value_, error_trace_;
};

// zelka.Result: the best alignment and what is needed to write its files as zelka does (the
// networks, the measure, alpha and node data of the search).
struct align_result {
  py::dict mapping;
  alignment_measures best;
  uint32_t seed = 0;
  int32_t generations = 0;
  std::vector<phase_row> rows;
  py::object history_list;  // built on first use
  network G, H;
  edge_measure measure = edge_measure::s3;
  float alpha = 1.0f;
  fitness_rule rule;
  std::shared_ptr<const sparse_similarity> node_table;
  std::vector<int32_t> best_permutation;

  py::object history() {
    if (!history_list) {
      py::list rows_list;
      for (const phase_row& r : rows) rows_list.append(row_to_python(r, rule));
      history_list = std::move(rows_list);
    }
    return history_list;
  }

  py::dict measures() const {
    return measures_to_python(best, same_name_count(*G.g, *H.g, best_permutation), G.g->vertex_count);
  }

  double score() const {
    const exact_measures x = exact_of(best.source_edges, best.conserved_edges, best.induced_edges, best.union_edges);
    return rule.of(x, static_cast<double>(best.node_score));
  }
};

// Writes one result file; a file that cannot be created or written raises OSError (with errno:
// FileNotFoundError for a missing folder) naming it.
// kind names the file in the message ("Couldn't open <kind>: <path>").
void write_result_file(const std::string& path, const std::string& text, const std::string& kind = "file") {
  errno = 0;
  const write_status status = file_write_text(path, text);
  if (status == write_status::written) return;
  const int error = errno;
  const std::string message =
      (status == write_status::not_opened ? "Couldn't open " : "Couldn't write ") + kind + ": " + path;
  if (error != 0) {
    PyErr_SetObject(PyExc_OSError, py::make_tuple(error, name_to_python(message)).ptr());
  } else {
    PyErr_SetObject(PyExc_OSError, name_to_python(message).ptr());
  }
  throw py::error_already_set();
}

// result.write(prefix): the files zelka writes at the end of the same run, byte for byte:
// <prefix>_final_stats.txt (the statistics block, generation -1), <prefix>_final_alignment.txt and
// <prefix>_final_visualize.sif (the conserved common subgraph). Returns their names.
py::tuple write_result(const align_result& r, py::handle prefix_object) {
  const std::string prefix = path_from_python(prefix_object);
  const graph& G = *r.G.g;
  const graph& H = *r.H.g;
  std::string stats, lines, subgraph;
  guarded([&] {
    const py::gil_scoped_release release;
    std::unique_ptr<carrier> settings = carrier_create(G, H, r.measure, r.alpha, std::nullopt);
    if (r.node_table) {
      settings->has_node_matrix = 1;
      settings->sparse_node_data = true;
      settings->node_table = *r.node_table;
    }
    const std::unique_ptr<alignment> a = alignment_calloc(G, H);
    a->perm->values = r.best_permutation;
    const auto space = compute_aux_space_malloc(G, H);
    alignment_compute(*a, *settings, *space);
    stats = statistics_block(-1, *a);
    lines = alignment_text(*a);
    subgraph = alignment_common_subgraph_text(*a, *space);
  });
  const std::string names[] = {prefix + "_final_stats.txt", prefix + "_final_alignment.txt",
                               prefix + "_final_visualize.sif"};
  write_result_file(names[0], stats);
  write_result_file(names[1], lines);
  write_result_file(names[2], subgraph);
  return py::make_tuple(name_to_python(names[0]), name_to_python(names[1]), name_to_python(names[2]));
}

// The population sizes that measured best with each preset (doc/python.md).
constexpr int32_t memetic_population = 50;
constexpr int32_t ga_population = 2000;

align_result align(const network& Gn, const network& Hn, const std::string& measure, double seconds,
                   py::object threads, py::object seed, const std::string& preset, py::object similarity,
                   double alpha, py::object on_progress, py::object population_size, py::object generations,
                   const std::string& similarity_scale_name, py::object start) {
  const graph& G = *Gn.g;
  const graph& H = *Hn.g;
  run_config config;
  search_config& search = config.search;
  search.measure = measure_from_python(measure);
  if (!std::isfinite(seconds) || !(seconds > 0.0)) refuse("seconds must be a finite number above 0");
  search.time_limit = seconds;
  search.threads = static_cast<int32_t>(integer_argument(threads, "threads", 1, 4096, "1 to 4096"));
  // A seed of the module's own when none is given (not the clock's seconds, which two searches
  // in one second would share); result.seed reports it.
  search.seed = seed.is_none()
                    ? std::random_device{}()
                    : static_cast<uint32_t>(integer_argument(seed, "seed", 0, UINT32_MAX, "0 to 4294967295"));
  if (!(alpha >= 0.0 && alpha <= 1.0)) refuse("alpha must be between 0 and 1");
  if (alpha != 1.0 && similarity.is_none()) refuse("alpha other than 1 needs a similarity");
  search.alpha = static_cast<float>(alpha);
  // The population: the caller's, else the preset's when it names one, else the size that
  // measured best with the preset.
  int32_t preset_population = 0;
  if (preset == "memetic") {
    preset_population = memetic_population;
    config = memetic_preset(config);
  } else if (preset == "ga") {
    preset_population = ga_population;
  } else {
    refuse("Unknown preset: " + preset + " (memetic or ga)");
  }
  if (!population_size.is_none()) {
    config.population.size =
        static_cast<int32_t>(integer_argument(population_size, "population", 1, 1000000, "1 to 1000000"));
  } else if (config.population.size <= 0) {
    config.population.size = preset_population;
  }
  const int32_t size = config.population.size;
  config.population.elite = elite_count(size, config.population.elite_fraction);
  config.search.generations =
      generations.is_none()
          ? std::numeric_limits<int32_t>::max()
          : static_cast<int32_t>(integer_argument(generations, "generations", 0,
                                                  std::numeric_limits<int32_t>::max(), "0 or more"));
  config.output.results = false;
  config.output.frequency = 0;
  check_sizes(G, H);
  // A search for networks without interactions would run its whole time for nan or 0 measures.
  for (const auto& [name, g] : {std::pair<const char*, const graph*>{"G", &G}, {"H", &H}}) {
    const std::string warning = network_empty_warning(name, *g);
    if (!warning.empty()) refuse(warning + " align() needs interactions in both networks.");
  }
  config.networks.node_table = similarity_from_python(similarity, similarity_scale_name, G, H);
  // A start mapping {G name: H name} (a Result's mapping, say) takes the place of the worst member
  // of the first generation, so the search continues from it.
  if (!start.is_none()) config.population.start_permutation = mapping_values(start, G, H);

  const fitness_rule rule{config.search.measure, alpha, config.networks.node_table != nullptr};
  python_watch watch(std::move(on_progress), rule);
  config.watch.poll = [&watch](run_phase phase, const history_row& row) { return watch.poll(phase, row); };
  const run_result run = guarded([&] {
    const py::gil_scoped_release release;
    return driver_run(config, G, H);
  });
  watch.raise_if_stopped();

  align_result result;
  for (int32_t g = 0; g < G.vertex_count; ++g)
    result.mapping[name_to_python(graph_find_vertex_name(G, g))] =
        name_to_python(graph_find_vertex_name(H, run.best_permutation[static_cast<std::size_t>(g)]));
  result.best = run.best;
  result.seed = run.seed;
  result.generations = run.generations_run;
  result.rows = watch.take_history();
  result.G = Gn;
  result.H = Hn;
  result.measure = config.search.measure;
  result.alpha = config.search.alpha;
  result.rule = rule;
  result.node_table = config.networks.node_table;
  result.best_permutation = run.best_permutation;
  return result;
}

// --- The aligned network -------------------------------------------------------------------------

// aligned_network(G, H, mapping): (ids, nodes, edges) of the aligned network of a mapping
// {G name: H name}: ids the GraphML node ids in node order, nodes the tuples (G name or None,
// H name, g_degree, h_degree, conserved, in_lccs) and edges the tuples (a, b, interaction) of
// node positions and "conserved", "G only" or "H only".
py::tuple aligned_network_to_python(const network& Gn, const network& Hn, py::handle mapping) {
  const graph& G = *Gn.g;
  const graph& H = *Hn.g;
  check_sizes(G, H);
  const std::vector<int32_t> perm = mapping_values(mapping, G, H);
  aligned_network n;
  std::vector<std::string> ids;
  guarded([&] {
    const py::gil_scoped_release release;
    try {
      n = aligned_network_of(G, H, perm);
      ids = aligned_network_ids(G, H, n);
    } catch (const std::bad_alloc&) {
      zk_error("Error allocating the aligned network. Not enough memory?");
      zk_quit(1);
    }
  });
  py::list id_list, nodes, edges;
  for (const std::string& id : ids) id_list.append(name_to_python(id));
  for (const aligned_node& node : n.nodes)
    nodes.append(py::make_tuple(node.g >= 0 ? py::object(name_to_python(graph_find_vertex_name(G, node.g)))
                                            : py::object(py::none()),
                                name_to_python(graph_find_vertex_name(H, node.h)), node.g_degree, node.h_degree,
                                node.conserved, node.in_lccs));
  for (const aligned_edge& e : n.edges) edges.append(py::make_tuple(e.a, e.b, interaction_kind_name(e.kind)));
  return py::make_tuple(id_list, nodes, edges);
}

// write_graphml(G, H, mapping, path): the aligned network's GraphML text (as zelka-eval --graphml
// writes it) into path, through a temporary; OSError naming the file when it cannot be written.
void write_graphml(const network& Gn, const network& Hn, py::handle mapping, py::handle path_object) {
  const graph& G = *Gn.g;
  const graph& H = *Hn.g;
  check_sizes(G, H);
  const std::vector<int32_t> perm = mapping_values(mapping, G, H);
  const std::string path = path_from_python(path_object);
  std::string text;
  guarded([&] {
    const py::gil_scoped_release release;
    try {
      text = aligned_network_graphml(G, H, aligned_network_of(G, H, perm));
    } catch (const std::bad_alloc&) {
      zk_error("Error allocating the aligned network. Not enough memory?");
      zk_quit(1);
    }
  });
  write_result_file(path, text, "GraphML file");
}

// --- Multiple alignment --------------------------------------------------------------------------

// zelka.MultiResult: the best multiple alignment align_many found, with its networks and settings
// (for its files).
struct multi_align_result {
  std::vector<network> networks;
  std::vector<std::string> names;
  std::unique_ptr<multi_model> model;
  multi_alignment best;
  multi_measures measures;
  uint32_t seed = 0;
  int32_t generations = 0;

  // The slots that hold a protein, each a tuple of one name (or None) per network.
  py::list slots() const {
    py::list out;
    const auto k = static_cast<int32_t>(networks.size());
    std::vector<std::vector<int32_t>> occupant;
    for (int32_t i = 0; i < k; ++i) occupant.push_back(multi_occupants(*model, best, i));
    for (int32_t s = 0; s < model->slots; ++s) {
      py::tuple slot(static_cast<std::size_t>(k));
      bool held = false;
      for (int32_t i = 0; i < k; ++i) {
        const int32_t v = occupant[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)];
        held = held || v >= 0;
        slot[static_cast<std::size_t>(i)] =
            v >= 0 ? py::object(name_to_python(graph_find_vertex_name(*networks[static_cast<std::size_t>(i)].g, v)))
                   : py::object(py::none());
      }
      if (held) out.append(slot);
    }
    return out;
  }

  // The measures of the whole alignment: the keys of zelka-multi's statistics before the pairs'
  // (the package gives them in lower case).
  py::dict whole() const {
    py::dict out;
    out["networks"] = measures.networks;
    out["slots"] = measures.slots;
    out["used_slots"] = measures.used_slots;
    out["coverage"] = measures.coverage;
    out["score"] = measures.score;
    out["mean_EC"] = measures.ec;
    out["mean_ICS"] = measures.ics;
    out["mean_S3"] = measures.s3;
    out["mean_node_score"] = measures.node_score;
    for (int32_t w = 2; w <= measures.networks; ++w)
      out[py::str("conserved_" + std::to_string(w))] = measures.conserved_at_least[static_cast<std::size_t>(w)];
    out["conserved_share"] = measures.conserved_share;
    return out;
  }

  // Every induced pair: {(source, target): dict of its counts and measures and its mapping}, the
  // networks by their index in the list given.
  py::dict pairs() const {
    py::dict out;
    for (std::size_t p = 0; p < measures.pairs.size(); ++p) {
      const multi_pair_measures& m = measures.pairs[p];
      py::dict d;
      d["source_edges"] = m.source_edges;
      d["conserved_edges"] = m.conserved_edges;
      d["induced_edges"] = m.induced_edges;
      d["union_edges"] = m.union_edges;
      d["aligned"] = m.aligned;
      d["EC"] = m.ec;
      d["ICS"] = m.ics;
      d["S3"] = m.s3;
      d["node_score"] = m.node_score;
      d["node_correctness"] = m.node_correctness;
      d["score"] = m.score;
      const graph& src = *networks[static_cast<std::size_t>(m.source)].g;
      const graph& tgt = *networks[static_cast<std::size_t>(m.target)].g;
      const std::vector<int32_t> target_in = multi_occupants(*model, best, m.target);
      py::dict mapping;
      for (int32_t u = 0; u < src.vertex_count; ++u) {
        const int32_t partner =
            target_in[static_cast<std::size_t>(best.slots[static_cast<std::size_t>(m.source)][static_cast<std::size_t>(u)])];
        if (partner >= 0) mapping[name_to_python(graph_find_vertex_name(src, u))] = name_to_python(graph_find_vertex_name(tgt, partner));
      }
      d["mapping"] = mapping;
      out[py::make_tuple(m.source, m.target)] = d;
    }
    return out;
  }
};

// result.write(prefix): <prefix>_multi_alignment.tsv and <prefix>_multi_stats.txt as zelka-multi
// writes them. Returns their names.
py::tuple write_multi_result(const multi_align_result& r, py::handle prefix_object) {
  const std::string prefix = path_from_python(prefix_object);
  const std::string names[] = {prefix + "_multi_alignment.tsv", prefix + "_multi_stats.txt"};
  write_result_file(names[0], multi_alignment_text(*r.model, r.names, r.best), "result file");
  write_result_file(names[1], multi_measures_text(r.measures), "result file");
  return py::make_tuple(name_to_python(names[0]), name_to_python(names[1]));
}

multi_align_result align_many(py::handle networks_object, const std::string& measure, double seconds,
                              py::object threads, py::object seed, py::object names_object, py::object slots,
                              py::object similarities, double alpha, const std::string& similarity_scale_name,
                              py::object population_size, py::object generations) {
  multi_align_result result;
  for (py::handle item : py::iter(networks_object)) {
    if (!py::isinstance<network>(item)) throw py::type_error("align_many takes a list of zelka.Network");
    result.networks.push_back(item.cast<network>());
  }
  const auto k = static_cast<int32_t>(result.networks.size());
  if (k < 2) refuse("align_many needs at least two networks (" + std::to_string(k) + " given)");
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = i + 1; j < k; ++j)
      if (result.networks[static_cast<std::size_t>(i)].g == result.networks[static_cast<std::size_t>(j)].g)
        refuse("The same network is given twice (networks " + std::to_string(i) + " and " + std::to_string(j) +
               "): give each network once");
  if (names_object.is_none()) {
    for (int32_t i = 0; i < k; ++i) result.names.push_back("N" + std::to_string(i + 1));
  } else {
    for (py::handle name : py::iter(names_object)) result.names.push_back(name_from_python(name, "a network name"));
    if (static_cast<int32_t>(result.names.size()) != k) refuse("names must name every network once");
  }
  multi_config config;
  config.networks = result.names;
  config.measure = measure_from_python(measure);
  if (!std::isfinite(seconds) || !(seconds > 0.0)) refuse("seconds must be a finite number above 0");
  config.threads = static_cast<int32_t>(integer_argument(threads, "threads", 1, 4096, "1 to 4096"));
  config.seed = seed.is_none()
                    ? std::random_device{}()
                    : static_cast<uint32_t>(integer_argument(seed, "seed", 0, UINT32_MAX, "0 to 4294967295"));
  if (!slots.is_none())
    config.slots = static_cast<int32_t>(integer_argument(slots, "slots", 1, std::numeric_limits<int32_t>::max(), "a count above 0"));
  if (!(alpha >= 0.0 && alpha <= 1.0)) refuse("alpha must be between 0 and 1");
  if (alpha != 1.0 && similarities.is_none()) refuse("alpha other than 1 needs similarities");
  config.alpha = static_cast<float>(alpha);
  std::vector<const graph*> views;
  for (const network& n : result.networks) views.push_back(n.g.get());
  if (!similarities.is_none()) {
    // {(i, j): table file or {(i-name, j-name): score}}, the networks by their index in the list.
    std::vector<multi_table_file> checked;
    for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(similarities)) {
      const auto [a, b] = pair_of(key, "similarities keys");
      const auto i = static_cast<int32_t>(integer_argument(a, "a similarities index", 0, k - 1, "the index of a network in the list"));
      const auto j = static_cast<int32_t>(integer_argument(b, "a similarities index", 0, k - 1, "the index of a network in the list"));
      if (i == j) refuse("a similarity table pairs two different networks");
      for (const multi_table_file& t : checked)
        if (std::min(t.first, t.second) == std::min(i, j) && std::max(t.first, t.second) == std::max(i, j))
          refuse("networks " + std::to_string(std::min(i, j)) + " and " + std::to_string(std::max(i, j)) +
                 " are given two similarity tables");
      checked.push_back({i, j, ""});
      const auto table = similarity_from_python(value, similarity_scale_name, *views[static_cast<std::size_t>(i)],
                                                *views[static_cast<std::size_t>(j)]);
      config.node_tables.push_back({i, j, *table});
    }
  }
  // The memetic preset of align: P, one generation, every second for the polish.
  config.population = population_size.is_none()
                          ? multi_quality_population
                          : static_cast<int32_t>(integer_argument(population_size, "population", 1, 1000000, "1 to 1000000"));
  config.generations = generations.is_none() ? 1
                                             : static_cast<int32_t>(integer_argument(generations, "generations", 0,
                                                                                     std::numeric_limits<int32_t>::max(),
                                                                                     "0 or more"));
  config.elite = elite_count(config.population, config.elite_fraction);
  config.time_limit = seconds;
  config.run_time_limit = seconds;
  config.results = false;
  config = multi_quality_preset(std::move(config));
  // Ctrl-C: the run asks at every generation and every epoch of the polish (a few times a second).
  py::object error_type, error_value, error_trace;
  config.poll = [&]() {
    const py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    PyObject *type, *value, *trace;
    PyErr_Fetch(&type, &value, &trace);
    error_type = py::reinterpret_steal<py::object>(type);
    error_value = py::reinterpret_steal<py::object>(value);
    error_trace = py::reinterpret_steal<py::object>(trace);
    return true;
  };
  const multi_result run = guarded([&] {
    const py::gil_scoped_release release;
    return multi_run(config, views);
  });
  if (error_type) {
    PyErr_Restore(error_type.release().ptr(), error_value.release().ptr(), error_trace.release().ptr());
    throw py::error_already_set();
  }
  result.model = guarded([&] {
    const int32_t n = config.slots > 0 ? config.slots : multi_default_slots(views);
    return multi_model_build(views, n, config.measure, config.alpha, config.node_tables);
  });
  result.best = run.best;
  result.measures = run.measures;
  result.seed = run.seed;
  result.generations = run.generations_run;
  return result;
}
}  // namespace
}  // namespace zelka

PYBIND11_MODULE(_zelka, m) {
  using namespace zelka;
  m.doc() = R"doc(The compiled core of the zelka package: names are str here; use the package zelka.)doc";
  m.attr("__version__") = ZELKA_VERSION;

  format_error_type = PyErr_NewExceptionWithDoc(
      "zelka.FormatError",
      "A network, similarity or alignment file that its reader refuses (a ValueError); the message is the "
      "reader's, as zelka prints it.",
      PyExc_ValueError, nullptr);
  m.attr("FormatError") = py::reinterpret_borrow<py::object>(format_error_type);

  py::class_<network>(m, "Network", "A network of str names: the core of zelka.Network.")
      .def(py::init(&network_from_pairs), py::arg("pairs"), py::arg("nodes") = py::tuple(),
           "A network from (name, name) pairs of str, the names of nodes numbered first.")
      .def("__len__", [](const network& n) { return n.g->vertex_count; })
      .def_property_readonly("edge_count", [](const network& n) { return n.g->edge_count; })
      .def_property_readonly("names", &network_names, "Vertex names (str) in vertex-number order.")
      .def_property_readonly("edges", &network_edges, "Edges as (name, name) pairs in increasing order.");

  m.def("read_network", &read_network, py::arg("path"), py::arg("skip_header") = false,
        py::arg("min_score") = py::none(), py::arg("biogrid_names") = py::none(),
        py::arg("experimental_system_type") = py::none(),
        "A network file read with zelka's readers (zelka.read_network).");

  m.def("evaluate", &evaluate_mapping, py::arg("G"), py::arg("H"), py::arg("mapping"),
        py::arg("similarity") = py::none(), py::arg("similarity_scale") = "max",
        py::arg("truth") = py::none(), py::arg("go") = py::none(), py::arg("no_iea") = false,
        "The measures of a mapping of str names (zelka.evaluate); go is a pair of files or dicts.");

  py::class_<align_result>(m, "Result", "The core of zelka.Result: the best alignment of a search.")
      .def_readonly("mapping", &align_result::mapping, "The best alignment: {G name: H name} of str.")
      .def_property_readonly("score", &align_result::score, "The fitness in double precision.")
      .def_property_readonly("measures", &align_result::measures, "The measures, as evaluate gives them.")
      .def_readonly("seed", &align_result::seed)
      .def_readonly("generations", &align_result::generations)
      .def_property_readonly("history", &align_result::history, "The rows of the search as tuples.")
      .def("write", &write_result, py::arg("prefix"), "Writes the final files zelka writes; their names.");

  m.def("align", &align, py::arg("G"), py::arg("H"), py::arg("measure") = "S3", py::arg("seconds") = 60.0,
        py::arg("threads") = 1, py::arg("seed") = py::none(), py::arg("preset") = "memetic",
        py::arg("similarity") = py::none(), py::arg("alpha") = 1.0, py::arg("on_progress") = py::none(),
        py::arg("population") = py::none(), py::arg("generations") = py::none(),
        py::arg("similarity_scale") = "max", py::arg("start") = py::none(),
        "The search of zelka on threads worker threads (zelka.align); on_progress gets tuples.");

  m.def("aligned_network", &aligned_network_to_python, py::arg("G"), py::arg("H"), py::arg("mapping"),
        "(ids, nodes, edges) of the aligned network of a mapping.");
  m.def("write_graphml", &write_graphml, py::arg("G"), py::arg("H"), py::arg("mapping"), py::arg("path"),
        "Writes the aligned network of a mapping as GraphML, as zelka-eval --graphml does.");
  py::class_<multi_align_result>(m, "MultiResult", "The core of zelka.MultiResult: the best multiple alignment.")
      .def_property_readonly("slots", &multi_align_result::slots, "The slots that hold a protein: tuples of str or None.")
      .def_property_readonly("measures", &multi_align_result::whole, "The whole alignment's measures by the file's keys.")
      .def_property_readonly("pairs", &multi_align_result::pairs, "{(source, target): dict} of every pair, with its mapping.")
      .def_property_readonly("score", [](const multi_align_result& r) { return r.measures.score; })
      .def_readonly("seed", &multi_align_result::seed)
      .def_readonly("generations", &multi_align_result::generations)
      .def("write", &write_multi_result, py::arg("prefix"), "Writes the files zelka-multi writes; their names.");

  m.def("align_many", &align_many, py::arg("networks"), py::arg("measure") = "S3", py::arg("seconds") = 60.0,
        py::arg("threads") = 1, py::arg("seed") = py::none(), py::arg("names") = py::none(),
        py::arg("slots") = py::none(), py::arg("similarities") = py::none(), py::arg("alpha") = 1.0,
        py::arg("similarity_scale") = "max", py::arg("population") = py::none(),
        py::arg("generations") = py::none(),
        "The search of zelka-multi --quality on threads worker threads (zelka.align_many).");
}
