// Readers of the three network formats (.gw, SIF, edge list) and their line utilities.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "network/graph.hpp"

// Opens path, reads it by its ending (".gw", else ".sif", else an edge list; byte-wise and
// case-sensitive), prints "Graph %s read. %d vertices, %d edges.\n" and returns the finished,
// sorted network. Every failure ends the process: "Couldn't open network file: %s",
// "File format error in network file: %s", "Error reading network file: %s" or an allocation
// message.
std::unique_ptr<graph> graph_read(std::string_view path);

// .gw reader, first half: four header lines, the vertex count, the vertex lines; sorts the
// vertices. path is used only in messages.
void graph_read_vertices(graph& g, std::FILE* file, std::string_view path);
// .gw reader, second half: the edge count and the 1-based edge lines; sorts the edges.
// Edge ends outside 1..n are refused with the format message.
void graph_read_edges(graph& g, std::FILE* file, std::string_view path);
// SIF reader: source, interaction type, targets; self-loops dropped; both sorts.
void graph_sif_read(graph& g, std::FILE* file, std::string_view path);
// Edge-list reader: two names per line; self-loops dropped; both sorts.
void graph_edge_list_read(graph& g, std::FILE* file, std::string_view path);

// The next line of any length with trailing white space cut (leading white space kept), or none
// at end of input and for a line of nothing but white space.
std::optional<std::string> read_line(std::FILE* file);

// Cuts trailing white space in place and returns a pointer past the leading white space, inside
// the same buffer. White space: space, \t, \n, \v, \f, \r.
char* trimwhitespace(char* text);

// 1 when path names a directory, 0 for anything else, -1 when it cannot be examined.
int is_dir(const char* path);
// 1 when path can be opened for reading (it is closed again at once), else 0.
int file_exists(const char* path);
