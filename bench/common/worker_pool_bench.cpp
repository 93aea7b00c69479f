// The cost of one phase without work: the run's worker pool (threads started once) against
// threads started and joined for every phase, at T = nproc.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/worker_pool.hpp"

using namespace zelka;

namespace {

int32_t hardware_threads() {
  const auto n = static_cast<int32_t>(std::thread::hardware_concurrency());
  return n > 1 ? n : 2;
}

// One phase of T tasks on the pool, as the breeding phase hands out its slices.
void BM_pool_phase(benchmark::State& state) {
  const int32_t threads = hardware_threads();
  worker_pool pool(threads);
  std::atomic<int64_t> sum{0};
  for (auto _ : state) pool.run_each([&sum](int32_t worker) { sum.fetch_add(worker); });
  benchmark::DoNotOptimize(sum.load());
  state.counters["T"] = threads;
  state.counters["phases/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_pool_phase)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same phase with T threads started and joined, as every phase did before the pool.
void BM_thread_phase(benchmark::State& state) {
  const int32_t threads = hardware_threads();
  std::atomic<int64_t> sum{0};
  for (auto _ : state) {
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int32_t k = 0; k < threads; ++k) workers.emplace_back([&sum, k] { sum.fetch_add(k); });
    for (std::thread& w : workers) w.join();
  }
  benchmark::DoNotOptimize(sum.load());
  state.counters["T"] = threads;
  state.counters["phases/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_thread_phase)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
