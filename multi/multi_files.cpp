// The files of a multiple alignment: the slot table and its reader, the measures' text and JSON,
// and the induced pairwise alignments.
#include "multi/multi_files.hpp"

#include <cmath>
#include <new>
#include <utility>

#include "common/error.hpp"
#include "common/table_fields.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"

namespace zelka {

namespace {

// Turns alignments into text and back, and prints measures and induced pairs. Reading goes in two
// steps: the reader records, per network and protein, the row that names it, and
// multi_alignment_of_rows then turns those rows into full slot permutations, finding places for
// proteins that no row names. Writing goes the other way, from slots to occupants, through
// multi_occupants. The text and JSON forms of the measures share one list of keyed values, so
// their keys and order cannot drift apart. Bad input ends the process with a message; no error is
// returned to the caller.
std::size_t at(int32_t x) { return static_cast<std::size_t>(x); }

constexpr const char* allocation_message = "Error allocating multiple alignment. Not enough memory?";

// Good for one read: the constructor opens the stream and read() consumes it to the end. Path,
// networks and names are held by reference, so the caller's arguments must outlive the reader.
class multi_file_reader {
 public:
  multi_file_reader(const std::string& path, const std::vector<const graph*>& networks,
                    const std::vector<std::string>& names)
      : path_(path),
        in_(path),
        lines_(in_, allocation_message),
        fields_(table_separators_of(input_format_name(path))),
        networks_(networks),
        names_(names) {
    if (!in_.is_open() || in_.is_folder()) {
      zk_error("Couldn't open multiple alignment file: %s", path_.c_str());
      zk_quit(1);
    }
  }

  multi_file_rows read() {
    const std::size_t k = networks_.size();
    multi_file_rows rows;
    rows.place.resize(k);
    // Runs parallel to rows.place and keeps the file line of each placement, which only the
    // message about a second placement needs.
    first_line_.resize(k);
    for (std::size_t i = 0; i < k; ++i) {
      rows.place[i].assign(at(networks_[i]->vertex_count), -1);
      first_line_[i].assign(at(networks_[i]->vertex_count), 0);
    }
    bool header = false;
    while (lines_.next()) {
      // Counted before blank and comment lines are skipped, so that messages give the line number
      // a text editor shows.
      ++line_number_;
      // The trimmed text only decides whether to skip; the split below gets the untrimmed line, so
      // trimming cannot remove a separator at either end.
      const std::string_view text = trim_space(lines_.line());
      if (text.empty() || text.starts_with('#')) continue;
      if (!fields_.split(lines_.line())) refuse("a field's quote is not closed");
      if (fields_.size() != k) {
        refuse(text_format("%s holds %zu fields where %zu networks are given", header ? "the line" : "the header",
                           fields_.size(), k));
      }
      // The first line that is neither blank nor a comment is taken as the header, whatever its
      // fields say; a file without one loses its first slot line to this.
      if (!header) {
        header = true;
        continue;
      }
      for (std::size_t i = 0; i < k; ++i) {
        const std::string_view field = fields_[i];
        if (field == "-") continue;
        const std::string name(field);
        const int32_t v = graph_find_vertex_number(*networks_[i], name);
        if (v < 0) {
          // Damaged input can yield a garbled name, so the stream's state is looked at first and a
          // read failure is reported in place of an unknown protein.
          if (!in_.intact()) read_failed();
          zk_error("Unknown protein %s of %s in multiple alignment file (line = %lld): %s", name.c_str(),
                   names_[i].c_str(), line_number_, path_.c_str());
          zk_quit(1);
        }
        if (rows.place[i][at(v)] >= 0) {
          if (!in_.intact()) read_failed();
          zk_error("Protein %s of %s placed twice in multiple alignment file (lines %lld and %lld): %s",
                   name.c_str(), names_[i].c_str(), first_line_[i][at(v)], line_number_, path_.c_str());
          zk_quit(1);
        }
        rows.place[i][at(v)] = rows.rows;
        first_line_[i][at(v)] = line_number_;
      }
      // A line of nothing but "-" still counts as a row and so takes up a slot.
      ++rows.rows;
    }
    // The loop ends the same way at the end of the file and at a read error. This test comes
    // before the header test so that a failed read is not reported as a missing header.
    if (in_.failed() || !in_.intact()) read_failed();
    if (!header) refuse("it has no header line naming the networks");
    return rows;
  }

 private:
  [[noreturn]] void refuse(const std::string& why) {
    if (!in_.intact()) read_failed();
    zk_error("Error in multiple alignment file (line = %lld): %s", line_number_, path_.c_str());
    std::fprintf(stderr, "%s\n", why.c_str());
    zk_quit(1);
  }
  [[noreturn]] void read_failed() {
    zk_error("Error reading multiple alignment file: %s", path_.c_str());
    zk_quit(1);
  }

