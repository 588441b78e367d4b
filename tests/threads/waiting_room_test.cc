// Tests of the waiting room: every offer reaches a waiting thread, whether one watches for it or
// all of them sleep, and closing the room lets every thread go.
#include "threads/waiting_room.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Work items offered one at a time to `threads` waiting threads, each offered only once the one
// before was taken, `gap` after it. A lost offer leaves its item untaken, which the bound finds.
void offer_items_one_by_one(int threads, std::chrono::microseconds gap) {
  std::mutex mutex;
  WaitingRoom room;
  int items = 0;
  int taken = 0;
  bool closed = false;
  std::vector<std::thread> waiters;
  for (int i = 0; i < threads; ++i) {
    waiters.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        if (items > 0) {
          --items;
          ++taken;
        } else if (closed) {
          return;
        } else {
          wait_for_offer(room, lock);
        }
      }
    });
  }
  constexpr int kItems = 60;
  bool all_taken = true;
  for (int item = 0; item < kItems && all_taken; ++item) {
    std::this_thread::sleep_for(gap);
    std::unique_lock<std::mutex> lock(mutex);
    ++items;
    offer_work(room);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (items > 0 && std::chrono::steady_clock::now() < bound) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      lock.lock();
    }
    all_taken = items == 0;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    close_room(room);
  }
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_TRUE(all_taken);
  EXPECT_EQ(taken + items, kItems);
}

TEST(WaitingRoom, EveryOfferIsTakenWatchedOrAsleep) {
  struct Case {
    const char* what;
    int threads;
    std::chrono::microseconds gap;
  } cases[] = {
      {"one thread, offers while it watches", 1, std::chrono::microseconds(0)},
      {"one thread, offers after it went to sleep", 1, std::chrono::microseconds(2000)},
      {"a watcher and sleepers, offers at once", 4, std::chrono::microseconds(0)},
      {"a watcher and sleepers, offers after all sleep", 4, std::chrono::microseconds(2000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    offer_items_one_by_one(c.threads, c.gap);
  }
}

}  // namespace
