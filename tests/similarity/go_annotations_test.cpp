// Tests of the GO annotation readers (GAF and two-column forms, IEA, NOT, every refusal, gzip), of
// GO consistency, and of the Jaccard table held equal to a brute-force count.
#include "similarity/go_annotations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/gzip.hpp"
#include "support/support.hpp"

namespace {

// The terms of every vertex, as sets of GO numbers.
std::vector<std::vector<int32_t>> terms_of(const zelka::go_annotations& a) {
  std::vector<std::vector<int32_t>> out;
  // The `v + 1 < size` form lets a default-built object with an empty `start` give no rows, where
  // `size() - 1` would wrap round. Otherwise `start` holds one entry more than there are vertices,
  // and vertex v owns the terms from `start[v]` up to `start[v + 1]`.
  for (std::size_t v = 0; v + 1 < a.start.size(); ++v)
    out.emplace_back(a.term.begin() + static_cast<std::ptrdiff_t>(a.start[v]),
                     a.term.begin() + static_cast<std::ptrdiff_t>(a.start[v + 1]));
  return out;
}

class annotation_files : public testing::Test {
 protected:
  // ADE5,7 (its GAF object ID S05), g1, g2.
  std::unique_ptr<graph> G = zt::make_graph({"ADE5,7", "g1", "g2"}, {});
  zt::temp_dir dir;

  // The name matters as much as the content: the readers choose their splitting rules and
  // decompression by endings such as .csv, .gaf and .gz.
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = (dir / name).string();
    zt::write_file(path, content);
    return path;
  }

  // The tests expect status -1 when the reader returned and 1 when it refused the file. After a
  // refusal the assignment never happened, so `a` is still empty.
  struct outcome {
    zt::captured c;
    zelka::go_annotations a;
  };
  outcome read(const std::string& path, zelka::go_read_options options = {}) {
    outcome o;
    o.c = zt::capture([&] { o.a = zelka::go_annotations_read(path, *G, "g.txt", options); });
    return o;
  }
};

// Of the tab-separated columns these tests depend on the object ID (2), symbol (3), qualifier (4),
// GO ID (5) and evidence code (7). Six annotation lines leave three protein-term pairs: two for
// ADE5,7 and one for g1, whose two lines name the same term.
const std::string gaf =
    "!gaf-version: 2.2\n"
    "!date: 2026-12-24\n"
    "SGD\tS05\tADE5,7\t\tGO:0000042\tPMID:1\tIDA\t\tP\tname\tsyn\tprotein\ttaxon:4932\t20260101\tSGD\t\t\n"
    "SGD\tS05\tADE5,7\tinvolved_in\tGO:0000007\tPMID:1\tIEA\t\tP\n"
    "SGD\tg1\tOTHER\t\tGO:0000007\tPMID:1\tISS\t\tP\n"           // matched by its object ID
    "SGD\tg1\tOTHER\t\tGO:0000007\tPMID:2\tIDA\t\tP\n"           // the same term again
    "SGD\tS09\tg2\tNOT|enables\tGO:0000003\tPMID:1\tIDA\t\tF\n"  // known not to hold it
    "SGD\tS10\tYAL001C\t\tGO:0000001\tPMID:1\tIDA\t\tF\n";       // no protein of the network

