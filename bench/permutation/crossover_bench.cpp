// Speed of one cycle crossover (children bred per second) and its allocations per child.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>
#include <vector>

#include "permutation/cycle.hpp"
#include "permutation/permutation.hpp"
#include "permutation/random.hpp"

using namespace zelka;

// Every allocation through operator new is counted, so the benchmark can report those made while
// breeding (the target is none: the scratch record is made once per worker).
namespace {
std::atomic<long> allocation_count{0};

void* counted_allocation(std::size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

std::unique_ptr<permutation> random_permutation(int32_t n, std::mt19937& rng) {
  auto p = permutation_calloc(n);
  std::shuffle(p->values.begin(), p->values.end(), rng);
  return p;
}

// One child per iteration from two fixed parents, drawing from a breeding worker's generator:
// range(0) elements, range(1) 0 for the plain crossover (tensor) and 1 for tensor_in_place,
// range(2) 0 for independent random parents (the first generations) and k > 0 for a second parent
// k exchanges away from the first (a converged population).
void BM_Crossover(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const bool in_place = state.range(1) != 0;
  const auto exchanges = static_cast<int32_t>(state.range(2));
  std::mt19937 rng(20240611);
  const auto f = random_permutation(n, rng);
  auto s = random_permutation(n, rng);
  if (exchanges > 0) {
    s->values = f->values;
    for (int32_t k = 0; k < exchanges; ++k)
      std::swap(s->values[rng() % static_cast<uint32_t>(n)], s->values[rng() % static_cast<uint32_t>(n)]);
  }
  auto child = permutation_calloc(n);
  auto space = tensor_aux_space_malloc(n);
  worker_random source(7);
  const long before = allocation_count.load();
  for (auto _ : state) {
    if (in_place)
      tensor_in_place(*child, *f, *s, *space, source);
    else
      tensor(*child, *f, *s, *space, source);
    benchmark::DoNotOptimize(child->values.data());
    benchmark::ClobberMemory();
  }
  const long allocations = allocation_count.load() - before;
  state.counters["children/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/child"] =
      static_cast<double>(allocations) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// The decomposition alone, with the scratch flags and with flags allocated on every call.
void BM_CycleDecomposition(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const bool own_flags = state.range(1) != 0;
  std::mt19937 rng(5);
  const auto p = random_permutation(n, rng);
  auto c = cycle_representation_calloc(n);
  std::vector<uint8_t> visited(static_cast<std::size_t>(n));
  for (auto _ : state) {
    if (own_flags)
      cycle_decomposition(*c, *p);
    else
      cycle_decomposition(*c, *p, visited);
    benchmark::DoNotOptimize(c->values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Crossover)
    ->ArgsProduct({{9000, 10000}, {0, 1}, {0}})
    ->ArgsProduct({{9143}, {0, 1}, {0, 100}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CycleDecomposition)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
