// Tiny networks and alignment files for end-to-end runs whose results can be worked out by hand.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/support.hpp"

using namespace zelka;

namespace zt {

// Writes into dir:
//   net.sif   a-b, a-c, b-c, c-d (4 vertices a..d numbered 0..3, 4 edges)
//   big.sif   net.sif plus d-e (5 vertices, 5 edges)
//   id.txt    the identity alignment of a..d; list.txt names it (P = 1 runs are then fixed:
//             crossing an alignment with itself gives it back)
//   ab.txt    the edge list a b; apart.txt  a-c, b-d (no edge between a and b);
//   idab.txt  a a, b b; listab.txt names it
inline void write_run_fixture(const std::filesystem::path& dir) {
  write_file(dir / "net.sif", "a pp b c\nb pp c\nc pp d\n");
  write_file(dir / "big.sif", "a pp b c\nb pp c\nc pp d\nd pp e\n");
  write_file(dir / "id.txt", "a a\nb b\nc c\nd d\n");
  write_file(dir / "list.txt", "id.txt\n");
  write_file(dir / "ab.txt", "a b\n");
  write_file(dir / "apart.txt", "a c\nb d\n");
  write_file(dir / "idab.txt", "a a\nb b\n");
  write_file(dir / "listab.txt", "idab.txt\n");
}

// The statistics block of net.sif aligned onto itself (or onto big.sif) by the identity, with no
// node matrix: every ratio is 1.
inline std::string identity_block(int generation, const std::string& score = "1.000000",
                                  const std::string& node_score = "0.000000") {
  return "generation " + std::to_string(generation) + "\nscore " + score + "\nnode_score " + node_score +
         "\nEC_score 1.000000\nICS_score 1.000000\nS3_score 1.000000\nnode_correctness 1.000000\n\n";
}

// The final alignment and the conserved subgraph of that identity run.
inline const std::string identity_alignment = "a a\nb b\nc c\nd d\n";
inline const std::string identity_subgraph = "a=a i b=b\na=a i c=c\nb=b i c=c\nc=c i d=d\n";

// What a run with output prefix prefix prints after its final statistics block.
inline std::string result_lines(const std::string& prefix) {
  return "Final alignment statistics saved to " + prefix + "_final_stats.txt\nFinal alignment saved to " +
         prefix + "_final_alignment.txt\nCommon conserved subgraph saved to " + prefix +
         "_final_visualize.sif\n";
}

// How "%f" prints a single-precision 0 / 0 on this platform ("nan" or "-nan").
inline std::string zero_over_zero_text() {
  volatile float zero = 0.0f;
  char text[16];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(zero / zero));
  return text;
}

}  // namespace zt
