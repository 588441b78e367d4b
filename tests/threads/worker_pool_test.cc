// Tests of the worker pool: every share of a round runs once, at once on as many threads as the
// pool has; workers start once for all the rounds of a run; what no worker takes, because none
// can be started or posted, the calling thread does; an exception of a share reaches the caller;
// and a job beside the rounds has a worker of its own.
#include "threads/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Shares that wait for each other: each one returns only once `expected` of them have arrived,
// or after a bound that only work left unstarted reaches.
struct Meeting {
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0;

  bool meet(int expected) {
    std::unique_lock<std::mutex> lock(mutex);
    ++count;
    arrived.notify_all();
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return count >= expected; });
  }
};

// The thread each share ran on, and how often each ran.
struct Shares {
  std::mutex mutex;
  std::vector<std::thread::id> threads;
  std::vector<int> runs;

  explicit Shares(int count) : threads(count), runs(count, 0) {}
  void note(int share) {
    std::lock_guard<std::mutex> lock(mutex);
    threads[share] = std::this_thread::get_id();
    ++runs[share];
  }
};

TEST(WorkerPool, EveryShareRunsOnceAndAllAtOnce) {
  for (int threads : {1, 2, 5, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    WorkerPool pool(threads);
    Shares shares(threads);
    Meeting meeting;
    pool.run_shares(threads, [&](int share) {
      shares.note(share);
      EXPECT_TRUE(meeting.meet(threads)) << "share " << share << " ran alone";
    });
    EXPECT_EQ(shares.runs, std::vector<int>(threads, 1));
    EXPECT_EQ(shares.threads[0], std::this_thread::get_id());
    for (int share = 1; share < threads; ++share) {
      EXPECT_NE(shares.threads[share], std::this_thread::get_id()) << "share " << share;
    }
  }
}

TEST(WorkerPool, WorkersStartOnceForEveryRound) {
  WorkerPool pool(4);
  EXPECT_EQ(pool.started_workers(), 0) << "a pool that no work asked started a worker";
  for (int round = 0; round < 50; ++round) {
    Shares shares(1 + round % 4);
    pool.run_shares(1 + round % 4, [&](int share) { shares.note(share); });
    EXPECT_EQ(shares.runs, std::vector<int>(1 + round % 4, 1));
    EXPECT_LE(pool.started_workers(), 3);
  }
  EXPECT_EQ(pool.started_workers(), 3);
}

// The workers of the pool that cannot be started: from this one on, counted from 1.
int first_refused = 0;
int start_attempts = 0;

void refuse_from_the_first_refused(int worker) {
  ++start_attempts;
  if (worker >= first_refused) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
}

TEST(WorkerPool, WhatNoWorkerTakesTheCallingThreadDoes) {
  struct Case {
    int threads;
    int first_refused;  // 1: no worker at all
  } cases[] = {{2, 1}, {6, 1}, {6, 3}, {6, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, refused from worker " << c.first_refused);
    first_refused = c.first_refused;
    start_attempts = 0;
    WorkerPool pool(c.threads);
    pool.test_seams.before_start = refuse_from_the_first_refused;
    const int started = c.first_refused - 1;
    for (int round = 0; round < 3; ++round) {
      Shares shares(c.threads);
      Meeting meeting;  // the shares on workers meet the calling thread's
      pool.run_shares(c.threads, [&](int share) {
        shares.note(share);
        if (share <= started) {
          EXPECT_TRUE(meeting.meet(started + 1));
        }
      });
      EXPECT_EQ(shares.runs, std::vector<int>(c.threads, 1));
      for (int share = started + 1; share < c.threads; ++share) {
        EXPECT_EQ(shares.threads[share], std::this_thread::get_id()) << "share " << share;
      }
      EXPECT_EQ(pool.started_workers(), started);
    }
    EXPECT_EQ(start_attempts, c.first_refused) << "a refused worker was tried again";
    if (started == 0) {
      EXPECT_FALSE(pool.run_beside([] {})) << "a job beside the rounds found a worker";
      EXPECT_EQ(start_attempts, 1);
    }
  }
}

// The jobs that find no room in the queue: from this one on, counted from 1 in each round.
int first_unposted = 0;

void refuse_posts_from_the_first_unposted(int job) {
  if (job >= first_unposted) throw std::bad_alloc();
}

// A round whose posting runs out of room part of the way still runs every share once, those not
// posted on the calling thread, and leaves nothing queued that points into its frame: the next
// round, and a job beside the rounds, find the pool as it was.
TEST(WorkerPool, WhatCannotBePostedTheCallingThreadDoes) {
  struct Case {
    int threads;
    int first_unposted;  // 1: no share is posted
  } cases[] = {{2, 1}, {5, 1}, {5, 2}, {5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, unposted from job " << c.first_unposted);
    first_unposted = c.first_unposted;
    WorkerPool pool(c.threads);
    pool.test_seams.before_post = refuse_posts_from_the_first_unposted;
    const int posted = c.first_unposted - 1;
    for (int round = 0; round < 3; ++round) {
      Shares shares(c.threads);
      Meeting meeting;  // the shares that were posted meet the calling thread's
      auto share_task = [&](int share) {
        shares.note(share);
        if (share <= posted) {
          EXPECT_TRUE(meeting.meet(posted + 1));
        }
      };
      EXPECT_NO_THROW(pool.run_shares(c.threads, share_task));
      EXPECT_EQ(shares.runs, std::vector<int>(c.threads, 1));
      for (int share = 1; share <= posted; ++share) {
        EXPECT_NE(shares.threads[share], std::this_thread::get_id()) << "share " << share;
      }
      for (int share = posted + 1; share < c.threads; ++share) {
        EXPECT_EQ(shares.threads[share], std::this_thread::get_id()) << "share " << share;
      }
    }
    first_unposted = 1;  // a job beside the rounds is the first of its own
    EXPECT_FALSE(pool.run_beside([] { ADD_FAILURE() << "a job that found no room ran"; }));
    pool.test_seams.before_post = nullptr;
    Shares shares(c.threads);
    pool.run_shares(c.threads, [&](int share) { shares.note(share); });
    EXPECT_EQ(shares.runs, std::vector<int>(c.threads, 1));
  }
}

TEST(WorkerPool, AnExceptionOfAShareReachesTheCallerAfterEveryShare) {
  WorkerPool pool(4);
  for (int throwing : {0, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "share " << throwing << " throws");
    Shares shares(4);
    try {
      pool.run_shares(4, [&](int share) {
        shares.note(share);
        if (share >= throwing) throw std::runtime_error("share " + std::to_string(share));
      });
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), "share " + std::to_string(throwing));  // the first in share order
    }
    EXPECT_EQ(shares.runs, std::vector<int>(4, 1));
  }
}

TEST(WorkerPool, AJobBesideTheRoundsHasAWorkerOfItsOwn) {
  for (int asked : {1, 0, -2}) EXPECT_EQ(WorkerPool(asked).threads(), 1) << asked << " asked";
  WorkerPool lone(1);
  EXPECT_FALSE(lone.run_beside([] { ADD_FAILURE() << "a pool of one thread ran a job"; }));
  EXPECT_EQ(lone.started_workers(), 0);

  WorkerPool pool(3);
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  bool returned = false;
  std::thread::id job_thread;
  ASSERT_TRUE(pool.run_beside([&] {
    std::unique_lock<std::mutex> lock(mutex);
    job_thread = std::this_thread::get_id();
    changed.wait(lock, [&] { return released; });
    returned = true;
    changed.notify_all();
  }));
  // While the job holds its worker, a round of every thread the pool has still runs at once.
  Shares shares(3);
  Meeting meeting;
  pool.run_shares(3, [&](int share) {
    shares.note(share);
    EXPECT_TRUE(meeting.meet(3));
  });
  EXPECT_EQ(shares.runs, std::vector<int>(3, 1));
  EXPECT_EQ(pool.started_workers(), 3) << "the round counted the job's worker among its own";
  std::unique_lock<std::mutex> lock(mutex);
  for (std::thread::id thread : shares.threads) EXPECT_NE(thread, job_thread);
  released = true;
  changed.notify_all();
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return returned; }));
}

}  // namespace