TEST_F(annotation_files, GafLinesMatchByObjectIdOrSymbolAndLeaveOutNotAndOnRequestIea) {
  for (const char* name : {"g.gaf", "g.txt", "g.gaf.gz"}) {  // a .txt name is known by its first line
    SCOPED_TRACE(name);
    const std::string path = write(name, std::string(name).ends_with(".gz") ? zt::gzip_of(gaf) : gaf);
    const outcome o = read(path);
    ASSERT_EQ(o.c.status, -1) << o.c.err;
    // The file gives ADE5,7 the term 42 before 7, so this also fixes that each protein's terms
    // come out ascending and without repeats.
    EXPECT_EQ(terms_of(o.a), (std::vector<std::vector<int32_t>>{{7, 42}, {7}, {}}));
    EXPECT_EQ(o.a.annotated, 2);
    EXPECT_EQ(o.c.out,
              "GO annotations " + path + " read. 2 of 3 proteins annotated (3 protein-term pairs).\n");
    EXPECT_EQ(o.c.err, "");
    zelka::go_read_options no_iea;
    no_iea.skip_iea = true;
    // ADE5,7 loses term 7, which only an IEA line gave it. g1 keeps the same term because its
    // lines carry ISS and IDA: the option drops lines, not terms.
    EXPECT_EQ(terms_of(read(path, no_iea).a), (std::vector<std::vector<int32_t>>{{42}, {7}, {}}));
  }
}

TEST_F(annotation_files, TwoColumnLinesInEveryForm) {
  // All forms must give the same table. Between them they cover both comment signs, a blank line,
  // a missing evidence code, an extra field, runs of blanks, a CRLF ending, an unknown protein and
  // a quoted comma.
  const struct {
    const char* name;
    std::string content;
  } forms[] = {
      {"a.tsv",
       "# protein term evidence\n!also a "
       "comment\n\nADE5,7\tGO:0000042\nADE5,7\tGO:0000007\tIEA\ng1\tGO:0000007\tIDA\tx\n"},
      {"a.txt", "ADE5,7 GO:0000042\nADE5,7  GO:0000007 IEA\r\ng1 GO:0000007\nnobody GO:0000001\n"},
      {"a.csv", "\"ADE5,7\",GO:0000042\n\"ADE5,7\",GO:0000007,IEA\ng1,GO:0000007\n"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string path = write(form.name, form.content);
    const outcome o = read(path);
    ASSERT_EQ(o.c.status, -1) << o.c.err;
    EXPECT_EQ(terms_of(o.a), (std::vector<std::vector<int32_t>>{{7, 42}, {7}, {}}));
    zelka::go_read_options no_iea;
    // In a.txt the IEA code stands right before a carriage return, so term 7 is dropped there only
    // if the line ending is stripped before the code is compared.
    no_iea.skip_iea = true;
    EXPECT_EQ(terms_of(read(path, no_iea).a), (std::vector<std::vector<int32_t>>{{42}, {7}, {}}));
  }
  zelka::go_read_options header;
  header.skip_header = true;
  // Unskipped, the first line would be refused, since its second field, "term", is no GO ID.
  EXPECT_EQ(terms_of(read(write("h.txt", "protein term\ng2 GO:0000001\n"), header).a),
            (std::vector<std::vector<int32_t>>{{}, {}, {1}}));
}

TEST_F(annotation_files, AFileNamingNoProteinOfTheNetworkIsNoted) {
  const std::string path = write("other.txt", "YAL001C GO:0000001\n");
  const outcome o = read(path);
  // Matching nothing is only noted: the reader still returns, unlike the similarity table reader,
  // which refuses such a file.
  EXPECT_EQ(o.c.status, -1);
  EXPECT_EQ(o.c.err, path + ": no line names a protein of g.txt.\n");
  std::vector<std::string> notes;
  zelka::go_read_options quiet;
  // With `notes` set the message goes into the vector, without its line break, and the usual
  // summary on standard output is dropped too.
  quiet.notes = &notes;
  const outcome q = read(path, quiet);
  EXPECT_EQ(q.c.out + q.c.err, "");
  EXPECT_EQ(notes, (std::vector<std::string>{path + ": no line names a protein of g.txt."}));
}

TEST_F(annotation_files, FaultyLinesAreRefusedWithTheFileAndTheLine) {
  const struct {
    const char* name;
    const char* content;
    const char* message;  // %s: the path
  } cases[] = {
      {"one.txt", "g1 GO:0000001\ng2\n", "Error in annotation file (line = 2): %s"},
      {"id.txt", "g1 GO:0000001\ng2 GO:123\n", "Bad GO ID in annotation file (line = 2): %s"},
      {"word.txt", "g1 0000001\n", "Bad GO ID in annotation file (line = 1): %s"},
      {"letter.txt", "g1 GO:000000x\n", "Bad GO ID in annotation file (line = 1): %s"},
      {"quote.csv", "\"g1,GO:0000001\n", "Error in annotation file (line = 1): %s"},
      {"short.gaf", "!gaf-version: 2.2\nSGD\tS1\tg1\t\tGO:0000001\tref\n",
       "Error in annotation file (line = 2): %s"},
      {"blank.gaf", "SGD S1 g1 x GO:0000001 ref IDA\n", "Error in annotation file (line = 1): %s"},
      {"badid.gaf", "SGD\tS1\tg1\t\tGO:1\tref\tIDA\n", "Bad GO ID in annotation file (line = 1): %s"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = write(k.name, k.content);
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1);
    char message[512];
    // The format comes from the table, so each message there must hold exactly one %s. A path too
    // long for the buffer would be cut and fail the comparison below.
    std::snprintf(message, sizeof message, k.message, path.c_str());
    EXPECT_EQ(o.c.err, std::string(message) + "\n");
    EXPECT_EQ(o.c.out, "");
  }
  // A directory must be refused with the same message as a missing file, even where the system
  // lets it be opened for reading.
  for (const std::string& path : {(dir / "missing.txt").string(), dir.path().string()}) {
    EXPECT_EQ(read(path).c.err, "Couldn't open annotation file: " + path + "\n");
  }
  const std::string text = "g1 GO:0000001\ng2 GO:0000002\n";
  // The data is cut short, has a wrong checksum, or is plain text under a .gz name. The second
  // also ends in a malformed GO ID, yet the damage must be reported and not the line.
  for (const std::string& data :
       {zt::gzip_truncated(text), zt::gzip_bad_checksum(text + "g2 GO:1\n"), text}) {
    const std::string path = write("a.txt.gz", data);
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1);
    EXPECT_EQ(o.c.err, "Error reading annotation file: " + path + "\n");
  }
}

