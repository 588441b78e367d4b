// In-process runs whose report writes fail part-way, through the write seam: each ends with
// "Error writing output file...", status 1, the earlier report byte for byte and no temporary
// file, on every platform.
#include <gtest/gtest.h>

#include <cerrno>

#include "driver/run.h"
#include "platform/descriptor_io.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kEarlier = "an earlier report\r\n";

long bytes_before_failure = 0;
int failure_errno = 0;

ssize_t failing_write(int fd, const void* data, std::size_t size) {
  if (bytes_before_failure <= 0) {
    errno = failure_errno;
    return -1;
  }
  std::size_t allowed = std::min<std::size_t>(size, static_cast<std::size_t>(bytes_before_failure));
  ssize_t written = write_descriptor(fd, data, allowed);
  if (written > 0) bytes_before_failure -= written;
  return written;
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
  } cases[] = {
      {"nothing can be written", 1, 0, ENOSPC},
      {"the disk fills after the first block", 1, 64 * 1024, ENOSPC},
      {"an I/O error deep in the listing", 1, 300 * 1024, EIO},
      {"a listing on threads, nothing written", 2, 0, ENOSPC},
      {"a listing on threads, after the first block", 3, 64 * 1024, ENOSPC},
      {"a listing on threads, a byte into the second block", 7, 64 * 1024 + 1, ENOSPC},
      {"a listing on threads, deep in it", 2, 300 * 1024, ENOSPC},
      {"a listing on threads, within a slice", 3, 777'777, ENOSPC},
      {"a listing on threads, near its end", 7, 1'200'000, ENOSPC},
      {"a listing on threads, in its last slices", 7, 1'400'000, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", " << c.worker_threads << " threads");
    TempDir dir;
    write_file(dir.file("MANY.PRJ"), distinct_labels(20'000));
    write_file(dir.file("MANY.XRJ"), kEarlier);
    File out(scratch_stream());
    ASSERT_NE(out, nullptr);
    RunEnvironment environment;
    environment.out = out.get();
    environment.test_seams.write_bytes = failing_write;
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

}  // namespace
