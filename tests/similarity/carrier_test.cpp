// Tests of the carrier and of the triples and dimensioned readers of the node comparison matrix.
#include "similarity/carrier.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

namespace {

using cells_t = std::vector<float>;

// G has vertices g0 g1 and H has h0 h1 h2: cell (g, h) sits at g * 3 + h.
class carrier_files : public testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so the graphs and the folder are not
  // shared between tests.
  std::unique_ptr<graph> G = zt::make_graph({"g0", "g1"}, {});
  std::unique_ptr<graph> H = zt::make_graph({"h0", "h1", "h2"}, {});
  zt::temp_dir dir;

  // Returns the full path because the expected error messages end with it. The loops below call
  // this again with the same name, one case after the other.
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = (dir / name).string();
    zt::write_file(path, content);
    return path;
  }
};

// Every cell of G x H once, value 10 g + h, in the given line layout.
std::string all_six(const char* layout) {
  // The layout is a printf format that must take three ints in the order g, h, value. "g%d h%d
  // %d\n" gives "g0 h0 0\n" first and "g1 h2 12\n" last. snprintf cuts a line at 127 characters,
  // so a longer layout would lose its line break and run into the next line.
  std::string text;
  for (int g = 0; g < 2; ++g) {
    for (int h = 0; h < 3; ++h) {
      char line[128];
      std::snprintf(line, sizeof line, layout, g, h, 10 * g + h);
      text += line;
    }
  }
  return text;
}

// Row by row, as the cells are stored: g1 h0 is at index 1 * 3 + 0 = 3 and holds 10.
const cells_t six_values = {0, 1, 2, 10, 11, 12};

std::string without_last_break(std::string text) {
  // Needs a text that is not empty, since pop_back on an empty string is undefined.
  text.pop_back();
  return text;
}

TEST_F(carrier_files, CreatingWithoutAFileRecordsTheSettingsAndNoMatrix) {
  // Declared outside the lambda so that the carrier outlives the captured call and can be
  // inspected.
  std::unique_ptr<carrier> c;
  const zt::captured r =
      zt::capture([&] { c = carrier_create(*G, *H, edge_measure::ics, 0.25f, std::nullopt); });
  // Status -1 goes with a call that returned normally, and status 1 with a refusal, in all tests
  // here.
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(c->measure, edge_measure::ics);
  // 0.25 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(c->alpha, 0.25f);
  EXPECT_EQ(c->has_node_matrix, 0);
  EXPECT_TRUE(c->node_matrix.empty());
  carrier_delete(std::move(c));
  // Deleting a null carrier has to be accepted too.
  carrier_delete(nullptr);
}

// The reader is chosen by the last four characters of the name, exactly ".csv".
struct dispatch_case {
  const char* file_name;
  bool triples;
};

TEST_F(carrier_files, TheReaderIsChosenByANameEndingInExactlyDotCsv) {
  // "csv" and "a.c" are shorter than the suffix, so the length matters before the last four
  // characters are looked at. ".csv" is the shortest name that qualifies. The trailing blank and
  // the capital letters show that nothing is trimmed or folded.
  const dispatch_case cases[] = {
      {"nodes.csv", true},  {".csv", true},        {"a.b.csv", true},    {"nodes.CSV", false},
      {"nodes.txt", false}, {"csv", false},        {"a.c", false},       {"nodes.csv.txt", false},
      {"nodescsv", false},  {"nodes.csv ", false}, {"nodes.Csv", false},
  };
  const std::string triples = all_six("g%d h%d %d\n");
  const std::string dimensioned = "2 3\n0 1 2\n10 11 12\n";
  for (const dispatch_case& k : cases) {
    SCOPED_TRACE(k.file_name);
    // The content suits the reader the name should select. A wrong choice shows up as status 1,
    // because each reader refuses the other's format, as the next test checks.
    const std::string path = write(k.file_name, k.triples ? triples : dimensioned);
    std::unique_ptr<carrier> c;
    const zt::captured r = zt::capture([&] { c = carrier_create(*G, *H, edge_measure::s3, 0.5f, path); });
    // An ASSERT, because c stays null after a refusal and is dereferenced below. It ends the whole
    // test, so later cases do not run after a failure.
    ASSERT_EQ(r.status, -1) << r.err;
    EXPECT_EQ(c->has_node_matrix, 1);
    EXPECT_EQ(c->measure, edge_measure::s3);
    EXPECT_EQ(c->alpha, 0.5f);
    EXPECT_EQ(c->node_matrix, six_values);
  }
}

