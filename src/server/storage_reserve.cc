// The language server's emergency store of storage and its new-handler. The handler runs on
// whichever thread's allocation failed; both of the server's threads may fail at once, so the
// block changes hands by an atomic exchange, and the one that finds none throws.
#include "server/storage_reserve.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<void*> reserve{nullptr};
std::atomic<bool> spent{false};  // the block was given back since the last renewal

// Taken with malloc, not operator new: a failure here is no failure of the session, and the
// pages stay untouched, so the block costs address space but no memory until it is given back.
void* take_block() {
  if (storage_reserve_test_seam().held_off) return nullptr;
  return std::malloc(kStorageReserveBytes);
}

void hold(void* block) {
  void* none = nullptr;
  if (block != nullptr && !reserve.compare_exchange_strong(none, block)) std::free(block);
}

// As operator new's loop expects: storage was freed, so try again; or there is none to free.
void give_back_reserve() {
  void* block = reserve.exchange(nullptr);
  if (block == nullptr) throw std::bad_alloc();
  std::free(block);
  spent = true;
}

}  // namespace

StorageReserveTestSeam& storage_reserve_test_seam() {
  static StorageReserveTestSeam seam;
  return seam;
}

std::new_handler install_storage_reserve() {
  spent = false;
  hold(take_block());
  return std::set_new_handler(give_back_reserve);
}

void remove_storage_reserve(std::new_handler previous) {
  std::set_new_handler(previous);
  std::free(reserve.exchange(nullptr));
  spent = false;
}

ReserveRenewal renew_storage_reserve() {
  if (!spent.exchange(false)) return ReserveRenewal::unspent;
  hold(take_block());
  return reserve.load() != nullptr ? ReserveRenewal::renewed : ReserveRenewal::none_taken;
}
