// Tests of the sparse similarity table: its reader (layout, repeats, unknown names, scaling, every
// refusal, gzip input) and its lookup, held equal to the dense node comparison matrix.
#include "similarity/sparse_similarity.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "similarity/carrier.hpp"
#include "support/gzip.hpp"
#include "support/support.hpp"

namespace {

// G has vertices g0 g1 g2 and H has h0 .. h3.
class sparse_files : public testing::Test {
 protected:
  std::unique_ptr<graph> G = zt::make_graph({"g0", "g1", "g2"}, {});
  std::unique_ptr<graph> H = zt::make_graph({"h0", "h1", "h2", "h3"}, {});
  zt::temp_dir dir;

  std::string write(const std::string& name, const std::string& content) {
    const std::string path = (dir / name).string();
    zt::write_file(path, content);
    return path;
  }

  struct outcome {
    zt::captured c;
    zelka::sparse_similarity table;
  };
  outcome read(const std::string& path, zelka::similarity_read_options options = {}) {
    outcome o;
    o.c = zt::capture([&] { o.table = zelka::sparse_similarity_read(path, *G, *H, options); });
    return o;
  }

  // Every cell of the table, row-major.
  static std::vector<float> cells(const zelka::sparse_similarity& t) {
    std::vector<float> out;
    for (int32_t g = 0; g < t.rows; ++g)
      for (int32_t h = 0; h < t.columns; ++h) out.push_back(zelka::sparse_similarity_at(t, g, h));
    return out;
  }
};

TEST_F(sparse_files, ReadsAnyLayoutKeepsTheLargestOfARepeatedPairAndScalesByTheLargestScore) {
  const std::string path = write("hits.tsv",
                                 "# BLAST hits\n"
                                 "\n"
                                 "g0\th1\t2\n"
                                 "g2  h0 8 extra fields 99\n"
                                 "  g0  h1  4\r\n"  // the same pair again, larger
                                 "g0 h1 1\n"        // and smaller
                                 "g1   h3   0\n"
                                 "g1\th2\t6");  // no final line break
  const outcome o = read(path);
  EXPECT_EQ(o.c.status, -1);
  EXPECT_EQ(o.c.err, "");
  EXPECT_EQ(o.c.out, "Similarity table " + path + " read. 4 pairs.\n");
  EXPECT_EQ(o.table.rows, 3);
  EXPECT_EQ(o.table.columns, 4);
  // The largest score, 8, becomes 1; the rest are divided by it.
  const std::vector<float> want = {0, 0.5f, 0, 0, 0, 0, 0.75f, 0, 1, 0, 0, 0};
  EXPECT_EQ(cells(o.table), want);
  // One entry per distinct pair given, and one offset per G vertex.
  EXPECT_EQ(o.table.column.size(), 4u);
  EXPECT_EQ(o.table.value.size(), 4u);
  EXPECT_EQ(o.table.row_start.size(), 4u);
}

// Names may hold commas (the yeast gene ADE5,7) and, on a tab-separated line, blanks; commas
// separate only in a .csv file, where a quoted field keeps them.
TEST(SparseSimilarityFields, ANameWithACommaIsReadInEveryForm) {
  const auto G = zt::make_graph({"ADE5,7", "g1"}, {});
  const auto H = zt::make_graph({"h0", "h 1"}, {});
  const struct {
    const char* name;
    std::string content;
    bool gzip;
  } forms[] = {
      {"hits.tsv", "ADE5,7\th0\t4\n  g1 \t\th 1\t2\textra\n", false},
      {"hits.txt", "ADE5,7   h0 4 extra\n", false},
      {"hits.csv", "\"ADE5,7\", h0 ,4\n\"g1\",\"h 1\",\"2\"\n# a \"comment\n", false},
      {"hits.csv.gz", "\"ADE5,7\",,h0,4,\"extra, field\"\ng1,h 1,2\n", true},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    zt::temp_dir dir;
    const std::string path = (dir / form.name).string();
    zt::write_file(path, form.gzip ? zt::gzip_of(form.content) : form.content);
    zelka::sparse_similarity table;
    const zt::captured c = zt::capture([&] { table = zelka::sparse_similarity_read(path, *G, *H, {}); });
    ASSERT_EQ(c.status, -1) << c.err;
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(zelka::sparse_similarity_at(table, 0, 0), 1.0f);
    const bool has_second = std::string(form.name) != "hits.txt";
    EXPECT_EQ(zelka::sparse_similarity_at(table, 1, 1), has_second ? 0.5f : 0.0f);
  }
  // Outside a .csv file a comma is part of the name; an open quote in a .csv line is a fault.
  const struct {
    const char* name;
    const char* content;
    const char* message;
  } faults[] = {
      {"comma.txt", "ADE5,7,h0,4\n", "Error in similarity file (line = 1): "},
      {"comma.tsv", "g1\th0,4\n", "Error in similarity file (line = 1): "},
      {"open.csv", "g1,h0,4\n\"ADE5,7,h0,4\n", "Error in similarity file (line = 2): "},
      {"after.csv", "\"ADE5\"7,h0,4\n", "Error in similarity file (line = 1): "},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    zt::temp_dir dir;
    const std::string path = (dir / fault.name).string();
    zt::write_file(path, fault.content);
    const zt::captured c = zt::capture([&] { zelka::sparse_similarity_read(path, *G, *H, {}); });
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.err.substr(0, c.err.find('\n') + 1), fault.message + path + "\n");
  }
}