TEST_F(carrier_files, ATriplesFileIsRefusedByTheDimensionedReaderAndTheOtherWayRound) {
  // The dimensioned reader wants two integers first and meets "g0", so it fails on the header and
  // its message carries no value index.
  const std::string as_txt = write("nodes.txt", all_six("g%d h%d %d\n"));
  const zt::captured a = zt::capture([&] { carrier_create(*G, *H, edge_measure::ec, 1.0f, as_txt); });
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.err, "Error reading matrix file: " + as_txt + "\n");
  // The triples reader takes "2" as a vertex name of G. The unknown name is reported rather than
  // the lack of a value on that line.
  const std::string as_csv = write("nodes.csv", "2 3\n0 1 2\n10 11 12\n");
  const zt::captured b = zt::capture([&] { carrier_create(*G, *H, edge_measure::ec, 1.0f, as_csv); });
  EXPECT_EQ(b.status, 1);
  EXPECT_EQ(b.err, "Unknown vertex name in matrix file (line = 1): " + as_csv + "\n");
}

struct accepted_case {
  const char* what;
  std::string content;
  // Cells in storage order, g * 3 + h.
  cells_t expected;
};

TEST_F(carrier_files, TriplesInEveryAcceptedLayoutGiveTheirCells) {
  const std::string long_gap(5000, ' ');
  // 3 << 20 is 3145728 separators, and the line that uses it holds two such gaps.
  const std::string huge_gap(3 << 20, ',');  // longer than the reader's first buffer
  // substr(8) drops the first line, "g0 h0 0\n", so that a case can supply its own g0 h0. The NUL
  // case passes the length 14 because a string built from a plain literal would stop at the NUL.
  // In the last case the long line sets g1 h2 to 8 and the ordinary lines after it set it to 12
  // again, so six_values is expected: that case checks that the long line is taken as one line.
  const accepted_case cases[] = {
      {"blanks", all_six("g%d h%d %d\n"), six_values},
      {"commas", all_six("g%d,h%d,%d\n"), six_values},
      {"commas and blanks", all_six("g%d, h%d, %d\n"), six_values},
      {"quoted comma-separated tokens", all_six("\"g%d\",\"h%d\",\"%d\"\n"), six_values},
      {"tabs and leading separators", all_six(" \t,\"g%d\t\th%d\t%d\n"), six_values},
      {"carriage return after the value", all_six("g%d h%d %d\r\n"), six_values},
      {"anything after the value", all_six("g%d h%d %d trailing, \"text\" here\n"), six_values},
      {"last line without a line break", without_last_break(all_six("g%d h%d %d\n")), six_values},
      {"0.5abc is 0.5", "g0 h0 0.5abc\n" + all_six("g%d h%d %d\n").substr(8), {0.5f, 1, 2, 10, 11, 12}},
      {"repeated pair: the later line wins",
       all_six("g%d h%d %d\n") + "g1 h2 7\ng0 h1 3\ng1 h2 0.25\n",
       {0, 3, 2, 10, 11, 0.25f}},
      {"zero, values above 1, exponents, hexadecimal and -0",
       "g0 h0 0\ng0 h1 250\ng0 h2 1e3\ng1 h0 -0\ng1 h1 0x1p-2\ng1 h2 +1.5E-1\n",
       {0, 250, 1000, -0.0f, 0.25f, 0.15f}},
      {"a vertical tab before the value is skipped as strtof skips it", all_six("g%d h%d \v%d\n"),
       six_values},
      {"a NUL byte ends the text of its line",
       std::string("g0 h0 0\0 junk\n", 14) + all_six("g%d h%d %d\n").substr(8), six_values},
      {"a line far longer than 1023 characters is read whole",
       "g0" + long_gap + "h0" + long_gap + "9\n" + all_six("g%d h%d %d\n").substr(8),
       {9, 1, 2, 10, 11, 12}},
      {"a line longer than the read buffer is read whole",
       "g1" + huge_gap + "h2" + huge_gap + "8\n" + all_six("g%d h%d %d\n"), six_values},
  };
  for (const accepted_case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string path = write("nodes.csv", k.content);
    cells_t m;
    const zt::captured r = zt::capture([&] { m = matrix_read_csv(path, *G, *H); });
    ASSERT_EQ(r.status, -1) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // Stops before the loop, which would otherwise index past the end of the shorter vector.
    ASSERT_EQ(m.size(), k.expected.size());
    for (std::size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(m[i], k.expected[i]) << "cell " << i;
      // -0.0f == 0.0f holds, so the comparison above cannot tell them apart; the sign bit can.
      EXPECT_EQ(std::signbit(m[i]), std::signbit(k.expected[i])) << "cell " << i;
    }
  }
}

