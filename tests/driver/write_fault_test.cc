// In-process runs whose report writes fail part-way, through the write seams of a report written
// in place and of one streamed (where the file cannot be sized), or whose file cannot be sized
// for a full disk: each ends with "Error writing output file...", status 1, the earlier report
// byte for byte and no temporary file, on every platform.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "driver/run.h"
#include "platform/descriptor_io.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kEarlier = "an earlier report\r\n";

// The bytes still allowed, over the writes of every listing thread.
std::atomic<long> bytes_before_failure = 0;
int failure_errno = 0;

// How many of `size` bytes the next write may take: all, some, or none when the disk is full.
std::size_t allowed_bytes(std::size_t size) {
  long left = bytes_before_failure.load();
  long taken;
  do {
    if (left <= 0) return 0;
    taken = std::min<long>(left, static_cast<long>(size));
  } while (!bytes_before_failure.compare_exchange_weak(left, left - taken));
  return static_cast<std::size_t>(taken);
}

ssize_t failing_write(int fd, const void* data, std::size_t size) {
  std::size_t allowed = allowed_bytes(size);
  if (allowed == 0) {
    errno = failure_errno;
    return -1;
  }
  return write_descriptor(fd, data, allowed);
}

ssize_t failing_write_at(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  std::size_t allowed = allowed_bytes(size);
  if (allowed == 0) {
    errno = failure_errno;
    return -1;
  }
  return write_descriptor_at(fd, data, allowed, offset);
}

FileSpace cannot_size(int, std::uint64_t) { return FileSpace::unsupported; }

FileSpace no_room(int, std::uint64_t) {
  errno = ENOSPC;
  return FileSpace::failed;
}

std::string distinct_labels(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "LABEL L" + std::to_string(i) + "\n";
  return text;
}

// A report of about 1.5 MB, its listing of all elements and its labels on threads when the run
// has more than one.
TEST(WriteFaults, AFailedWriteKeepsTheEarlierReport) {
  struct Case {
    const char* what;
    int worker_threads;
    long bytes_before_failure;
    int error;
    bool in_place;  // else the file cannot be sized, and the report is streamed
  } cases[] = {
      {"nothing can be written", 1, 0, ENOSPC, true},
      {"the disk fills after the first block", 1, 64 * 1024, ENOSPC, true},
      {"an I/O error deep in the listing", 1, 300 * 1024, EIO, true},
      {"a listing on threads, nothing written", 2, 0, ENOSPC, true},
      {"a listing on threads, after the first block", 3, 64 * 1024, ENOSPC, true},
      {"a listing on threads, a byte into the second block", 7, 64 * 1024 + 1, ENOSPC, true},
      {"a listing on threads, deep in it", 2, 300 * 1024, ENOSPC, true},
      {"a listing on threads, within a slice", 3, 777'777, ENOSPC, true},
      {"a listing on threads, near its end", 7, 1'200'000, ENOSPC, true},
      {"a listing on threads, in its last slices", 7, 1'400'000, ENOSPC, true},
      {"nothing can be written", 1, 0, ENOSPC, false},
      {"the disk fills after the first block", 1, 64 * 1024, ENOSPC, false},
      {"an I/O error deep in the listing", 1, 300 * 1024, EIO, false},
      {"a listing on threads, nothing written", 2, 0, ENOSPC, false},
      {"a listing on threads, after the first block", 3, 64 * 1024, ENOSPC, false},
      {"a listing on threads, a byte into the second block", 7, 64 * 1024 + 1, ENOSPC, false},
      {"a listing on threads, deep in it", 2, 300 * 1024, ENOSPC, false},
      {"a listing on threads, within a slice", 3, 777'777, ENOSPC, false},
      {"a listing on threads, near its end", 7, 1'200'000, ENOSPC, false},
      {"a listing on threads, in its last slices", 7, 1'400'000, ENOSPC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", " << c.worker_threads << " threads"
                                    << (c.in_place ? ", in place" : ", streamed"));
    TempDir dir;
    write_file(dir.file("MANY.PRJ"), distinct_labels(20'000));
    write_file(dir.file("MANY.XRJ"), kEarlier);
    File out(scratch_stream());
    ASSERT_NE(out, nullptr);
    RunEnvironment environment;
    environment.out = out.get();
    environment.test_seams.write_bytes = failing_write;
    environment.test_seams.write_bytes_at = failing_write_at;
    if (!c.in_place) environment.test_seams.reserve_space = cannot_size;
    environment.worker_threads = c.worker_threads;
    bytes_before_failure = c.bytes_before_failure;
    failure_errno = c.error;
    int status = run_tessavor({dir.file("MANY.PRJ")}, environment);
    std::string output = stream_contents(out.get());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(ends_with(output,
                          "Writing Cross Reference Output Data...\n"
                          "Error writing output file...\n"))
        << output.substr(output.size() > 300 ? output.size() - 300 : 0);
    EXPECT_EQ(read_file(dir.file("MANY.XRJ")), kEarlier);
    EXPECT_EQ(list_directory(dir.path()), "MANY.PRJ\nMANY.XRJ\n");
  }
}

// A disk too full for the report shows when its file is sized, before a byte of it is written.
TEST(WriteFaults, AReportWithoutRoomKeepsTheEarlierReport) {
  for (int worker_threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << worker_threads << " threads");
    TempDir dir;
    write_file(dir.file("MANY.PRJ"), distinct_labels(20'000));
    write_file(dir.file("MANY.XRJ"), kEarlier);
    File out(scratch_stream());
    ASSERT_NE(out, nullptr);
    RunEnvironment environment;
    environment.out = out.get();
    environment.test_seams.reserve_space = no_room;
    environment.test_seams.write_bytes_at = [](int, const void*, std::size_t,
                                               std::uint64_t) -> ssize_t {
      ADD_FAILURE() << "a byte was written to a file without room";
      errno = EIO;
      return -1;
    };
    environment.worker_threads = worker_threads;
    EXPECT_EQ(run_tessavor({dir.file("MANY.PRJ")}, environment), 1);
    EXPECT_TRUE(ends_with(stream_contents(out.get()),
                          "Writing Cross Reference Output Data...\n"
                          "Error writing output file...\n"));
    EXPECT_EQ(read_file(dir.file("MANY.XRJ")), kEarlier);
    EXPECT_EQ(list_directory(dir.path()), "MANY.PRJ\nMANY.XRJ\n");
  }
}

}  // namespace
