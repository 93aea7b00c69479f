// The worker threads of a run: started once, on the first parallel phase, and reused by every
// phase after it (scoring, breeding, the annealers of the polish).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zelka {

class worker_pool {
 public:
  // A pool of `threads` workers (at least 1); no thread is started yet.
  explicit worker_pool(int32_t threads);
  // Stops and joins the workers.
  ~worker_pool();
  worker_pool(const worker_pool&) = delete;
  worker_pool& operator=(const worker_pool&) = delete;

  // The number of workers T.
  int32_t size() const { return size_; }

  // Runs body(task, worker) once for every task 0 .. tasks-1 and returns when all have finished.
  // The workers claim the tasks one at a time in increasing order as they become free, so a
  // phase is balanced whatever each task costs; `worker` (0 .. T-1) names the worker that runs
  // the task, for its own scratch. With T = 1 the tasks run in order on the calling thread. The
  // workers start on the first call with T > 1, in order 0 .. T-1; when worker k cannot be
  // started, the ones already started are joined, and "Error creating thread %d. Too many
  // threads?" (k) ends the process through zk_quit(1). A body must not reach zk_quit.
  void run(int32_t tasks, const std::function<void(int32_t task, int32_t worker)>& body);

  // Runs body(worker) exactly once on every worker 0 .. T-1, all at the same time (with T = 1 on
  // the calling thread), and returns when all have finished. Starts the workers as run does.
  void run_each(const std::function<void(int32_t worker)>& body);

 private:
  void start();
  void stop();
  void work(int32_t worker);
  void dispatch(int32_t tasks, bool each, const std::function<void(int32_t, int32_t)>& body);

  int32_t size_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The phase being run: phase_ and active_ are guarded by mutex_; body_, tasks_ and each_ are
  // written under it too, as atomics, so that a worker that watches for the next phase can read
  // them without the lock. A task is claimed from claim_, which holds the phase number (low 32
  // bits) in its upper half and the next task below, so that a worker still holding an ended
  // phase can never claim a task of the next.
  std::atomic<const std::function<void(int32_t, int32_t)>*> body_{nullptr};
  std::atomic<int32_t> tasks_{0};
  std::atomic<bool> each_{false};
  uint64_t phase_ = 0;
  bool active_ = false;
  bool stopping_ = false;
  std::atomic<uint64_t> claim_{0};
  std::atomic<int32_t> remaining_{0};  // tasks of the phase not finished yet
  // 2 x phase_ once the phase's fields are written, odd while they are being written: workers
  // between two phases watch it for a short while before they sleep, since the next phase of a
  // generation follows within microseconds, and take a published phase without the lock (read
  // the fields, then check that it did not change meanwhile).
  std::atomic<uint64_t> published_{0};
};

}  // namespace zelka
