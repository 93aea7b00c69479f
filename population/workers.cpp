// The worker threads of a phase: started in order, joined in order, the joins the only
// synchronisation.
#include "population/workers.hpp"

#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "common/error.hpp"

namespace {

// Joins every started worker; a joinable std::thread must never be destroyed.
void join_all(std::vector<std::thread>& workers) {
  for (std::thread& w : workers)
    if (w.joinable()) w.join();
}

}  // namespace

void run_workers(int32_t threads, const std::function<void(int32_t)>& body) {
  std::vector<std::thread> workers;
  try {
    workers.reserve(static_cast<std::size_t>(threads));
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
  for (int32_t k = 0; k < threads; ++k) {
    bool started = true;
    try {
      workers.emplace_back(body, k);
    } catch (const std::system_error&) {
      started = false;
    } catch (const std::bad_alloc&) {
      started = false;
    }
    if (!started) {
      join_all(workers);
      zk_error("Error creating thread %d. Too many threads?", k);
      zk_quit(1);
    }
  }
  join_all(workers);
}
