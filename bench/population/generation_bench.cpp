// One generation of the genetic algorithm on a PPI-sized synthetic pair: at T = 1 and T = nproc,
// the speed-up, and the share of each phase (breeding, scoring, rotation and ranking) at T = 1.
//
// The population is small by default so that the ctest run stays quick; the full setting is
// ZELKA_BENCH_POPULATION=1000 (E = P / 2). ZELKA_BENCH_SCALE scales the network pair (default 1).
// ZELKA_BENCH_SOURCE and ZELKA_BENCH_TARGET name real network files to use instead of the
// synthetic pair (yeast onto human: the figures of doc/benchmarks.md), read with their first line
// skipped when ZELKA_BENCH_SKIP_HEADER=1. ZELKA_BENCH_THREADS sets the threaded run's T (default:
// the hardware's count). bench/population/scaling.sh runs it beside the machine's own ceiling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/readers.hpp"
#include "population/initial.hpp"
#include "population/step.hpp"
#include "support/synthetic.hpp"

using namespace zelka;

namespace {

double env_number(const char* name, double fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  const double value = std::atof(text);
  return value > 0 ? value : fallback;
}

int32_t population_size() { return static_cast<int32_t>(env_number("ZELKA_BENCH_POPULATION", 40)); }

const zb::network_pair& pair() {
  static const zb::network_pair shared = [] {
    const char* source = std::getenv("ZELKA_BENCH_SOURCE");
    const char* target = std::getenv("ZELKA_BENCH_TARGET");
    if (source == nullptr || target == nullptr)
      return zb::synthetic_pair(env_number("ZELKA_BENCH_SCALE", 1.0), 1);
    graph_read_options options;
    const char* skip = std::getenv("ZELKA_BENCH_SKIP_HEADER");
    options.skip_header = skip != nullptr && std::string(skip) == "1";
    zb::network_pair read;
    read.G = graph_read(source, options);
    read.H = graph_read(target, options);
    return read;
  }();
  return shared;
}

const carrier& s3() {
  static const carrier settings{edge_measure::s3, 0, 1.0f, {}};
  return settings;
}

// A freshly ranked random population with fixed seeds, for T workers.
std::unique_ptr<population> first_generation(int32_t threads) {
  const int32_t P = population_size();
  std::srand(1);
  return population_random(s3(), P, P / 2, *pair().G, *pair().H, threads);
}

// Wall time of one generation at T = 1, for the speed-up of the threaded runs.
double single_thread_seconds = 0.0;

void add_sizes(benchmark::State& state, const population& pop) {
  state.counters["P"] = pop.size;
  state.counters["E"] = pop.elite;
  state.counters["V(H)"] = pair().H->vertex_count;
  state.counters["E(H)"] = pair().H->edge_count;
}

// One complete generation: breeding, rotation, scoring of the children, ranking.
void BM_generation(benchmark::State& state) {
  const auto threads = static_cast<int32_t>(state.range(0));
  auto pop = first_generation(threads);
  int32_t generation = 1;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    population_step_roulette(*pop, s3(), generation++, 1700000000u);
    benchmark::DoNotOptimize(pop->alignments[0]->score);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  if (threads == 1) single_thread_seconds = seconds;
  const auto children = static_cast<double>(pop->children) * static_cast<double>(state.iterations());
  state.counters["children/s"] = benchmark::Counter(children, benchmark::Counter::kIsRate);
  state.counters["T"] = threads;
  state.counters["us/child"] = seconds * 1e6 / static_cast<double>(std::max(pop->children, 1));
  if (threads > 1 && single_thread_seconds > 0) state.counters["speedup"] = single_thread_seconds / seconds;
  add_sizes(state, *pop);
}

void thread_counts(benchmark::internal::Benchmark* b) {
  b->Arg(1);
  const auto hardware = static_cast<int64_t>(
      env_number("ZELKA_BENCH_THREADS", static_cast<double>(std::thread::hardware_concurrency())));
  if (hardware > 1) b->Arg(hardware);
}
BENCHMARK(BM_generation)->Apply(thread_counts)->UseRealTime()->Unit(benchmark::kMillisecond);

// Where the time of a generation goes on T workers: the same phase of crossover-and-score tasks as
// the generation step (the draws made beforehand on the calling thread), each task timed apart.
// Per child: the crossover and the scoring, summed over the workers (at T > 1 against T = 1 these
// show how much slower each child runs when all workers run at once: shared caches and memory).
// Per phase, as a share of T x the phase's wall time: the workers' busy time, the time before a
// worker's first task (waking), between its tasks (claiming) and after its last task until the
// phase returns (the tail: the phase waits for its slowest worker), the time from the call to the
// first task's start and from the last task's end to the return; and the serial parts (the
// roulette's table, and the rotation with the ranking) in microseconds.
void BM_generation_profile(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const auto threads = static_cast<int32_t>(state.range(0));
  auto pop = first_generation(threads);
  const int32_t P = pop->size;
  const int32_t E = pop->elite;
  const int32_t children = pop->children;
  struct alignas(64) task_times {
    clock::time_point start, crossed, end;
    int32_t worker = 0;
  };
  std::vector<task_times> times(static_cast<std::size_t>(children));
  std::vector<population::child_plan> plans(static_cast<std::size_t>(children));
  worker_random rng(7);
  double crossover = 0, scoring = 0, busy = 0, waking = 0, claiming = 0, tail = 0, wall = 0, table_time = 0,
         ranking = 0, opening = 0, closing = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    const roulette_table table = roulette_table_fill(pop->alignments.data(), P, pop->roulette_totals.data());
    const auto t0a = clock::now();
    for (auto& plan : plans) {
      const parent_pair parents = select_parents(table, rng);
      plan = {parents.first, parents.second, rng.draw()};
    }
    const auto t1 = clock::now();
    population& p = *pop;
    pop->pool->run(children, [&](int32_t task, int32_t worker) {
      task_times& t = times[static_cast<std::size_t>(task)];
      t.worker = worker;
      t.start = clock::now();
      const population::child_plan& plan = plans[static_cast<std::size_t>(task)];
      alignment& slot = *p.alignments[static_cast<std::size_t>(P + task)];
      given_draw draw(plan.draw);
      alignment_tensor(slot, *p.alignments[plan.first], *p.alignments[plan.second], *p.tensor_spaces[worker],
                       draw, p.cached_entries);
      slot.computed = 0;
      t.crossed = clock::now();
      alignment_compute(slot, s3(), *p.compute_spaces[worker]);
      t.end = clock::now();
    });
    const auto t2 = clock::now();
    std::swap_ranges(pop->alignments.begin() + E, pop->alignments.begin() + P, pop->alignments.begin() + P);
    population_sort(*pop, s3());
    const auto t3 = clock::now();
    auto us = [](clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    std::vector<clock::time_point> first(static_cast<std::size_t>(threads), clock::time_point::max());
    std::vector<clock::time_point> last(static_cast<std::size_t>(threads), t1);
    std::vector<double> worker_busy(static_cast<std::size_t>(threads), 0.0);
    for (const task_times& t : times) {
      crossover += us(t.crossed - t.start);
      scoring += us(t.end - t.crossed);
      const auto w = static_cast<std::size_t>(t.worker);
      worker_busy[w] += us(t.end - t.start);
      first[w] = std::min(first[w], t.start);
      last[w] = std::max(last[w], t.end);
    }
    opening += us(*std::min_element(first.begin(), first.end()) - t1);
    closing += us(t2 - *std::max_element(last.begin(), last.end()));
    for (int32_t w = 0; w < threads; ++w) {
      const auto k = static_cast<std::size_t>(w);
      busy += worker_busy[k];
      if (first[k] == clock::time_point::max()) {  // a worker that got no task
        waking += us(t2 - t1);
        continue;
      }
      waking += us(first[k] - t1);
      tail += us(t2 - last[k]);
      claiming += us(last[k] - first[k]) - worker_busy[k];
    }
    wall += us(t2 - t1);
    table_time += us(t0a - t0);
    ranking += us(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  const double slots = wall * threads;
  state.counters["T"] = threads;
  state.counters["crossover_us/child"] = crossover / (n * children);
  state.counters["scoring_us/child"] = scoring / (n * children);
  state.counters["phase_us"] = wall / n;
  state.counters["first_task_us"] = opening / n;
  state.counters["after_last_us"] = closing / n;
  state.counters["table_us"] = table_time / n;
  state.counters["ranking_us"] = ranking / n;
  state.counters["busy"] = busy / slots;
  state.counters["waking"] = waking / slots;
  state.counters["claiming"] = claiming / slots;
  state.counters["tail"] = tail / slots;
  add_sizes(state, *pop);
}
BENCHMARK(BM_generation_profile)->Apply(thread_counts)->UseRealTime()->Unit(benchmark::kMillisecond);

// The phases of one generation on one thread, timed apart: breeding (selection and crossover),
// scoring of the children, and rotation plus ranking. Their shares are of the whole generation.
void BM_generation_phases(benchmark::State& state) {
  auto pop = first_generation(1);
  using clock = std::chrono::steady_clock;
  clock::duration breeding{}, scoring{}, ranking{};
  const int32_t P = pop->size;
  const int32_t E = pop->elite;
  process_random rng;
  for (auto _ : state) {
    const auto t0 = clock::now();
    const roulette_table table = roulette_table_fill(pop->alignments.data(), P, pop->roulette_totals.data());
    for (int32_t child = 0; child < P - E; ++child) {
      const parent_pair parents = select_parents(table, rng);
      alignment& slot = *pop->alignments[P + child];
      alignment_tensor(slot, *pop->alignments[parents.first], *pop->alignments[parents.second],
                       *pop->tensor_spaces[0], rng, pop->cached_entries);
      slot.computed = 0;
    }
    const auto t1 = clock::now();
    for (int32_t q = P; q < 2 * P - E; ++q)
      alignment_compute(*pop->alignments[q], s3(), *pop->compute_spaces[0]);
    const auto t2 = clock::now();
    std::swap_ranges(pop->alignments.begin() + E, pop->alignments.begin() + P, pop->alignments.begin() + P);
    population_sort(*pop, s3());  // every member is scored: this only ranks
    const auto t3 = clock::now();
    breeding += t1 - t0;
    scoring += t2 - t1;
    ranking += t3 - t2;
  }
  const double total = std::chrono::duration<double>(breeding + scoring + ranking).count();
  auto share = [&](clock::duration d) { return std::chrono::duration<double>(d).count() / total; };
  state.counters["breeding_share"] = share(breeding);
  state.counters["scoring_share"] = share(scoring);
  state.counters["rank_rotate_share"] = share(ranking);
  state.counters["rank_rotate/scoring"] =
      std::chrono::duration<double>(ranking).count() / std::chrono::duration<double>(scoring).count();
  add_sizes(state, *pop);
}
BENCHMARK(BM_generation_phases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
