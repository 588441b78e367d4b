// Tests of the writer that keeps all it is given when its buffer cannot grow. They fail
// allocations on purpose, so they run in the test program of failing allocations.
#include "report/text_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "support/failing_allocation.h"

namespace {

void put_as_text(TextWriter& writer, const std::string& text) { put_text(writer, text); }

void put_as_format(TextWriter& writer, const std::string& text) {
  put_format(writer, "%s", text.c_str());
}

void put_as_finished_bytes(TextWriter& writer, const std::string& text) {
  put_finished_bytes(writer, text.data(), text.size());
}

void put_in_reserved_place(TextWriter& writer, const std::string& text) {
  char* place = reserve_bytes(writer, text.size());
  std::memcpy(place, text.data(), text.size());
  commit_bytes(writer, place + text.size());
}

std::string held(const TextWriter& writer) { return std::string(writer.buffer.get(), writer.used); }

// Each way of writing that makes the writer grow, with the growth failing: the write throws
// std::bad_alloc and leaves the writer as it was, its buffer and bytes whole. Started afresh, as
// the listing starts a slot again for its next slice, or grown once storage is there again, it
// takes text as any writer does.
TEST(TextWriter, AFailedGrowthLeavesTheWriterAsItWas) {
  struct Case {
    const char* what;
    void (*write)(TextWriter& writer, const std::string& text);
  } cases[] = {
      {"put_text", put_as_text},
      {"put_format", put_as_format},
      {"put_finished_bytes", put_as_finished_bytes},
      {"reserve_bytes", put_in_reserved_place},
  };
  const std::string first(60, 'a');
  const std::string more(100, 'b');  // more than the 64 bytes the writer starts with
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextWriter writer = text_writer_in_memory(64);
    c.write(writer, first);
    const char* buffer = writer.buffer.get();

    arm_allocation_failure(AllocationFailure{});
    EXPECT_THROW(c.write(writer, more), std::bad_alloc);
    EXPECT_EQ(disarm_allocation_failure(), 1);
    ASSERT_EQ(writer.buffer.get(), buffer);
    ASSERT_EQ(writer.capacity, 64u);
    EXPECT_EQ(held(writer), first);

    writer.used = 0;
    c.write(writer, "cc");
    EXPECT_EQ(held(writer), "cc");
    c.write(writer, more);
    EXPECT_EQ(held(writer), "cc" + more);
    EXPECT_GE(writer.capacity, 102u);
  }
}

}  // namespace
