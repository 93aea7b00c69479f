// Tests of the truth file reader (forms, notes, every refusal, gzip input) and of node correctness
// against the reference it gives.
#include "alignment/truth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/gzip.hpp"
#include "support/support.hpp"

namespace {

// G: ADE5,7 g1 g2; H: h0 h1 h2 h3.
class truth_files : public testing::Test {
 protected:
  // The comma in ADE5,7 is deliberate test data: the name must stay whole in the tab and space
  // forms, and in CSV it has to be quoted. Vertices are numbered in this order, so ADE5,7 is 0, g1
  // is 1 and g2 is 2.
  std::unique_ptr<graph> G = zt::make_graph({"ADE5,7", "g1", "g2"}, {});
  std::unique_ptr<graph> H = zt::make_graph({"h0", "h1", "h2", "h3"}, {});
  zt::temp_dir dir;

  std::string write(const std::string& name, const std::string& content) {
    const std::string path = (dir / name).string();
    zt::write_file(path, content);
    return path;
  }

  // In these tests a status of -1 means that the read returned normally, and 1 that it refused the
  // file.
  struct outcome {
    zt::captured c;
    zelka::truth_mapping truth;
  };
  outcome read(const std::string& path, zelka::truth_read_options options = {}) {
    outcome o;
    // The mapping is assigned only when truth_read returns, so after a refusal it is still the
    // default one and only the captured status and output are worth checking.
    o.c = zt::capture([&] { o.truth = zelka::truth_read(path, *G, *H, options); });
    return o;
  }
};

// The partners of each G vertex.
std::vector<std::vector<int32_t>> partners_of(const zelka::truth_mapping& t) {
  // The partners of vertex g lie in partner from start[g] up to, but not including, start[g + 1].
  // For {{2, 3}, {0, 1}, {}} start is 0, 2, 4, 4 and partner is 2, 3, 0, 1. Writing g + 1 < size
  // instead of subtracting keeps an empty start from wrapping round.
  std::vector<std::vector<int32_t>> out;
  for (std::size_t g = 0; g + 1 < t.start.size(); ++g)
    out.emplace_back(t.partner.begin() + static_cast<std::ptrdiff_t>(t.start[g]),
                     t.partner.begin() + static_cast<std::ptrdiff_t>(t.start[g + 1]));
  return out;
}

TEST_F(truth_files, ReadsEveryFormAndNotesTheSourceVerticesItDoesNotList) {
  // Each form gives the same two pairs while varying what must be ignored: comments, blank lines,
  // further columns, runs of spaces, a carriage return, blanks around a comma and a trailing
  // comma.
  const struct {
    const char* name;
    std::string content;
  } forms[] = {
      {"t.tsv", "# reference\n\nADE5,7\th2\t0.9\ng1\th2\n"},
      {"t.txt", "ADE5,7  h2 extra\r\n  g1 h2\n"},
      {"t.csv", "\"ADE5,7\",h2\ng1 , h2,\n"},
      {"t.csv.gz", zt::gzip_of("\"ADE5,7\",h2\ng1,h2\n")},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string path = write(form.name, form.content);
    const outcome o = read(path);
    ASSERT_EQ(o.c.status, -1) << o.c.err;
    // Two G proteins may share a partner.
    EXPECT_EQ(partners_of(o.truth), (std::vector<std::vector<int32_t>>{{2}, {2}, {}}));
    EXPECT_EQ(o.truth.listed, 2);
    EXPECT_EQ(o.c.out, "Truth file " + path + " read. 2 pairs.\n");
    EXPECT_EQ(o.c.err,
              path + ": 1 of 3 source network vertices is not in the truth file; it is not counted.\n");
  }
  // A file with no pairs at all is read with a note. It differs from a file whose lines all name
  // unknown proteins, which is refused.
  const std::string none = write("none.txt", "# nothing\n");
  EXPECT_EQ(read(none).c.err,
            none + ": 3 of 3 source network vertices are not in the truth file; they are not counted.\n");
  // The lines are in reverse order of G's vertices, so this also shows that the partners are
  // sorted by vertex and not by line. With every vertex listed there is no note.
  const std::string all = write("all.txt", "g2 h0\ng1 h1\nADE5,7 h3\n");
  EXPECT_EQ(read(all).c.err, "");
  EXPECT_EQ(partners_of(read(all).truth), (std::vector<std::vector<int32_t>>{{3}, {1}, {0}}));
}

TEST_F(truth_files, SkipHeaderSkipsAFirstLineOfNoKnownPairAndNotesGoToTheCallerWhenAsked) {
  const std::string path = write("h.txt", "g_name h_name\ng1 h0\n");
  zelka::truth_read_options options;
  options.skip_header = true;
  std::vector<std::string> notes;
  // With a vector given, the notes go there without the final newline, and neither stream gets any
  // output, not even the line that the file was read.
  options.notes = &notes;
  const outcome o = read(path, options);
  EXPECT_EQ(o.c.status, -1);
  EXPECT_EQ(o.c.out, "");
  EXPECT_EQ(o.c.err, "");
  EXPECT_EQ(notes,
            (std::vector<std::string>{
                path + ": 2 of 3 source network vertices are not in the truth file; they are not counted."}));
  // Without it, the header is a line of unknown names: left out, and counted in the note.
  const outcome header = read(path);
  EXPECT_EQ(header.c.status, -1);
  EXPECT_EQ(header.c.err,
            path +
                ": 1 line names proteins missing from G (first column) or H (second column); it is "
                "left out.\n" +
                path +
                ": 2 of 3 source network vertices are not in the truth file; they are not "
                "counted.\n");
  // A first line that pairs known proteins is data: --skip-header reads it, and says so.
  const std::string data = write("d.txt", "g1 h0\ng2 h1\n");
  const outcome kept = read(data, [] {
    zelka::truth_read_options skip;
    skip.skip_header = true;
    return skip;
  }());
  // g1 has its partner h0 only because the first line was kept.
  EXPECT_EQ(partners_of(kept.truth), (std::vector<std::vector<int32_t>>{{}, {0}, {1}}));
  EXPECT_EQ(kept.c.err,
            data +
                ": the first line (g1 h0) is a pair of a protein of G and one of H; it is read as data, "
                "not skipped as a header.\n" +
                data + ": 1 of 3 source network vertices is not in the truth file; it is not counted.\n");
}

TEST_F(truth_files, LeavesOutUnknownProteinsAndCountsAnyOfSeveralPartners) {
  // An ortholog list as it comes: proteins outside the networks, one-to-many partners, a pair twice.
  const std::string path =
      write("orthologs.tsv", "ADE5,7\th2\nADE5,7\th3\ng1\th0\nYAL001C\th1\ng2\tQ99999\ng1\th0\ng1\th1\n");
  const outcome o = read(path);
  ASSERT_EQ(o.c.status, -1) << o.c.err;
  // Seven lines leave four pairs: two name an unknown protein, YAL001C in the first column and
  // Q99999 in the second, and the second g1-h0 is dropped as a repeat.
  EXPECT_EQ(partners_of(o.truth), (std::vector<std::vector<int32_t>>{{2, 3}, {0, 1}, {}}));
  // g2 does not count as listed, since its only line was left out.
  EXPECT_EQ(o.truth.listed, 2);
  // This counts G vertices with more than one distinct partner, here ADE5,7 and g1, not the
  // surplus pairs.
  EXPECT_EQ(o.truth.several, 2);
  EXPECT_EQ(o.truth.unknown_lines, 2);
  EXPECT_EQ(o.c.out, "Truth file " + path + " read. 4 pairs.\n");
  EXPECT_EQ(o.c.err,
            path +
                ": 2 lines name proteins missing from G (first column) or H (second column); they are "
                "left out.\n" +
                path +
                ": 2 source network vertices are listed with several partners; each counts as right "
                "when mapped onto any of them.\n" +
                path + ": 1 of 3 source network vertices is not in the truth file; it is not counted.\n");
  // ADE5,7 onto h3 (one of its two) is right, g1 onto h2 (neither of its) is not.
  const zelka::truth_correctness c = zelka::truth_correctness_of(o.truth, {3, 2, 0});
  // The total is the number of listed G vertices, 2, and not the 4 pairs. g2 is unlisted, so its
  // image h0 counts neither way.
  EXPECT_EQ(c.pairs, 2);
  EXPECT_EQ(c.correct, 1);
  // One line, one vertex and two vertices check that the singular and plural wording is chosen
  // separately for each note.
  const std::string one = write("one.tsv", "g1\th0\ng1\th1\nx\ty\n");
  EXPECT_EQ(read(one).c.err,
            one +
                ": 1 line names proteins missing from G (first column) or H (second column); it "
                "is left out.\n" +
                one +
                ": 1 source network vertex is listed with several partners; it counts as right "
                "when mapped onto any of them.\n" +
                one +
                ": 2 of 3 source network vertices are not in the truth file; they are not "
                "counted.\n");
}

TEST_F(truth_files, FaultyLinesAreRefusedWithTheFileAndTheLine) {
  // The first three fail on the form of a line: a missing second column, a comma that does not
  // separate columns in a .txt file, and a quote left open. The last is well formed, but ADE5 is
  // not a name in G, and h1 g2 has its columns the wrong way round, so no line gives a pair.
  const struct {
    const char* name;
    const char* content;
    const char* message;  // %s: the path
  } cases[] = {
      {"one.txt", "g1 h0\ng2\n", "Error in truth file (line = 2): %s"},
      {"comma.txt", "g1,h0\n", "Error in truth file (line = 1): %s"},
      {"quote.csv", "g1,h0\n\"g2,h1\n", "Error in truth file (line = 2): %s"},
      // Names of other networks (or written otherwise, as uniprotkb:P12345): the wrong file.
      {"other.txt", "# a list of other species\nADE5 h1\nh1 g2\n",
       "No line of truth file %s pairs a protein of G (first column) with one of H (second column); 2 lines "
       "name proteins missing from them."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = write(k.name, k.content);
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1);
    char message[512];
    // The path is known only once the file is written, so the table holds format strings. A path
    // too long for the buffer would cut the expected message and fail the comparison.
    std::snprintf(message, sizeof message, k.message, path.c_str());
    EXPECT_EQ(o.c.err, std::string(message) + "\n");
    // A refused file must not also be announced as read.
    EXPECT_EQ(o.c.out, "");
  }
}

TEST_F(truth_files, UnreadableFilesAndDamagedGzipDataAreRefused) {
  // A directory is refused with the same message as a missing file, and does not pass for an empty
  // one.
  for (const std::string& path : {(dir / "missing.txt").string(), dir.path().string()}) {
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1);
    EXPECT_EQ(o.c.err, "Couldn't open truth file: " + path + "\n");
  }
  const std::string text = "g1 h0\ng2 h1\n";
  // A faulty line in front of the damage is reported as the damage.
  for (const std::string& data : {zt::gzip_truncated(text), zt::gzip_bad_checksum(text + "g9 h0\n"), text}) {
    // The third content is plain text under a .gz name, which is refused like damaged data and not
    // read as it stands.
    const std::string path = write("t.txt.gz", data);
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1);
    EXPECT_EQ(o.c.err, "Error reading truth file: " + path + "\n");
  }
}

