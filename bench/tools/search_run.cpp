// One parallel annealing search of a network pair with every setting on the command line, for
// comparing settings by the quality they reach:
// search_run G H [--seconds S] [--moves N] [--threads T] [--seed N] [--scheme NAME] [--start A]
//   [--end A] [--swap W] [--unused W] [--guided W] [--epoch S] [--epoch-moves N]
//   [--restart-epochs K] [--restart-share F] [--restart-from best|current] [--restart-groups G] [--group-size N]
//   [--restarts K] [--chains-per-worker C] [--ladder R]
//   [--consensus F] [--reheat F] [--release F] [--radius N] [--rounds N]
//   [--samples N]
//   [--schedule sampled|tracking|edge]
//   [--measure EC|ICS|S3]
//   [--progress] [--from ALIGNMENT_FILE] [--out FILE]
// Prints one line of key=value results on standard error (the readers announce the networks on
// standard output): S3, EC, ICS, node correctness, moves, moves per second.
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
#include "search/parallel_search.hpp"

using namespace zelka;

namespace {

zelka::search_scheme scheme_of(std::string_view name) {
  if (name == "independent") return zelka::search_scheme::independent;
  if (name == "tempering") return zelka::search_scheme::tempering;
  if (name == "crossover") return zelka::search_scheme::crossover;
  return zelka::search_scheme::restart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: search_run G H [options]\n");
    return 2;
  }
  try {
    zelka::search_settings s;
    s.seconds = 10.0;
    int32_t measure = 2;
    bool progress = false;
    const char* out = nullptr;
    const char* from = nullptr;
    std::vector<const char*> agree;  // --agree ALIGNMENT: the consensus moves where these differ from --from
    const char* scheme_name = "restart";
    for (int k = 3; k < argc; ++k) {
      const std::string_view a = argv[k];
      const char* v = k + 1 < argc ? argv[k + 1] : "0";
      if (a == "--progress") {
        progress = true;
        continue;
      }
      ++k;
      if (a == "--seconds")
        s.seconds = std::atof(v);
      else if (a == "--moves")
        s.moves = std::atoll(v);
      else if (a == "--threads")
        s.threads = std::atoi(v);
      else if (a == "--seed")
        s.seed = std::strtoull(v, nullptr, 10);
      else if (a == "--scheme")
        s.scheme = scheme_of(scheme_name = v);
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
      else if (a == "--restart-groups")
        s.restart_groups = std::atoi(v);
      else if (a == "--group-size")
        s.group_size = std::atoi(v);
      else if (a == "--restarts")
        s.restarts = std::atoi(v);
      else if (a == "--chains-per-worker")
        s.chains_per_worker = std::atoi(v);
      else if (a == "--restart-from")
        s.restart_from_best = std::string_view(v) != "current";
      else if (a == "--consensus")
        s.consensus_at = std::atof(v);
      else if (a == "--rounds")
        s.rounds = std::atoi(v);
      else if (a == "--hold-only")
        s.consensus_anneals_again = std::atoi(v) == 0;
      else if (a == "--reheat")
        s.reheat_to = std::atof(v);
      else if (a == "--release")
        s.release_at = std::atof(v);
      else if (a == "--agree")
        agree.push_back(v);
      else if (a == "--radius")
        s.consensus_radius = std::atoi(v);
      else if (a == "--ladder")
        s.ladder = std::atof(v);
      else if (a == "--samples")
        s.schedule_samples = std::atoi(v);
      else if (a == "--schedule")
        s.schedule = std::string_view(v) == "sampled" ? zelka::search_schedule::sampled
                     : std::string_view(v) == "edge"  ? zelka::search_schedule::edge
                                                      : zelka::search_schedule::tracking;
      else if (a == "--measure")
        measure = std::string_view(v) == "EC" ? 0 : std::string_view(v) == "ICS" ? 1 : 2;
      else if (a == "--from")
        from = v;
      else if (a == "--out")
        out = v;
      else {
        std::fprintf(stderr, "search_run: unknown option %s\n", argv[k - 1]);
        return 2;
      }
    }
    auto G = graph_read(argv[1]);
    auto H = graph_read(argv[2]);
    carrier settings;
    settings.measure = static_cast<edge_measure>(measure);
    auto index = pair_index_build(*G, *H);
    auto context = zelka::search_context_build(*index, settings);
    if (!context->simple) {
      std::fprintf(stderr, "search_run: the networks repeat pairs or have self-loops\n");
      return 1;
    }
    std::vector<int32_t> start(static_cast<std::size_t>(H->vertex_count));
    for (int32_t h = 0; h < H->vertex_count; ++h) start[static_cast<std::size_t>(h)] = h;
    std::mt19937_64 shuffle_rng(s.seed + 1);
    for (auto i = static_cast<int32_t>(start.size()) - 1; i > 0; --i)
      std::swap(start[static_cast<std::size_t>(i)],
                start[static_cast<std::size_t>(shuffle_rng() % static_cast<uint64_t>(i + 1))]);
    if (from != nullptr) {
      // Start from an alignment file instead (a GA's result, say).
      auto given = alignment_calloc(*G, *H);
      alignment_read(*given, from);
      start = given->perm->values;
    }
    std::vector<uint8_t> disagree;
    if (!agree.empty()) {
      disagree.assign(static_cast<std::size_t>(G->vertex_count), 0);
      for (const char* other : agree) {
        auto given = alignment_calloc(*G, *H);
        alignment_read(*given, other);
        for (int32_t i = 0; i < G->vertex_count; ++i)
          if (given->perm->values[static_cast<std::size_t>(i)] != start[static_cast<std::size_t>(i)])
            disagree[static_cast<std::size_t>(i)] = 1;
      }
      s.consensus_given = &disagree;
    }
    zelka::search_hooks hooks;
    double last = -1.0;
    if (progress) {
      hooks.progress = [&last](const zelka::search_progress& p) {
        if (p.elapsed - last < 1.0) return;
        last = p.elapsed;
        std::fprintf(stderr, "%7.1fs best %.6f current %.6f T %.3g accepted %.4f moves/s %.3gM\n", p.elapsed,
                     static_cast<double>(p.best_fitness), static_cast<double>(p.current_fitness),
                     p.temperature, p.acceptance, p.moves_per_second / 1e6);
      };
    }
    const zelka::search_result r = zelka::parallel_search(*context, start, s, hooks);

    alignment a;
    a.domain = G.get();
    a.range = H.get();
    a.perm = std::make_unique<permutation>();
    a.perm->values = r.perm;
    a.perm->degree = H->vertex_count;
    auto space = compute_aux_space_malloc(*G, *H, index);
    alignment_compute(a, settings, *space);
    const float conserved = static_cast<float>(a.conserved_edges);
    std::fprintf(stderr,
                 "scheme=%s threads=%d seconds=%.1f S3=%.6f EC=%.6f ICS=%.6f NC=%.6f fitness=%.6f moves=%lld "
                 "moves_per_second=%.4gM epochs=%d t0=%.3g t1=%.3g disputed=%d\n",
                 scheme_name, s.threads, r.seconds,
                 static_cast<double>(conserved / static_cast<float>(a.union_edges)),
                 static_cast<double>(conserved / static_cast<float>(G->edge_count)),
                 static_cast<double>(conserved / static_cast<float>(a.induced_edges)),
                 static_cast<double>(alignment_node_correctness(a)), static_cast<double>(r.fitness),
                 static_cast<long long>(r.moves), static_cast<double>(r.moves) / r.seconds / 1e6, r.epochs,
                 r.start_temperature, r.end_temperature, r.disputed);
    if (out != nullptr) alignment_write(a, out);
  } catch (const zk_exit& e) {
    return e.status;
  }
  return 0;
}
