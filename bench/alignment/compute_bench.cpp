// Scoring throughput of alignment_compute on a PPI-sized synthetic pair, and its allocations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "alignment/compute.hpp"
#include "support/synthetic.hpp"

using namespace zelka;

namespace {

// Allocations through the global operator new (the scoring's own and the sparse library's).
long allocations = 0;

void* counted_allocation(std::size_t size) {
  ++allocations;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// One PPI-sized pair at scale 1 and a pool of random alignments, built once per process.
struct scoring_inputs {
  zb::network_pair pair = zb::synthetic_pair(1.0, 1);
  std::vector<std::unique_ptr<alignment>> alignments;
  carrier settings;

  scoring_inputs() {
    std::mt19937_64 rng(7);
    for (int k = 0; k < 64; ++k) alignments.push_back(zb::random_alignment(*pair.G, *pair.H, rng));
    settings.measure = edge_measure::s3;
  }
};

const scoring_inputs& inputs() {
  static const scoring_inputs shared;
  return shared;
}

void report(benchmark::State& state, long allocations_in_loop) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["alignments/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["allocs/scoring"] = static_cast<double>(allocations_in_loop) / n;
  state.counters["V(H)"] = inputs().pair.H->vertex_count;
  state.counters["E(H)"] = inputs().pair.H->edge_count;
  state.counters["V(G)"] = inputs().pair.G->vertex_count;
  state.counters["E(G)"] = inputs().pair.G->edge_count;
}

using scoring_function = void (*)(alignment&, const carrier&, compute_aux_space&);

// One complete scoring (counts, S3, fitness) of a random alignment by the given path.
void score_loop(benchmark::State& state, scoring_function score) {
  const scoring_inputs& in = inputs();
  auto space = compute_aux_space_malloc(*in.pair.G, *in.pair.H);
  score(*in.alignments[0], in.settings, *space);  // the first scoring, not counted
  std::size_t next = 0;
  const long before = allocations;
  for (auto _ : state) {
    alignment& a = *in.alignments[next];
    next = (next + 1) % in.alignments.size();
    score(a, in.settings, *space);
    benchmark::DoNotOptimize(a.score);
  }
  report(state, allocations - before);
}

// The scoring a run uses: exact counts from the shared pair index.
void BM_alignment_compute(benchmark::State& state) { score_loop(state, alignment_compute); }
BENCHMARK(BM_alignment_compute)->Unit(benchmark::kMicrosecond);

// The reference: counts read off the composite graph built for every scoring.
void BM_alignment_compute_composite(benchmark::State& state) {
  score_loop(state, alignment_compute_composite);
}
BENCHMARK(BM_alignment_compute_composite)->Unit(benchmark::kMicrosecond);

// For comparison: the same composite graph built by Eigen's setFromTriplets, then counted.
void BM_alignment_compute_with_set_from_triplets(benchmark::State& state) {
  const scoring_inputs& in = inputs();
  auto space = compute_aux_space_malloc(*in.pair.G, *in.pair.H);
  std::size_t next = 0;
  long in_loop = 0;
  for (auto _ : state) {
    const alignment& a = *in.alignments[next];
    next = (next + 1) % in.alignments.size();
    alignment_composite_graph(a, *space);
    const long before = allocations;
    space->adjacency.setZero();
    space->adjacency.setFromTriplets(space->triplets.begin(), space->triplets.end());
    in_loop += allocations - before;
    int32_t conserved = 0;
    int32_t union_count = 0;
    alignment_edges_preserved(space->adjacency, space->image_marks, a, &conserved, &union_count);
    benchmark::DoNotOptimize(conserved);
    benchmark::DoNotOptimize(union_count);
  }
  report(state, in_loop);
}
BENCHMARK(BM_alignment_compute_with_set_from_triplets)->Unit(benchmark::kMicrosecond);

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
