// An emergency store of storage for the language server: while a session runs, a block is held
// and the new-handler gives it back when an allocation fails, so that the allocation is tried
// again and succeeds, even one in a destructor that cannot let std::bad_alloc out (nlohmann-json
// allocates a stack while it destroys an array or an object). The state is the process's: one
// session at a time.
#pragma once

#include <cstddef>
#include <new>

// A block this large covers the destruction of a JSON array or object of 262,144 values, which
// needs 16 bytes a value.
inline constexpr std::size_t kStorageReserveBytes = std::size_t{4} << 20;

// For tests only: what the session's reserve does differently from the program's.
struct StorageReserveTestSeam {
  bool held_off = false;  // no block is ever held: an allocation that fails throws at once
};
// The seam's one instance, read when a reserve is installed or renewed.
StorageReserveTestSeam& storage_reserve_test_seam();

// Takes a reserve block, if one can be had, and points the new-handler at it. Returns the
// new-handler it replaced, for remove_storage_reserve.
std::new_handler install_storage_reserve();

// Frees the block still held, if any, and restores `previous` as the new-handler.
void remove_storage_reserve(std::new_handler previous);

// What renew_storage_reserve found and did.
enum class ReserveRenewal {
  unspent,     // the block taken last is still held, or none was ever to be had
  renewed,     // the block was spent, and a new one is held
  none_taken,  // the block was spent, and no new one can be had
};

// When the block was given back since the last call, tries to take a new one. Called from one
// thread only, between the steps of the session.
ReserveRenewal renew_storage_reserve();
