// Test fixtures: tiny named graphs, temporary folders, file helpers, exit capture, binary runner.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "network/graph.hpp"

using namespace zelka;

namespace zt {

// A finished network (both views, sorted) with the given names (number = index) and edges stored
// in the given orientation.
std::unique_ptr<graph> make_graph(const std::vector<std::string>& names,
                                  const std::vector<std::pair<int32_t, int32_t>>& edges);
// Vertex names "v0", "v1", ... and the given edges.
std::unique_ptr<graph> make_graph(int32_t vertices, const std::vector<std::pair<int32_t, int32_t>>& edges);
// The same network made simple as the readers make it (graph_make_simple before the sorts): the
// first edge of each unordered pair stays in its orientation, self-loops go.
std::unique_ptr<graph> make_simple_graph(int32_t vertices,
                                         const std::vector<std::pair<int32_t, int32_t>>& edges);

// Named small graphs whose counts are easy by hand: vertices v0 .. v(n-1).
std::unique_ptr<graph> path_graph(int32_t n);      // v0-v1-...-v(n-1)
std::unique_ptr<graph> star_graph(int32_t n);      // v0 joined to every other vertex
std::unique_ptr<graph> cycle_graph(int32_t n);     // path plus v(n-1)-v0
std::unique_ptr<graph> complete_graph(int32_t n);  // every pair once

// A fresh empty folder, removed with its contents on destruction.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& content);
std::string read_file(const std::filesystem::path& path);

// Runs body; returns the status of the zk_quit it reached, or -1 when it returned normally.
int exit_status_of(const std::function<void()>& body);

// Everything body wrote to standard output / standard error, and its zk_quit status (-1: none).
struct captured {
  int status = -1;
  std::string out;
  std::string err;
};
captured capture(const std::function<void()>& body);

// Result of running the built zelka binary (or another program) in a folder.
struct process_result {
  int status = -1;
  std::string out;
  std::string err;
  std::string seed_line;  // run_zelka: the "Seed: N\n" line a clock-seeded run starts err with
};
// Runs the zelka binary with args (argv[0] excluded) in folder cwd. A run seeded by the clock
// starts its standard error with "Seed: N\n"; that line is moved from err into seed_line, so that
// err holds what the run wrote besides it (run_program keeps it in err).
process_result run_zelka(const std::vector<std::string>& args, const std::filesystem::path& cwd);
// err without the "Seed: N" line (N decimal digits, line ending eol) it starts with, if it does.
std::string without_seed_line(const std::string& err, const std::string& eol = "\n");

// Runs any program (argv[0] = program path) in folder cwd.
process_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& cwd);
// The same with standard error joined to standard output, as a log of both streams shows them
// (out holds both; err is empty).
process_result run_program_logged(const std::string& program, const std::vector<std::string>& args,
                                  const std::filesystem::path& cwd);
// The same with input written into a pipe that is the program's standard input (as in
// `cat file | program`); the pipe is closed at the end of input, or when the program stops reading.
process_result run_program_fed(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd, const std::string& input);

// A pipe that a thread of its own fills with content while a reader reads it, as a shell hands a
// reader a pipe:
//   descriptor - an anonymous pipe, named /dev/fd/N (what bash's <(...) names);
//   fifo       - a named pipe (mkfifo) at fifo_path, left in place for the test's folder to remove.
// The writer stops when the reader closes its end before the end of content; the destructor
// unblocks a writer whose reader never came and waits for it.
class pipe_feed {
 public:
  enum class kind { descriptor, fifo };
  pipe_feed(kind k, std::string content, const std::filesystem::path& fifo_path = {});
  ~pipe_feed();
  pipe_feed(const pipe_feed&) = delete;
  pipe_feed& operator=(const pipe_feed&) = delete;
  // The name a reader opens.
  const std::string& path() const { return path_; }

 private:
  kind kind_;
  std::string content_;
  std::string path_;
  int read_fd_ = -1;               // descriptor: the read end, kept open until the reader is done
  std::atomic<bool> done_{false};  // fifo: the writer has finished
  std::thread writer_;
};

// A program started in folder cwd and left running (standard input /dev/null, standard output and
// error into files of its own), for tests that signal a run while it works. The destructor kills
// (SIGKILL) and reaps a program still running.
class running_program {
 public:
  running_program(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd);
  ~running_program();
  running_program(const running_program&) = delete;
  running_program& operator=(const running_program&) = delete;

  int pid() const { return pid_; }
  void signal(int sig) const;
  // Polls ready every 5 ms until it holds (true), the program has ended or `seconds` have passed.
  bool wait_until(const std::function<bool()>& ready, double seconds = 60.0);
  // Waits for the end (SIGKILL after `seconds`): the exit status, or 128 + the signal that ended it.
  process_result finish(double seconds = 60.0);

 private:
  bool ended();  // reaps without waiting
  int pid_ = -1;
  int wstatus_ = 0;
  bool reaped_ = false;
  std::string out_name_;
  std::string err_name_;
};

// A running zelka.
inline std::unique_ptr<running_program> start_zelka(const std::vector<std::string>& args,
                                                    const std::filesystem::path& cwd) {
  return std::make_unique<running_program>(ZELKA_BINARY, args, cwd);
}

}  // namespace zt
