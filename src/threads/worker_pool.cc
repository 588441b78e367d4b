// The worker pool. Workers take jobs from one queue; a round counts its shares down as each one
// returns, and the calling thread waits for the last.
#include "threads/worker_pool.h"

#include <exception>
#include <new>
#include <system_error>

#include "platform/thread_signals.h"

WorkerPool::WorkerPool(int threads) : threads_(threads > 1 ? threads : 1) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  job_posted_.notify_all();
  for (OwnedThread& worker : workers_) join_thread(worker);
}

int WorkerPool::started_workers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(workers_.size());
}

// A worker's loop: takes the next job until the pool stops and the queue is empty.
void WorkerPool::serve() {
  leave_signals_to_calling_thread();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    job_posted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    --idle_;
    lock.unlock();
    job();
    job = nullptr;  // what the job holds is let go outside the pool's lock
    lock.lock();
    ++idle_;
  }
}

// Starts one more worker; false when it cannot be started. The pool's lock is held.
bool WorkerPool::start_worker() {
  if (cannot_start_) return false;
  try {
    if (test_seams.before_start != nullptr) {
      test_seams.before_start(static_cast<int>(workers_.size()) + 1);
    }
    workers_.reserve(static_cast<std::size_t>(threads_));
    workers_.emplace_back();
  } catch (const std::system_error&) {  // from the tests' seam, as a start that fails
    cannot_start_ = true;
  } catch (const std::bad_alloc&) {  // no room in the list of workers: the same
    cannot_start_ = true;
  }
  if (!cannot_start_ && !start_thread(workers_.back(), [this] { serve(); })) {
    workers_.pop_back();
    cannot_start_ = true;
  }
  if (cannot_start_) return false;
  ++idle_;
  return true;
}

// Starts workers while fewer than `wanted` are `available` and fewer than `most` are running;
// returns how many of the wanted are then available. The pool's lock is held.
int WorkerPool::start_workers(int available, int wanted, int most) {
  while (available < wanted && static_cast<int>(workers_.size()) < most && start_worker()) {
    ++available;
  }
  return available < wanted ? available : wanted;
}

// Posts the jobs of shares 1 to `count`, each of which runs share_on_worker(share), and returns
// how many were posted: fewer when there is no room for the next one. A posted job refers to the
// round's frame, so an exception must not leave one queued: a job of a reference and a number
// is held inside its std::function, and the queue's emplace_back leaves the queue as it was when
// it throws. The pool's lock is held.
template <typename ShareOnWorker>
int WorkerPool::post_shares(int count, const ShareOnWorker& share_on_worker) {
  int posted = 0;
  try {
    for (int share = 1; share <= count; ++share) {
      if (test_seams.before_post != nullptr) test_seams.before_post(share);
      jobs_.emplace_back([&share_on_worker, share] { share_on_worker(share); });
      ++posted;
    }
  } catch (const std::bad_alloc&) {
  }
  return posted;
}

void WorkerPool::run_shares(int shares, const std::function<void(int)>& task) {
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(shares > 0 ? shares : 0));
  auto run_share = [&](int share) {
    try {
      task(share);
    } catch (...) {
      failures[static_cast<std::size_t>(share)] = std::current_exception();
    }
  };
  std::unique_lock<std::mutex> lock(mutex_);
  // Every worker but those of the jobs beside the rounds takes a share: one that is still
  // returning from the last round takes it a moment later. The jobs beside the rounds have
  // workers of their own.
  const int on_workers = start_workers(static_cast<int>(workers_.size()) - beside_, shares - 1,
                                       threads_ - 1 + beside_);
  // The shares still out on workers, counted down under the pool's lock: std::latch would say it
  // more plainly, but with MinGW-w64's GCC 12 a latch waited on round after round hung the
  // second round.
  int out_on_workers = 0;
  auto share_on_worker = [this, &run_share, &out_on_workers](int share) {
    run_share(share);
    std::lock_guard<std::mutex> returned(mutex_);
    if (--out_on_workers == 0) share_returned_.notify_all();
  };
  const int posted = post_shares(on_workers, share_on_worker);
  out_on_workers = posted;
  lock.unlock();
  job_posted_.notify_all();
  run_share(0);
  for (int share = posted + 1; share < shares; ++share) run_share(share);
  lock.lock();
  share_returned_.wait(lock, [&out_on_workers] { return out_on_workers == 0; });
  lock.unlock();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

bool WorkerPool::run_beside(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A worker waiting for work takes the job at once; one still busy with a round would take it
  // only after its share.
  const int waiting = idle_ - static_cast<int>(jobs_.size());
  if (threads_ < 2 || start_workers(waiting, 1, threads_ + beside_) < 1) return false;
  try {
    if (test_seams.before_post != nullptr) test_seams.before_post(1);
    jobs_.push_back([this, job = std::move(job)] {
      job();
      std::lock_guard<std::mutex> returned(mutex_);
      --beside_;
    });
  } catch (const std::bad_alloc&) {  // no room for the job: as if no worker could be had
    return false;
  }
  ++beside_;
  lock.unlock();
  job_posted_.notify_all();
  return true;
}