TEST_F(sparse_files, ScaleNoneTakesTheScoresAsTheyAre) {
  const outcome o =
      read(write("s.txt", "g0 h0 0.25\ng2 h3 1\ng1 h1 1e-3\n"), {zelka::similarity_scale::none, false});
  EXPECT_EQ(o.c.status, -1);
  EXPECT_EQ(cells(o.table), (std::vector<float>{0.25f, 0, 0, 0, 0, 1e-3f, 0, 0, 0, 0, 0, 1}));
}

TEST_F(sparse_files, ATableOfZerosStaysZero) {
  const outcome o = read(write("z.txt", "g0 h0 0\ng1 h1 0\n"));
  EXPECT_EQ(o.c.status, -1);
  EXPECT_EQ(cells(o.table), std::vector<float>(12, 0.0f));
}

// A table that pairs no protein of G with one of H would give every alignment a node score of 0.
TEST_F(sparse_files, ATableThatPairsNoProteinOfGWithOneOfHIsRefused) {
  const struct {
    const char* content;
    int unknown;
  } cases[] = {{"", 0}, {"# nothing\n\n", 0}, {"X1 Y1 0.5\nX2 Y2 0.7\n", 2}, {"h0 g0 1\n", 1}};
  for (const auto& c : cases) {
    const std::string path = write("none.txt", c.content);
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1) << c.content;
    EXPECT_EQ(o.c.out, "") << c.content;
    EXPECT_EQ(o.c.err, "No line of similarity file " + path +
                           " pairs a protein of G (first column) with one of H (second column); " +
                           std::to_string(c.unknown) + " lines name proteins missing from them.\n")
        << c.content;
  }
}

TEST_F(sparse_files, PairsWithNamesOutsideTheNetworksAreCountedOnceAndIgnored) {
  // g9 is in no network; h0 is in H but not in G (swapped columns); the rest are used.
  const std::string path = write("u.txt", "g0 h0 1\ng9 h1 5\nh0 g0 7\ng1 hx 3\ng2 h2 2\n");
  const outcome o = read(path);
  EXPECT_EQ(o.c.status, -1);
  EXPECT_EQ(o.c.err,
            path +
                ": 3 pairs name proteins missing from G (first column) or H (second column); they are "
                "ignored.\n");
  EXPECT_EQ(o.c.out, "Similarity table " + path + " read. 2 pairs.\n");
  EXPECT_EQ(zelka::sparse_similarity_at(o.table, 0, 0), 0.5f);
  EXPECT_EQ(zelka::sparse_similarity_at(o.table, 2, 2), 1.0f);

  const outcome one = read(write("u1.txt", "g0 h0 1\ng9 h1 5\n"));
  EXPECT_EQ(one.c.err,
            (dir / "u1.txt").string() +
                ": 1 pair names proteins missing from G (first column) or H (second column); it is "
                "ignored.\n");
}

