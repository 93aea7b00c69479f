// The final measures of a scored alignment and their two written forms.
#include "alignment/measures.hpp"

#include <cmath>
#include <cstdio>

#include "alignment/compute.hpp"

namespace zelka {

namespace {

// Both counts become float before the division, so 3 of 4 gives 0.75 where integer division would
// give 0. Counts above 2^24 may be rounded by the conversion.
float ratio(int32_t numerator, int32_t denominator) {
  return static_cast<float>(numerator) / static_cast<float>(denominator);
}

// The key is not owned: for_each_entry points it at string literals, which outlive each entry.
struct count_entry {
  const char* key;
  int32_t value;
};
struct ratio_entry {
  const char* key;
  float value;
};

// printf "%f" of one value, as the statistics blocks print it.
std::string fixed(float value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  // snprintf returns the length without the terminating null, so a text of exactly 64 characters
  // was cut and must fail this test.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) return text;
  // Beyond 1e56 "%f" needs more room than the buffer: the long way.
  std::string long_text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(long_text.data(), long_text.size(), "%f", static_cast<double>(value));
  // Drops the extra character that gave snprintf room for its terminating null.
  long_text.pop_back();
  return long_text;
}

}  // namespace

// All three ratios are formed here, whichever measure the scoring used. With 4 source, 3
// conserved, 5 induced and 6 union edges, EC is 0.75, ICS 0.6 and S3 0.5.
alignment_measures alignment_measures_of(const alignment& a) {
  alignment_measures m;
  m.source_edges = a.domain->edge_count;
  m.conserved_edges = a.conserved_edges;
  m.induced_edges = a.induced_edges;
  m.union_edges = a.union_edges;
  m.ec = ratio(a.conserved_edges, a.domain->edge_count);
  m.ics = ratio(a.conserved_edges, a.induced_edges);
  m.s3 = ratio(a.conserved_edges, a.union_edges);
  m.node_score = a.node_score;
  m.node_correctness = alignment_node_correctness(a);
  return m;
}

namespace {

// Both forms list the same entries in the same order.
template <typename Count, typename Ratio>
void for_each_entry(const alignment_measures& m, Count count, Ratio ratio_of) {
  // Counts come before ratios, and an entry added to either list appears in both written forms.
  for (const count_entry& e :
       {count_entry{"source_edges", m.source_edges}, count_entry{"conserved_edges", m.conserved_edges},
        count_entry{"induced_edges", m.induced_edges}, count_entry{"union_edges", m.union_edges}})
    count(e);
  for (const ratio_entry& e :
       {ratio_entry{"EC", m.ec}, ratio_entry{"ICS", m.ics}, ratio_entry{"S3", m.s3},
        ratio_entry{"node_score", m.node_score}, ratio_entry{"node_correctness", m.node_correctness}})
    ratio_of(e);
}

}  // namespace

std::string alignment_measures_text(const alignment_measures& m) {
  std::string text;
  // Six decimals are written, so 0.0000001 reads 0.000000.
  for_each_entry(
      m, [&](const count_entry& e) { text += std::string(e.key) + " " + std::to_string(e.value) + "\n"; },
      [&](const ratio_entry& e) { text += std::string(e.key) + " " + fixed(e.value) + "\n"; });
  return text;
}

std::string alignment_measures_json(const alignment_measures& m) {
  std::string text = "{";
  // Names are appended unescaped, so a key must hold no quote or backslash.
  const auto key = [&](const char* name) {
    // Length 1 means only the opening brace is there, so the first key gets no comma.
    if (text.size() > 1) text += ", ";
    text += '"';
    text += name;
    text += "\": ";
  };
  for_each_entry(
      m,
      [&](const count_entry& e) {
        key(e.key);
        text += std::to_string(e.value);
      },
      [&](const ratio_entry& e) {
        key(e.key);
        text += std::isfinite(e.value) ? fixed(e.value) : "null";
      });
  text += "}\n";
  return text;
}

}  // namespace zelka
