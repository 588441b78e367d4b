// The worker pool. Workers take jobs from one queue; a round counts its shares down as each one
// returns, and the calling thread waits for the last.
#include "threads/worker_pool.h"

#include <exception>
#include <new>
#include <system_error>

#include "platform/thread_signals.h"

namespace {

void serve(WorkerPool& pool) {
  leave_signals_to_calling_thread();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.job_posted.wait(lock, [&pool] { return pool.stopping || !pool.jobs.empty(); });
    if (pool.jobs.empty()) return;
    std::function<void()> job = std::move(pool.jobs.front());
    pool.jobs.pop_front();
    --pool.idle;
    lock.unlock();
    job();
    job = nullptr;  // what the job holds is let go outside the pool's lock
    lock.lock();
    ++pool.idle;
  }
}

// Starts one more worker; false when it cannot be started. The pool's lock is held.
bool start_worker(WorkerPool& pool) {
  if (pool.cannot_start) return false;
  try {
    if (pool.test_seams.before_start != nullptr) {
      pool.test_seams.before_start(static_cast<int>(pool.workers.size()) + 1);
    }
    pool.workers.reserve(static_cast<std::size_t>(pool.threads));
    pool.workers.emplace_back();
  } catch (const std::system_error&) {  // from the tests' seam, as a start that fails
    pool.cannot_start = true;
  } catch (const std::bad_alloc&) {  // no room in the list of workers: the same
    pool.cannot_start = true;
  }
  if (!pool.cannot_start && !start_thread(pool.workers.back(), [&pool] { serve(pool); })) {
    pool.workers.pop_back();
    pool.cannot_start = true;
  }
  if (pool.cannot_start) return false;
  ++pool.idle;
  return true;
}

// Starts workers while fewer than `wanted` are `available` and fewer than `most` are running;
// returns how many of the wanted are then available. The pool's lock is held.
int start_workers(WorkerPool& pool, int available, int wanted, int most) {
  while (available < wanted && static_cast<int>(pool.workers.size()) < most && start_worker(pool)) {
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
int post_shares(WorkerPool& pool, int count, const ShareOnWorker& share_on_worker) {
  int posted = 0;
  try {
    for (int share = 1; share <= count; ++share) {
      if (pool.test_seams.before_post != nullptr) pool.test_seams.before_post(share);
      pool.jobs.emplace_back([&share_on_worker, share] { share_on_worker(share); });
      ++posted;
    }
  } catch (const std::bad_alloc&) {
  }
  return posted;
}

}  // namespace

WorkerPool::WorkerPool(int thread_count) : threads(thread_count > 1 ? thread_count : 1) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  job_posted.notify_all();
  for (OwnedThread& worker : workers) join_thread(worker);
}

void run_shares(WorkerPool& pool, int shares, const std::function<void(int)>& task) {
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(shares > 0 ? shares : 0));
  auto run_share = [&](int share) {
    try {
      task(share);
    } catch (...) {
      failures[static_cast<std::size_t>(share)] = std::current_exception();
    }
  };
  std::unique_lock<std::mutex> lock(pool.mutex);
  // Every worker but those of the jobs beside the rounds takes a share: one that is still
  // returning from the last round takes it a moment later. The jobs beside the rounds have
  // workers of their own.
  const int on_workers = start_workers(pool, static_cast<int>(pool.workers.size()) - pool.beside,
                                       shares - 1, pool.threads - 1 + pool.beside);
  // The shares still out on workers, counted down under the pool's lock: std::latch would say it
  // more plainly, but with MinGW-w64's GCC 12 a latch waited on round after round hung the
  // second round.
  int out_on_workers = 0;
  auto share_on_worker = [&pool, &run_share, &out_on_workers](int share) {
    run_share(share);
    std::lock_guard<std::mutex> returned(pool.mutex);
    if (--out_on_workers == 0) pool.share_returned.notify_all();
  };
  const int posted = post_shares(pool, on_workers, share_on_worker);
  out_on_workers = posted;
  lock.unlock();
  pool.job_posted.notify_all();
  run_share(0);
  for (int share = posted + 1; share < shares; ++share) run_share(share);
  lock.lock();
  pool.share_returned.wait(lock, [&out_on_workers] { return out_on_workers == 0; });
  lock.unlock();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

bool run_beside(WorkerPool& pool, std::function<void()> job) {
  std::unique_lock<std::mutex> lock(pool.mutex);
  // A worker waiting for work takes the job at once; one still busy with a round would take it
  // only after its share.
  const int waiting = pool.idle - static_cast<int>(pool.jobs.size());
  if (pool.threads < 2 || start_workers(pool, waiting, 1, pool.threads + pool.beside) < 1) {
    return false;
  }
  try {
    if (pool.test_seams.before_post != nullptr) pool.test_seams.before_post(1);
    pool.jobs.push_back([&pool, job = std::move(job)] {
      job();
      std::lock_guard<std::mutex> returned(pool.mutex);
      --pool.beside;
    });
  } catch (const std::bad_alloc&) {  // no room for the job: as if no worker could be had
    return false;
  }
  ++pool.beside;
  lock.unlock();
  pool.job_posted.notify_all();
  return true;
}