TEST(TruthCorrectness, CountsTheListedSourceVerticesMappedOntoTheirPartner) {
  const zelka::truth_mapping truth = zelka::truth_mapping_build(4, {{0, 2}, {2, 0}, {3, 3}}, 0);
  EXPECT_EQ(truth.listed, 3);
  // Vertex 0 maps onto 2 and vertex 3 onto 3, both as listed; vertex 2 maps onto 3 instead of 0;
  // vertex 1 is not listed and is left out. That makes 2 of 3.
  const zelka::truth_correctness c = zelka::truth_correctness_of(truth, {2, 1, 3, 3});
  EXPECT_EQ(c.pairs, 3);
  EXPECT_EQ(c.correct, 2);
  EXPECT_EQ(c.node_correctness, 2.0f / 3.0f);
  // With nothing listed the ratio is 0 / 0, so it must be NaN and not 0, which would read as an
  // alignment with every pair wrong.
  const zelka::truth_mapping nothing = zelka::truth_mapping_build(2, {}, 0);
  EXPECT_TRUE(std::isnan(zelka::truth_correctness_of(nothing, {0, 1}).node_correctness));
}

}  // namespace

namespace {

// The reader compares names as written and does not strip a prefix, so P1 does not match
// uniprotkb:P1 and the whole file is refused. The second line of the message shows one name from
// each side so that the user can see the difference.
TEST(TruthPrefix, ANetworkWrittenWithDatabasePrefixesIsNamedInTheRefusal) {
  const auto G = zt::make_graph({"uniprotkb:P1", "uniprotkb:P2"}, {});
  const auto H = zt::make_graph({"Q1", "Q2"}, {});
  zt::temp_dir dir;
  const std::string path = (dir / "t.txt").string();
  zt::write_file(path, "P1 Q1\nP2 Q2\n");
  const zt::captured c = zt::capture([&] { zelka::truth_read(path, *G, *H, {}); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "No line of truth file " + path +
                       " pairs a protein of G (first column) with one of H (second column); 2 lines name proteins "
                       "missing from them.\nthe network's names carry a database prefix (uniprotkb:P1) and the "
                       "table's do not (P1): write both alike\n");
}

}  // namespace
