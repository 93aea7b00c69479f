// Tests of the run's worker pool: every task once, per-worker identities, reuse over many phases,
// and the failure to start a worker.
#include "common/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/support.hpp"
#include "support/thread_limit.hpp"

using namespace zelka;

namespace {

TEST(WorkerPool, RunsEveryTaskExactlyOnceOnAWorkerOfThePool) {
  for (int32_t threads : {1, 2, 5, 15}) {
    worker_pool pool(threads);
    EXPECT_EQ(pool.size(), threads);
    for (int32_t tasks : {0, 1, 3, 100, 1000}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(tasks));
      std::atomic<bool> worker_in_range{true};
      pool.run(tasks, [&](int32_t task, int32_t worker) {
        runs[static_cast<std::size_t>(task)].fetch_add(1);
        if (worker < 0 || worker >= threads) worker_in_range = false;
      });
      for (int32_t t = 0; t < tasks; ++t) ASSERT_EQ(runs[static_cast<std::size_t>(t)].load(), 1) << t;
      EXPECT_TRUE(worker_in_range);
    }
  }
}

TEST(WorkerPool, NeverRunsTwoTasksOfOneWorkerAtOnce) {
  worker_pool pool(6);
  std::vector<std::atomic<int>> inside(6);
  std::atomic<bool> overlap{false};
  pool.run(600, [&](int32_t, int32_t worker) {
    if (inside[static_cast<std::size_t>(worker)].fetch_add(1) != 0) overlap = true;
    std::this_thread::yield();
    inside[static_cast<std::size_t>(worker)].fetch_sub(1);
  });
  EXPECT_FALSE(overlap) << "a worker's scratch is never shared";
}

TEST(WorkerPool, OnOneWorkerRunsTheTasksInOrderOnTheCallingThread) {
  worker_pool pool(1);
  std::vector<int32_t> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool on_caller = true;
  pool.run(5, [&](int32_t task, int32_t worker) {
    order.push_back(task);
    on_caller = on_caller && worker == 0 && std::this_thread::get_id() == caller;
  });
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(on_caller);
}

TEST(WorkerPool, RunEachRunsOnEveryWorkerOnceAndAtTheSameTime) {
  for (int32_t threads : {1, 4}) {
    worker_pool pool(threads);
    std::mutex m;
    std::multiset<int32_t> seen;
    std::set<std::thread::id> ids;
    std::atomic<int32_t> arrived{0};
    pool.run_each([&](int32_t worker) {
      // Every worker waits for all the others: they only all arrive when they run together.
      arrived.fetch_add(1);
      while (arrived.load() < threads) std::this_thread::yield();
      const std::lock_guard<std::mutex> lock(m);
      seen.insert(worker);
      ids.insert(std::this_thread::get_id());
    });
    std::multiset<int32_t> expected;
    for (int32_t k = 0; k < threads; ++k) expected.insert(k);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(threads));
  }
}

TEST(WorkerPool, KeepsItsThreadsOverManyPhases) {
  worker_pool pool(4);
  std::mutex m;
  std::set<std::thread::id> ids;
  std::atomic<int64_t> sum{0};
  for (int phase = 0; phase < 2000; ++phase) {
    pool.run(7, [&](int32_t task, int32_t) {
      sum.fetch_add(task);
      const std::lock_guard<std::mutex> lock(m);
      ids.insert(std::this_thread::get_id());
    });
  }
  EXPECT_EQ(sum.load(), 2000 * 21);
  EXPECT_LE(ids.size(), 4u) << "no thread is started after the first phase";
}

// Workers take a phase without the lock while they watch for it, and sleep when the gap is longer:
// phases of both kinds back to back, after gaps shorter and longer than the watch, each with its
// own body and counters that end with it, so that a task run twice, in the wrong phase or through
// an ended phase's body shows.
TEST(WorkerPool, RunsEveryTaskOfEveryPhaseOnceAfterShortAndLongGaps) {
  worker_pool pool(5);
  const std::chrono::microseconds gaps[] = {std::chrono::microseconds(0), std::chrono::microseconds(50),
                                            std::chrono::microseconds(1500)};
  for (int phase = 0; phase < 300; ++phase) {
    if (phase % 7 == 3) std::this_thread::sleep_for(gaps[(phase / 7) % 3]);
    if (phase % 5 == 4) {
      std::vector<std::atomic<int>> ran(5);
      pool.run_each([&ran](int32_t worker) { ran[static_cast<std::size_t>(worker)].fetch_add(1); });
      for (int32_t k = 0; k < 5; ++k) ASSERT_EQ(ran[static_cast<std::size_t>(k)].load(), 1) << phase;
      continue;
    }
    const int32_t tasks = 1 + (phase * 13) % 40;
    std::vector<std::atomic<int>> ran(static_cast<std::size_t>(tasks));
    pool.run(tasks, [&ran](int32_t task, int32_t) { ran[static_cast<std::size_t>(task)].fetch_add(1); });
    for (int32_t t = 0; t < tasks; ++t) ASSERT_EQ(ran[static_cast<std::size_t>(t)].load(), 1) << phase << " " << t;
  }
}

TEST(WorkerPoolDeathTest, ReportsAWorkerThatCannotStartAfterJoiningTheStartedOnes) {
  if (!zt::address_limit_usable) GTEST_SKIP() << "address-space limits do not mix with sanitizers";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        worker_pool pool(3);
        // Room for the stack of worker 0 only: worker 1 cannot start.
        if (!zt::allow_only_thread_stacks(1)) std::_Exit(3);
        const int status = zt::exit_status_of([&] { pool.run(3, [](int32_t, int32_t) {}); });
        std::fflush(nullptr);
        std::_Exit(status);
      },
      testing::ExitedWithCode(1), "Error creating thread 1\\. Too many threads\\?");
}

}  // namespace
