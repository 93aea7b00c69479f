// The run's worker pool: threads started once, phases handed to them through atomic waits.
#include "common/worker_pool.hpp"

#include <new>
#include <system_error>

#include "common/error.hpp"

namespace zelka {

worker_pool::worker_pool(int32_t threads) : size_(threads < 1 ? 1 : threads) {}

worker_pool::~worker_pool() { stop(); }

void worker_pool::stop() {
  stopping_.store(true, std::memory_order_release);
  phase_.fetch_add(1, std::memory_order_acq_rel);
  phase_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
  stopping_.store(false, std::memory_order_release);
}

void worker_pool::start() {
  try {
    threads_.reserve(static_cast<std::size_t>(size_));
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
  for (int32_t k = 0; k < size_; ++k) {
    bool started = true;
    try {
      threads_.emplace_back(&worker_pool::work, this, k, phase_.load(std::memory_order_relaxed));
    } catch (const std::system_error&) {
      started = false;
    } catch (const std::bad_alloc&) {
      started = false;
    }
    if (!started) {
      stop();
      zk_error("Error creating thread %d. Too many threads?", k);
      zk_quit(1);
    }
  }
}

void worker_pool::work(int32_t worker, uint32_t seen) {
  for (;;) {
    phase_.wait(seen, std::memory_order_acquire);
    if (stopping_.load(std::memory_order_acquire)) return;
    // The phase's state, read again until the phase number around it stands still. A state half
    // written for the next phase cannot be used: its tasks are closed (claim_) before it is
    // written, and every task is claimed against the phase number.
    uint32_t phase = phase_.load(std::memory_order_acquire);
    const task_body* body = nullptr;
    int32_t tasks = 0;
    bool each = false;
    for (;;) {
      body = body_.load(std::memory_order_acquire);
      tasks = tasks_.load(std::memory_order_acquire);
      each = each_.load(std::memory_order_acquire);
      const uint32_t again = phase_.load(std::memory_order_acquire);
      if (again == phase) break;
      phase = again;
    }
    seen = phase;
    if (stopping_.load(std::memory_order_acquire)) return;
    int32_t finished = 0;
    uint64_t claim = claim_.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<uint32_t>(claim >> 32) != phase) break;  // a later phase: this one has ended
      const auto task = static_cast<int32_t>(claim & 0xffffffffu);
      if (task >= tasks) break;
      if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        continue;
      // The claim succeeded for this phase, so the phase has not ended and its body is alive.
      ++finished;
      if (each) {
        (*body)(worker, worker);  // one slot per worker: every worker runs it once
        break;
      }
      (*body)(task, worker);
      claim = claim_.load(std::memory_order_acquire);
    }
    // The worker that finishes the last task ends the phase.
    if (finished > 0 && remaining_.fetch_sub(finished, std::memory_order_acq_rel) == finished)
      remaining_.notify_one();
  }
}

void worker_pool::dispatch(int32_t tasks, bool each, const task_body& body) {
  if (threads_.empty()) start();
  const uint32_t phase = phase_.load(std::memory_order_relaxed) + 1;
  const uint64_t tag = static_cast<uint64_t>(phase) << 32;
  // Closed first, so that no worker of the ended phase can claim against the state written next.
  claim_.store(tag | 0xffffffffu, std::memory_order_release);
  body_.store(&body, std::memory_order_release);
  tasks_.store(tasks, std::memory_order_release);
  each_.store(each, std::memory_order_release);
  remaining_.store(tasks, std::memory_order_release);
  claim_.store(tag, std::memory_order_release);
  phase_.store(phase, std::memory_order_release);
  phase_.notify_all();
  for (int32_t left = remaining_.load(std::memory_order_acquire); left != 0;
       left = remaining_.load(std::memory_order_acquire))
    remaining_.wait(left, std::memory_order_acquire);
}

void worker_pool::run(int32_t tasks, const std::function<void(int32_t task, int32_t worker)>& body) {
  if (tasks <= 0) return;
  if (size_ == 1) {
    for (int32_t task = 0; task < tasks; ++task) body(task, 0);
    return;
  }
  dispatch(tasks, false, body);
}

void worker_pool::run_each(const std::function<void(int32_t worker)>& body) {
  if (size_ == 1) {
    body(0);
    return;
  }
  const std::function<void(int32_t, int32_t)> each = [&body](int32_t, int32_t worker) { body(worker); };
  dispatch(size_, true, each);
}

}  // namespace zelka
