// Test fixtures shared by every test folder.
#include "support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/error.hpp"

using namespace zelka;

namespace zt {

namespace {

// Fills both vertex views and the edge list in the caller's order, then sorts. A vertex's number
// is its index in names, and the endpoints in edges refer to these numbers.
std::unique_ptr<graph> build_graph(const std::vector<std::string>& names,
                                   const std::vector<std::pair<int32_t, int32_t>>& edges, bool simple) {
  auto g = graph_malloc();
  graph_vertex_malloc(*g, static_cast<int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The numbered view holds the vertex itself; the name view gets a plain pointer to the same
    // object, so it must not outlive the graph.
    g->vertex_by_number[i] = vertex_malloc(names[i], static_cast<int32_t>(i));
    g->vertex_by_name[i] = g->vertex_by_number[i].get();
  }
  graph_edge_malloc(*g, static_cast<int32_t>(edges.size()));
  for (std::size_t k = 0; k < edges.size(); ++k) g->edges[k] = edge{edges[k].first, edges[k].second};
  // Must come before the sorts: which edge of a repeated pair is the first depends on the order
  // the caller listed them in.
  if (simple) graph_make_simple(*g);
  graph_sort_vertices(*g);
  graph_sort_edges(*g);
  return g;
}

// Number order is not alphabetical order once there are more than ten vertices: as text, "v10"
// comes before "v2".
std::vector<std::string> numbered_names(int32_t vertices) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < vertices; ++i) {
    std::string name = "v";
    name += std::to_string(i);
    names.push_back(name);
  }
  return names;
}

}  // namespace

std::unique_ptr<graph> make_graph(const std::vector<std::string>& names,
                                  const std::vector<std::pair<int32_t, int32_t>>& edges) {
  return build_graph(names, edges, false);
}

std::unique_ptr<graph> make_graph(int32_t vertices, const std::vector<std::pair<int32_t, int32_t>>& edges) {
  return build_graph(numbered_names(vertices), edges, false);
}

std::unique_ptr<graph> make_simple_graph(int32_t vertices,
                                         const std::vector<std::pair<int32_t, int32_t>>& edges) {
  return build_graph(numbered_names(vertices), edges, true);
}

std::unique_ptr<graph> path_graph(int32_t n) {
  std::vector<std::pair<int32_t, int32_t>> e;
  // Gives n - 1 edges, and none for n of 0 or 1: n = 4 yields 0-1, 1-2, 2-3.
  for (int32_t i = 0; i + 1 < n; ++i) e.emplace_back(i, i + 1);
  return make_graph(n, e);
}

std::unique_ptr<graph> star_graph(int32_t n) {
  std::vector<std::pair<int32_t, int32_t>> e;
  for (int32_t i = 1; i < n; ++i) e.emplace_back(0, i);
  return make_graph(n, e);
}

std::unique_ptr<graph> cycle_graph(int32_t n) {
  std::vector<std::pair<int32_t, int32_t>> e;
  for (int32_t i = 0; i + 1 < n; ++i) e.emplace_back(i, i + 1);
  // Below three vertices there is no cycle to close: for n = 2 the closing edge 1-0 would repeat
  // 0-1, and for n = 1 it would be the self-loop 0-0.
  if (n > 2) e.emplace_back(n - 1, 0);
  return make_graph(n, e);
}

std::unique_ptr<graph> complete_graph(int32_t n) {
  std::vector<std::pair<int32_t, int32_t>> e;
  // Starting j at i + 1 lists each pair once, smaller number first, without self-loops: n(n-1)/2
  // edges, so 6 for n = 4.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) e.emplace_back(i, j);
  return make_graph(n, e);
}

temp_dir::temp_dir() {
  // mkdtemp replaces the trailing X characters in place, so the pattern has to be a writable
  // string; afterwards it holds the name of the created folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "zelka-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  // The error_code overloads report failures here instead of throwing, since an exception leaving
  // a destructor would end the test process.
  std::error_code ec;
  // Make every folder writable again so that permission tests do not leave debris behind.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Done before the increment, which is the step that descends into a folder, so a locked
    // subfolder is already open when the walk enters it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  // Binary mode keeps line endings exactly as given; an existing file is replaced.
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Returns the bytes unchanged. An empty file gives an empty string, while one that cannot be
// opened throws.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only zk_exit is turned into a status; other exceptions pass through to the test.
int exit_status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const zk_exit& e) {
    return e.status;
  }
  return -1;
}

