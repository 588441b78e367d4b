// Tests of the text writer and its one sink: CR LF line ends, the blocks its sink takes, a sink
// that fails, and one that runs out of storage, after which the writer is as it was.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "report/text_writer.h"

namespace {

// A sink that keeps each block it takes, fails once `fail_after` blocks are taken, and throws
// std::bad_alloc for the next `throws` blocks it is given.
struct RecordingSink final : TextSink {
  std::vector<std::string>* blocks;
  std::size_t fail_after = static_cast<std::size_t>(-1);
  int throws = 0;

  explicit RecordingSink(std::vector<std::string>& taken) : blocks(&taken) {}
  bool take(const char* data, std::size_t size) override {
    if (throws > 0) {
      --throws;
      throw std::bad_alloc();
    }
    if (blocks->size() == fail_after) return false;
    blocks->emplace_back(data, size);
    return true;
  }
};

std::string joined(const std::vector<std::string>& blocks) {
  std::string all;
  for (const std::string& block : blocks) all += block;
  return all;
}

TEST(TextWriter, WritesCarriageReturnLineFeedThroughItsSink) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"lines", "A\nB\n", "A\r\nB\r\n"},
      {"no line feed", "AB", "AB"},
      {"line feeds only", "\n\n", "\r\n\r\n"},
      {"a carriage return already there stays", "A\r\n", "A\r\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string written;
    TextWriter out = text_writer_for_string(written);
    put_text(out, c.text);
    EXPECT_TRUE(written.empty()) << "written before the flush";
    EXPECT_TRUE(flush_text(out));
    EXPECT_EQ(written, c.expected);
  }
}

TEST(TextWriter, HandsTheSinkWholeBlocksAndLargeOnesWithoutACopy) {
  std::vector<std::string> blocks;
  TextWriter out = text_writer_to(std::make_unique<RecordingSink>(blocks), 4096);
  std::string small(1000, 's');
  std::string large(10000, 'L');
  for (int i = 0; i < 5; ++i) put_finished_bytes(out, small.data(), small.size());
  put_finished_bytes(out, large.data(), large.size());
  ASSERT_TRUE(flush_text(out));
  std::vector<std::size_t> sizes;
  for (const std::string& block : blocks) sizes.push_back(block.size());
  // Finished text that does not fit is not split: the buffer goes first, with the four blocks
  // that fit, then the fifth before the large block, which goes as it stands.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4000, 1000, 10000}));
  EXPECT_EQ(joined(blocks), std::string(5000, 's') + large);
}

TEST(TextWriter, AFailedSinkTakesNothingMore) {
  std::vector<std::string> blocks;
  auto sink = std::make_unique<RecordingSink>(blocks);
  sink->fail_after = 1;
  TextWriter out = text_writer_to(std::move(sink), 4096);
  std::string text(3000, 'x');
  for (int i = 0; i < 4; ++i) put_text(out, text);
  EXPECT_FALSE(flush_text(out));
  put_text(out, text);
  EXPECT_FALSE(flush_text(out));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], std::string(4096, 'x'));
}

TEST(TextWriter, ASinkOutOfStorageLeavesTheWriterAsItWas) {
  std::vector<std::string> blocks;
  auto sink = std::make_unique<RecordingSink>(blocks);
  RecordingSink& recording = *sink;
  TextWriter out = text_writer_to(std::move(sink), 4096);
  put_text(out, "FIRST\n");
  recording.throws = 1;
  EXPECT_THROW(flush_text(out), std::bad_alloc);
  put_text(out, "SECOND\n");
  EXPECT_TRUE(flush_text(out));
  EXPECT_EQ(joined(blocks), "FIRST\r\nSECOND\r\n");
}

}  // namespace
