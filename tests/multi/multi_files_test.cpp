// The files of a multiple alignment: the slot table written and read back, the reader's forms and
// every refusal, proteins the file leaves out, the measures' text and JSON, and the induced pair
// alignments.
#include "multi/multi_files.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "support/gzip.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

namespace {

using namespace zelka;

// N1: a b c (a-b, b-c); N2: a b c d (a-b, b-c, c-d); N3: x y (x-y).
class multi_files : public testing::Test {
 protected:
  std::unique_ptr<graph> n1 = zt::make_graph({"a", "b", "c"}, {{0, 1}, {1, 2}});
  std::unique_ptr<graph> n2 = zt::make_graph({"a", "b", "c", "d"}, {{0, 1}, {1, 2}, {2, 3}});
  std::unique_ptr<graph> n3 = zt::make_graph({"x", "y"}, {{0, 1}});
  std::vector<const graph*> networks{n1.get(), n2.get(), n3.get()};
  std::vector<std::string> names{"n1.txt", "n2.txt", "n3.txt"};
  zt::temp_dir dir;

  std::string write(const std::string& name, const std::string& content) {
    const std::string path = (dir / name).string();
    zt::write_file(path, content);
    return path;
  }
  struct outcome {
    zt::captured c;
    multi_file_rows rows;
  };
  outcome read(const std::string& path) {
    outcome o;
    o.c = zt::capture([&] { o.rows = multi_file_read(path, networks, names); });
    return o;
  }
};

TEST_F(multi_files, TextIsAHeaderOfTheNetworksAndOneLinePerHeldSlot) {
  const auto model = multi_model_build(networks, 5, edge_measure::s3, 1.0f, {});
  multi_alignment a = multi_alignment_identity(*model);
  // N3's y into slot 3, beside N2's d; slot 4 holds nothing and has no line.
  std::swap(a.slots[2][1], a.slots[2][3]);
  EXPECT_EQ(multi_alignment_text(*model, names, a),
            "n1.txt\tn2.txt\tn3.txt\n"
            "a\ta\tx\n"
            "b\tb\t-\n"
            "c\tc\t-\n"
            "-\td\ty\n");
}

TEST_F(multi_files, ReadBackEveryWrittenAlignmentAndItsMeasures) {
  std::mt19937 rng(5);
  std::vector<std::unique_ptr<graph>> random;
  std::vector<const graph*> views;
  std::vector<std::string> labels;
  for (int32_t vertices : {20, 26, 23}) {
    random.push_back(zt::make_graph(vertices, zt::simple_edges(rng, vertices, 3 * vertices)));
    views.push_back(random.back().get());
    labels.push_back("net" + std::to_string(vertices));
  }
  for (int32_t extra : {0, 9}) {
    const auto model = multi_model_build(views, 26 + extra, edge_measure::s3, 1.0f, {});
    search_random draws(static_cast<uint64_t>(extra) + 1);
    const multi_alignment a = multi_alignment_random(*model, draws);
    const std::string path = write("round.tsv", multi_alignment_text(*model, labels, a));
    multi_file_rows rows;
    const zt::captured c = zt::capture([&] { rows = multi_file_read(path, views, labels); });
    ASSERT_EQ(c.status, -1) << c.err;
    EXPECT_EQ(c.err, "");
    multi_alignment back;
    const zt::captured placed = zt::capture([&] { back = multi_alignment_of_rows(*model, rows, path, labels); });
    EXPECT_EQ(placed.err, "");
    EXPECT_EQ(multi_measures_text(multi_measures_of(*model, back)), multi_measures_text(multi_measures_of(*model, a)));
    EXPECT_EQ(multi_alignment_text(*model, labels, back), multi_alignment_text(*model, labels, a));
  }
}

TEST_F(multi_files, ReadEveryFormOfTheTable) {
  const struct {
    const char* name;
    std::string content;
  } forms[] = {
      {"m.tsv", "n1\tn2\tn3\na\ta\tx\n\n# a comment\nb\tb\ty\n"},
      {"m.txt", "n1 n2 n3\r\na a x\r\nb   b y\r\n"},
      {"m.tsv.gz", zt::gzip_of("n1\tn2\tn3\na\ta\tx\nb\tb\ty\n")},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const outcome o = read(write(form.name, form.content));
    ASSERT_EQ(o.c.status, -1) << o.c.err;
    EXPECT_EQ(o.rows.rows, 2);
    EXPECT_EQ(o.rows.place, (std::vector<std::vector<int32_t>>{{0, 1, -1}, {0, 1, -1, -1}, {0, 1}}));
  }
}

TEST_F(multi_files, RefuseEveryFaultWithItsLine) {
  const struct {
    const char* content;
    const char* message;
  } faults[] = {
      {"", "Error in multiple alignment file (line = 0): PATH\nit has no header line naming the networks\n"},
      {"n1\tn2\na\ta\n", "Error in multiple alignment file (line = 1): PATH\nthe header holds 2 fields where 3 networks are given\n"},
      {"n1\tn2\tn3\na\ta\n", "Error in multiple alignment file (line = 2): PATH\nthe line holds 2 fields where 3 networks are given\n"},
      {"n1\tn2\tn3\na\tq\tx\n", "Unknown protein q of n2.txt in multiple alignment file (line = 2): PATH\n"},
      {"n1\tn2\tn3\na\ta\tx\n-\t-\tx\n", "Protein x of n3.txt placed twice in multiple alignment file (lines 2 and 3): PATH\n"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.content);
    const std::string path = write("bad.tsv", fault.content);
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1);
    std::string expected = fault.message;
    expected.replace(expected.find("PATH"), 4, path);
    EXPECT_EQ(o.c.err, expected);
  }
  const outcome missing = read((dir / "none.tsv").string());
  EXPECT_EQ(missing.c.status, 1);
  EXPECT_EQ(missing.c.err, "Couldn't open multiple alignment file: " + (dir / "none.tsv").string() + "\n");
  const outcome folder = read(dir.path().string());
  EXPECT_EQ(folder.c.err, "Couldn't open multiple alignment file: " + dir.path().string() + "\n");
  const std::string cut = write("cut.tsv.gz", zt::gzip_truncated("n1\tn2\tn3\na\ta\tx\n"));
  EXPECT_EQ(read(cut).c.err, "Error reading multiple alignment file: " + cut + "\n");
}

