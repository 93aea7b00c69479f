// The zelka Python module: networks, scoring and the search of ZELKA++ behind a small pybind11 API.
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

#include "alignment/evaluate.hpp"
#include "alignment/files.hpp"
#include "common/error.hpp"
#include "common/text_output.hpp"
#include "driver/history.hpp"
#include "driver/results.hpp"
#include "driver/run.hpp"
#include "driver/run_config.hpp"
#include "network/graph.hpp"
#include "network/readers.hpp"
#include "similarity/carrier.hpp"
#include "similarity/sparse_similarity.hpp"

namespace py = pybind11;

namespace zelka {
namespace {

// zelka.FormatError, a ValueError raised with the reader's message for a file it cannot read.
PyObject* format_error_type = nullptr;
// zelka.HistoryRow, the named tuple of one history row.
PyObject* history_row_type = nullptr;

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

network network_from_pairs(py::iterable pairs) {
  network_builder builder;
  for (py::handle item : pairs) {
    const auto [a, b] = pair_of(item, "network edges");
    const int32_t u = builder.vertex(name_from_python(a, "a vertex name"));
    const int32_t v = builder.vertex(name_from_python(b, "a vertex name"));
    builder.edge_between(u, v);
  }
  return builder.finish();
}

network network_from_networkx(py::handle g) {
  if (!py::hasattr(g, "nodes") || !py::hasattr(g, "edges"))
    throw py::type_error("from_networkx takes a networkx graph (an object with .nodes and .edges)");
  network_builder builder;
  for (py::handle node : g.attr("nodes")) builder.vertex(name_from_python(node, "a node of the graph"));
  for (py::handle item : g.attr("edges")()) {  // (u, v) pairs, also of a multigraph
    const auto [a, b] = pair_of(item, "graph edges");
    builder.edge_between(builder.vertex(name_from_python(a, "a node of the graph")),
                         builder.vertex(name_from_python(b, "a node of the graph")));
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

py::object network_to_networkx(const network& n) {
  py::module_ nx;
  try {
    nx = py::module_::import("networkx");
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_ImportError)) throw;
    throw py::import_error("to_networkx needs networkx (Debian: apt-get install python3-networkx)");
  }
  py::object g = nx.attr("Graph")();
  g.attr("add_nodes_from")(network_names(n));
  g.attr("add_edges_from")(network_edges(n));
  return g;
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

// The GO annotations of one network from a file, as zelka-eval --go reads them.
go_annotations annotations_from_python(py::handle file, const graph& g, const char* network_name,
                                       bool no_iea) {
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

// zelka-eval's keys and values: the counts as int, the measures as the single-precision values
// it prints.
py::dict measures_to_python(const alignment_measures& m) {
  py::dict result;
  result["source_edges"] = m.source_edges;
  result["conserved_edges"] = m.conserved_edges;
  result["induced_edges"] = m.induced_edges;
  result["union_edges"] = m.union_edges;
  result["EC"] = m.ec;
  result["ICS"] = m.ics;
  result["S3"] = m.s3;
  result["node_score"] = m.node_score;
  result["node_correctness"] = m.node_correctness;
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
  py::dict result = measures_to_python(m);
  if (extras.truth) {
    result["truth_pairs"] = extras.truth->pairs;
    result["truth_correct"] = extras.truth->correct;
    result["truth_node_correctness"] = extras.truth->node_correctness;
  }
  if (extras.go) {
    result["go_annotated_pairs"] = extras.go->pairs;
    result["go_consistency"] = extras.go->consistency;
    result["go_sharing"] = extras.go->sharing;
  }
  return result;
}

// --- align ---------------------------------------------------------------------------------------

// A history row of either phase: the row and the phase it comes from.
struct phase_row {
  history_row row;
  run_phase phase = run_phase::generations;
};

py::object row_to_python(const phase_row& p) {
  const history_row& r = p.row;
  return py::reinterpret_borrow<py::object>(history_row_type)(
      r.generation, r.elapsed_seconds, r.best_score, r.mean_score, r.best_ec, r.best_ics, r.best_s3,
      r.best_node_score, p.phase == run_phase::polish ? "polish" : "ga");
}

// Watches a search from its own thread, the thread that called align: keeps the history, and at
// most every 50 ms takes the GIL for a moment to let Python handle signals (Ctrl-C) and, at most
// every 250 ms, to hand the latest row to on_progress. The history holds every generation's row
// and the polish's rows at the pace of on_progress (whether or not one is given), so that every
// row on_progress is handed is in it. An exception from either stops the search and is raised
// when the search has ended.
class python_watch {
 public:
  explicit python_watch(py::object on_progress) : on_progress_(std::move(on_progress)) {}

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
        on_progress_(row_to_python(offered));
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
  std::shared_ptr<const sparse_similarity> node_table;
  std::vector<int32_t> best_permutation;

  py::object history() {
    if (!history_list) {
      py::list rows_list;
      for (const phase_row& r : rows) rows_list.append(row_to_python(r));
      history_list = std::move(rows_list);
    }
    return history_list;
  }
};

// Writes one result file; a file that cannot be created or written raises OSError (with errno:
// FileNotFoundError for a missing folder) naming it.
void write_result_file(const std::string& path, const std::string& text) {
  errno = 0;
  const write_status status = file_write_text(path, text);
  if (status == write_status::written) return;
  const int error = errno;
  const std::string message =
      (status == write_status::not_opened ? "Couldn't open file: " : "Couldn't write file: ") + path;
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
  const int64_t thread_count =
      integer_argument(threads, "threads", 0, 4096, "0 (all cores) or a count up to 4096");
  search.threads = thread_count == 0 ? static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()))
                                     : static_cast<int32_t>(thread_count);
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

  python_watch watch(std::move(on_progress));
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
  result.node_table = config.networks.node_table;
  result.best_permutation = run.best_permutation;
  return result;
}

}  // namespace
}  // namespace zelka

