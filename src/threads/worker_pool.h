// The run's worker pool: the threads on which the work spread over several processors runs. It is
// made once per run from the one choice of processors and starts a worker only when work first
// asks for one, so a run whose work stays small starts none; workers then serve every later
// round of the run. Its workers start as every thread of the program does (thread_start.h);
// when one cannot be started, the calling thread does its work. Its queue, its counts and its
// workers are its own: callers have its three calls and what it tells about itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "threads/thread_start.h"

// What exists only for the tests of the pool and of the work spread over it.
struct WorkerPoolTestSeams {
  // Called before each worker is started, counted from 1; a test throws std::system_error from
  // it, as a thread that cannot be started does.
  void (*before_start)(int worker) = nullptr;
  // Called before each job is posted, counted from 1 in each round (a job beside the rounds is
  // 1); a test throws std::bad_alloc from it, as a queue that cannot grow does.
  void (*before_post)(int job) = nullptr;
};

class WorkerPool {
 public:
  // A pool of `threads` threads, the calling thread among them (at least 1); starts none.
  explicit WorkerPool(int threads);
  ~WorkerPool();  // ends the workers once their jobs have returned
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs task(share) for every share from 0 to `shares` - 1 (at most threads()) and returns once
  // all of them have returned: share 0 on the calling thread, each other one on a free worker,
  // started if need be. A share that no worker takes, because none can be started, all are busy
  // or there is no room to post it, runs on the calling thread after its own. Then throws the
  // first exception of a share, in share order.
  void run_shares(int shares, const std::function<void(int)>& task);

  // Starts `job`, which must not throw, on a worker of its own beside the rounds and returns at
  // once; a pool of one thread, or one whose worker cannot be started (nor the job stored),
  // returns false and the caller does the work itself. The job must return before the pool goes.
  bool run_beside(std::function<void()> job);

  // The most threads a round runs on, the calling thread among them; at least 1. A pool of one
  // thread starts no worker.
  int threads() const { return threads_; }

  // How many workers have been started so far, for the tests of when the pool starts them.
  int started_workers() const;

  WorkerPoolTestSeams test_seams{};

 private:
  void serve();
  bool start_worker();
  int start_workers(int available, int wanted, int most);
  template <typename ShareOnWorker>
  int post_shares(int count, const ShareOnWorker& share_on_worker);

  const int threads_;
  // The fields below are guarded by it.
  mutable std::mutex mutex_{};
  std::condition_variable job_posted_{};
  std::condition_variable share_returned_{};  // the last share of a round on a worker returned
  std::deque<std::function<void()>> jobs_{};  // taken by the next worker free
  int idle_ = 0;                              // workers waiting for a job
  int beside_ = 0;                            // jobs beside the rounds that have not returned
  bool cannot_start_ = false;                 // a worker could not be started: none is tried again
  bool stopping_ = false;
  // At most threads() - 1 for the rounds, and one for each job beside them.
  std::vector<OwnedThread> workers_{};
};