struct refused_case {
  const char* what;
  std::string content;
  std::string message;  // %s stands for the file name
};

std::string with_file(std::string message, const std::string& path) {
  // Replaces by position instead of using the message as a format, so a percent sign in the path
  // does no harm. A message without %s just gets its line break.
  const std::size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, path);
  return message + "\n";
}

TEST_F(carrier_files, TriplesFilesWithAFaultAreRefusedWithTheLineThatFailed) {
  const std::string full = all_six("g%d h%d %d\n");
  const std::string first_three = full.substr(0, 24);
  // The messages show the order of the checks: enough tokens, then known names, then a finite
  // number, then its sign. Hence "-inf" gives the plain error and not the negative one. The line
  // break is not a separator and counts as part of a token: "g0 h1\n" has the unknown name "h1\n",
  // "g0 h1 \n" has a line break where the value belongs, and "g0 , \n" has a lone line break as
  // second name, while "g0\n" has no second token at all.
  const refused_case cases[] = {
      {"one pair missing", full.substr(0, full.rfind("g1 h2")), "Need 6 = 2*3 elements in matrix file: %s"},
      {"an empty file", "", "Need 6 = 2*3 elements in matrix file: %s"},
      {"value abc", "g0 h0 1\ng0 h1 abc\n", "Error in matrix file (line = 2): %s"},
      {"value of a sign alone", "g0 h0 -\n", "Error in matrix file (line = 1): %s"},
      {"value of a point alone", "g0 h0 .\n", "Error in matrix file (line = 1): %s"},
      {"line ending right after the second name", "g0 h0 1\ng0 h1\n",
       "Unknown vertex name in matrix file (line = 2): %s"},
      {"carriage return right after the second name", "g0 h1\r\n",
       "Unknown vertex name in matrix file (line = 1): %s"},
      {"second name and a blank, then the line break", "g0 h0 1\ng0 h1 \n",
       "Error in matrix file (line = 2): %s"},
      {"last line with two names and no line break", "g0 h0 1\ng0 h1", "Error in matrix file (line = 2): %s"},
      {"negative value on line 4", first_three + "g1 h0 -0.5\n",
       "Disallowed negative number in matrix file (line = 4): %s"},
      {"unknown name and a negative value: the name is reported", "g0 h0 1\ng7 h0 -1\n",
       "Unknown vertex name in matrix file (line = 2): %s"},
      {"unknown name and no value: the name is reported", "g0 zz \n",
       "Unknown vertex name in matrix file (line = 1): %s"},
      {"names differing in letter case", "G0 h0 1\n", "Unknown vertex name in matrix file (line = 1): %s"},
      {"an empty line", "g0 h0 1\n\ng0 h1 1\n", "Error in matrix file (line = 2): %s"},
      {"an empty line at the end", full + "\n", "Error in matrix file (line = 7): %s"},
      {"a line of separators only", "g0 h0 1\n , \t\"\",\n", "Error in matrix file (line = 2): %s"},
      {"separators only on a last line without a line break", "g0 h0 1\n, ,",
       "Error in matrix file (line = 2): %s"},
      {"a line with one name", "g0\n", "Error in matrix file (line = 1): %s"},
      {"a line with one name and separators", "g0 , \n", "Unknown vertex name in matrix file (line = 1): %s"},
      {"a NUL byte before the second name", std::string("g0\0 h0 1\n", 9),
       "Error in matrix file (line = 1): %s"},
      {"nan", "g0 h0 nan\n", "Error in matrix file (line = 1): %s"},
      {"NAN", "g0 h0 NAN\n", "Error in matrix file (line = 1): %s"},
      {"nan with a payload", "g0 h0 nan(1)\n", "Error in matrix file (line = 1): %s"},
      {"inf", "g0 h0 1\ng0 h1 inf\n", "Error in matrix file (line = 2): %s"},
      {"infinity", "g0 h0 Infinity\n", "Error in matrix file (line = 1): %s"},
      {"-inf", "g0 h0 -inf\n", "Error in matrix file (line = 1): %s"},
      {"a value overflowing to inf", "g0 h0 1e999\n", "Error in matrix file (line = 1): %s"},
  };
  for (const refused_case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string path = write("nodes.csv", k.content);
    const zt::captured r = zt::capture([&] { matrix_read_csv(path, *G, *H); });
    // The full text is compared, and stdout must stay empty, so a second message would fail the
    // case as well.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, with_file(k.message, path));
  }
}