TEST_F(multi_files, PlaceTheProteinsTheFileLeavesOutInSlotsOfTheirOwnThenInEmptyPlaces) {
  const std::string path = write("part.tsv", "n1\tn2\tn3\na\ta\tx\n");
  const multi_file_rows rows = read(path).rows;
  EXPECT_EQ(multi_file_slots(rows), 1 + 2 + 3 + 1);
  {
    const auto model = multi_model_build(networks, multi_file_slots(rows), edge_measure::s3, 1.0f, {});
    multi_alignment a;
    const zt::captured c = zt::capture([&] { a = multi_alignment_of_rows(*model, rows, path, names); });
    EXPECT_EQ(c.err, path + ": 2 proteins of n1.txt are not in the file; each is left unaligned, in a slot of its own.\n" +
                         path + ": 3 proteins of n2.txt are not in the file; each is left unaligned, in a slot of its own.\n" +
                         path + ": 1 protein of n3.txt is not in the file; it is left unaligned, in a slot of its own.\n");
    ASSERT_TRUE(multi_alignment_valid(*model, a));
    const multi_measures m = multi_measures_of(*model, a);
    EXPECT_EQ(m.used_slots, 7);
    EXPECT_EQ(m.coverage, 1);
    EXPECT_EQ(m.pairs[0].aligned, 1);  // N1 -> N2: only a
  }
  {
    // Four slots: N1's b and c take two after the row, N2's b the last; the rest go where their
    // networks are empty, and the note says so for the whole network.
    const auto model = multi_model_build(networks, 4, edge_measure::s3, 1.0f, {});
    multi_alignment a;
    const zt::captured c = zt::capture([&] { a = multi_alignment_of_rows(*model, rows, path, names); });
    ASSERT_TRUE(multi_alignment_valid(*model, a));
    EXPECT_EQ(c.err, path + ": 2 proteins of n1.txt are not in the file; each is left unaligned, in a slot of its own.\n" +
                         path + ": 3 proteins of n2.txt are not in the file; they are put into slots their network leaves empty.\n" +
                         path + ": 1 protein of n3.txt is not in the file; it is put into a slot its network leaves empty.\n");
  }
  // More rows than slots.
  const std::string three = write("three.tsv", "n1\tn2\tn3\na\ta\tx\nb\tb\ty\nc\tc\t-\n");
  const multi_file_rows many = read(three).rows;
  const auto small = multi_model_build(networks, 4, edge_measure::s3, 1.0f, {});
  const zt::captured c = zt::capture([&] {
    const auto tiny = multi_model_build({n1.get(), n3.get()}, 2, edge_measure::s3, 1.0f, {});
    multi_file_rows two = many;
    two.place = {many.place[0], many.place[2]};
    multi_alignment_of_rows(*tiny, two, three, {"n1.txt", "n3.txt"});
  });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "Multiple alignment file " + three + " fills 3 slots, more than the 2 slots of the alignment.\n");
}

