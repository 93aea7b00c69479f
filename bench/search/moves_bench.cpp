// Moves per second of the two exact move paths on one core: today's move_exchange + move_undo (the
// slow twin, which applies every move and undoes the rejected ones) against the fast delta, which
// only computes the change and applies the accepted share. Both climb by the same rule (a move is
// kept when the S3 fitness does not drop) from the same random alignment; BM_ratio runs both in
// one iteration and reports their ratio.
// Pairs: yeast -> human when the networks are found (ppi_pair), else the synthetic PPI-sized pair;
// and a known-answer pair (G and G with 10% more interactions) made from the first pair's G.
// BM_old and BM_new also run on every core at once (threads:<nproc>), as the polish does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

#include "search/annealer.hpp"
#include "search/delta_state.hpp"
#include "search/local_search.hpp"
#include "search/moves.hpp"
#include "support/synthetic.hpp"

namespace {

using namespace zelka;

// One pair with its index, context and random start.
struct bench_pair {
  zb::network_pair networks;
  std::shared_ptr<const pair_index> index;
  carrier settings;
  std::unique_ptr<search_context> context;
  std::unique_ptr<search_context> hashed_context;  // the same with the hashed adjacency form
  std::vector<int32_t> start;

  explicit bench_pair(zb::network_pair pair) : networks(std::move(pair)) {
    settings.measure = edge_measure::s3;
    index = pair_index_build(*networks.G, *networks.H);
    context = search_context_build(*index, settings);
    hashed_context = search_context_build(*index, settings, 0);
    std::mt19937_64 rng(7);
    auto a = zb::random_alignment(*networks.G, *networks.H, rng);
    start = a->perm->values;
  }
};

struct bench_inputs {
  std::unique_ptr<bench_pair> real;   // yeast -> human or the synthetic pair
  std::unique_ptr<bench_pair> known;  // known-answer pair from the first pair's G
  bool ppi = false;

  bench_inputs() {
    zb::network_pair pair = zb::ppi_pair();
    ppi = pair.G != nullptr;
    if (!ppi) pair = zb::synthetic_pair(1.0, 1);
    zb::network_pair known = zb::known_answer_pair(*pair.G, 0.1, 3);
    real = std::make_unique<bench_pair>(std::move(pair));
    this->known = std::make_unique<bench_pair>(std::move(known));
  }
};

const bench_inputs& inputs() {
  static const bench_inputs shared;
  return shared;
}

const bench_pair& pair_of(int64_t which) { return which == 0 ? *inputs().real : *inputs().known; }

// The slow path: apply, score, undo the rejected moves.
struct old_path {
  permutation perm;
  move_state state;
  worker_random rng{11};
  float current = 0.0f;
  int64_t accepted = 0;

  explicit old_path(const bench_pair& p) {
    perm.values = p.start;
    perm.degree = static_cast<int32_t>(p.start.size());
    move_state_init(state, *p.index, p.settings, perm);
    current = move_fitness(state);
  }
  void run(int64_t moves) {
    for (int64_t k = 0; k < moves; ++k) {
      int32_t i = 0;
      int32_t j = 0;
      move_pick(state, rng, &i, &j);
      const move_delta d = move_exchange(state, i, j);
      const float next = move_fitness(state);
      if (next >= current) {
        current = next;
        ++accepted;
      } else {
        move_undo(state, i, j, d);
      }
    }
  }
};

// The fast path: the change without the move, the move only when kept. Kernel: the annealer's
// choice (search_kernel_choose), or forced to the bit matrix, the hashed set or the marks.
enum class kernel_choice { chosen, matrix, hashed, marks };

struct new_path {
  annealer chain;
  int64_t accepted = 0;
  kernel_choice kernel;

