// The programs read a file handed over through standard input (cat FILE | zelka -G /dev/stdin)
// exactly as the file itself: the same counts, the same results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

namespace {

// Starting at 1000 keeps each name at five characters for k up to 8999, so the sizes of the files
// can be worked out from n.
std::string name_of(int k) { return "Q" + std::to_string(1000 + k); }

// An edge list of n proteins Q1000.. (a cycle with chords), a little over 11 bytes per line.
std::string network(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    // The remainder joins the last protein to the first, which closes the cycle.
    text += name_of(k) + "\t" + name_of((k + 1) % n) + "\n";
    // Every third protein gets a second edge; with n = 40, k = 3 gives 3 * 7 + 2 = 23 and so Q1003
    // to Q1023.
    if (k % 3 == 0) text += name_of(k) + "\t" + name_of((k * 7 + 2) % n) + "\n";
  }
  return text;
}

// Each protein paired with itself, which is a valid alignment because the tests here use the same
// network for G and H.
std::string identity(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += name_of(k) + " " + name_of(k) + "\n";
  return text;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains from is not
  // replaced again without end. An empty from is not allowed, as it would be found everywhere.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Networks under 4096 bytes (all of which stdio's first read of a pipe takes) and well over it.
class FedNetwork : public testing::TestWithParam<int> {};

TEST_P(FedNetwork, ZelkaReadsGFromStandardInputAsFromTheFile) {
  zt::temp_dir dir;
  const int n = GetParam();
  zt::write_file(dir / "g.txt", network(n));
  zt::write_file(dir / "h.txt", network(n));
  const std::vector<std::string> run = {"-H", "h.txt", "-m", "S3", "-p",     "6",
                                        "-n", "4",     "-f", "0",  "--seed", "3"};
  // The two runs differ only in where G comes from and in the prefix, which keeps their output
  // files apart.
  std::vector<std::string> from_file = {"-G", "g.txt", "-o", "file"};
  from_file.insert(from_file.end(), run.begin(), run.end());
  std::vector<std::string> from_stdin = {"-G", "/dev/stdin", "-o", "fed"};
  from_stdin.insert(from_stdin.end(), run.begin(), run.end());
  const zt::process_result file = zt::run_zelka(from_file, dir.path());
  const zt::process_result fed =
      zt::run_program_fed(ZELKA_BINARY, from_stdin, dir.path(), zt::read_file(dir / "g.txt"));
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(fed.status, 0) << fed.err;
  // The input path and the output prefix are the two allowed differences. Both are mapped back to
  // those of the file run before the texts are compared.
  EXPECT_EQ(replace_all(replace_all(fed.out, "/dev/stdin", "g.txt"), "fed_", "file_"), file.out);
  EXPECT_EQ(replace_all(fed.err, "/dev/stdin", "g.txt"), file.err);
  EXPECT_EQ(zt::read_file(dir / "fed_final_alignment.txt"), zt::read_file(dir / "file_final_alignment.txt"));
}

// At 12 bytes per line these give 648, 6408 and 48000 bytes: one below 4096 and two above it.
INSTANTIATE_TEST_SUITE_P(Sizes, FedNetwork, testing::Values(40, 400, 3000));

TEST(FedInput, ZelkaEvalReadsEachOfItsFilesFromStandardInputAsFromTheFile) {
  zt::temp_dir dir;
  // The smallest files are the two identity lists, with 600 lines of 12 bytes, or 7200 bytes.
  const int n = 600;  // every file over 4096 bytes
  zt::write_file(dir / "g.txt", network(n));
  zt::write_file(dir / "h.txt", network(n));
  zt::write_file(dir / "a.txt", identity(n));
  zt::write_file(dir / "truth.txt", identity(n));
  std::string hits;
  std::string go;
  for (int k = 0; k < n; ++k) {
    hits += name_of(k) + "\t" + name_of(k) + "\t" + std::to_string(100 + k % 7) + "\n";
    // One digit completes the seven of a GO number, so ten terms are shared by 60 proteins each.
    go += name_of(k) + "\tGO:000000" + std::to_string(k % 10) + "\n";
  }
  zt::write_file(dir / "hits.tsv", hits);
  zt::write_file(dir / "go_g.txt", go);
  zt::write_file(dir / "go_h.txt", go);
  const std::vector<std::string> args = {"-G",    "g.txt",    "-H",        "h.txt",        "-A",
                                         "a.txt", "--truth",  "truth.txt", "--similarity", "hits.tsv",
                                         "--go",  "go_g.txt", "go_h.txt"};
  // One run with all files on disk serves as the reference for each of the seven fed runs.
  const zt::process_result expected = zt::run_program(ZELKA_EVAL_BINARY, args, dir.path());
  ASSERT_EQ(expected.status, 0) << expected.err;
  for (const std::string file :
       {"g.txt", "h.txt", "a.txt", "truth.txt", "hits.tsv", "go_g.txt", "go_h.txt"}) {
    SCOPED_TRACE(file);
    std::vector<std::string> fed_args = args;
    // Only an argument equal to the whole file name is changed. There is one standard input, so
    // one file is fed at a time and the others are still read from disk.
    for (std::string& a : fed_args)
      if (a == file) a = "/dev/stdin";
    const zt::process_result fed =
        zt::run_program_fed(ZELKA_EVAL_BINARY, fed_args, dir.path(), zt::read_file(dir / file));
    EXPECT_EQ(fed.status, 0) << fed.err;
    // Standard output is compared as it stands, so it must not mention the input's path; standard
    // error may, and is mapped back.
    EXPECT_EQ(fed.out, expected.out);
    EXPECT_EQ(replace_all(fed.err, "/dev/stdin", file), expected.err);
  }
}

TEST(FedInput, ZelkaTakesAListOrAStartFromStandardInputAsFromTheFile) {
  zt::temp_dir dir;
  const int n = 500;
  zt::write_file(dir / "g.txt", network(n));
  zt::write_file(dir / "a.txt", identity(n));
  // The list names a.txt without a folder, so it resolves only if the fed run looks in its current
  // folder, as there is no list file whose folder could be used.
  zt::write_file(dir / "list.txt", "a.txt\n");
  const std::vector<std::string> run = {"-G", "g.txt", "-H", "g.txt", "-m", "EC",     "-p",
                                        "3",  "-n",    "2",  "-f",    "0",  "--seed", "1"};
  // A list on standard input names files of the current folder, as the command that wrote it saw them.
  for (const std::string option : {"-i", "--start"}) {
    SCOPED_TRACE(option);
    // The two options take different contents: -i a list of alignment files, --start an alignment
    // itself.
    const std::string file = option == "-i" ? "list.txt" : "a.txt";
    std::vector<std::string> from_file = run;
    // Both options write under the same two prefixes, so the second round replaces the first one's
    // files and the comparison has to be made inside the loop.
    from_file.insert(from_file.end(), {option, file, "-o", "file"});
    std::vector<std::string> fed_args = run;
    fed_args.insert(fed_args.end(), {option, "/dev/stdin", "-o", "fed"});
    const zt::process_result expected = zt::run_zelka(from_file, dir.path());
    const zt::process_result fed =
        zt::run_program_fed(ZELKA_BINARY, fed_args, dir.path(), zt::read_file(dir / file));
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(fed.status, 0) << fed.err;
    EXPECT_EQ(replace_all(replace_all(fed.out, "/dev/stdin", file), "fed_", "file_"), expected.out);
    EXPECT_EQ(zt::read_file(dir / "fed_final_alignment.txt"),
              zt::read_file(dir / "file_final_alignment.txt"));
  }
}

}  // namespace