PYBIND11_MODULE(zelka, m) {
  using namespace zelka;
  m.doc() = R"doc(ZELKA++: align two protein-interaction networks.

The search is a genetic algorithm over permutations with an annealing polish, the search of the
zelka program. Read networks with read_network (or build them with Network), search with align,
score any mapping with evaluate. Failures are exceptions: OSError for files that cannot be read,
FormatError for files a reader refuses, ValueError and TypeError for bad arguments; the readers'
notes are UserWarnings.)doc";
  m.attr("__version__") = ZELKA_VERSION;

  format_error_type = PyErr_NewExceptionWithDoc(
      "zelka.FormatError",
      "A network, similarity or alignment file that its reader refuses (a ValueError); the message is the "
      "reader's, as zelka prints it.",
      PyExc_ValueError, nullptr);
  m.attr("FormatError") = py::reinterpret_borrow<py::object>(format_error_type);

  const py::tuple columns = py::make_tuple("generation", "elapsed_seconds", "best_score", "mean_score",
                                           "best_EC", "best_ICS", "best_S3", "best_node_score", "phase");
  m.attr("HISTORY_COLUMNS") = columns;
  py::object row_type = py::module_::import("collections").attr("namedtuple")("HistoryRow", columns);
  row_type.attr("__module__") = "zelka";
  row_type.attr("__doc__") = R"doc(One row of a search's history (Result.history, on_progress).

The columns of zelka's --history file up to its phase column (HISTORY_COLUMNS):
generation       the generation the row follows (0: the first generation; in the polish, the
                 last generation run)
elapsed_seconds  seconds since the search started
best_score       fitness of the best alignment so far
mean_score       mean fitness of the population (nan in the rows of the polish)
best_EC, best_ICS, best_S3, best_node_score
                 the measures of the best alignment so far