  const std::string& path_;
  // The order of these members matters: lines_ is built on in_, and members are initialised in the
  // order of declaration.
  input_stream in_;
  line_source lines_;
  table_fields fields_;
  const std::vector<const graph*>& networks_;
  const std::vector<std::string>& names_;
  // An entry means something only where rows.place holds a row; elsewhere it stays 0.
  std::vector<std::vector<long long>> first_line_;
  long long line_number_ = 0;
};

// One key and its value as text; ratio: a float that JSON writes null when it is not finite.
struct keyed {
  std::string key;
  std::string value;
  bool finite = true;
};

std::vector<keyed> measure_lines(const multi_measures& m) {
  std::vector<keyed> out;
  const auto count = [&out](std::string key, int32_t value) { out.push_back({std::move(key), std::to_string(value)}); };
  // The text is formatted even for a value that is not finite; the flag lets the JSON writer
  // replace it while the plain text shows it as formatted.
  const auto ratio = [&out](std::string key, float value) {
    out.push_back({std::move(key), text_format("%f", static_cast<double>(value)), std::isfinite(value)});
  };
  count("networks", m.networks);
  count("slots", m.slots);
  count("used_slots", m.used_slots);
  count("coverage", m.coverage);
  ratio("score", m.score);
  ratio("mean_EC", m.ec);
  ratio("mean_ICS", m.ics);
  ratio("mean_S3", m.s3);
  ratio("mean_node_score", m.node_score);
  // Starts at 2 because conservation needs two networks; with 3 networks the keys are conserved_2
  // and conserved_3, and conserved_at_least is indexed by that same number.
  for (int32_t w = 2; w <= m.networks; ++w) count(text_format("conserved_%d", w), m.conserved_at_least[at(w)]);
  ratio("conserved_share", m.conserved_share);
  for (const multi_pair_measures& p : m.pairs) {
    const std::string name = text_format("pair_%d_%d_", p.source + 1, p.target + 1);
    count(name + "source_edges", p.source_edges);
    count(name + "conserved_edges", p.conserved_edges);
    count(name + "induced_edges", p.induced_edges);
    count(name + "union_edges", p.union_edges);
    count(name + "aligned", p.aligned);
    ratio(name + "EC", p.ec);
    ratio(name + "ICS", p.ics);
    ratio(name + "S3", p.s3);
    ratio(name + "node_score", p.node_score);
    ratio(name + "node_correctness", p.node_correctness);
    ratio(name + "score", p.score);
    if (p.truth) {
      count(name + "truth_pairs", p.truth->pairs);
      count(name + "truth_correct", p.truth->correct);
      ratio(name + "truth_node_correctness", p.truth->node_correctness);
    }
  }
  return out;
}

}  // namespace

std::string multi_alignment_text(const multi_model& model, const std::vector<std::string>& names,
                                 const multi_alignment& a) {
  const int32_t k = model.count();
  std::string text;
  for (int32_t i = 0; i < k; ++i) {
    if (i > 0) text += '\t';
    text += names[at(i)];
  }
  text += '\n';
  // Inverts each network's permutation, from protein to slot into slot to protein, with a negative
  // entry for an empty slot, so that one pass over the slots can write the rows.
  std::vector<std::vector<int32_t>> occupant(at(k));
  for (int32_t i = 0; i < k; ++i) occupant[at(i)] = multi_occupants(model, a, i);
  for (int32_t s = 0; s < model.slots; ++s) {
    bool held = false;
    for (int32_t i = 0; i < k; ++i) held = held || occupant[at(i)][at(s)] >= 0;
    // Slots empty in every network get no line, so slot numbers are not kept: if slots 0 and 2 are
    // held and 1 is empty, reading the text back gives rows 0 and 1.
    if (!held) continue;
    for (int32_t i = 0; i < k; ++i) {
      if (i > 0) text += '\t';
      const int32_t v = occupant[at(i)][at(s)];
      text += v >= 0 ? model.networks[at(i)].network->vertex_by_number[at(v)]->name : std::string("-");
    }
    text += '\n';
  }
  return text;
}

multi_file_rows multi_file_read(const std::string& path, const std::vector<const graph*>& networks,
                                const std::vector<std::string>& names) {
  // The try also covers the constructor, so running out of memory while the reader is set up ends
  // with the same message.
  try {
    return multi_file_reader(path, networks, names).read();
  } catch (const std::bad_alloc&) {
    zk_error("%s", allocation_message);
    zk_quit(1);
  }
}

int32_t multi_file_slots(const multi_file_rows& rows) {
  // Summed in 64 bits and capped at INT32_MAX, since the left-out proteins of all networks
  // together could exceed the 32-bit result.
  int64_t slots = rows.rows;
  for (const auto& place : rows.place)
    for (int32_t r : place) slots += r < 0;
  return static_cast<int32_t>(std::min<int64_t>(slots, INT32_MAX));
}

// Each network's result is a permutation of all n slots: its first entries are the slots of its
// proteins, the rest are the slots it leaves empty. This needs at least as many slots as the
// network has proteins, and rows read for the same networks as the model's.
multi_alignment multi_alignment_of_rows(const multi_model& model, const multi_file_rows& rows,
                                        const std::string& path, const std::vector<std::string>& names) {
  // Has to come first: below, row numbers index arrays of model.slots entries.
  if (rows.rows > model.slots) {
    zk_error("Multiple alignment file %s fills %d slots, more than the %d slots of the alignment.", path.c_str(),
             rows.rows, model.slots);
    zk_quit(1);
  }
  const int32_t k = model.count();
  const int32_t n = model.slots;
  multi_alignment a;
  a.slots.resize(at(k));
  std::vector<std::vector<uint8_t>> taken(at(k), std::vector<uint8_t>(at(n), 0));
  for (int32_t i = 0; i < k; ++i) {
    a.slots[at(i)].assign(at(n), -1);
    for (std::size_t v = 0; v < rows.place[at(i)].size(); ++v) {
      const int32_t r = rows.place[at(i)][v];
      if (r < 0) continue;
      a.slots[at(i)][v] = r;
      taken[at(i)][at(r)] = 1;
    }
  }
  // The proteins left out: a slot of their own after the rows while there are slots.
  int32_t next_free = rows.rows;
  // next_free runs on across the networks, so a slot handed out from it holds no other protein of
  // any network. Earlier networks therefore use up the spare slots first.
  for (int32_t i = 0; i < k; ++i) {
    int32_t own = 0;
    int32_t shared = 0;
    auto& perm = a.slots[at(i)];
    const int32_t n_i = model.networks[at(i)].vertices;
    int32_t empty = 0;  // the next slot network i may leave empty, once the slots ran out
    for (int32_t v = 0; v < n_i; ++v) {
      if (perm[at(v)] >= 0) continue;
      int32_t s = -1;
      if (next_free < n) {
        s = next_free++;
        ++own;
      } else {
        while (taken[at(i)][at(empty)] != 0) ++empty;
        // A slot free in this network may hold proteins of others. With 3 slots, 2 rows and one
        // protein left out of each of two networks, the first gets slot 2; the second, if it
        // already holds slot 1, gets slot 0. The search ends because a network has no more
        // proteins than there are slots.
        s = empty;
        ++shared;
      }
      perm[at(v)] = s;
      taken[at(i)][at(s)] = 1;
    }
    // The slots network i leaves empty fill the rest of its permutation, in increasing order.
    int32_t q = n_i;
    // With 5 slots and proteins in slots 4, 0 and 2, the permutation becomes 4, 0, 2, 1, 3.
    // Exactly n_i slots are taken by now, so q ends at n.
    for (int32_t s = 0; s < n; ++s)
      if (taken[at(i)][at(s)] == 0) perm[at(q++)] = s;
    const int32_t left = own + shared;
    if (left == 0) continue;
    const std::string& name = names[at(i)];
    const std::string what = left == 1 ? text_format("1 protein of %s is not in the file; it is", name.c_str())
                                       : text_format("%d proteins of %s are not in the file; %s", left, name.c_str(),
                                                     shared == 0 ? "each is" : "they are");
    std::fprintf(stderr, "%s: %s %s.\n", path.c_str(), what.c_str(),
                 shared == 0 ? "left unaligned, in a slot of its own"
                             : (left == 1 ? "put into a slot its network leaves empty"
                                          : "put into slots their network leaves empty"));
  }
  return a;
}

std::string multi_measures_text(const multi_measures& m) {
  std::string text;
  for (const keyed& line : measure_lines(m)) text += line.key + " " + line.value + "\n";
  return text;
}

std::string multi_measures_json(const multi_measures& m) {
  std::string json = "{";
  bool first = true;
  for (const keyed& line : measure_lines(m)) {
    if (!first) json += ", ";
    first = false;
    // Keys go in without escaping, as they are built only from letters, digits and underscores.
    json += "\"" + line.key + "\": " + (line.finite ? line.value : std::string("null"));
  }
  return json + "}\n";
}

std::string multi_pair_file_name(const std::string& prefix, const multi_pair_measures& pair) {
  return text_format("%s_pair_%d_%d_alignment.txt", prefix.c_str(), pair.source + 1, pair.target + 1);
}

std::string multi_pair_alignment_text(const multi_model& model, const multi_alignment& a, const multi_pair& pair) {
  const std::vector<int32_t> target = multi_occupants(model, a, pair.target);
  const graph& src = *model.networks[at(pair.source)].network;
  const graph& tgt = *model.networks[at(pair.target)].network;
  std::string text;
  for (int32_t u = 0; u < src.vertex_count; ++u) {
    // Goes from source protein to its slot to the target's occupant: if u sits in slot 7 and
    // target[7] is 4, u is paired with target protein 4. An empty target slot gives no line.
    const int32_t partner = target[at(a.slots[at(pair.source)][at(u)])];
    if (partner < 0) continue;
    text += src.vertex_by_number[at(u)]->name;
    text += ' ';
    text += tgt.vertex_by_number[at(partner)]->name;
    text += '\n';
  }
  return text;
}

}  // namespace zelka