TEST(GoConsistency, AveragesTheJaccardOfPairsAnnotatedOnBothSides) {
  // G: {1,2}, {3}, {}, {4}; H: {2,5}, {}, {3}, {6}.
  const zelka::go_annotations g = zelka::go_annotations_build(4, {{0, 1}, {0, 2}, {1, 3}, {3, 4}, {0, 2}});
  // Pairs are {vertex, term}. `g` above lists {0, 2} twice, which must count once: vertex 0 then
  // shares one term, 2, out of the union {1, 2, 5}, giving 1/3.
  const zelka::go_annotations h = zelka::go_annotations_build(4, {{0, 5}, {0, 2}, {2, 3}, {3, 6}});
  // 0->0: 1/3; 1->2: 1; 2->1 and 3->1 have a side without terms... 3->3: 0.
  const zelka::go_consistency c = zelka::go_consistency_of(g, h, {0, 2, 1, 3});
  // Entry k of the mapping is the H vertex that G vertex k goes to. 2->1 has no terms on either
  // side and is left out of the divisor too, so the mean is taken over 3 pairs and not 4.
  EXPECT_EQ(c.pairs, 3);
  EXPECT_FLOAT_EQ(c.consistency, (1.0f / 3.0f + 1.0f + 0.0f) / 3.0f);
  // Sharing is the fraction of counted pairs with at least one common term: 0->0 and 1->2 have
  // one, 3->3 has none.
  EXPECT_FLOAT_EQ(c.sharing, 2.0f / 3.0f);
  const zelka::go_consistency none =
      zelka::go_consistency_of(g, h, {1, 0, 2, 3});  // 0->1 no terms, 1->0 0, ...
  // Only 1->0 and 3->3 have terms on both sides, and neither pair has one in common.
  EXPECT_EQ(none.pairs, 2);
  EXPECT_EQ(none.sharing, 0.0f);
  const zelka::go_consistency empty =
      zelka::go_consistency_of(g, zelka::go_annotations_build(4, {}), {0, 1, 2, 3});
  EXPECT_EQ(empty.pairs, 0);
  // With no pair to average the result is NaN, not 0, which keeps "nothing to compare" apart from
  // "nothing shared". NaN equals nothing, itself included, hence `isnan`.
  EXPECT_TRUE(std::isnan(empty.consistency));
  EXPECT_TRUE(std::isnan(empty.sharing));
}

