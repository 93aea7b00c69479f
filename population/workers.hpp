// Starting and joining the worker threads of one phase (scoring or breeding).
#pragma once

#include <cstdint>
#include <functional>

// Runs body(k) for k = 0 .. threads-1, each on a thread of its own, started in order and joined in
// order before returning. When thread k cannot be started, the threads already started are
// joined, then "Error creating thread %d. Too many threads?" (k) ends the process.
void run_workers(int32_t threads, const std::function<void(int32_t)>& body);