TEST_F(carrier_files, TheLineNumberCountsEveryLineOfAnyLength) {
  const std::string path =
      write("nodes.csv", "g0 h0 1\ng0" + std::string(3000, ' ') + "h1 2\ng0 h2 3\ng1 h0 4\ng1 h1 x\n");
  const zt::captured r = zt::capture([&] { matrix_read_csv(path, *G, *H); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error in matrix file (line = 5): " + path + "\n");
}

TEST_F(carrier_files, ANetworkWithDuplicateNamesLeavesTheCellsOfTheUnfoundTwinsUnset) {
  // Every line naming d reaches the one d that graph_find_vertex_number finds; the other two d
  // can never be given, so the file is refused with the count message rather than read past.
  const auto D = zt::make_graph({"d", "a", "d", "c", "d"}, {});
  std::string content;
  for (const char* g : {"g0", "g1"}) {
    // Six lines name each distinct pair once, but the matrix has 2 * 5 = 10 cells, so four cells
    // stay without a value.
    for (const char* h : {"a", "c", "d"}) content += std::string(g) + " " + h + " 1\n";
  }
  const std::string path = write("nodes.csv", content);
  const zt::captured r = zt::capture([&] { matrix_read_csv(path, *G, *D); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Need 10 = 2*5 elements in matrix file: " + path + "\n");
}

TEST_F(carrier_files, MissingAndUnreadableFilesAreRefusedByBothReaders) {
  const std::string missing = (dir / "absent.csv").string();
  const std::string folder = (dir / "folder.txt").string();
  // On POSIX systems a folder can often be opened for reading and fails only at the first read.
  // The same message is expected for it as for an absent file.
  std::filesystem::create_directory(folder);
  const std::string folder_csv = (dir / "folder.csv").string();
  std::filesystem::create_directory(folder_csv);
  // Two names end in .csv and two in .txt, so both readers meet an absent file and a folder.
  for (const std::string& path : {missing, (dir / "absent.txt").string(), folder, folder_csv}) {
    SCOPED_TRACE(path);
    const zt::captured r = zt::capture([&] { carrier_create(*G, *H, edge_measure::ec, 1.0f, path); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error opening matrix file: " + path + "\n");
  }
}

// Networks of 46341 vertices each: 46341 * 46341 cells do not fit a 32-bit signed integer.
std::unique_ptr<graph> wide_graph() {
  std::vector<std::string> names;
  for (int32_t i = 46340; i >= 0; --i) {
    char name[16];
    // Padding to six digits makes text order agree with number order; unpadded, "v9" would sort
    // after "v10". The name takes 8 of the 16 bytes, its end mark included.
    std::snprintf(name, sizeof name, "v%06d", static_cast<int>(i));
    names.emplace_back(name);  // descending names keep the insertion sort linear
  }
  return zt::make_graph(names, {});
}

TEST(carrier_size, AMatrixWhoseCellCountDoesNotFit32BitsIsRefusedBeforeAnythingIsRead) {
  const auto big = wide_graph();
  zt::temp_dir dir;
  for (const char* file : {"nodes.csv", "nodes.txt"}) {
    SCOPED_TRACE(file);
    const std::string path = (dir / file).string();  // never created: refused before it is opened
    // The message about the size, not the one about opening, proves that the check comes first.
    const zt::captured r = zt::capture([&] { carrier_create(*big, *big, edge_measure::ec, 0.5f, path); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Node comparison matrix of 46341 x 46341 cells is too large: " + path + "\n");
  }
  // 65536 * 32768 is 2147483648, one more than the largest 32-bit signed integer, so this tests
  // the exact limit with unequal sides.
  const zt::captured r = zt::capture([&] { matrix_read("m.txt", 65536, 32768); });
  EXPECT_EQ(r.err, "Node comparison matrix of 65536 x 32768 cells is too large: m.txt\n");
}

TEST_F(carrier_files, DimensionedFilesInEveryAcceptedLayoutGiveTheirCells) {
  // A decimal point and 3145728 zeros, which still reads as 1.
  const std::string long_value = "1." + std::string(3 << 20, '0');  // longer than the read buffer
  // Numbers need no white space between them where the text itself forces a split: "1.5.25" ends
  // its first number at the second point and gives 1.5 and 0.25, which brings that file to its six
  // values.
  const accepted_case cases[] = {
      {"one row per line", "2 3\n0 1 2\n10 11 12\n", six_values},
      {"one line", "2 3 0 1 2 10 11 12", six_values},
      {"any white space, trailing white space", "\n\t 2\r\n3\v0\f1 2\n\n10\t11  12 \n\n\t", six_values},
      {"signed header", "+2 +3 0 1 2 10 11 12\n", six_values},
      {"zero, values above 1, exponents, hexadecimal and -0",
       "2 3 0 250 1e3 -0 0x1p-2 +1.5E-1\n",
       {0, 250, 1000, -0.0f, 0.25f, 0.15f}},
      {"a value followed by another without a blank", "2 3 0 1.5.25 2 10 11\n", {0, 1.5f, 0.25f, 2, 10, 11}},
      {"a value longer than the read buffer", "2 3 0 1 2 10 11 " + long_value + "\n", {0, 1, 2, 10, 11, 1}},
  };
  for (const accepted_case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string path = write("nodes.txt", k.content);
    cells_t m;
    // The caller states the shape, and the header has to repeat it.
    const zt::captured r = zt::capture([&] { m = matrix_read(path, 2, 3); });
    ASSERT_EQ(r.status, -1) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    ASSERT_EQ(m.size(), k.expected.size());
    for (std::size_t i = 0; i < m.size(); ++i) {
      // Exact equality works for 0.15f too, provided the text is rounded to the nearest float, as
      // the literal is.
      EXPECT_EQ(m[i], k.expected[i]) << "cell " << i;
      EXPECT_EQ(std::signbit(m[i]), std::signbit(k.expected[i])) << "cell " << i;
    }
  }
}

TEST(matrix_read_test, AnEmptyMatrixNeedsOnlyItsHeader) {
  zt::temp_dir dir;
  const std::string path = (dir / "m.txt").string();
  zt::write_file(path, " 0 5 \n");
  // Starts with one cell, so that an empty m afterwards must come from the call and not from its
  // initial state.
  cells_t m = {1};
  const zt::captured r = zt::capture([&] { m = matrix_read(path, 0, 5); });
  EXPECT_EQ(r.status, -1) << r.err;
  EXPECT_TRUE(m.empty());
}

// Expected rows 3 and columns 5: 15 cells.
TEST(matrix_read_test, DimensionedFilesWithAFaultAreRefusedWithTheirMessage) {
  // The first 31 characters end after "13", which leaves 14 values, one too few.
  const std::string fifteen = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14";
  // The shape is compared, not just the product: 5 x 3 also has 15 cells and is refused. The index
  // i counts values from 0, so in "0 0.5abc 2" the values 0 and 0.5 are taken and "abc" fails as i
  // = 2; "1e" likewise gives 1 and leaves "e". A negative value is reported even after the last
  // cell, ahead of the wrong count. 4294967299 is 2^32 + 3, so cutting it to 32 bits would yield
  // the wanted 3 and hide the fault.
  const refused_case cases[] = {
      {"header 3 4 for 3 x 5", "3 4\n" + fifteen, "Need 15 = 3x5, not 3x4, elements in matrix file: %s"},
      {"header 5 3 for 3 x 5", "5 3\n" + fifteen, "Need 15 = 3x5, not 5x3, elements in matrix file: %s"},
      {"negative header", "-3 5\n" + fifteen, "Need 15 = 3x5, not -3x5, elements in matrix file: %s"},
      {"one value too few", "3 5\n" + fifteen.substr(0, 31), "Need 15 = 3*5 elements in matrix file: %s"},
      {"one value too many", "3 5\n" + fifteen + " 15\n", "Need 15 = 3*5 elements in matrix file: %s"},
      {"no values", "3 5\n", "Need 15 = 3*5 elements in matrix file: %s"},
      {"abc as the fifth value", "3 5\n0 1 2 3 abc 5", "Error (i = 4) reading matrix file: %s"},
      {"abc straight after the header", "3 5abc", "Error (i = 0) reading matrix file: %s"},
      {"0.5abc: the text after the number is the next value", "3 5\n0 0.5abc 2",
       "Error (i = 2) reading matrix file: %s"},
      {"an incomplete exponent", "3 5\n0 1e 2", "Error (i = 2) reading matrix file: %s"},
      {"a sign alone", "3 5\n0 - 2", "Error (i = 1) reading matrix file: %s"},
      {"nan", "3 5\n0 nan 2", "Error (i = 1) reading matrix file: %s"},
      {"NAN", "3 5\n0 1 NAN", "Error (i = 2) reading matrix file: %s"},
      {"inf", "3 5\ninf", "Error (i = 0) reading matrix file: %s"},
      {"infinity", "3 5\n0 INFINITY", "Error (i = 1) reading matrix file: %s"},
      {"-inf", "3 5\n0 1 -inf", "Error (i = 2) reading matrix file: %s"},
      {"a value overflowing to inf", "3 5\n0 1 2 1e999", "Error (i = 3) reading matrix file: %s"},
      {"a NUL byte", "3 5\n0 1" + std::string("\0", 1) + " 2", "Error (i = 2) reading matrix file: %s"},
      {"a negative value", "3 5\n0 1 -2 3", "Disallowed negative number in matrix file: %s"},
      {"a negative value after the last cell", "3 5\n" + fifteen + " -1",
       "Disallowed negative number in matrix file: %s"},
      {"an empty file", "", "Error reading matrix file: %s"},
      {"white space only", " \n\t\n", "Error reading matrix file: %s"},
      {"one header integer", "3\n", "Error reading matrix file: %s"},
      {"a header word", "3 x\n" + fifteen, "Error reading matrix file: %s"},
      {"a header with a decimal point", "3.0 5\n" + fifteen, "Error reading matrix file: %s"},
      {"a header integer beyond 32 bits", "4294967299 5\n" + fifteen, "Error reading matrix file: %s"},
  };
  zt::temp_dir dir;
  for (const refused_case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string path = (dir / "m.txt").string();
    zt::write_file(path, k.content);
    // Unequal sides make swapped rows and columns visible.
    const zt::captured r = zt::capture([&] { matrix_read(path, 3, 5); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, with_file(k.message, path));
  }
}

TEST(matrix_read_test, TheHeaderHoldsTheWholeRangeOf32BitIntegers) {
  zt::temp_dir dir;
  const std::string path = (dir / "m.txt").string();
  // The largest and the smallest 32-bit signed integer. Both must come through parsing unchanged,
  // since the shape message prints them; a range error would give the header message instead. No
  // values follow, because the shape is refused first.
  zt::write_file(path, "2147483647 -2147483648\n");
  const zt::captured r = zt::capture([&] { matrix_read(path, 1, 1); });
  EXPECT_EQ(r.err, "Need 1 = 1x1, not 2147483647x-2147483648, elements in matrix file: " + path + "\n");
}

}  // namespace