captured capture(const std::function<void()>& body) {
  captured c;
  // Text still buffered from before body must go out first, or it would turn up in the captured
  // output.
  std::fflush(stdout);
  std::fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    body();
  } catch (const zk_exit& e) {
    c.status = e.status;
  } catch (...) {
    // Both captures have to be ended before the exception goes on: GoogleTest allows one capture
    // per stream at a time, so a leftover one would break the next call. The text captured so far
    // is dropped.
    std::fflush(stdout);
    std::fflush(stderr);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    throw;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}

std::string without_seed_line(const std::string& err, const std::string& eol) {
  const std::string prefix = "Seed: ";
  // The line is cut only if nothing but digits stands between the prefix and the first eol. For
  // "Seed: 42\nrest" the digits start at 6, and both end and the first non-digit are 8, so "rest"
  // is returned. "Seed: \n" (end is 6, no digits) and "Seed: 4x\n" (non-digit at 7, end at 8) come
  // back unchanged.
  const std::size_t end = err.find(eol);
  if (err.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos || end == prefix.size() ||
      err.find_first_not_of("0123456789", prefix.size()) != end)
    return err;
  return err.substr(end + eol.size());
}

namespace {

// Writes all of text to fd (a pipe); stops early when its reader has gone (EPIPE, SIGPIPE being
// ignored by the test process).
void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A pipe may accept only part of the text, so done tracks how far it got; a call interrupted
    // by a signal is simply repeated.
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Applies to the whole process and stays in force: a write to a pipe without a reader then fails
// with EPIPE instead of killing the tests.
void ignore_sigpipe() { std::signal(SIGPIPE, SIG_IGN); }

// Runs program in cwd with standard input from /dev/null, or from a pipe fed with *input.
process_result run_with_input(const std::string& program, const std::vector<std::string>& args,
                              const std::filesystem::path& cwd, const std::string* input) {
  // Output goes to files rather than pipes, so the child cannot stall on a full output pipe while
  // the parent is still feeding its input or waiting for its end.
  char out_name[] = "/tmp/zelka-out-XXXXXX";
  char err_name[] = "/tmp/zelka-err-XXXXXX";
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("mkstemp failed");
  int fds[2] = {-1, -1};
  if (input != nullptr) {
    ignore_sigpipe();
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The folder changes before execv, so a relative program path is looked up from cwd. Status
    // 127 reports a failed chdir or execv, as a shell does for a command it cannot find.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (input != nullptr) {
      dup2(fds[0], 0);
      close(fds[0]);
      // If the child kept its copy of the write end, its standard input would never reach end of
      // file.
      close(fds[1]);
      // An ignored signal stays ignored across execv, so the default is restored for the program.
      std::signal(SIGPIPE, SIG_DFL);
    } else {
      const int null_fd = open("/dev/null", O_RDONLY);
      if (null_fd >= 0) dup2(null_fd, 0);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (input != nullptr) {
    // With the parent's copy of the read end gone, a child that stops reading makes write_all fail
    // and return rather than block on a full pipe.
    close(fds[0]);
    write_all(fds[1], *input);
    close(fds[1]);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  close(out_fd);
  close(err_fd);
  process_result r;
  // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = read_file(out_name);
  r.err = read_file(err_name);
  std::remove(out_name);
  std::remove(err_name);
  return r;
}

}  // namespace

process_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& cwd) {
  return run_with_input(program, args, cwd, nullptr);
}

process_result run_program_logged(const std::string& program, const std::vector<std::string>& args,
                                  const std::filesystem::path& cwd) {
  // exec replaces the shell, so the status is the program's own. The single quotes keep spaces and
  // $ literal; neither program nor args may contain a single quote.
  std::string command = "exec '" + program + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  return run_program("/bin/sh", {"-c", command + " 2>&1"}, cwd);
}

process_result run_program_fed(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd, const std::string& input) {
  return run_with_input(program, args, cwd, &input);
}

pipe_feed::pipe_feed(kind k, std::string content, const std::filesystem::path& fifo_path)
    : kind_(k), content_(std::move(content)) {
  // Has to precede the writer thread, whose reader may leave before all the content is written.
  ignore_sigpipe();
  if (kind_ == kind::descriptor) {
    int fds[2];
    // Close-on-exec, so that programs the test starts meanwhile do not hold the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read_fd_ = fds[0];
    path_ = "/dev/fd/" + std::to_string(read_fd_);
    const int write_fd = fds[1];
    // Takes write_fd by value because fds is gone once the constructor returns; content_ is a
    // member for the same reason. Closing the descriptor gives the reader its end of file.
    writer_ = std::thread([this, write_fd] {
      write_all(write_fd, content_);
      close(write_fd);
    });
    return;
  }
  path_ = fifo_path.string();
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path_);
  writer_ = std::thread([this] {
    // Blocks until a reader opens the FIFO (or the destructor does).
    const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      // Set on failure too, since the destructor loops until done_ holds.
      done_ = true;
      return;
    }
    write_all(fd, content_);
    close(fd);
    done_ = true;
  });
}

