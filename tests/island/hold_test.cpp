// Holding back a rank's output until the vote.
#include "island/hold.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "support/support.hpp"

namespace {

TEST(OutputHold, KeepsBothStreamsBackAndHandsOutStandardError) {
  const zt::captured c = zt::capture([] {
    zelka::output_hold hold;
    std::fputs("held out\n", stdout);
    std::fputs("held err\n", stderr);
    (void)!write(STDERR_FILENO, "raw\n", 4);  // below stdio, as a library might write
    EXPECT_EQ(hold.held_error(), "held err\nraw\n");
  });
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "");
}

TEST(OutputHold, ReleaseGivesStandardErrorBackAndCanSilenceStandardOutput) {
  const zt::captured live = zt::capture([] {
    zelka::output_hold hold;
    std::fputs("dropped\n", stderr);
    hold.release(false);
    std::fputs("out after\n", stdout);
    std::fputs("err after\n", stderr);
  });
  EXPECT_EQ(live.out, "out after\n");
  EXPECT_EQ(live.err, "err after\n");

  // Silencing replaces standard output for good; the capture below restores it afterwards.
  const int saved = dup(STDOUT_FILENO);
  const zt::captured silent = zt::capture([] {
    zelka::output_hold hold;
    hold.release(true);
    std::fputs("gone\n", stdout);
    std::fflush(stdout);
    std::fputs("err kept\n", stderr);
  });
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(silent.out, "");
  EXPECT_EQ(silent.err, "err kept\n");
}

}  // namespace
