// Tests of a thread start whose record cannot be allocated: it fails as a value, and the body
// never runs.
#include <gtest/gtest.h>

#include <atomic>

#include "support/failing_allocation.h"
#include "threads/thread_start.h"

namespace {

TEST(ThreadStartAllocation, ARecordThatCannotBeAllocatedIsAStartThatFails) {
  std::atomic<bool> ran{false};
  OwnedThread thread;
  std::error_code error;
  arm_allocation_failure(AllocationFailure{0, false, 0, 1});
  bool started = start_thread(
      thread, [&ran] { ran = true; }, &error);
  long failed = disarm_allocation_failure();
  join_thread(thread);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(started);
  EXPECT_FALSE(ran);
  EXPECT_EQ(error, std::make_error_code(std::errc::not_enough_memory));
  EXPECT_FALSE(thread.running.joinable());
}

}  // namespace
