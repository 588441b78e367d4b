// Allocations that fail on purpose, for tests of what a run does when storage runs out at a
// chosen moment. Only the test programs that link failing_allocation.cc have them: it replaces
// the global operator new, so every allocation of the program's own code (its buffers, strings
// and vectors) can be the one that fails, as when memory is really exhausted.
#pragma once

#include <cstddef>

// Which allocations fail: of those that count, the first `pass_first` still succeed and the
// `failures` after them find no storage (operator new then calls the new-handler, or throws
// std::bad_alloc when none is installed); every later one succeeds.
struct AllocationFailure {
  std::size_t smallest = 0;         // only an allocation of at least this many bytes counts
  bool other_threads_only = false;  // only one on a thread other than the one that armed it
  long pass_first = 0;
  long failures = 1;
};

// From now on, allocations fail as `failure` says.
void arm_allocation_failure(const AllocationFailure& failure);
// Every allocation succeeds again. Returns how many failed since the last arming.
long disarm_allocation_failure();

// A program that links failing_allocation.cc (the test build of tessavor) reads this variable
// at its first allocation: a number N makes the Nth allocation of the process fail, and only it.
// When the process ends with fewer allocations, it says so on standard error.
inline constexpr const char* kFailingAllocationVariable = "TESSAVOR_TEST_FAILING_ALLOCATION";
inline constexpr const char* kNoAllocationFailed = "no allocation failed\n";
// With this one set to a number K as well, the Nth and the K-1 after it fail.
inline constexpr const char* kFailingAllocationRunVariable = "TESSAVOR_TEST_FAILING_IN_A_ROW";
// Set to anything in the test build of the program, this one holds the language server's
// storage reserve off, so that an allocation that fails throws at once.
inline constexpr const char* kNoStorageReserveVariable = "TESSAVOR_TEST_NO_STORAGE_RESERVE";

// What the test build of the program writes on standard error, followed by the stack, when
// std::terminate is called (POSIX).
inline constexpr char kTerminatedOnStack[] = "terminate called on this stack:\n";
