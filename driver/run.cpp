// The run driver: reads both networks, evolves the population, writes the periodic and final results.
#include "driver/run.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "alignment/compute.hpp"
#include "alignment/files.hpp"
#include "cli/error.hpp"
#include "network/readers.hpp"
#include "permutation/random.hpp"
#include "population/initial.hpp"
#include "population/step.hpp"
#include "similarity/carrier.hpp"

std::string zk_finalstr;

namespace {

// The measure name of a carrier code; the scoring treats every code but 0 and 1 as S3.
const char* measure_name(int32_t measure) {
  switch (measure) {
    case 0:
      return "EC";
    case 1:
      return "ICS";
    default:
      return "S3";
  }
}

// printf into a std::string of whatever length the values need.
[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

// The statistics block of one alignment. The ratios are single-precision divisions of the counts,
// unguarded: a zero denominator prints as inf or nan.
std::string statistics_block(int32_t generation, const alignment& a) {
  const float conserved = static_cast<float>(a.conserved_edges);
  const float ec = conserved / static_cast<float>(a.domain->edge_count);
  const float ics = conserved / static_cast<float>(a.induced_edges);
  const float s3 = conserved / static_cast<float>(a.union_edges);
  return format(
      "generation %d\nscore %f\nnode_score %f\nEC_score %f\nICS_score %f\nS3_score %f\nnode_correctness "
      "%f\n\n",
      generation, static_cast<double>(a.score), static_cast<double>(a.node_score), static_cast<double>(ec),
      static_cast<double>(ics), static_cast<double>(s3), static_cast<double>(alignment_node_correctness(a)));
}

// A result line goes to standard output as plain text (never as a format) and into the summary.
void report(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  zk_finalstr += line;
}

}  // namespace

void population_save_best_stats(int32_t generation, const population& pop, std::string_view path) {
  const std::string block = statistics_block(generation, *pop.alignments[0]);
  std::fputs(block.c_str(), stdout);

  const std::string name(path);
  const bool fresh = generation == -1 || generation == 0;
  std::FILE* file = std::fopen(name.c_str(), fresh ? "w" : "a");
  if (file == nullptr) {
    std::printf("population_save_best_stats: Couldn't open file: %s\n", name.c_str());
    zk_quit(1);
  }
  // A short write or a failing close (a full disk shows only there) is a failed result file.
  const bool written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::printf("population_save_best_stats: Couldn't write file: %s\n", name.c_str());
    zk_quit(1);
  }
}

void population_save_best(const population& pop, std::string_view path) {
  alignment_write(*pop.alignments[0], path);
}

void population_print(const population& pop) {
  for (size_t i = 0; i < pop.alignments.size(); ++i) {
    const alignment* a = pop.alignments[i].get();
    std::printf("EC %p %d: %d\n", static_cast<const void*>(a), static_cast<int>(i),
                a != nullptr ? a->conserved_edges : 0);
  }
}

void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads) {
  std::srand(run_seed_seconds());

  std::unique_ptr<graph> G = graph_read(source);
  std::unique_ptr<graph> H = graph_read(target);
  if (G->vertex_count > H->vertex_count) {
    zk_error("The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2");
    zk_quit(1);
  }

  std::unique_ptr<carrier> c =
      carrier_create(*G, *H, measure, alpha,
                     node_file != nullptr ? std::optional<std::string_view>(node_file) : std::nullopt);
  std::unique_ptr<population> pop = initial != nullptr
                                        ? population_read(*c, size, elite, *G, *H, initial, threads)
                                        : population_random(*c, size, elite, *G, *H, threads);
  const std::string measure_text = measure_name(c->measure);
  const std::string base = prefix;

  // Output after every period-th generation. The command line keeps 0 <= f <= n; a larger f
  // (period 0) is taken as output after every generation rather than a division by zero.
  const int32_t period = frequency > 0 ? std::max<int32_t>(1, generations / frequency) : 0;
  for (int32_t i = 1; i <= generations; ++i) {
    population_step_roulette(*pop, *c, i);
    if (period != 0 && i % period == 0) {
      const std::string name = base + "_" + measure_text + "_" + std::to_string(size) + "_" +
                               std::to_string(generations) + "_" + std::to_string(i) + ".txt";
      alignment_write(*pop->alignments[0], name);
      population_save_best_stats(i, *pop, base + "_stats.txt");
    }
  }

  // The summary holds this run only: the closing line (not printed) and the three result lines.
  zk_finalstr = "ZELKA++ has finished running.\n";

  const std::string stats_name = base + "_final_stats.txt";
  population_save_best_stats(-1, *pop, stats_name);
  report("Final alignment statistics saved to " + stats_name + "\n");

  const std::string alignment_name = base + "_final_alignment.txt";
  alignment_write(*pop->alignments[0], alignment_name);
  report("Final alignment saved to " + alignment_name + "\n");

  const std::string subgraph_name = base + "_final_visualize.sif";
  alignment_common_subgraph_write(*pop->alignments[0], subgraph_name, *pop->compute_spaces[0]);
  report("Common conserved subgraph saved to " + subgraph_name + "\n");

  carrier_delete(std::move(c));
  graph_delete(std::move(G));
  graph_delete(std::move(H));
  population_delete(std::move(pop));
}
