// The first generation: P random members, or members read from the alignment files named in a
// list file, completed by random ones; scored and ranked either way.
#include "population/initial.hpp"

#include <libgen.h>
#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "alignment/files.hpp"
#include "common/error.hpp"
#include "common/text_input.hpp"
#include "network/graph.hpp"

namespace zelka {

namespace {

constexpr const char* population_message = "Error allocating alignment population. Not enough memory?";

[[noreturn]] void refuse_list(const std::string& path) {
  zk_error("Error reading population file: %s", path.c_str());
  zk_quit(1);
}

// The folder the list's relative names are taken from: the POSIX directory part of path ("." for a
// bare file name), from a copy of the path. A list handed over as one of the process's descriptors
// (/dev/stdin, /dev/fd/N as the shell's <(...) names a pipe, /proc/self/fd/N) lies in no folder of
// the user's, so its names are taken from the current folder, as the command that wrote them saw
// them.
std::string directory_of(const std::string& path) {
  std::vector<char> copy(path.begin(), path.end());
  copy.push_back('\0');
  std::string directory(dirname(copy.data()));
  const bool descriptor = path == "/dev/stdin" || directory == "/dev/fd" ||
                          (directory.starts_with("/proc/") && directory.ends_with("/fd"));
  return descriptor ? "." : directory;
}

// A list line that is no file but two names, the first one of G's: the list is an alignment file.
bool looks_like_pair(std::string_view line, const graph& G, const std::string& name) {
  const std::size_t blank = line.find_first_of(" \t");
  if (blank == std::string_view::npos) return false;
  const std::string_view rest = trim_space(line.substr(blank));
  if (rest.empty() || rest.find_first_of(" \t") != std::string_view::npos) return false;
  if (graph_find_vertex_number(G, line.substr(0, blank)) < 0) return false;
  // Asked of the file system without opening the file: opening a FIFO would block, and closing it
  // again would cut off its writer.
  struct stat status {};
  return stat(name.c_str(), &status) != 0;
}

void randomize_from(population& pop, int32_t first) {
  for (int32_t i = first; i < pop.size; ++i) alignment_randomize(*pop.alignments[i]);
}

// The body of population_read; its own allocation failures reach population_read as std::bad_alloc.
std::unique_ptr<population> read_population(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                            const graph& H, const scoring_context* scoring,
                                            std::string_view list, int32_t threads, worker_pool* pool) {
  const std::string path(list);
  // Gunzipped when the name ends in ".gz"; a folder is refused like a missing file.
  input_stream in(path);
  if (!in.is_open() || in.is_folder()) refuse_list(path);
  std::printf("Reading alignments from: %s\n", path.c_str());

  auto pop = population_malloc(size, elite, G, H, scoring, threads, pool);
  const std::string directory = directory_of(path);
  // A line that does not fit in memory is a population that cannot be made; a read error ends the
  // process rather than passing for the end of the list.
  line_source lines(in, population_message);
  for (int32_t i = 0; i < size; ++i) {
    const bool more = lines.next();
    if (lines.failed()) refuse_list(path);
    if (!more) {
      randomize_from(*pop, i);
      break;
    }
    // A relative name is joined behind the list's folder; an absolute one is taken as it is.
    const std::string_view line = trim_space(lines.line());
    std::string name;
    if (!line.starts_with('/')) {
      name = directory;
      name += '/';
    }
    name += line;
    if (looks_like_pair(line, G, name)) {
      zk_error(
          "Couldn't open alignment file: %s\n%s line %d holds two names (%.*s): that is an "
          "alignment file, not a list of them: -i takes a file naming one alignment file per line "
          "(zelka-eval -A reads an alignment file)",
          name.c_str(), path.c_str(), i + 1, static_cast<int>(line.size()), line.data());
      zk_quit(1);
    }
    alignment_read(*pop->alignments[i], name);
  }
  // Lines after the P-th are not used, but gzip data is only known to be sound at its end.
  if (!in.intact()) refuse_list(path);
  population_sort(*pop, c);
  return pop;
}

// The first generation, random or read, with the context's index when one is given.
std::unique_ptr<population> random_population(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                              const graph& H, const scoring_context* scoring, int32_t threads,
                                              worker_pool* pool) {
  auto pop = population_malloc(size, elite, G, H, scoring, threads, pool);
  randomize_from(*pop, 0);
  population_sort(*pop, c);
  return pop;
}

std::unique_ptr<population> guarded_read(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                         const graph& H, const scoring_context* scoring,
                                         std::string_view list, int32_t threads, worker_pool* pool) {
  try {
    return read_population(c, size, elite, G, H, scoring, list, threads, pool);
  } catch (const std::bad_alloc&) {
    // The list's own names and lines; the records report their own failures.
    zk_error("%s", population_message);
    zk_quit(1);
  }
}

}  // namespace

std::unique_ptr<population> population_random(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                              const graph& H, int32_t threads, worker_pool* pool) {
  return random_population(c, size, elite, G, H, nullptr, threads, pool);
}

std::unique_ptr<population> population_read(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                            const graph& H, std::string_view list, int32_t threads,
                                            worker_pool* pool) {
  return guarded_read(c, size, elite, G, H, nullptr, list, threads, pool);
}

std::unique_ptr<population> population_random(const scoring_context& scoring, int32_t size, int32_t elite,
                                              int32_t threads, worker_pool* pool) {
  return random_population(*scoring.settings, size, elite, *scoring.source, *scoring.target, &scoring,
                           threads, pool);
}

std::unique_ptr<population> population_read(const scoring_context& scoring, int32_t size, int32_t elite,
                                            std::string_view list, int32_t threads, worker_pool* pool) {
  return guarded_read(*scoring.settings, size, elite, *scoring.source, *scoring.target, &scoring, list,
                      threads, pool);
}

}  // namespace zelka
