// The first generation: P random members, or members read from the alignment files named in a
// list file, completed by random ones; scored and ranked either way.
#include "population/initial.hpp"

#include <libgen.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "alignment/files.hpp"
#include "cli/error.hpp"
#include "common/input_stream.hpp"
#include "network/readers.hpp"

namespace {

[[noreturn]] void refuse_list(const std::string& path) {
  zk_error("Error reading population file: %s", path.c_str());
  zk_quit(1);
}

// The next line of the list, of any length and without its line feed, into line; false at the end
// of the file. A read error or damaged gzip data ends the process rather than passing for the end
// of the list.
bool next_line(zelka::input_stream& in, std::string& line, const std::string& path) {
  line.clear();
  int ch = in.get();
  if (ch == EOF) {
    if (in.failed()) refuse_list(path);
    return false;
  }
  while (ch != EOF && ch != '\n') {
    line.push_back(static_cast<char>(ch));
    ch = in.get();
  }
  if (ch == EOF && in.failed()) refuse_list(path);
  return true;
}

// The POSIX directory part of path ("." for a bare file name), from a copy of the path.
std::string directory_of(const std::string& path) {
  std::vector<char> copy(path.begin(), path.end());
  copy.push_back('\0');
  return std::string(dirname(copy.data()));
}

void randomize_from(population& pop, int32_t first) {
  for (int32_t i = first; i < pop.size; ++i) alignment_randomize(*pop.alignments[i]);
}

// The body of population_read; its own allocation failures reach population_read as std::bad_alloc.
std::unique_ptr<population> read_population(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                            const graph& H, std::string_view list, int32_t threads) {
  const std::string path(list);
  // Gunzipped when the name ends in ".gz"; a folder is refused like a missing file.
  zelka::input_stream in(path);
  if (!in.is_open() || in.is_folder()) refuse_list(path);
  std::printf("Reading alignments from: %s\n", path.c_str());

  auto pop = population_malloc(size, elite, G, H, threads);
  const std::string directory = directory_of(path);
  std::string line;
  for (int32_t i = 0; i < size; ++i) {
    if (!next_line(in, line, path)) {
      randomize_from(*pop, i);
      break;
    }
    // Every name is joined behind the list's folder, also one that starts with a slash.
    std::string name = directory;
    name += '/';
    name += trimwhitespace(line.data());
    alignment_read(*pop->alignments[i], name);
  }
  // Lines after the P-th are not used, but gzip data is only known to be sound at its end.
  if (!in.intact()) refuse_list(path);
  population_sort(*pop, c);
  return pop;
}

}  // namespace

std::unique_ptr<population> population_random(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                              const graph& H, int32_t threads) {
  auto pop = population_malloc(size, elite, G, H, threads);
  randomize_from(*pop, 0);
  population_sort(*pop, c);
  return pop;
}

std::unique_ptr<population> population_read(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                            const graph& H, std::string_view list, int32_t threads) {
  try {
    return read_population(c, size, elite, G, H, list, threads);
  } catch (const std::bad_alloc&) {
    // The list's own names and lines; the records report their own failures.
    zk_error("Error allocating alignment population. Not enough memory?");
    zk_quit(1);
  }
}
