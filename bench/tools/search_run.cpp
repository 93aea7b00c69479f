// One parallel annealing search of a network pair with every setting on the command line, for
// comparing settings by the quality they reach:
// search_run G H [--seconds S] [--moves N] [--threads T] [--seed N] [--start A]
//   [--end A] [--swap W] [--unused W] [--guided W] [--epoch S] [--epoch-moves N]
//   [--restart-epochs K] [--restart-share F] [--group-size N]
//   [--consensus F] [--release F] [--rounds N]
//   [--samples N]
//   [--schedule sampled|tracking]
//   [--measure EC|ICS|S3]
//   [--progress] [--from ALIGNMENT_FILE] [--out FILE]
// Prints one line of key=value results on standard error (the readers announce the networks on
// standard output): S3, EC, ICS, node correctness, moves, moves per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "alignment/compute.hpp"
#include "alignment/files.hpp"
#include "common/error.hpp"
#include "network/readers.hpp"
#include "search/memetic.hpp"
#include "search/parallel_search.hpp"
#include "search/repair.hpp"

using namespace zelka;

namespace {

}  // namespace

// Runs one search on a pair of networks and prints a single result line, so that settings can be
// compared between runs. Options are parsed before the networks are read; a start permutation then
// goes through either the parallel or the memetic search, and optionally through a repair phase
// that continues from the search's result. The final permutation is scored afresh by
// alignment_compute, and the printed measures come from those counts. Exit status 2 means wrong
// usage and 1 means networks with repeated pairs or self-loops, while a zk_exit passes on its own
// status.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: search_run G H [options]\n");
    return 2;
  }
  try {
    zelka::search_settings s;
    s.seconds = 10.0;
    // 0 is EC, 1 is ICS and 2 is S3. The number is cast straight to edge_measure below, so this
    // coding must match the order of that enum.
    int32_t measure = 2;
    bool progress = false;
    const char* out = nullptr;
    const char* from = nullptr;
    // Zero leaves the repair phase out.
    double repair_seconds = 0.0;
    bool memetic = false;
    zelka::memetic_settings ms;
    zelka::repair_settings rs;
    for (int k = 3; k < argc; ++k) {
      const std::string_view a = argv[k];
      // The value is looked up before the option is known. An option at the very end gets the text
      // 0, so the conversions below always have a string to read.
      const char* v = k + 1 < argc ? argv[k + 1] : "0";
      // The one option without a value, so it must be handled before k steps over the next
      // argument.
      if (a == "--progress") {
        progress = true;
        continue;
      }
      // From here k stands on the value, so the option's own name is argv[k - 1].
      ++k;
      if (a == "--seconds")
        s.seconds = std::atof(v);
      else if (a == "--moves")
        s.moves = std::atoll(v);
      else if (a == "--threads")
        s.threads = std::atoi(v);
      else if (a == "--seed")
        s.seed = std::strtoull(v, nullptr, 10);
      else if (a == "--start")
        s.start_acceptance = std::atof(v);
      else if (a == "--end")
        s.end_acceptance = std::atof(v);
      else if (a == "--swap")
        s.mix.swap = std::atof(v);
      else if (a == "--unused")
        s.mix.unused = std::atof(v);
      else if (a == "--guided")
        s.mix.guided = std::atof(v);
      else if (a == "--epoch")
        s.epoch_seconds = std::atof(v);
      else if (a == "--epoch-moves")
        s.epoch_moves = std::atoll(v);
      else if (a == "--restart-epochs")
        s.restart_epochs = std::atoi(v);
      else if (a == "--restart-share")
        s.restart_share = std::atof(v);
      else if (a == "--group-size")
        s.group_size = std::atoi(v);
      else if (a == "--consensus")
        s.consensus_at = std::atof(v);
      else if (a == "--rounds")
        s.rounds = std::atoi(v);
      else if (a == "--release")
        s.release_at = std::atof(v);
      else if (a == "--samples")
        s.schedule_samples = std::atoi(v);
      else if (a == "--schedule")
        s.schedule =
            std::string_view(v) == "sampled" ? zelka::search_schedule::sampled : zelka::search_schedule::tracking;
      else if (a == "--measure")
        measure = std::string_view(v) == "EC" ? 0 : std::string_view(v) == "ICS" ? 1 : 2;
      else if (a == "--from")
        from = v;
      else if (a == "--out")
        out = v;
      else if (a == "--memetic")
        memetic = std::atoi(v) != 0;
      else if (a == "--members")
        ms.members = std::atoi(v);
      else if (a == "--first-share")
        ms.first_share = std::atof(v);
      else if (a == "--child-share")
        ms.child_share = std::atof(v);
      else if (a == "--child-start")
        ms.child_start_acceptance = std::atof(v);
      else if (a == "--disputed-share")
        ms.disputed_share = std::atof(v);
      else if (a == "--apart-start")
        ms.apart_start_acceptance = std::atof(v);
      else if (a == "--apart")
        ms.apart_share = std::atof(v);
      else if (a == "--final-repair")
        ms.final_repair_share = std::atof(v);
      else if (a == "--crossover")
        ms.crossover = std::atoi(v) != 0;
      else if (a == "--repair-share")
        ms.repair_share = std::atof(v);
      else if (a == "--repair")
        repair_seconds = std::atof(v);
      else if (a == "--repair-depth")
        rs.depth = std::atoi(v);
      else if (a == "--repair-region")
        rs.max_region = std::atoi(v);
      else if (a == "--repair-moves")
        rs.region_moves = std::atoll(v);
      else if (a == "--repair-start")
        rs.start_acceptance = std::atof(v);
      else if (a == "--repair-end")
        rs.end_acceptance = std::atof(v);
      else {
        std::fprintf(stderr, "search_run: unknown option %s\n", argv[k - 1]);
        return 2;
      }
    }
    // Read only after all options are accepted, so a mistyped option ends the run before any file
    // is loaded.
    auto G = graph_read(argv[1]);
    auto H = graph_read(argv[2]);
    carrier settings;
    settings.measure = static_cast<edge_measure>(measure);
    // Used twice: the search context is built on it, and the final scoring takes it again. Being
    // declared before the context, it is also destroyed after it.
    auto index = pair_index_build(*G, *H);
    auto context = zelka::search_context_build(*index, settings);
    if (!context->simple) {
      std::fprintf(stderr, "search_run: the networks repeat pairs or have self-loops\n");
      return 1;
    }
    // A permutation of all H vertices, not just as many as G has; the alignment built at the end
    // uses the same length as its degree.
    std::vector<int32_t> start(static_cast<std::size_t>(H->vertex_count));
    for (int32_t h = 0; h < H->vertex_count; ++h) start[static_cast<std::size_t>(h)] = h;
    // The shuffle has its own generator, seeded one above the search seed, so the same seed gives
    // the same start. Each position i swaps with one of 0 to i, itself included.
    std::mt19937_64 shuffle_rng(s.seed + 1);
    for (auto i = static_cast<int32_t>(start.size()) - 1; i > 0; --i)
      std::swap(start[static_cast<std::size_t>(i)],
                start[static_cast<std::size_t>(shuffle_rng() % static_cast<uint64_t>(i + 1))]);
    // Replaces the shuffled start completely; the seed still steers the search itself.
    if (from != nullptr) {
      // Start from an alignment file instead (a GA's result, say).
      auto given = alignment_calloc(*G, *H);
      alignment_read(*given, from);
      start = given->perm->values;
    }
    zelka::search_hooks hooks;
    // Starting at -1 lets a report at 0.0 s through, since 0 - (-1) is not below 1. After that, a
    // report at 0.6 s is skipped and one at 1.0 s is printed.
    double last = -1.0;
    if (progress) {
      // Captures last by reference, so last has to outlive the search that calls the hook.
      hooks.progress = [&last](const zelka::search_progress& p) {
        if (p.elapsed - last < 1.0) return;
        last = p.elapsed;
        std::fprintf(stderr, "%7.1fs best %.6f current %.6f T %.3g accepted %.4f moves/s %.3gM\n", p.elapsed,
                     static_cast<double>(p.best_fitness), static_cast<double>(p.current_fitness),
                     p.temperature, p.acceptance, p.moves_per_second / 1e6);
      };
    }
    zelka::memetic_counts mc;
    // The pool gets at least one worker, even for a thread count of zero or less.
    zelka::worker_pool pool(std::max(1, s.threads));
    zelka::search_result r = memetic ? zelka::memetic_search(*context, start, s, ms, pool, hooks, &mc)
                                     : zelka::parallel_search(*context, start, s, pool, hooks);
    if (memetic)
      std::fprintf(stderr, "memetic apart=%d children=%lld taken=%lld repairs=%lld merges=%lld members=%d distance=%.0f fitness=%.4f-%.4f\n",
                   static_cast<int>(mc.apart), static_cast<long long>(mc.children), static_cast<long long>(mc.taken),
                   static_cast<long long>(mc.repairs), static_cast<long long>(mc.merges), mc.members, mc.mean_distance,
                   static_cast<double>(mc.lowest), static_cast<double>(mc.highest));
    if (repair_seconds > 0.0) {
      zelka::annealer chain;
      // The chain begins at the search's result, with a seed of its own derived from the same
      // option.
      zelka::annealer_start(chain, *context, s.mix, r.perm, s.seed + 77);
      const auto t_start = std::chrono::steady_clock::now();
      zelka::repair_counts total;
      // Runs in steps of one second to report after each. The fraction is cut off: 2.7 gives 2
      // steps, and 0.5 gives none.
      for (int step = 1; step <= static_cast<int>(repair_seconds); ++step) {
        // Each deadline counts from the common start, so a step that overruns shortens the next
        // one instead of lengthening the whole phase.
        const auto until = t_start + std::chrono::seconds(step);
        const zelka::repair_counts c = zelka::repair_run(chain, rs, 0, until);
        // c covers a single step, so the sums are kept here; the chain itself carries on from step
        // to step.
        total.regions += c.regions;
        total.improved += c.improved;
        total.kept += c.kept;
        total.moves += c.moves;
        std::fprintf(stderr, "repair %3ds lost %zu regions %lld improved %lld kept %lld fitness %.6f\n", step,
                     zelka::delta_state_lost_edges(chain.state).size(), static_cast<long long>(total.regions),
                     static_cast<long long>(total.improved), static_cast<long long>(total.kept),
                     static_cast<double>(chain.current));
      }
      zelka::annealer_flush_best(chain);
      // Takes the best state the chain has met, not its current one, which may be worse.
      // Permutation and fitness are replaced together so that r stays consistent.
      r.perm = zelka::annealer_best_permutation(chain);
      r.fitness = chain.best_fitness;
    }

    // Assembled by hand: domain and range only point to G and H, which must outlive it, while the
    // permutation is its own copy.
    alignment a;
    a.domain = G.get();
    a.range = H.get();
    a.perm = std::make_unique<permutation>();
    a.perm->values = r.perm;
    a.perm->degree = H->vertex_count;
    auto space = compute_aux_space_malloc(*G, *H, index);
    // Fills in the edge counts read below, so it has to run before any of them is used.
    alignment_compute(a, settings, *space);
    const float conserved = static_cast<float>(a.conserved_edges);
    // With 8 conserved edges, 16 in G and 12 induced in H, the union is 16 + 12 - 8 = 20, giving
    // S3 0.4, EC 0.5 and ICS 0.667. Moves, seconds and their rate describe the search alone,
    // whereas the fitness includes any repair.
    std::fprintf(stderr,
                 "threads=%d seconds=%.1f S3=%.6f EC=%.6f ICS=%.6f NC=%.6f fitness=%.6f moves=%lld "
                 "moves_per_second=%.4gM epochs=%d t0=%.3g t1=%.3g disputed=%d\n",
                 s.threads, r.seconds,
                 static_cast<double>(conserved / static_cast<float>(a.union_edges)),
                 static_cast<double>(conserved / static_cast<float>(G->edge_count)),
                 static_cast<double>(conserved / static_cast<float>(a.induced_edges)),
                 static_cast<double>(alignment_node_correctness(a)), static_cast<double>(r.fitness),
                 static_cast<long long>(r.moves), static_cast<double>(r.moves) / r.seconds / 1e6, r.epochs,
                 r.start_temperature, r.end_temperature, r.disputed);
    if (out != nullptr) alignment_write(a, out);
  } catch (const zk_exit& e) {
    // The exception unwinds the block above first, so the networks and the pool are released
    // before the status is returned.
    return e.status;
  }
  return 0;
}
