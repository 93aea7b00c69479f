// Readers of the three network formats (.gw, SIF, edge list).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "network/graph.hpp"

namespace zelka {

// Opens path, reads it by its ending (".gw", else ".sif", else an edge list; byte-wise and
// case-sensitive), prints "Graph %s read. %d vertices, %d edges.\n" and returns the finished,
// sorted, simple network (graph_make_simple): an interaction given more than once, in either
// orientation, is one edge, and self-interactions are dropped. When the file had any, one line
// "%s: %d repeated interactions and %d self-interactions ignored.\n" (the path, then the two
// counts) follows on standard error. Every failure ends the process: "Couldn't open network file: %s",
// "File format error in network file: %s", "Error reading network file: %s" or an allocation
// message. Lines are read whole, whatever their length, and every line ends at its first NUL
// byte. A path naming a directory fails like a file that cannot be read.
std::unique_ptr<graph> graph_read(std::string_view path);

// .gw reader, first half: four header lines, the vertex count, the vertex lines; sorts the
// vertices. The name of vertex k is the first run of a line free of "|{}" (a name not closed by a
// delimiter keeps the line feed). A count that is missing, negative or beyond 2^31-1, fewer
// vertex lines than announced, and a line naming nothing are format errors. A huge count costs
// memory only as lines are actually read. path is used only in messages.
void graph_read_vertices(graph& g, std::FILE* file, std::string_view path);
// .gw reader, second half: the edge count and the 1-based edge lines, split on spaces; ends are
// stored in file order and tokens after the second are ignored; makes the network simple (the
// first line of each pair gives its orientation) and sorts the edges. Fewer edge lines
// than announced, a line with fewer than two ends, and an end that is not a number in 1..n are
// format errors.
void graph_read_edges(graph& g, std::FILE* file, std::string_view path);
// SIF reader: source, interaction type, targets (split on " \r\t\n"); '#' comments and blank
// lines skipped; made simple (repeats across target lists included, smaller number first); a line
// of fewer than three tokens is "Error reading network file: %s"; both sorts.
void graph_sif_read(graph& g, std::FILE* file, std::string_view path);
// Edge-list reader: two names per line split on white space, later tokens ignored; '#' comments
// and blank lines skipped; made simple (smaller number first); a line of one token is "Error
// reading network file: %s"; both sorts.
void graph_edge_list_read(graph& g, std::FILE* file, std::string_view path);

}  // namespace zelka