TEST_F(sparse_files, ForALibraryCallerPrintsNothingAndKeepsTheNoteItWouldWrite) {
  const std::string path = write("u.txt", "g0 h0 1\ng9 h1 5\nh0 g0 7\ng1 hx 3\ng2 h2 2\n");
  const outcome printed = read(path);
  std::vector<std::string> notes;
  zelka::similarity_read_options options;
  options.notes = &notes;
  const outcome kept = read(path, options);
  EXPECT_EQ(kept.c.status, -1);
  EXPECT_EQ(kept.c.out, "");
  EXPECT_EQ(kept.c.err, "");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0] + "\n", printed.c.err);
  EXPECT_EQ(cells(kept.table), cells(printed.table));
  notes.clear();
  read(write("fine.txt", "g0 h0 1\n"), options);
  EXPECT_TRUE(notes.empty());
}

TEST_F(sparse_files, BuildingFromPairsGivesTheTableOfTheSameLines) {
  // Repeats keep their largest score, in any order; scaled by the largest score, or not at all.
  const std::string path = write("p.txt", "g2 h3 4\ng0 h1 8\ng2 h3 6\ng1 h0 2\ng0 h0 0\n");
  const std::vector<zelka::similarity_pair> pairs = {{2, 3, 4}, {0, 1, 8}, {2, 3, 6}, {1, 0, 2}, {0, 0, 0}};
  for (const auto scale : {zelka::similarity_scale::max, zelka::similarity_scale::none}) {
    if (scale == zelka::similarity_scale::none) {
      zt::write_file(path, "g2 h3 0.4\ng0 h1 0.8\ng2 h3 0.6\ng1 h0 0.2\ng0 h0 0\n");
    }
    zelka::similarity_read_options options;
    options.scale = scale;
    const outcome o = read(path, options);
    std::vector<zelka::similarity_pair> given = pairs;
    if (scale == zelka::similarity_scale::none)
      for (auto& p : given) p.score /= 10;
    const zelka::sparse_similarity built = zelka::sparse_similarity_build(given, *G, *H, scale);
    EXPECT_EQ(built.row_start, o.table.row_start);
    EXPECT_EQ(built.column, o.table.column);
    EXPECT_EQ(built.value, o.table.value);
  }
}

TEST_F(sparse_files, SkipHeaderSkipsTheFirstLineUnread) {
  const std::string content = "query target bitscore\ng0 h0 3\n";
  const outcome skipped = read(write("h.txt", content), {zelka::similarity_scale::max, true});
  EXPECT_EQ(skipped.c.status, -1);
  EXPECT_EQ(zelka::sparse_similarity_at(skipped.table, 0, 0), 1.0f);
  const outcome plain = read(write("h.txt", content));
  EXPECT_EQ(plain.c.status, 1);
  const std::string path = (dir / "h.txt").string();
  EXPECT_EQ(plain.c.err,
            "Error in similarity file (line = 1): " + path + "\n" + path +
                ": the first line (query target) looks like a header; use --skip-header to skip it.\n");
  // The skipped line still counts: a fault on the next line is line 2.
  const outcome later = read(write("h2.txt", "a b c\ng0 h0 -1\n"), {zelka::similarity_scale::max, true});
  EXPECT_EQ(later.c.err,
            "Disallowed score in similarity file (line = 2): " + (dir / "h2.txt").string() + "\n");
}

struct refusal_case {
  const char* content;
  zelka::similarity_scale scale;
  const char* message;  // %s: the path
};

