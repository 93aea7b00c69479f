// The islands' transport, run on every rank of an mpirun job (three ranks or more): the vote, the
// meetings, the gather. Only rank 0 reports; the job fails when any rank fails.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cmath>
#include <limits>
#include <vector>

#include "island/transport.hpp"

namespace {

using zelka::island_world_get;

// A permutation that names its rank: rank r holds r, r+1, ... (mod n) so that each differs.
std::vector<int32_t> rank_permutation(int rank, int n) {
  // For rank 1 and n = 9 this gives 1, 2, ..., 8, 0. Two ranks hold the same values when their
  // numbers differ by a multiple of n.
  std::vector<int32_t> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = (rank + i) % n;
  return p;
}

// The tests below give ranks 0, 1 and 2 their own parts, so with fewer ranks some expected
// outcomes could not arise.
TEST(IslandTransport, JobHasAtLeastThreeRanks) { EXPECT_GE(island_world_get().size, 3); }

TEST(IslandVote, EveryRankGoingOnGoesOnAndComparesShapes) {
  const zelka::island_world w = island_world_get();
  const zelka::vote_outcome same = zelka::island_vote(false, 0, {10, 20, 30, 40});
  EXPECT_TRUE(same.go);
  EXPECT_TRUE(same.same_shape);
  // Rank 2 alone passes 31 where the others pass 30. Every rank must see the mismatch, also those
  // that agree with rank 0, and the mismatch by itself does not clear go.
  const zelka::vote_outcome differ = zelka::island_vote(false, 0, {10, 20, 30 + (w.rank == 2 ? 1 : 0), 40});
  EXPECT_TRUE(differ.go);
  EXPECT_FALSE(differ.same_shape);
}

TEST(IslandVote, TheLowestRankWithTheHighestStatusReports) {
  const zelka::island_world w = island_world_get();
  struct row {
    const char* what;
    bool stop[3];
    int status[3];
    int reporter;
    int status_out;
  };
  // Status is compared before rank: in the fourth row rank 0 stops with 0 and rank 2 with 1, so
  // rank 2 reports. Rank number only settles ties, as in the last row, where all have 0 and rank 0
  // reports.
  const row rows[] = {
      {"one rank fails", {false, true, false}, {0, 1, 0}, 1, 1},
      {"two ranks fail: the lower reports", {false, true, true}, {0, 1, 1}, 1, 1},
      {"rank 0 fails with the others", {true, true, true}, {1, 1, 1}, 0, 1},
      {"a failure wins over a help text", {true, false, true}, {0, 0, 1}, 2, 1},
      {"every rank shows the help text", {true, true, true}, {0, 0, 0}, 0, 0},
  };
  for (const row& r : rows) {
    // Ranks beyond the third go on.
    const bool stop = w.rank < 3 && r.stop[w.rank];
    // Status 0 from the further ranks cannot beat a failure, and in the last row it ties with rank
    // 0, which is lower. The outcome is therefore the same for any job of three ranks or more.
    const zelka::vote_outcome v = zelka::island_vote(stop, w.rank < 3 ? r.status[w.rank] : 0, {1, 1, 1, 1});
    EXPECT_FALSE(v.go) << r.what;
    EXPECT_EQ(v.reporter, r.reporter) << r.what;
    EXPECT_EQ(v.status, r.status_out) << r.what;
  }
}

TEST(IslandMeet, TheBestFitnessWinsAndItsPermutationReachesEveryRank) {
  const zelka::island_world w = island_world_get();
  constexpr int n = 9;
  // Rank 1 holds the best fitness.
  std::vector<int32_t> perm = rank_permutation(w.rank, n);
  zelka::migration_cost cost;
  zelka::meeting_offer offer;
  // The winner is not rank 0, so a permutation sent from a fixed root 0 would fail the test.
  offer.fitness = w.rank == 1 ? 0.75f : 0.25f;
  // Elapsed time and rate rise with the rank, so the agreed values are those of the last rank:
  // with three ranks, 3.0 and 1.5. The slowest island sets the clock for all.
  offer.elapsed = 1.0 + w.rank;
  offer.seconds_per_generation = 0.5 * (w.rank + 1);
  offer.mean_score = 0.5;
  offer.wants_stop = false;
  const zelka::meeting_outcome out = zelka::island_meet(offer, perm, cost);
  EXPECT_EQ(out.winner, 1);
  EXPECT_EQ(out.fitness, 0.75f);
  EXPECT_FALSE(out.stop);
  EXPECT_EQ(out.elapsed, 1.0 + (w.size - 1));
  EXPECT_EQ(out.seconds_per_generation, 0.5 * w.size);
  EXPECT_DOUBLE_EQ(out.mean_score, 0.5);
  // The permutation is replaced in place on every rank; rank 1 keeps its own.
  EXPECT_EQ(perm, rank_permutation(1, n));
  EXPECT_EQ(cost.meetings, 1);
  // For n = 9 this is 76 bytes: a fixed 40 and four for each int32_t of the permutation.
  EXPECT_EQ(cost.bytes, 40 + 4 * n);
  EXPECT_GE(cost.reduce_seconds, 0.0);
  EXPECT_GE(cost.broadcast_seconds, 0.0);
}

TEST(IslandMeet, EqualFitnessGoesToTheLowestRankAndNanCountsAsTheLowest) {
  const zelka::island_world w = island_world_get();
  constexpr int n = 5;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row {
    const char* what;
    float fitness[3];  // of ranks 0, 1, 2; further ranks offer 0
    int winner;
    float agreed;
  };
  const row rows[] = {
      {"ties go to the lowest rank", {0.5f, 0.9f, 0.9f}, 1, 0.9f},
      {"all equal: rank 0", {0.3f, 0.3f, 0.3f}, 0, 0.3f},
      {"a nan never wins", {nan, 0.1f, nan}, 1, 0.1f},
      {"an infinity wins",
       {0.2f, std::numeric_limits<float>::infinity(), 0.9f},
       1,
       std::numeric_limits<float>::infinity()},
  };
  for (const row& r : rows) {
    // Built anew for each row, since the meeting before has overwritten it with the winner's.
    std::vector<int32_t> perm = rank_permutation(w.rank, n);
    zelka::migration_cost cost;
    zelka::meeting_offer offer;
    // The 0 of further ranks lies below the winning fitness of every row, the smallest being 0.1,
    // so extra ranks never change the winner.
    offer.fitness = w.rank < 3 ? r.fitness[w.rank] : 0.0f;
    const zelka::meeting_outcome out = zelka::island_meet(offer, perm, cost);
    EXPECT_EQ(out.winner, r.winner) << r.what;
    EXPECT_EQ(out.fitness, r.agreed) << r.what;
    EXPECT_EQ(perm, rank_permutation(r.winner, n)) << r.what;
  }
}

TEST(IslandMeet, OneRankWantingToStopStopsEveryRank) {
  const zelka::island_world w = island_world_get();
  std::vector<int32_t> perm = rank_permutation(w.rank, 3);
  zelka::migration_cost cost;
  zelka::meeting_offer offer;
  // Only rank 2 asks, yet each rank checks that its own outcome says stop.
  offer.wants_stop = w.rank == 2;
  EXPECT_TRUE(zelka::island_meet(offer, perm, cost).stop);
  offer.wants_stop = false;
  // A stop is not remembered: the next meeting depends on its own offers alone. The same cost
  // object is passed again, so its meeting count adds up to 2.
  EXPECT_FALSE(zelka::island_meet(offer, perm, cost).stop);
  EXPECT_EQ(cost.meetings, 2);
}

TEST(IslandGather, RankZeroReceivesEveryRanksValuesInRankOrder) {
  const zelka::island_world w = island_world_get();
  // Each rank gives two values, so those of rank r land at 2r and 2r + 1: rank 2 gives 20 and -2
  // at indexes 4 and 5.
  const std::vector<double> values = zelka::island_gather({10.0 * w.rank, -1.0 * w.rank});
  if (w.rank == 0) {
    ASSERT_EQ(values.size(), 2 * static_cast<std::size_t>(w.size));
    for (int r = 0; r < w.size; ++r) {
      EXPECT_EQ(values[2 * static_cast<std::size_t>(r)], 10.0 * r);
      EXPECT_EQ(values[2 * static_cast<std::size_t>(r) + 1], -1.0 * r);
    }
  } else {
    EXPECT_TRUE(values.empty());
  }
  // Stands outside the branch because every rank takes part and every rank gets the maximum, 2 in
  // a job of three.
  EXPECT_EQ(zelka::island_max(static_cast<double>(w.rank)), static_cast<double>(w.size - 1));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A local of main, so it lives through the tests and the reduction below and is destroyed only
  // on return.
  zelka::island_mpi mpi(&argc, &argv);
  const zelka::island_world w = island_world_get();
  if (w.rank != 0) {
    // Only rank 0 prints; every rank runs every test, since each test is collective.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    // Release hands the printer's ownership to the caller, so it must be deleted here.
    delete listeners.Release(listeners.default_result_printer());
  }
  const int failed = RUN_ALL_TESTS() != 0 ? 1 : 0;
  int any_failed = 0;
  // With results 0, 1, 0 every rank receives 1, so all ranks exit with the same code. Every rank
  // has to reach this call, whether its tests passed or not.
  MPI_Allreduce(&failed, &any_failed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  // Needed only when rank 0 itself passed: its printer then shows success although the job fails.
  if (w.rank == 0 && any_failed && !failed) std::fputs("a test failed on another rank\n", stderr);
  return any_failed;
}