// Random annotations: the sparse table holds exactly the pairs sharing a term, each with the Jaccard
// index counted by set operations.
TEST(GoSimilarity, EqualsABruteForceJaccardOnRandomAnnotations) {
  // The fixed seed makes every run draw the same rounds, so the round number printed by a failure
  // is enough to reproduce it.
  std::mt19937 rng(20261224);
  for (int round = 0; round < 50; ++round) {
    const auto n_g = static_cast<int32_t>(1 + rng() % 25);
    const auto n_h = static_cast<int32_t>(1 + rng() % 25);
    const auto terms = static_cast<int32_t>(1 + rng() % 15);
    std::vector<std::pair<int32_t, int32_t>> g_pairs, h_pairs;
    // The count runs from 0 to 59, so some rounds have no annotations at all and others repeat
    // pairs often.
    for (int k = static_cast<int>(rng() % 60); k > 0; --k)
      g_pairs.emplace_back(static_cast<int32_t>(rng() % static_cast<uint32_t>(n_g)),
                           static_cast<int32_t>(rng() % static_cast<uint32_t>(terms)));
    for (int k = static_cast<int>(rng() % 60); k > 0; --k)
      h_pairs.emplace_back(static_cast<int32_t>(rng() % static_cast<uint32_t>(n_h)),
                           static_cast<int32_t>(rng() % static_cast<uint32_t>(terms)));
    const auto g = zelka::go_annotations_build(n_g, g_pairs);
    const auto h = zelka::go_annotations_build(n_h, h_pairs);
    std::vector<std::set<int32_t>> g_sets(static_cast<std::size_t>(n_g)),
        h_sets(static_cast<std::size_t>(n_h));
    for (const auto& [v, t] : g_pairs) g_sets[static_cast<std::size_t>(v)].insert(t);
    for (const auto& [v, t] : h_pairs) h_sets[static_cast<std::size_t>(v)].insert(t);
    std::vector<zelka::similarity_pair> want;
    // The loops run by G vertex, then H vertex. As the results are compared index by index,
    // `go_similarity_pairs` must return its pairs in that order.
    for (int32_t a = 0; a < n_g; ++a) {
      for (int32_t b = 0; b < n_h; ++b) {
        std::set<int32_t> both = g_sets[static_cast<std::size_t>(a)];
        both.insert(h_sets[static_cast<std::size_t>(b)].begin(), h_sets[static_cast<std::size_t>(b)].end());
        // Shared terms are counted as |A| + |B| - |A or B|: {1, 2} and {2, 5} give 2 + 2 - 3 = 1,
        // so the score is 1/3.
        const std::size_t shared = g_sets[static_cast<std::size_t>(a)].size() +
                                   h_sets[static_cast<std::size_t>(b)].size() - both.size();
        // This also keeps 0/0 out of the division, since two empty sets share nothing.
        if (shared > 0)
          want.push_back({a, b, static_cast<double>(shared) / static_cast<double>(both.size())});
      }
    }
    const std::vector<zelka::similarity_pair> got = zelka::go_similarity_pairs(g, h);
    // This has to be an ASSERT: the loop below indexes `want` by the size of `got`.
    ASSERT_EQ(got.size(), want.size()) << round;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].g, want[k].g) << round;
      EXPECT_EQ(got[k].h, want[k].h) << round;
      EXPECT_DOUBLE_EQ(got[k].score, want[k].score) << round;
    }
  }
}

}  // namespace