  explicit new_path(const bench_pair& p, kernel_choice k = kernel_choice::chosen) : kernel(k) {
    // The old picker's proportions: half guided, the rest a uniform position (a swap or a move
    // onto an unused vertex by their shares of H's vertices).
    const double share = static_cast<double>(p.networks.G->vertex_count) / p.networks.H->vertex_count;
    move_mix mix;
    mix.swap = 0.5 * share;
    mix.unused = 0.5 * (1.0 - share);
    mix.guided = 0.5;
    annealer_start(chain, k == kernel_choice::hashed ? *p.hashed_context : *p.context, mix, p.start, 11);
    if (kernel == kernel_choice::chosen)
      kernel = chain.kernel == search_kernel::marks ? kernel_choice::marks : kernel_choice::matrix;
  }
  void run(int64_t moves) {
    const target_adjacency& adjacency = chain.state.context->adjacency;
    if (kernel == kernel_choice::marks) {
      run_with(delta_kernel::marked_rows(chain.state), moves);
    } else if (adjacency.dense) {
      run_with(delta_kernel::dense_rows(adjacency), moves);
    } else {
      run_with(delta_kernel::hashed_rows(adjacency), moves);
    }
  }
  template <class Rows>
  void run_with(const Rows& rows, int64_t moves) {
    delta_state& s = chain.state;
    for (int64_t k = 0; k < moves; ++k) {
      int32_t i = 0;
      int32_t j = 0;
      pick_move(s, chain.picker, chain.rng, &i, &j);
      const move_change change = delta_kernel::change_of(s, rows, i, j);
      const float next = delta_fitness_after(s, change);
      if (next >= chain.current) {
        delta_apply(s, i, j, change);
        chain.current = next;
        ++accepted;
      }
    }
  }
};

const char* kernel_name(kernel_choice k) {
  switch (k) {
    case kernel_choice::matrix:
      return "matrix";
    case kernel_choice::hashed:
      return "hashed";
    case kernel_choice::marks:
      return "marks";
    default:
      return "chosen";
  }
}

void label(benchmark::State& state, const bench_pair& p, const char* kernel = nullptr) {
  const bool real = &p == inputs().real.get();
  std::string text = real ? (inputs().ppi ? "yeast->human" : "synthetic G->H") : "known-answer G->G+10%";
  if (kernel != nullptr) {
    text += ' ';
    text += kernel;
  }
  state.SetLabel(text);
  state.counters["V(G)"] = benchmark::Counter(p.networks.G->vertex_count, benchmark::Counter::kAvgThreads);
  state.counters["V(H)"] = benchmark::Counter(p.networks.H->vertex_count, benchmark::Counter::kAvgThreads);
}

void BM_old(benchmark::State& state) {
  const bench_pair& p = pair_of(state.range(0));
  old_path path(p);
  int64_t moves = 0;
  for (auto _ : state) {
    path.run(1000);
    moves += 1000;
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["accepted"] = benchmark::Counter(
      static_cast<double>(path.accepted) / static_cast<double>(moves), benchmark::Counter::kAvgThreads);
  label(state, p);
}

void BM_new(benchmark::State& state) {
  const bench_pair& p = pair_of(state.range(0));
  new_path path(p, static_cast<kernel_choice>(state.range(1)));
  int64_t moves = 0;
  for (auto _ : state) {
    path.run(1000);
    moves += 1000;
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["accepted"] = benchmark::Counter(
      static_cast<double>(path.accepted) / static_cast<double>(moves), benchmark::Counter::kAvgThreads);
  label(state, p, kernel_name(path.kernel));
}

// Both paths in one iteration, timed apart: old and new moves per second and their ratio.
void BM_ratio(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const bench_pair& p = pair_of(state.range(0));
  old_path slow(p);
  new_path fast(p);
  constexpr int64_t old_moves = 50000;
  constexpr int64_t new_moves = 500000;
  double old_seconds = 0.0;
  double new_seconds = 0.0;
  for (auto _ : state) {
    const clock::time_point a = clock::now();
    slow.run(old_moves);
    const clock::time_point b = clock::now();
    fast.run(new_moves);
    const clock::time_point c = clock::now();
    old_seconds += std::chrono::duration<double>(b - a).count();
    new_seconds += std::chrono::duration<double>(c - b).count();
  }
  const auto n = static_cast<double>(state.iterations());
  const double old_rate = n * old_moves / old_seconds;
  const double new_rate = n * new_moves / new_seconds;
  state.counters["old_moves/s"] = old_rate;
  state.counters["new_moves/s"] = new_rate;
  state.counters["ratio"] = new_rate / old_rate;
  label(state, p, kernel_name(fast.kernel));
}

// One core, and every core at once (each thread its own path on the shared networks; moves/s
// summed over the threads per second of wall time).
BENCHMARK(BM_old)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->ThreadPerCpu();
// Second argument: 0 the annealer's kernel, 1 the bit matrix, 2 the hashed set, 3 the marks.
BENCHMARK(BM_new)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_new)->ArgsProduct({{0, 1}, {0}})->Unit(benchmark::kMicrosecond)->UseRealTime()->ThreadPerCpu();
BENCHMARK(BM_ratio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
