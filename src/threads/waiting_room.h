// Threads waiting, under one lock, for work that other threads offer. One of them watches for an
// offer for a short while before it sleeps, so that work offered soon after is taken without the
// delay of a wake-up; the others sleep until an offer wakes one of them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct WaitingRoom {
  std::condition_variable offered;
  // How many offers were made; a watcher reads it unlocked, on a cache line of its own, so that its
  // reads do not slow the lock or the other fields' writes.
  alignas(64) std::atomic<std::uint64_t> offers{0};
  alignas(64) int sleeping = 0;
  bool watched = false;  // a thread watches `offers` rather than sleeping
};

// Returns, with `lock` held as on entry, after an offer or a spurious wake-up: the caller looks
// for work again either way.
void wait_for_offer(WaitingRoom& room, std::unique_lock<std::mutex>& lock);

// Tells one waiting thread that there may be work. Called with the lock held.
void offer_work(WaitingRoom& room);

// Tells every waiting thread that the work has ended. Called with the lock held.
void close_room(WaitingRoom& room);
