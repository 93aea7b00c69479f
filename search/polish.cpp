// The polish: a search context for the run's pair index, the parallel search, the best kept; the
// watched polish drives the search from a thread of its own and asks its watcher on the caller's.
#include "search/polish.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "search/delta_state.hpp"
#include "search/memetic.hpp"
#include "search/search_context.hpp"

namespace zelka {

namespace {

// The best of a watched polish as the epoch boundaries publish it.
class shared_best {
 public:
  explicit shared_best(polish_best start) : best_(std::move(start)) {}
  void offer(const std::vector<int32_t>& perm, float fitness, int32_t epochs) {
    const std::lock_guard lock(mutex_);
    best_.epochs = epochs;
    if (fitness > best_.fitness) {
      best_.perm = perm;
      best_.fitness = fitness;
    }
  }
  polish_best get() {
    const std::lock_guard lock(mutex_);
    return best_;
  }

 private:
  std::mutex mutex_;
  polish_best best_;
};

// The engine the settings choose.
search_result search_with(const search_context& context, const std::vector<int32_t>& start,
                          const search_settings& settings, worker_pool& pool, const search_hooks& hooks) {
  if (settings.memetic) return memetic_search(context, start, settings, *settings.memetic, pool, hooks);
  return parallel_search(context, start, settings, pool, hooks);
}

}  // namespace

search_result polish(alignment& a, const scoring_context& scoring, const search_settings& settings,
                     worker_pool& pool, const search_hooks& hooks) {
  return polish(a, scoring, settings, pool, hooks, polish_poll{});
}

search_result polish(alignment& a, const scoring_context& scoring, const search_settings& settings,
                     worker_pool& pool, const search_hooks& hooks, const polish_poll& poll) {
  search_result result;
  result.perm = a.perm->values;
  if (scoring.pairs == nullptr) return result;
  const std::unique_ptr<search_context> context = search_context_build(*scoring.pairs, *scoring.settings);
  if (!context->simple) return result;
  if (!poll) {
    result = search_with(*context, a.perm->values, settings, pool, hooks);
  } else {
    std::atomic<bool> stop{false};
    search_settings watched = settings;
    watched.stop = &stop;
    delta_state start;
    delta_state_init(start, *context, a.perm->values);
    shared_best best_so_far(polish_best{a.perm->values, delta_state_fitness(start), 0});
    // The hooks as given, then the boundary's best published for the watcher.
    search_hooks published = hooks;
    published.epoch = [&](search_exchange& exchange) {
      if (hooks.epoch) hooks.epoch(exchange);
      // The caller's own stop request (set by its hooks) ends the search as the watcher's does.
      if (settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed))
        stop.store(true, std::memory_order_relaxed);
      best_so_far.offer(exchange.best(), exchange.best_fitness(), exchange.progress().epoch);
    };
    const auto run_search = [&] {
      result = search_with(*context, a.perm->values, watched, pool, published);
    };
    // A failure of the driving thread (a hook's zk_quit, workers that cannot start) comes back to
    // this thread.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;       // of the driving thread
    std::exception_ptr poll_failure;  // of poll, on this thread
    std::thread driver;
    try {
      driver = std::thread([&] {
        try {
          run_search();
        } catch (...) {
          failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
      });
    } catch (const std::system_error&) {
      done = true;  // no thread to spare: the search runs here, unwatched
      run_search();
    }
    std::unique_lock lock(mutex);
    while (!done) {
      finished.wait_for(lock, std::chrono::milliseconds(10));
      if (done || stop.load(std::memory_order_relaxed)) continue;
      lock.unlock();
      try {
        if (poll(best_so_far.get())) stop.store(true, std::memory_order_relaxed);
      } catch (...) {
        poll_failure = std::current_exception();
        stop.store(true, std::memory_order_relaxed);
      }
      lock.lock();
    }
    lock.unlock();
    if (driver.joinable()) driver.join();
    if (failure) std::rethrow_exception(failure);
    if (poll_failure) std::rethrow_exception(poll_failure);
  }
  a.perm->values = result.perm;
  a.computed = 0;
  return result;
}

}  // namespace zelka
