// The run's worker pool: the threads on which the work spread over several processors runs. It is
// made once per run from the one choice of processors and starts a worker only when work first
// asks for one, so a run whose work stays small starts none; workers then serve every later
// round of the run. Its workers start as every thread of the program does (thread_start.h);
// when one cannot be started, the calling thread does its work.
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

// The fields below `mutex` are guarded by it.
struct WorkerPool {
  explicit WorkerPool(int threads);
  ~WorkerPool();  // ends the workers once their jobs have returned
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The most threads a round runs on, the calling thread among them; at least 1. A pool of one
  // thread starts no worker.
  const int threads;
  WorkerPoolTestSeams test_seams{};
  std::mutex mutex{};
  std::condition_variable job_posted{};
  std::condition_variable share_returned{};  // the last share of a round on a worker returned
  std::deque<std::function<void()>> jobs{};  // taken by the next worker free
  int idle = 0;                              // workers waiting for a job
  int beside = 0;                            // jobs beside the rounds that have not returned
  bool cannot_start = false;                 // a worker could not be started: none is tried again
  bool stopping = false;
  // At most `threads` - 1 for the rounds, and one for each job beside them.
  std::vector<OwnedThread> workers{};
};

// Runs task(share) for every share from 0 to `shares` - 1 (at most pool.threads) and returns once
// all of them have returned: share 0 on the calling thread, each other one on a free worker,
// started if need be. A share that no worker takes, because none can be started, all are busy
// or there is no room to post it, runs on the calling thread after its own. Then throws the
// first exception of a share, in share order.
void run_shares(WorkerPool& pool, int shares, const std::function<void(int)>& task);

// Starts `job`, which must not throw, on a worker of its own beside the rounds and returns at
// once; a pool of one thread, or one whose worker cannot be started (nor the job stored),
// returns false and the caller does the work itself. The job must return before the pool goes.
bool run_beside(WorkerPool& pool, std::function<void()> job);