TEST_F(sparse_files, FaultyLinesAreRefusedWithTheFileAndTheLine) {
  const refusal_case cases[] = {
      {"g0 h0 1\ng0 h1\n", zelka::similarity_scale::max, "Error in similarity file (line = 2): %s"},
      {"g0\n", zelka::similarity_scale::max, "Error in similarity file (line = 1): %s"},
      {"# c\ng0 h0 abc\n", zelka::similarity_scale::max, "Error in similarity file (line = 2): %s"},
      {"g0 h0 0.5abc\n", zelka::similarity_scale::max, "Error in similarity file (line = 1): %s"},
      {"g0 h0 0x\n", zelka::similarity_scale::max, "Error in similarity file (line = 1): %s"},
      {"\n\ng0 h0 -0.5\n", zelka::similarity_scale::max,
       "Disallowed score in similarity file (line = 3): %s"},
      {"g0 h0 nan\n", zelka::similarity_scale::max, "Disallowed score in similarity file (line = 1): %s"},
      {"g0 h0 inf\n", zelka::similarity_scale::max, "Disallowed score in similarity file (line = 1): %s"},
      {"g0 h0 -inf\n", zelka::similarity_scale::max, "Disallowed score in similarity file (line = 1): %s"},
      {"g0 h0 1e400\n", zelka::similarity_scale::max, "Disallowed score in similarity file (line = 1): %s"},
      // Unknown names do not spare a line its checks.
      {"zz zz -1\n", zelka::similarity_scale::max, "Disallowed score in similarity file (line = 1): %s"},
      {"g0 h0 1\ng0 h1 1.5\n", zelka::similarity_scale::none,
       "Score above 1 in similarity file (line = 2): %s"},
  };
  for (const refusal_case& k : cases) {
    SCOPED_TRACE(k.content);
    const std::string path = write("bad.txt", k.content);
    const outcome o = read(path, {k.scale, false});
    EXPECT_EQ(o.c.status, 1);
    char message[512];
    std::snprintf(message, sizeof message, k.message, path.c_str());
    EXPECT_EQ(o.c.err, std::string(message) + "\n");
    EXPECT_EQ(o.c.out, "");
  }
  // Above 1 is fine when the scores are scaled.
  EXPECT_EQ(read(write("ok.txt", "g0 h0 1\ng0 h1 1.5\n")).c.status, -1);
}

TEST_F(sparse_files, AFileThatCannotBeOpenedIsRefused) {
  for (const std::string& path : {(dir / "missing.txt").string(), dir.path().string()}) {
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1);
    EXPECT_EQ(o.c.err, "Couldn't open similarity file: " + path + "\n");
  }
}

TEST_F(sparse_files, AGzipFileGivesTheSameTableAndDamagedGzipDataIsARefusal) {
  const std::string text = "g0 h1 2\ng2 h0 8\ng1 h2 6\n";
  const outcome plain = read(write("s.txt", text));
  const outcome packed = read(write("s.txt.gz", zt::gzip_of(text)));
  EXPECT_EQ(packed.c.status, -1);
  EXPECT_EQ(cells(packed.table), cells(plain.table));

  // A broken last line in front of the damage is reported as the damage, never as a line fault.
  const struct {
    const char* name;
    std::string data;
  } damaged[] = {
      {"cut.txt.gz", zt::gzip_truncated(text)},
      {"sum.txt.gz", zt::gzip_bad_checksum(text)},
      {"cutline.txt.gz", zt::gzip_of(text + "g0 h0 -5\n").substr(0, 30)},
      {"badline.txt.gz", zt::gzip_bad_checksum(text + "g0 h0 -5\n")},
      {"plain.txt.gz", text},
  };
  for (const auto& d : damaged) {
    const std::string path = write(d.name, d.data);
    const outcome o = read(path);
    EXPECT_EQ(o.c.status, 1) << d.name;
    EXPECT_EQ(o.c.err, "Error reading similarity file: " + path + "\n") << d.name;
  }
}

