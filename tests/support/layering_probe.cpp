// Built only by the layering test: a source of the network library's scope that includes a header
// of a library above it. It must not compile.
#include "network/graph.hpp"
#include "population/population.hpp"
