// Tests of write_all and read_all through fake read and write calls that stop short, are
// interrupted or fail at a given call: every byte arrives, EINTR is tried again, a failure
// stops at once, and the bound holds whether the file tells its size or not.
#include "platform/descriptor_io_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/descriptor_io.h"
#include "support/temp_dir.h"

namespace {

// What one fake call does: takes or gives at most `bytes` bytes, or fails with `error`.
struct Step {
  std::size_t bytes = 0;
  int error = 0;  // when not 0, the call returns -1 with errno set to it
};
constexpr std::size_t kAll = static_cast<std::size_t>(-1);

std::vector<Step> steps;  // one for each call; a call beyond them takes or gives everything
std::size_t calls = 0;
std::string written;              // what the fake write took
std::string source;               // what the fake read gives, whatever the file's size
std::size_t read_from = 0;        // how much of `source` has been given
std::size_t largest_request = 0;  // the most bytes one fake read asked for

ssize_t next_step(std::size_t asked, std::size_t& allowed) {
  Step step = calls < steps.size() ? steps[calls] : Step{kAll, 0};
  ++calls;
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  allowed = std::min(asked, step.bytes);
  return 0;
}

ssize_t fake_write(int, const void* data, std::size_t size) {
  std::size_t allowed = 0;
  if (next_step(size, allowed) < 0) return -1;
  written.append(static_cast<const char*>(data), allowed);
  return static_cast<ssize_t>(allowed);
}

ssize_t fake_read(int, void* data, std::size_t size) {
  largest_request = std::max(largest_request, size);
  std::size_t allowed = 0;
  if (next_step(size, allowed) < 0) return -1;
  allowed = std::min(allowed, source.size() - read_from);
  std::copy_n(source.data() + read_from, allowed, static_cast<char*>(data));
  read_from += allowed;
  return static_cast<ssize_t>(allowed);
}

void start(std::vector<Step> script) {
  steps = std::move(script);
  calls = 0;
  written.clear();
  read_from = 0;
  largest_request = 0;
}

}  // namespace

TEST(DescriptorIoAll, WritesEveryByteOrStopsAtTheFailingCall) {
  const std::string text = "LABEL START\nGOTO START\n";
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool written_whole;
    std::string written;  // what reached the file
    std::size_t calls;
    int error;  // errno after a failure
  } cases[] = {
      {"one call", {}, true, text, 1, 0},
      {"short writes", {{5}, {1}, {7}}, true, text, 4, 0},
      {"interrupted, then the rest", {{0, EINTR}, {3}, {0, EINTR}}, true, text, 4, 0},
      {"a failing write after some bytes", {{6}, {0, ENOSPC}}, false, "LABEL ", 2, ENOSPC},
      {"a write that takes nothing", {{4}, {0}}, false, "LABE", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.steps);
    errno = 0;
    EXPECT_EQ(write_all(7, text.data(), text.size(), fake_write), c.written_whole);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(calls, c.calls);  // nothing is written after a failure
    if (!c.written_whole && c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
  }
  start({});
  EXPECT_TRUE(write_all(7, text.data(), 0, fake_write));
  EXPECT_EQ(calls, 0u);
}

TEST(DescriptorIoAll, ReadsAWholeFileUpToItsBound) {
  const std::string text = "PROCEDURE P\nEXECUTE P\n";
  const std::string large(40000, 'x');  // more than one block of reads
  struct Case {
    const char* what;
    std::string source;
    std::size_t told_size;  // the size the file says it has; 0 as a pipe or a growing file says
    std::int64_t most_bytes;
    std::vector<Step> steps;
    WholeRead result;
    std::size_t text_bytes;  // how many bytes of `source` end in the text
    std::size_t calls;
  } cases[] = {
      {"one read and the end", text, text.size(), -1, {}, WholeRead::whole, text.size(), 2},
      {"short reads", text, text.size(), -1, {{4}, {1}, {9}}, WholeRead::whole, text.size(), 5},
      {"interrupted reads",
       text,
       text.size(),
       -1,
       {{0, EINTR}, {3}, {0, EINTR}},
       WholeRead::whole,
       text.size(),
       5},
      {"a failing read", text, text.size(), -1, {{5}, {0, EIO}}, WholeRead::error, 5, 2},
      {"many blocks", large, large.size(), -1, {}, WholeRead::whole, large.size(), 4},
      {"exactly the bound", text, text.size(), 22, {}, WholeRead::whole, text.size(), 2},
      {"a size over the bound is not read", text, text.size(), 21, {}, WholeRead::too_large, 0, 0},
      {"a file that grows past the bound", large, 10, 30000, {}, WholeRead::too_large, 30001, 2},
      {"no size told, within the bound", text, 0, 30, {{7}}, WholeRead::whole, text.size(), 3},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir.file("told"), std::string(c.told_size, '-'));
    int fd = open_descriptor_for_reading(dir.file("told"));
    ASSERT_GE(fd, 0);
    start(c.steps);
    source = c.source;
    std::string read;
    errno = 0;
    WholeRead result = read_all(fd, read, c.most_bytes, fake_read);
    int error = errno;
    close_descriptor(fd);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(read.size(), c.text_bytes);
    EXPECT_TRUE(c.source.compare(0, read.size(), read) == 0) << "not the file's first bytes";
    EXPECT_EQ(calls, c.calls);
    if (c.result == WholeRead::error) {
      EXPECT_EQ(error, EIO);
    }
    // Never a byte asked for past the one that shows the file too large.
    if (c.most_bytes >= 0) {
      EXPECT_LE(read_from, static_cast<std::size_t>(c.most_bytes) + 1);
    }
  }
}

TEST(DescriptorIoAll, ReadsARealFileThroughTheSystemsCalls) {
  TempDir dir;
  std::string bytes("a\r\nb\0c\x1a", 7);
  bytes += std::string(20000, '\n');  // binary: no line end or end-of-file byte is translated
  write_file(dir.file("f"), bytes);
  int fd = open_descriptor_for_reading(dir.file("f"));
  ASSERT_GE(fd, 0);
  std::string read = "kept:";
  EXPECT_EQ(read_all(fd, read), WholeRead::whole);
  close_descriptor(fd);
  EXPECT_EQ(read, "kept:" + bytes);
  EXPECT_LT(open_descriptor_for_reading(dir.file("missing")), 0);
}
