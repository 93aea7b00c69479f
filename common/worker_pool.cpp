// The run's worker pool: threads started once, phases published to them under one mutex and taken
// without it by the workers that watch for them.
#include "common/worker_pool.hpp"

#include <chrono>
#include <new>
#include <system_error>

#include "common/error.hpp"

namespace zelka {

namespace {

// How long the calling thread watches for the end of a phase before it sleeps: about a tenth of a
// millisecond.
constexpr auto caller_watch = std::chrono::microseconds(100);

// How long an idle worker watches for the next phase before it sleeps: longer than the gap
// between two phases of a generation (the rotation, the ranking of the members and the roulette's
// table, about a tenth of a millisecond at P = 1,000), so that the next phase finds every worker
// awake; a wake-up from sleep costs tens of microseconds per worker.
constexpr auto worker_watch = std::chrono::microseconds(400);

// One poll of a watch. The caller and its T workers are T + 1 threads, usually on T cores: a
// thread that watches gives up its core to any thread that is ready to run there, such as the
// caller woken at the end of a phase or ranking the members between two phases, which would
// otherwise wait for the watching thread's time slice to end (a tenth of a millisecond or more).
void relax() { std::this_thread::yield(); }

// Watches until done() holds or `watch` has passed (the clock is read every 64 polls only);
// returns done().
template <class Done>
bool watch_for(Done done, std::chrono::microseconds watch) {
  const auto watch_end = std::chrono::steady_clock::now() + watch;
  for (int poll = 1; !done(); ++poll) {
    if (poll % 64 == 0 && std::chrono::steady_clock::now() >= watch_end) return done();
    relax();
  }
  return true;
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
    // Watches for the next phase for a while and takes it without the lock: fifteen workers
    // taking one mutex at the start of every phase would queue on it, and those that find it held
    // would sleep.
    const bool taken = watch_for(
        [&] {
          const uint64_t version = published_.load(std::memory_order_acquire);
          if (version == 2 * seen || version % 2 != 0) return false;
          // A field stored for a later phase follows that phase's odd version (release), so
          // reading it (acquire) makes the version read again differ: such fields are never used.
          body = body_.load(std::memory_order_acquire);
          tasks = tasks_.load(std::memory_order_acquire);
          each = each_.load(std::memory_order_acquire);
          if (published_.load(std::memory_order_relaxed) != version) return false;
          seen = version / 2;
          return true;
        },
        worker_watch);
    if (!taken) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || (active_ && phase_ != seen); });
      if (stopping_) return;
      seen = phase_;
      body = body_.load(std::memory_order_relaxed);
      tasks = tasks_.load(std::memory_order_relaxed);
      each = each_.load(std::memory_order_relaxed);
    }
    int32_t finished = 0;
    if (each) {
      // A phase that runs on every worker ends only when each has run it, so this one is live.
      (*body)(worker, worker);
      finished = 1;
    } else {
      // A phase taken after it ended (its tasks all claimed, or a later phase begun) offers no
      // task here, so its body, which may be gone, is never called.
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
  ++phase_;
  // Odd while the fields change: a watching worker reads them only between two equal even versions.
  published_.store(2 * phase_ - 1, std::memory_order_relaxed);
  body_.store(&body, std::memory_order_release);
  tasks_.store(tasks, std::memory_order_release);
  each_.store(each, std::memory_order_release);
  claim_.store((phase_ & 0xffffffffu) << 32, std::memory_order_relaxed);
  remaining_.store(tasks, std::memory_order_relaxed);
  active_ = true;
  published_.store(2 * phase_, std::memory_order_release);
  wake_.notify_all();
  lock.unlock();
  const auto finished = [this] { return remaining_.load(std::memory_order_acquire) == 0; };
  watch_for(finished, caller_watch);
  lock.lock();
  done_.wait(lock, finished);
  active_ = false;
  body_.store(nullptr, std::memory_order_relaxed);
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
