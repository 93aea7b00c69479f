// The fatal-error pair: standard error outside a capture scope, the kept message inside one.
#include "common/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "support/support.hpp"

using namespace zelka;

namespace {

// Checks where a fatal message ends up. zk_error formats the text and zk_quit ends the run with a
// status, and zt::capture runs both and reports status, standard output and standard error.
// Outside a zk_error_capture the text goes to standard error with a line break added; while one
// lives on the calling thread, the text and errno are kept for zk_last_error instead. The scopes
// are plain objects, so the braces in each test decide how long the redirection lasts.
TEST(ErrorTest, WritesTheMessageAndOneLineBreakToStandardErrorAndKeepsNothing) {
  { const zk_error_capture empty; }  // the kept message starts empty
  const zt::captured result = zt::capture([] {
    zk_error("Couldn't open network file: %s", "g.txt");
    zk_quit(1);
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Couldn't open network file: g.txt\n");
  EXPECT_EQ(zk_last_error().text, "");
}

TEST(ErrorTest, InsideACaptureScopeKeepsTheMessageAndErrnoInsteadOfWritingThem) {
  zt::captured result;
  zk_message kept;
  {
    const zk_error_capture capture;
    result = zt::capture([] {
      // Set right before zk_error, which must record errno as it stands at the call.
      errno = ENOENT;
      zk_error("Couldn't open network file: %s", "g.txt");
      zk_quit(1);
    });
    kept = zk_last_error();
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(kept.text, "Couldn't open network file: g.txt");
  EXPECT_EQ(kept.error_number, ENOENT);
}

TEST(ErrorTest, ANestedScopeKeepsTheOuterMessageAndTheLastMessageWins) {
  const zk_error_capture outer;
  zk_error("first %d", 1);
  {
    const zk_error_capture inner;
    // Opening a second scope must not clear what the first one already holds.
    EXPECT_EQ(zk_last_error().text, "first 1");
    zk_error("second %d", 2);
  }
  EXPECT_EQ(zk_last_error().text, "second 2");
  // The outer scope still captures: nothing reaches standard error.
  EXPECT_EQ(zt::capture([] { zk_error("third"); }).err, "");
  EXPECT_EQ(zk_last_error().text, "third");
}

TEST(ErrorTest, ACaptureScopeDoesNotSilenceOtherThreads) {
  const zk_error_capture capture;
  zt::captured result;
  std::thread other([&result] { result = zt::capture([] { zk_error("from another thread"); }); });
  // The join comes first because the other thread writes result.
  other.join();
  EXPECT_EQ(result.err, "from another thread\n");
  EXPECT_EQ(zk_last_error().text, "");
}

TEST(ErrorTest, AMessageLongerThanAnyBufferIsKeptWhole) {
  const std::string name(5000, 'x');
  const zk_error_capture capture;
  zk_error("Couldn't open network file: %s", name.c_str());
  EXPECT_EQ(zk_last_error().text, "Couldn't open network file: " + name);
}

}  // namespace
