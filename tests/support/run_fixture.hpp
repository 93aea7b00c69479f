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

// Writes into dir a pair of networks whose files repeat interactions and hold self-interactions,
// as public interaction files do, and an alignment whose counts are worked out by hand below:
//   messy_g.txt  edge list over a..e (numbered 0..4): a-b, b-a, b-c, c-d, c-d, d-d, d-e, e-a, a-c;
//                6 interactions (a-b, b-c, c-d, d-e, e-a, a-c), 2 repeated lines, 1 self-interaction
//   messy_g.gw   the same network as .gw, line for line
//   messy_h.sif  SIF over p..u (numbered 0..5): p-q p-r p-s, q-p q-r, r-r r-s, s-t s-p, t-u, u-u,
//                p-q; 7 interactions (p-q, p-r, p-s, q-r, r-s, s-t, t-u), 3 repeated, 2 self
//   messy_alignment.txt  a->r, b->t, c->p, d->s, e->q (u unmatched); messy_list.txt names it
// The images of G's interactions: a-b r-t, b-c t-p, d-e s-q miss H; c-d p-s, e-a q-r, a-c r-p
// are H interactions: 3 conserved. H interactions between images: all but t-u, 6 induced. Union
// 6 + 6 - 3 = 9. EC 3/6, ICS 3/6, S3 3/9. (Counting every line, EC would be 5/8.)
inline void write_messy_pair(const std::filesystem::path& dir) {
  write_file(dir / "messy_g.txt", "a b\nb a\nb c\nc d\nc d\nd d\nd e\ne a\na c\n");
  write_file(dir / "messy_g.gw",
             "LEDA.GRAPH\nstring\nshort\n-2\n5\n|{a}|\n|{b}|\n|{c}|\n|{d}|\n|{e}|\n9\n"
             "1 2 0 |{}|\n2 1 0 |{}|\n2 3 0 |{}|\n3 4 0 |{}|\n3 4 0 |{}|\n4 4 0 |{}|\n4 5 0 |{}|\n"
             "5 1 0 |{}|\n1 3 0 |{}|\n");
  write_file(dir / "messy_h.sif", "p pp q r s\nq pp p r\nr pp r s\ns pp t p\nt pp u\nu pp u\np pp q\n");
  write_file(dir / "messy_alignment.txt", "a r\nb t\nc p\nd s\ne q\n");
  write_file(dir / "messy_list.txt", "messy_alignment.txt\n");
}

// The size lines and standard-error notes of reading messy_g.<ending> and messy_h.sif.
inline std::string messy_g_lines(const std::string& ending) {
  return "Graph messy_g." + ending + " read. 5 vertices, 6 edges.\n";
}
inline std::string messy_g_note(const std::string& ending) {
  return "messy_g." + ending + ": 2 repeated interactions and 1 self-interactions ignored.\n";
}
inline const std::string messy_h_lines = "Graph messy_h.sif read. 6 vertices, 7 edges.\n";
inline const std::string messy_h_note =
    "messy_h.sif: 3 repeated interactions and 2 self-interactions ignored.\n";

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
