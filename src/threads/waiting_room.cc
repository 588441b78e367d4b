// The waiting room. The watcher checks the count of offers without the lock, and once more with
// it before it sleeps: an offer is made under the lock, so none can come unseen in between.
#include "threads/waiting_room.h"

#include <chrono>

namespace {

// Longer than a wake-up takes on a busy machine, shorter than most chunks take to classify: on a
// file of quickly classified chunks a watcher saves most of the time that waking a sleeping
// thread for each costs (docs/performance-log.md).
constexpr auto kWatchTime = std::chrono::microseconds(100);

// Whether an offer came within kWatchTime; `lock` is released while watching.
bool watch_for_offer(WaitingRoom& room, std::unique_lock<std::mutex>& lock) {
  const std::uint64_t seen = room.offers.load(std::memory_order_relaxed);
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  while (room.offers.load(std::memory_order_relaxed) == seen &&
         std::chrono::steady_clock::now() < until) {
  }
  lock.lock();
  return room.offers.load(std::memory_order_relaxed) != seen;
}

}  // namespace

void wait_for_offer(WaitingRoom& room, std::unique_lock<std::mutex>& lock) {
  if (!room.watched) {
    room.watched = true;
    const bool offered = watch_for_offer(room, lock);
    room.watched = false;
    if (offered) return;
  }
  ++room.sleeping;
  room.offered.wait(lock);
  --room.sleeping;
}

void offer_work(WaitingRoom& room) {
  room.offers.fetch_add(1, std::memory_order_relaxed);
  // A watcher takes the offer; when it finds more work behind it, it offers that in turn.
  if (!room.watched && room.sleeping > 0) room.offered.notify_one();
}

void close_room(WaitingRoom& room) {
  room.offers.fetch_add(1, std::memory_order_relaxed);
  room.offered.notify_all();
}