phase            "ga" for a generation, "polish" for a row of the annealing polish)doc";
  history_row_type = row_type.inc_ref().ptr();
  m.attr("HistoryRow") = row_type;

  py::class_<network>(m, "Network", R"doc(A network: named vertices and undirected edges, a simple graph.

Network(pairs) builds one from an iterable of (name, name) pairs of str; vertices are numbered by
first appearance, as the edge-list reader numbers them, and self-loops and repeated pairs are
dropped. read_network reads one from a file; Network.from_networkx converts a networkx graph.
len(network) is the number of vertices.)doc")
      .def(py::init(&network_from_pairs), py::arg("pairs"),
           R"doc(A network from an iterable of (name, name) pairs.

pairs: the edges, each a pair of str vertex names; vertices are numbered by first appearance,
       self-loops and repeated pairs are dropped.
Raises TypeError for items that are not pairs of str.)doc")
      .def_static("from_networkx", &network_from_networkx, py::arg("graph"),
                  R"doc(A network from a networkx graph.

graph: a networkx Graph (also a MultiGraph or DiGraph, made simple and undirected) whose nodes
       are str; isolated nodes are kept as vertices.)doc")
      .def("to_networkx", &network_to_networkx,
           "The network as a networkx.Graph with the same nodes and edges (needs networkx).")
      .def("__len__", [](const network& n) { return n.g->vertex_count; })
      .def_property_readonly("names", &network_names, "Vertex names (str) in vertex-number order.")
      .def_property_readonly("edges", &network_edges, "Edges as (name, name) pairs.")
      .def("__repr__", [](const network& n) {
        return "<zelka.Network: " + std::to_string(n.g->vertex_count) + " vertices, " +
               std::to_string(n.g->edge_count) + " edges>";
      });

  m.def("read_network", &read_network, py::arg("path"), py::arg("skip_header") = false,
        py::arg("min_score") = py::none(), py::arg("biogrid_names") = py::none(),
        py::arg("experimental_system_type") = py::none(),
        R"doc(Reads a network file with zelka's readers.

path:        the file (str, bytes or os.PathLike); its name chooses the format: .gw (LEDA), .sif,
             or an edge list for any other name; a final .gz is gunzipped first.
skip_header: skip the first line of an edge list or SIF file when it is a header (such as
             Node1<TAB>Node2), as zelka's --skip-header does; .gw files are not affected.
min_score:   read only the lines of an edge list scoring at least this in their third column
             (STRING's combined_score, 0 to 1000: 400, 700, 900), as --min-score does.
biogrid_names: the proteins of a BioGRID table: 'symbol' (official symbols, the default),
             'systematic' or 'entrez', as --biogrid-names.
experimental_system_type: of a BioGRID table, only the lines of this type ('physical' or
             'genetic'), as --experimental-system-type.
BioGRID TAB3 and PSI-MITAB tables are recognised by their first line, and a .csv file is read as
comma-separated values. Returns a Network, made simple. The notes zelka writes on standard error
(repeated and self-interactions, a first line that looks like a header or skipped as one, what
a table's layout or score cut left out, a network without interactions) are UserWarnings. Raises OSError
(FileNotFoundError for a missing file) when the file cannot be read, FormatError when the reader
refuses it.)doc");

  m.def("evaluate", &evaluate_mapping, py::arg("G"), py::arg("H"), py::arg("mapping"),
        py::arg("similarity") = py::none(), py::arg("similarity_scale") = "max",
        py::arg("truth") = py::none(), py::arg("go") = py::none(), py::arg("no_iea") = false,
        R"doc(Scores a mapping of G's proteins onto H's as zelka-eval scores an alignment file.

G, H:             the source and target Network (G may not have more vertices than H).
mapping:          {G name: H name} (or an iterable of pairs) naming every G protein once and no
                  H protein twice.
similarity:       node data for node_score: None, a similarity table file ("G-name H-name
                  score" lines, as --similarity reads it) or a dict {(g, h): score}.
similarity_scale: "max" (scores divided by the largest) or "none" (taken as they are, at most 1).
truth:            None, a truth file ("G-name H-name" lines, as zelka-eval --truth reads it) or a
                  dict {G name: H name}: node correctness against it.
go:               None, or a pair (G annotations, H annotations) of GO annotation files (GAF 2.x
                  or "protein GO:nnnnnnn [evidence]" lines): GO consistency.
no_iea:           leave out annotations with evidence code IEA (needs go).
Returns a dict of zelka-eval's keys: source_edges, conserved_edges, induced_edges, union_edges
(int), EC, ICS, S3, node_score, node_correctness (float), lccs_proteins, lccs_interactions (int);
with truth truth_pairs, truth_correct (int), truth_node_correctness (float); with go
go_annotated_pairs (int), go_consistency, go_sharing (float). Raises ValueError for a mapping
that leaves a G protein out, names an unknown protein or names one twice.)doc");

  py::class_<align_result>(m, "Result", R"doc(The best alignment a search (align) found.

mapping: {G name: H name}; score (the fitness), ec, ics, s3, node_score, node_correctness: its
measures as zelka's statistics block gives them; measures: the dict evaluate gives for mapping;
generations: generations run; seed: the seed used; history: the rows of the search (HistoryRow).
write(prefix) writes the result files zelka writes.)doc")
      .def_readonly("mapping", &align_result::mapping, "The best alignment: {G name: H name}.")
      .def_property_readonly(
          "score", [](const align_result& r) { return r.best.score; },
          "The fitness: alpha x the edge measure + (1 - alpha) x the node score.")
      .def_property_readonly(
          "ec", [](const align_result& r) { return r.best.ec; },
          "Edge correctness: conserved edges / edges of G.")
      .def_property_readonly(
          "ics", [](const align_result& r) { return r.best.ics; },
          "Induced conserved structure: conserved edges / edges of H between the images.")
      .def_property_readonly(
          "s3", [](const align_result& r) { return r.best.s3; },
          "Symmetric substructure score: conserved edges / edges of the union of both on the image.")
      .def_property_readonly(
          "node_score", [](const align_result& r) { return r.best.node_score; },
          "Mean similarity of each G protein and its image (0 without similarity).")
      .def_property_readonly(
          "node_correctness", [](const align_result& r) { return r.best.node_correctness; },
          "Share of G proteins mapped onto the H protein of the same name.")
      .def_property_readonly(
          "measures", [](const align_result& r) { return measures_to_python(r.best); },
          "The counts and measures of the best alignment, as evaluate gives them.")
      .def_readonly("seed", &align_result::seed, "The seed of the search (drawn when align was given none).")
      .def_readonly("generations", &align_result::generations, "Generations run.")
      .def_property_readonly("history", &align_result::history,
                             R"doc(The search's rows (HistoryRow): one per generation (phase "ga", from
generation 0), then the rows of the polish (phase "polish") at the pace of on_progress, a few a
second; every row handed to on_progress is among them. pandas.DataFrame(result.history) makes a
table.)doc")
      .def("write", &write_result, py::arg("prefix"),
           R"doc(Writes the files zelka writes at the end of a run, for this result.

prefix: the prefix of the file names (str or os.PathLike); its folder must exist.
Writes <prefix>_final_stats.txt (the statistics block, generation -1),
<prefix>_final_alignment.txt (one "G-name H-name" line per G protein) and
<prefix>_final_visualize.sif (the conserved common subgraph), byte for byte as zelka writes them
for the same alignment, measure, alpha and similarity. Returns the three file names. Raises
OSError (FileNotFoundError for a missing folder) when a file cannot be created or written.)doc")
      .def("__repr__", [](const align_result& r) {
        return "<zelka.Result: S3 " + std::to_string(r.best.s3) + ", EC " + std::to_string(r.best.ec) +
               ", ICS " + std::to_string(r.best.ics) + ", " + std::to_string(r.generations) +
               " generations, seed " + std::to_string(r.seed) + ">";
      });

  m.def("align", &align, py::arg("G"), py::arg("H"), py::arg("measure") = "S3", py::arg("seconds") = 60.0,
        py::arg("threads") = 0, py::arg("seed") = py::none(), py::arg("preset") = "memetic",
        py::arg("similarity") = py::none(), py::arg("alpha") = 1.0, py::arg("on_progress") = py::none(),
        py::arg("population") = py::none(), py::arg("generations") = py::none(),
        py::arg("similarity_scale") = "max", py::arg("start") = py::none(),
        R"doc(Aligns G onto H with zelka's search; returns a Result.

G, H:             the source and target Network (G may not have more vertices than H).
measure:          the edge measure to optimise: "EC", "ICS" or "S3".
seconds:          time of the whole search (> 0).
threads:          worker threads; 0 means one per core.
seed:             0 to 2**32 - 1, as --seed; None draws one (Result.seed reports it).
preset:           "memetic": zelka's --quality --time-limit seconds (the first generation, then the
                  rest of the time polishing); "ga": the genetic algorithm alone, --time-limit
                  seconds.
similarity:       node data as --similarity reads it: None, a similarity table file ("G-name
                  H-name score" lines) or a dict {(g, h): score}; pairs not named score 0, pairs
                  naming proteins missing from G or H are ignored with a UserWarning.
alpha:            weight of the edge measure against the node score, as -a (needs similarity when
                  not 1).
on_progress:      called with the latest HistoryRow at most four times a second, during the
                  polish with a row of the best alignment so far.
population:       population size P (default 50 for "memetic", 2000 for "ga").
generations:      at most this many generations (default: until the time is up).
similarity_scale: "max" (scores divided by the largest) or "none" (taken as they are, at most 1).
start:            a mapping {G name: H name} of every G protein (a Result.mapping, say) to start
                  from, as --start: it takes the place of the worst member of the first
                  generation, so the search continues from it and ends no lower.
With a seed, preset="ga", a population and a generations bound (and seconds large enough), the
search gives exactly what zelka gives for the same seed, -p, -n and -t. The GIL is released while
the search runs; Ctrl-C stops it with KeyboardInterrupt, and an exception raised by on_progress
stops it and is raised here.)doc");
}