pipe_feed::~pipe_feed() {
  if (kind_ == kind::descriptor) {
    // The last read end goes: a writer still writing gets EPIPE.
    close(read_fd_);
  } else {
    // A reader of our own lets a writer still waiting for one open, then leaves at once (again,
    // until the writer is done: it may not have reached its open yet).
    while (!done_) {
      // With O_NONBLOCK, opening a FIFO for reading returns at once even when no writer has it
      // open.
      const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The thread uses members of this object, and destroying a std::thread that was not joined would
  // terminate the process.
  writer_.join();
}

process_result run_zelka(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  process_result r = run_program(ZELKA_BINARY, args, cwd);
  const std::string rest = without_seed_line(r.err);
  // The seed line is whatever the stripping removed from the front, so it is empty when err had
  // none.
  r.seed_line = r.err.substr(0, r.err.size() - rest.size());
  r.err = rest;
  return r;
}

// Starts the child much as run_with_input does but returns without waiting. The file names are
// kept so that finish can read the output and the destructor can remove the files.
running_program::running_program(const std::string& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& cwd) {
  char out_name[] = "/tmp/zelka-out-XXXXXX";
  char err_name[] = "/tmp/zelka-err-XXXXXX";
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("mkstemp failed");
  out_name_ = out_name;
  err_name_ = err_name;
  // Built before the fork, so that the child has little left to do but system calls until execv.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out_fd);
  close(err_fd);
}

running_program::~running_program() {
  // A reaped pid may already belong to another process, so it is neither signalled nor waited for
  // again.
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &wstatus_, 0);
  }
  std::remove(out_name_.c_str());
  std::remove(err_name_.c_str());
}

void running_program::signal(int sig) const {
  if (!reaped_) kill(pid_, sig);
}

bool running_program::ended() {
  if (reaped_) return true;
  // WNOHANG makes waitpid return 0 while the program runs; wstatus_ is filled only when the pid
  // comes back, and then just once.
  if (waitpid(pid_, &wstatus_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

bool running_program::wait_until(const std::function<bool()>& ready, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    // Asks once more, because the program may have met the condition between the first check and
    // its end.
    if (ended()) return ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

process_result running_program::finish(double seconds) {
  // The condition never holds, so wait_until returns false both at the program's end and at the
  // deadline; ended() tells the two apart. A program killed here reports 137. Unlike run_zelka, a
  // seed line stays in err.
  if (!wait_until([] { return false; }, seconds) && !ended()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &wstatus_, 0);
    reaped_ = true;
  }
  process_result r;
  r.status = WIFEXITED(wstatus_) ? WEXITSTATUS(wstatus_) : 128 + WTERMSIG(wstatus_);
  r.out = read_file(out_name_);
  r.err = read_file(err_name_);
  return r;
}

}  // namespace zt
