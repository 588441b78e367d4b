// The global operator new of the test programs, which fails the allocations that
// arm_allocation_failure chose and otherwise takes its storage from malloc. As the library's
// does when malloc finds no storage, it calls the installed new-handler and tries again, and
// throws std::bad_alloc only when there is none; the try again counts as an allocation of its
// own. Only the plain forms are replaced; the aligned ones, which the program never asks for,
// stay the library's.
#include "support/failing_allocation.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Read and changed from every thread, and before anything is constructed: plain atomics only,
// which need no constructor to run first.
std::atomic<bool> armed{false};
std::atomic<std::size_t> smallest{0};
std::atomic<bool> other_threads_only{false};
std::atomic<long> counted{0};
std::atomic<long> pass_first{0};
std::atomic<long> fail_until{0};  // the count after the last failing allocation
std::atomic<long> failed{0};
std::atomic<bool> read_environment{false};
thread_local bool is_arming_thread = false;

void arm(const AllocationFailure& failure) {
  armed = false;
  smallest = failure.smallest;
  other_threads_only = failure.other_threads_only;
  counted = 0;
  pass_first = failure.pass_first;
  fail_until = failure.pass_first + failure.failures;
  failed = 0;
  is_arming_thread = true;
  armed = true;
}

void tell_when_nothing_failed() {
  if (failed == 0) std::fputs(kNoAllocationFailed, stderr);
}

// The variable is read at the first allocation, which may come before main().
void read_failure_from_environment() {
  if (read_environment.exchange(true)) return;
  const char* value = std::getenv(kFailingAllocationVariable);
  if (value == nullptr || *value == '\0') return;
  long nth = std::atol(value);
  if (nth <= 0) return;
  const char* run = std::getenv(kFailingAllocationRunVariable);
  long in_a_row = run != nullptr ? std::atol(run) : 1;
  arm(AllocationFailure{0, false, nth - 1, in_a_row > 0 ? in_a_row : 1});
  std::atexit(tell_when_nothing_failed);
}

bool fails(std::size_t size) {
  read_failure_from_environment();
  if (!armed || size < smallest) return false;
  if (other_threads_only && is_arming_thread) return false;
  long number = counted++;
  if (number < pass_first || number >= fail_until) return false;
  ++failed;
  return true;
}

void* allocate(std::size_t size) {
  if (fails(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
  for (;;) {
    if (void* storage = allocate(size)) return storage;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();  // frees storage, or throws
  }
}

void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate_or_throw(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void arm_allocation_failure(const AllocationFailure& failure) { arm(failure); }

long disarm_allocation_failure() {
  armed = false;
  is_arming_thread = false;
  return failed;
}

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size);
}
void operator delete(void* storage) noexcept { std::free(storage); }
void operator delete[](void* storage) noexcept { std::free(storage); }
void operator delete(void* storage, std::size_t) noexcept { std::free(storage); }
void operator delete[](void* storage, std::size_t) noexcept { std::free(storage); }
void operator delete(void* storage, const std::nothrow_t&) noexcept { std::free(storage); }
void operator delete[](void* storage, const std::nothrow_t&) noexcept { std::free(storage); }
