// Tests of the one way threads start: the body runs on a thread of its own, and a thread that
// cannot be started is a value.
#include "threads/thread_start.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ThreadStart, RunsTheBodyOnAThreadOfItsOwn) {
  std::thread::id ran_on;
  OwnedThread thread;
  std::error_code error = std::make_error_code(std::errc::interrupted);
  ASSERT_TRUE(start_thread(
      thread, [&ran_on] { ran_on = std::this_thread::get_id(); }, &error));
  join_thread(thread);
  EXPECT_NE(ran_on, std::thread::id());
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_FALSE(thread.running.joinable());
  EXPECT_EQ(error, std::make_error_code(std::errc::interrupted));  // left as it was
  join_thread(thread);  // a thread that holds none: nothing to wait for
}

}  // namespace
