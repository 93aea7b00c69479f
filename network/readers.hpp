// Readers of the three network formats (.gw, SIF, edge list).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_input.hpp"
#include "network/graph.hpp"
#include "network/table_layout.hpp"

namespace zelka {

// How graph_read reads a network beyond what its format says.
struct graph_read_options {
  // SIF and edge lists: the first line is skipped when it looks like a header (no other line names
  // its two proteins, or it is too short for a line of data), with a note; a first line of data is
  // read, with a note that says why it was not skipped. No effect on .gw files, whose header is
  // part of the format, nor on BioGRID and PSI-MITAB tables, whose header is recognised.
  bool skip_header = false;
  // --min-score, --biogrid-names, --experimental-system-type (network/table_layout.hpp).
  table_options tables;
  // A library caller's: when given, graph_read prints nothing. The size line is left out, and the
  // notes meant for standard error (repeated and self-interactions, a first line that looks like
  // a header) are appended here instead, one per entry, without their line feed.
  std::vector<std::string>* notes = nullptr;
};

// Opens path, reads it by its ending (".gw", else ".sif", else an edge list; byte-wise and
// case-sensitive), prints "Graph %s read. %d vertices, %d edges.\n" and returns the finished,
// sorted, simple network (graph_make_simple): an interaction given more than once, in either
// orientation, is one edge, and self-interactions are dropped. When the file had any, one line
// "%s: %d repeated interactions and %d self-interactions ignored.\n" (the path, then the two
// counts) follows on standard error. A name ending in ".gz" is gunzipped as it is read and its
// format is chosen by the name without ".gz" (human.sif.gz is SIF). Every failure ends the process:
// "Couldn't open network file: %s", "File format error in network file: %s", "Error reading
// network file: %s" or an allocation message. Corrupt or truncated gzip data fails with the
// format's own message (the .gw one for .gw files, "Error reading network file: %s" for the
// others), and no network is returned. Lines are read whole, whatever their length, and every line ends at
// its first NUL byte. A path naming a directory fails like a file that cannot be read. SIF and edge lists:
// when options.skip_header is not set and the first line names exactly two proteins (a source and one target
// in SIF) that no other line names, standard error gets
// "%s: the first line (%s %s) looks like a header; use --skip-header to skip it.\n" (path, both
// names) and the network is kept as read.
// A network without interactions leaves nothing for the search to conserve: right after the notes
// above, standard error gets network_empty_warning's line (the network is returned as read).
std::unique_ptr<graph> graph_read(std::string_view path, const graph_read_options& options);

// For a network of 0 interactions, the warning that names it by path:
//   "%s: the network has no proteins; every edge measure (EC, ICS, S3) will be undefined (nan)."
//   "%s: the network has no interactions; every edge measure (EC, ICS, S3) will be undefined
//   (nan) or 0, whatever the alignment." (proteins but no interaction)
// and "" for a network with interactions.
std::string network_empty_warning(std::string_view path, const graph& g);
// graph_read with the default options.
std::unique_ptr<graph> graph_read(std::string_view path);

// .gw reader, first half: four header lines, the vertex count, the vertex lines; sorts the
// vertices. The name of vertex k is the first run of a line free of "|{}" (a name not closed by a
// delimiter keeps the line feed). A count that is missing, negative or beyond 2^31-1, fewer
// vertex lines than announced, and a line naming nothing are format errors. A huge count costs
// memory only as lines are actually read. path is used only in messages.
void graph_read_vertices(graph& g, input_stream& in, std::string_view path);
// .gw reader, second half: the edge count and the 1-based edge lines, split on spaces; ends are
// stored in file order and tokens after the second are ignored; makes the network simple (the
// first line of each pair gives its orientation) and sorts the edges. Fewer edge lines
// than announced, a line with fewer than two ends, and an end that is not a number in 1..n are
// format errors.
void graph_read_edges(graph& g, input_stream& in, std::string_view path);
// SIF reader: source, interaction type, targets (split on " \r\t\n"); '#' comments and blank
// lines skipped; made simple (repeats across target lists included, smaller number first); a line
// of fewer than three tokens is "Error reading network file: %s"; both sorts; the header check and
// options.skip_header as in graph_read.
void graph_sif_read(graph& g, input_stream& in, std::string_view path,
                    const graph_read_options& options = {});
// Edge-list reader: two names per line split on white space, later tokens ignored; '#' comments
// and blank lines skipped; made simple (smaller number first); a line of one token is "Error
// reading network file: %s"; both sorts; the header check and options.skip_header as in graph_read.
void graph_edge_list_read(graph& g, input_stream& in, std::string_view path,
                          const graph_read_options& options = {});

}  // namespace zelka