TEST_F(multi_files, MeasuresAreKeyValueLinesAndOneJsonObjectWithNullForNoNumber) {
  const auto model = multi_model_build({n1.get(), n2.get()}, 4, edge_measure::s3, 1.0f, {});
  multi_measures m = multi_measures_of(*model, multi_alignment_identity(*model));
  EXPECT_EQ(multi_measures_text(m),
            "networks 2\nslots 4\nused_slots 4\ncoverage 3\nscore 1.000000\nmean_EC 1.000000\nmean_ICS 1.000000\n"
            "mean_S3 1.000000\nmean_node_score 0.000000\nconserved_2 2\nconserved_share 0.800000\n"
            "pair_1_2_source_edges 2\npair_1_2_conserved_edges 2\npair_1_2_induced_edges 2\npair_1_2_union_edges 2\n"
            "pair_1_2_aligned 3\npair_1_2_EC 1.000000\npair_1_2_ICS 1.000000\npair_1_2_S3 1.000000\n"
            "pair_1_2_node_score 0.000000\npair_1_2_node_correctness 1.000000\npair_1_2_score 1.000000\n");
  m.pairs[0].ics = std::numeric_limits<float>::quiet_NaN();
  const std::string json = multi_measures_json(m);
  EXPECT_EQ(json.substr(0, 40), "{\"networks\": 2, \"slots\": 4, \"used_slots\"");
  EXPECT_NE(json.find("\"pair_1_2_ICS\": null, \"pair_1_2_S3\": 1.000000"), std::string::npos);
  EXPECT_EQ(json.back(), '\n');
}

TEST_F(multi_files, PairAlignmentsNameEachAlignedSourceProteinAndItsPartner) {
  const auto model = multi_model_build(networks, 4, edge_measure::s3, 1.0f, {});
  multi_alignment a = multi_alignment_identity(*model);
  std::swap(a.slots[1][0], a.slots[1][3]);  // N2's a into slot 3, d into slot 0
  const multi_measures m = multi_measures_of(*model, a);
  // The pairs (N1, N2), (N3, N1), (N3, N2).
  EXPECT_EQ(multi_pair_file_name("out/run", m.pairs[1]), "out/run_pair_3_1_alignment.txt");
  EXPECT_EQ(multi_pair_alignment_text(*model, a, model->pairs[0]), "a d\nb b\nc c\n");
  EXPECT_EQ(multi_pair_alignment_text(*model, a, model->pairs[1]), "x a\ny b\n");
  EXPECT_EQ(multi_pair_alignment_text(*model, a, model->pairs[2]), "x d\ny b\n");
}

}  // namespace