// Random networks and a random table with repeats and unknown names: the sparse lookup, the dense
// matrix written out from it and read by the node comparison reader, and the node scores of random
// alignments through both all agree exactly.
TEST(SparseSimilarity, TheSparseAndTheDenseNodeScoreAgreeOnRandomPairs) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 20; ++round) {
    const int32_t n_g = 1 + static_cast<int32_t>(random() % 40);
    const int32_t n_h = n_g + static_cast<int32_t>(random() % 30);
    std::vector<std::string> g_names, h_names;
    for (int32_t k = 0; k < n_g; ++k)
      g_names.push_back(std::string(1, 'G').append(std::to_string(k * 37 % 101)));
    for (int32_t k = 0; k < n_h; ++k)
      h_names.push_back(std::string(1, 'P').append(std::to_string(k * 53 % 211)));
    const auto G = zt::make_graph(g_names, {});
    const auto H = zt::make_graph(h_names, {});

    std::string text;
    const int lines = static_cast<int>(random() % 200);
    for (int k = 0; k < lines; ++k) {
      const bool unknown = random() % 10 == 0;
      const std::string g = unknown ? "nobody" : g_names[random() % g_names.size()];
      const std::string h = h_names[random() % h_names.size()];
      const char* separator = k % 2 ? "\t" : "  ";
      text += g + separator + h + separator + std::to_string(random() % 100000) + "." +
              std::to_string(random() % 1000) + "\n";
    }
    zt::temp_dir dir;
    zt::write_file(dir / "hits.txt", text);
    zelka::sparse_similarity table;
    zt::capture([&] { table = zelka::sparse_similarity_read((dir / "hits.txt").string(), *G, *H, {}); });

    // The dense matrix of the same scores, in the dimensioned format, every float written exactly.
    std::string dense = std::to_string(n_g) + " " + std::to_string(n_h) + "\n";
    for (int32_t g = 0; g < n_g; ++g) {
      for (int32_t h = 0; h < n_h; ++h) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%.9g ",
                      static_cast<double>(zelka::sparse_similarity_at(table, g, h)));
        dense += cell;
      }
      dense += "\n";
    }
    zt::write_file(dir / "dense.txt", dense);
    std::vector<float> matrix;
    zt::capture([&] { matrix = matrix_read((dir / "dense.txt").string(), n_g, n_h); });
    ASSERT_EQ(matrix.size(), static_cast<std::size_t>(n_g) * static_cast<std::size_t>(n_h));

    for (int k = 0; k < 500; ++k) {
      const auto g = static_cast<int32_t>(random() % static_cast<unsigned>(n_g));
      const auto h = static_cast<int32_t>(random() % static_cast<unsigned>(n_h));
      ASSERT_EQ(zelka::sparse_similarity_at(table, g, h), matrix[static_cast<std::size_t>(g * n_h + h)]);
    }
    // Node scores of random injective mappings, summed in G vertex order as the scoring sums them.
    std::vector<int32_t> image(static_cast<std::size_t>(n_h));
    for (int32_t k = 0; k < n_h; ++k) image[static_cast<std::size_t>(k)] = k;
    for (int k = 0; k < 20; ++k) {
      std::shuffle(image.begin(), image.end(), random);
      float sparse_sum = 0.0f;
      float dense_sum = 0.0f;
      for (int32_t g = 0; g < n_g; ++g) {
        sparse_sum += zelka::sparse_similarity_at(table, g, image[static_cast<std::size_t>(g)]);
        dense_sum += matrix[static_cast<std::size_t>(g * n_h + image[static_cast<std::size_t>(g)])];
      }
      ASSERT_EQ(sparse_sum / static_cast<float>(n_g), dense_sum / static_cast<float>(n_g));
    }
  }
}

}  // namespace

namespace {

// Names written with a database prefix on one side only match nothing: the refusal says why.
TEST_F(sparse_files, ATableMatchingNothingForADatabasePrefixSaysSo) {
  const std::string path = write("hits.tsv", "uniprotkb:g0\tuniprotkb:h1\t5\nuniprotkb:g1\th2\t3\n");
  const outcome o = read(path);
  EXPECT_EQ(o.c.status, 1);
  EXPECT_EQ(o.c.err, "No line of similarity file " + path +
                         " pairs a protein of G (first column) with one of H (second column); 2 lines name "
                         "proteins missing from them.\nits names carry a database prefix (uniprotkb:g0) and the "
                         "network's do not (g0): write both alike\n");
  const std::string plain = write("other.tsv", "x\ty\t1\n");
  EXPECT_EQ(read(plain).c.err, "No line of similarity file " + plain +
                                   " pairs a protein of G (first column) with one of H (second column); 1 lines "
                                   "name proteins missing from them.\n");
}

}  // namespace
