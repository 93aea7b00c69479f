// Moves per second per thread of the multiple engine against the pairwise engine on the same
// networks: yeast (or, without the PPI networks, the synthetic pair's G) and three copies with 5%,
// 10% and 15% more random interactions. BM_pairwise anneals yeast -> yeast+5% with the pairwise
// annealer, BM_multi anneals all four with the multiple chain (one network's move at a time, each
// move's change checked against the three other networks), both with the polish's move mix at the
// temperature that accepts 1% of the worsening moves sampled from their random start; BM_ratio runs
// both in one iteration and reports multi / pairwise. A move's work grows with the k - 1 other
// networks, so the target is a ratio of at least 1 / (k - 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

#include "multi/multi_chain.hpp"
#include "search/annealer.hpp"
#include "search/search_context.hpp"
#include "support/synthetic.hpp"

namespace {

using namespace zelka;

struct bench_networks {
  std::vector<std::unique_ptr<graph>> owned;
  std::vector<const graph*> networks;
  bool ppi = false;
  // The pairwise engine on the first two.
  std::shared_ptr<const pair_index> index;
  carrier settings;
  std::unique_ptr<search_context> context;
  std::vector<int32_t> pair_start;
  // The multiple engine on all four.
  std::unique_ptr<multi_model> model;
  multi_alignment multi_start;

  bench_networks() {
    zb::network_pair pair = zb::ppi_pair();
    ppi = pair.G != nullptr;
    if (!ppi) pair = zb::synthetic_pair(1.0, 1);
    const graph& yeast = *pair.G;
    owned.push_back(std::move(pair.G));
    for (const auto& [share, seed] : {std::pair{0.05, 1}, std::pair{0.10, 2}, std::pair{0.15, 3}})
      owned.push_back(std::move(zb::known_answer_pair(yeast, share, static_cast<uint64_t>(seed)).H));
    for (const auto& g : owned) networks.push_back(g.get());
    settings.measure = edge_measure::s3;
    index = pair_index_build(*networks[0], *networks[1]);
    context = search_context_build(*index, settings);
    std::mt19937_64 rng(7);
    pair_start = zb::random_alignment(*networks[0], *networks[1], rng)->perm->values;
    model = multi_model_build(networks, multi_default_slots(networks), edge_measure::s3, 1.0f, {});
    search_random draws(7);
    multi_start = multi_alignment_random(*model, draws);
  }
};

const bench_networks& inputs() {
  static const bench_networks shared;
  return shared;
}

constexpr double acceptance = 0.01;

struct pairwise_path {
  annealer chain;
  double temperature = 0.0;
  explicit pairwise_path(const bench_networks& b) {
    annealer_start(chain, *b.context, move_mix{}, b.pair_start, 11);
    search_random rng(12);
    temperature = temperature_for_acceptance(sample_losses(chain.state, chain.picker, rng, 20000), acceptance);
  }
  void run(int64_t moves) { annealer_run(chain, temperature, temperature, moves, {}); }
};

struct multi_path {
  multi_chain chain;
  double temperature = 0.0;
  explicit multi_path(const bench_networks& b) {
    multi_chain_start(chain, *b.model, move_mix{}, b.multi_start, 11);
    search_random rng(12);
    temperature = temperature_for_acceptance(
        multi_sample_losses(chain.state, chain.picker, rng, 20000, chain.change), acceptance);
  }
  void run(int64_t moves) { multi_chain_run(chain, temperature, temperature, moves, {}); }
};

void label(benchmark::State& state) {
  state.SetLabel(inputs().ppi ? "yeast and three noisy copies" : "synthetic G and three noisy copies");
  state.counters["V"] = benchmark::Counter(inputs().networks[0]->vertex_count, benchmark::Counter::kAvgThreads);
}

template <class Path>
void run_path(benchmark::State& state) {
  Path path(inputs());
  int64_t moves = 0;
  for (auto _ : state) {
    path.run(10000);
    moves += 10000;
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["accepted"] = benchmark::Counter(
      static_cast<double>(path.chain.counts.accepted) / static_cast<double>(path.chain.counts.moves),
      benchmark::Counter::kAvgThreads);
  label(state);
}

void BM_pairwise(benchmark::State& state) { run_path<pairwise_path>(state); }
void BM_multi(benchmark::State& state) { run_path<multi_path>(state); }

// Both engines in one iteration, timed apart: their moves per second and the ratio.
void BM_ratio(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  pairwise_path pairwise(inputs());
  multi_path multi(inputs());
  constexpr int64_t moves = 200000;
  double pairwise_seconds = 0.0;
  double multi_seconds = 0.0;
  for (auto _ : state) {
    const clock::time_point a = clock::now();
    pairwise.run(moves);
    const clock::time_point b = clock::now();
    multi.run(moves);
    const clock::time_point c = clock::now();
    pairwise_seconds += std::chrono::duration<double>(b - a).count();
    multi_seconds += std::chrono::duration<double>(c - b).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["pairwise_moves/s"] = n * moves / pairwise_seconds;
  state.counters["multi_moves/s"] = n * moves / multi_seconds;
  state.counters["ratio"] = pairwise_seconds / multi_seconds;
  label(state);
}

// One core, and every core at once (each thread its own chain on the shared networks).
BENCHMARK(BM_pairwise)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->ThreadPerCpu();
BENCHMARK(BM_multi)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->ThreadPerCpu();
BENCHMARK(BM_ratio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
