// Tests of a writer on a string whose room cannot grow, as the listing's slots are. They fail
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

// Each way of writing that makes the writer flush into its string, with the string's growth
// failing: the write throws std::bad_alloc and leaves the writer whole, holding what it had and
// what of the text it took before the flush, none of which reached the string. Flushed once
// storage is there again, it hands the string every byte it held; started afresh, as the
// listing starts a slot again for its next slice, it takes text as any writer does.
TEST(TextWriter, AFailedGrowthLeavesTheWriterWhole) {
  struct Case {
    const char* what;
    void (*write)(TextWriter& writer, const std::string& text);
  } cases[] = {
      {"put_text", put_as_text},
      {"put_format", put_as_format},
      {"put_finished_bytes", put_as_finished_bytes},
      {"reserve_bytes", put_in_reserved_place},
  };
  const std::string first(4000, 'a');  // a buffer of 4096 bytes, nearly full
  const std::string more(200, 'b');    // which does not fit behind it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    TextWriter writer = text_writer_for_string(bytes, 4096);
    c.write(writer, first);
    const char* buffer = writer.buffer.get();

    arm_allocation_failure(AllocationFailure{});
    EXPECT_THROW(c.write(writer, more), std::bad_alloc);
    EXPECT_EQ(disarm_allocation_failure(), 1);
    ASSERT_EQ(writer.buffer.get(), buffer);
    ASSERT_GE(writer.used, first.size());
    ASSERT_LE(writer.used, writer.capacity);
    EXPECT_EQ(held(writer), (first + more).substr(0, writer.used));
    EXPECT_TRUE(bytes.empty());
    std::string kept = held(writer);
    ASSERT_TRUE(flush_text(writer));
    EXPECT_EQ(bytes, kept);

    bytes.clear();
    writer.used = 0;
    c.write(writer, "cc");
    EXPECT_EQ(held(writer), "cc");
    c.write(writer, first);
    c.write(writer, more);
    ASSERT_TRUE(flush_text(writer));
    EXPECT_EQ(bytes, "cc" + first + more);
  }
}

}  // namespace
