// The state of a polish that a resumed run goes on from (--checkpoint writes it, --resume reads
// it): the share of the polish's budget used and the alignments the search holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/graph.hpp"

namespace zelka {

// share: the share (0 .. 1) of the polish's budget used; members: permutations of H's vertex
// numbers (search_exchange::members: the population, best first, or the best alone).
struct search_state {
  double share = 0.0;
  std::vector<std::vector<int32_t>> members;
};

// The state as text, by protein names:
//   zelka search state 1
//   share 0.412345678
//   members 2
//   member
//   <G name> <H name>      (one line per G protein, in G's order)
//   member
//   ...
std::string search_state_text(const search_state& state, const graph& G, const graph& H);

// Reads a state file (plain or .gz, from a pipe as from a file) written for G and H and announces it
// on standard output ("Search state %s read. %zu members, %.1f%% of the polish used.\n"). A file that
// cannot be opened, is not a state file, or whose members do not align G into H one-to-one ends the
// run with status 1 after "Couldn't read search state <path>: <what> (line <n>)" (zk_error).
search_state search_state_read(const std::string& path, const graph& G, const graph& H);

}  // namespace zelka
