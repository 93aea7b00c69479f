// The run's worker pool: threads started once, phases handed to them under one mutex.
#include "common/worker_pool.hpp"

#include <chrono>
#include <new>
#include <system_error>

#include "common/error.hpp"

namespace zelka {

namespace {

// Polls of the calling thread before it sleeps while the workers run a phase: about a tenth of a
// millisecond.
constexpr int spin_polls = 4000;

// How long an idle worker watches for the next phase before it sleeps: longer than the gap
// between two phases of a generation (the rotation, the ranking of the members and the roulette's
// table, about a tenth of a millisecond at P = 1,000), so that the next phase finds every worker
// awake; a wake-up from sleep costs tens of microseconds per worker.
constexpr auto worker_watch = std::chrono::microseconds(400);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

worker_pool::worker_pool(int32_t threads) : size_(threads < 1 ? 1 : threads) {}

worker_pool::~worker_pool() { stop(); }

void worker_pool::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
  const std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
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
      threads_.emplace_back(&worker_pool::work, this, k);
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

void worker_pool::work(int32_t worker) {
  uint64_t seen = 0;
  for (;;) {
    const std::function<void(int32_t, int32_t)>* body = nullptr;
    int32_t tasks = 0;
    bool each = false;
    // The clock is read every 64 polls only.
    const auto watch_end = std::chrono::steady_clock::now() + worker_watch;
    for (int poll = 1; published_.load(std::memory_order_acquire) == seen; ++poll) {
      if (poll % 64 == 0 && std::chrono::steady_clock::now() >= watch_end) break;
      relax();
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || (active_ && phase_ != seen); });
      if (stopping_) return;
      seen = phase_;
      body = body_;
      tasks = tasks_;
      each = each_;
    }
    int32_t finished = 0;
    if (each) {
      (*body)(worker, worker);
      finished = 1;
    } else {
      const uint64_t tag = (seen & 0xffffffffu) << 32;
      uint64_t claim = claim_.load(std::memory_order_relaxed);
      for (;;) {
        if ((claim & ~uint64_t{0xffffffffu}) != tag) break;  // a later phase: this one has ended
        const auto task = static_cast<int32_t>(claim & 0xffffffffu);
        if (task >= tasks) break;
        if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                          std::memory_order_relaxed))
          continue;
        (*body)(task, worker);
        ++finished;
        claim = claim_.load(std::memory_order_relaxed);
      }
    }
    // The worker that finishes the last task wakes the caller, which ends the phase.
    if (finished > 0 && remaining_.fetch_sub(finished, std::memory_order_acq_rel) == finished) {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}

void worker_pool::dispatch(int32_t tasks, bool each, const std::function<void(int32_t, int32_t)>& body) {
  if (threads_.empty()) start();
  std::unique_lock<std::mutex> lock(mutex_);
  body_ = &body;
  tasks_ = tasks;
  each_ = each;
  ++phase_;
  claim_.store((phase_ & 0xffffffffu) << 32, std::memory_order_relaxed);
  remaining_.store(tasks, std::memory_order_relaxed);
  active_ = true;
  published_.store(phase_, std::memory_order_release);
  wake_.notify_all();
  lock.unlock();
  const auto finished = [this] { return remaining_.load(std::memory_order_acquire) == 0; };
  for (int poll = 0; poll < spin_polls && !finished(); ++poll) relax();
  lock.lock();
  done_.wait(lock, finished);
  active_ = false;
  body_ = nullptr;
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
