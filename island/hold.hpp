// Holding back what a rank other than 0 writes, so that the job prints every message once.
#pragma once

#include <cstdio>
#include <string>

namespace zelka {

// From construction on, this process's standard output and standard error (file descriptors 1
// and 2, so also what a library writes) go into temporary files instead of their destinations.
// The ranks other than 0 hold their output so from the start until the vote: when the job goes
// on they drop it (their standard output then goes to /dev/null for good, their standard error
// back to its destination for the messages of a fatal failure); when the job stops they drop it,
// or, on the one rank that reports, write what they held on standard error. When a descriptor
// cannot be redirected it is left as it is (its output then passes straight through).
class output_hold {
 public:
  output_hold();
  ~output_hold();  // gives both descriptors back unchanged, dropping what was held
  output_hold(const output_hold&) = delete;
  output_hold& operator=(const output_hold&) = delete;

  // What was written to standard error since construction (or since the last release).
  std::string held_error() const;

  // Ends the hold: standard error writes to its destination again; standard output goes to
  // /dev/null when silence_output is set, to its destination otherwise. The held output is dropped.
  void release(bool silence_output);

 private:
  struct held {
    int saved = -1;             // the descriptor's destination, duplicated
    std::FILE* file = nullptr;  // where its output goes meanwhile
  };
  static void hold(held& h, int fd);
  static void restore(held& h, int fd);
  held out_;
  held err_;
};

}  // namespace zelka
