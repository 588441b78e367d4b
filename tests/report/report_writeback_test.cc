// Tests of the report's write-out: which ranges are asked for while a report is written, on a
// worker or, when none can be had, on the writing thread; what a refusal stops; and that a run
// with it writes the same bytes as a run without it.
#include "report/report_writeback.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/descriptor_io.h"
#include "platform/report_file.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

struct Request {
  std::uint64_t from = 0;
  std::uint64_t length = 0;
  std::uint64_t file_size = 0;  // the file's size when it was asked
};

// What the write-out asked for, recorded in place of the system's request.
struct Requests {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Request> made;
  bool refuse = false;
};
Requests requests;

void reset_requests(bool refuse) {
  std::lock_guard<std::mutex> lock(requests.mutex);
  requests.made.clear();
  requests.refuse = refuse;
}

bool record_request(int fd, std::uint64_t from, std::uint64_t length) {
  struct stat status {};
  ::fstat(fd, &status);
  std::lock_guard<std::mutex> lock(requests.mutex);
  requests.made.push_back({from, length, static_cast<std::uint64_t>(status.st_size)});
  requests.changed.notify_all();
  return !requests.refuse;
}

std::uint64_t requested_end_locked() {
  return requests.made.empty() ? 0 : requests.made.back().from + requests.made.back().length;
}

// Waits until the requests reach `end`, for long enough that only a lost request keeps them
// from it. False if they never do.
bool wait_for_requests_to(std::uint64_t end) {
  std::unique_lock<std::mutex> lock(requests.mutex);
  return requests.changed.wait_for(lock, std::chrono::seconds(20),
                                   [end] { return requested_end_locked() >= end; });
}

std::vector<Request> requests_made() {
  std::lock_guard<std::mutex> lock(requests.mutex);
  return requests.made;
}

// The write-out follows the streamed report, which a report takes when its file cannot be sized
// for writing in place (a file written in place into reserved blocks has nothing for the rename
// to write out).
FileSpace cannot_size(int, std::uint64_t) { return FileSpace::unsupported; }

// `size` bytes that differ from place to place, so that a byte out of place shows.
std::string numbered_bytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ' ';
  bytes.resize(size);
  return bytes;
}

void write_in_blocks(TextWriter& writer, const std::string& bytes, std::size_t block) {
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    put_finished_bytes(writer, bytes.data() + at, std::min(block, bytes.size() - at));
  }
}

TEST(ReportWriteback, EveryCompletedRangeIsAskedForInOrderAndNoMore) {
  constexpr std::uint64_t kRange = 64 * 1024;
  struct Case {
    const char* what;
    std::size_t bytes;
    std::size_t block;
    int pool_threads;  // 1: no worker, and the writing thread asks
  } cases[] = {
      {"a report smaller than a range asks for nothing", kRange - 1, 4096, 2},
      {"exactly one range", kRange, kRange, 2},
      {"several ranges in small writes", 10 * kRange + 100, 1000, 2},
      {"writes larger than a range", 16 * kRange + 5, 5 * kRange + 17, 2},
      {"several ranges asked for by the writing thread", 10 * kRange + 100, 1000, 1},
      {"writes larger than a range, by the writing thread", 16 * kRange + 5, 5 * kRange + 17, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_requests(false);
    TempDir dir;
    std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
    ASSERT_TRUE(report);
    std::string bytes = numbered_bytes(c.bytes);
    std::uint64_t whole_ranges = c.bytes / kRange * kRange;
    {
      WorkerPool pool(c.pool_threads);
      ReportWriteback writeback(report->fd, WritebackSettings{kRange, record_request}, pool);
      TextWriter writer = text_writer_for_fd(report->fd, write_descriptor);
      follow_writes(writer, writeback);
      write_in_blocks(writer, bytes, c.block);
      ASSERT_TRUE(flush_text(writer));
      EXPECT_TRUE(wait_for_requests_to(whole_ranges));
      finish_writeback(writeback);
    }
    std::uint64_t expected_from = 0;
    for (const Request& request : requests_made()) {
      EXPECT_EQ(request.from, expected_from);
      EXPECT_GT(request.length, 0u);
      EXPECT_EQ(request.length % kRange, 0u);
      EXPECT_LE(request.from + request.length, request.file_size) << "asked before written";
      expected_from = request.from + request.length;
    }
    EXPECT_EQ(expected_from, whole_ranges);
    ASSERT_TRUE(commit_report_file(*report));
    EXPECT_EQ(read_file(dir.file("R.XRJ")), bytes);
  }
}

TEST(ReportWriteback, ARefusedRequestIsTheLast) {
  constexpr std::uint64_t kRange = 64 * 1024;
  for (int pool_threads : {2, 1}) {
    SCOPED_TRACE(pool_threads == 1 ? "asked for by the writing thread" : "asked for by a worker");
    reset_requests(true);
    TempDir dir;
    std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
    ASSERT_TRUE(report);
    std::string bytes = numbered_bytes(8 * kRange);
    {
      WorkerPool pool(pool_threads);
      ReportWriteback writeback(report->fd, WritebackSettings{kRange, record_request}, pool);
      TextWriter writer = text_writer_for_fd(report->fd, write_descriptor);
      follow_writes(writer, writeback);
      write_in_blocks(writer, bytes.substr(0, kRange), 4096);
      ASSERT_TRUE(flush_text(writer));
      ASSERT_TRUE(wait_for_requests_to(kRange));
      write_in_blocks(writer, bytes.substr(kRange), 4096);
      ASSERT_TRUE(flush_text(writer));
    }
    EXPECT_EQ(requests_made().size(), 1u);
    ASSERT_TRUE(commit_report_file(*report));
    EXPECT_EQ(read_file(dir.file("R.XRJ")), bytes);
  }
}

std::string distinct_names(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "LABEL L" + std::to_string(i) + "\nCALL P" + std::to_string(i % 97) + "\n$V" +
            std::to_string(i % 1000) + " = %1\n";
  }
  return text;
}

// Runs the program on `project` in `dir` and returns its report; empty if the run failed.
std::string report_of_run(const TempDir& dir, const std::vector<std::string>& arguments,
                          const WritebackSettings& writeback, int worker_threads, bool streamed) {
  File out(scratch_stream());
  RunEnvironment environment;
  environment.out = out.get();
  if (streamed) environment.test_seams.reserve_space = cannot_size;
  environment.source_date_epoch = "1000000000";
  environment.test_seams.writeback = writeback;
  environment.worker_threads = worker_threads;
  if (run_tessavor(arguments, environment) != 0) return std::string();
  return read_file(dir.file("MANY.XRJ"));
}

TEST(ReportWriteback, ARunWritesTheSameBytesWithTheSystemsWriteout) {
  struct Case {
    std::uint64_t range;
    int worker_threads;
    bool no_line_numbers;
  } cases[] = {
      {4096, 2, false},       {64 * 1024, 3, false},           {64 * 1024, 2, true},
      {256 * 1024, 7, false}, {kWriteoutRangeBytes, 2, false},
  };
  TempDir dir;
  write_file(dir.file("MANY.PRJ"), distinct_names(30'000));  // a report of about 5 MB
  write_file(dir.file("MANY.XRJ"), "an earlier report\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ranges of " << c.range << ", " << c.worker_threads
                                    << " threads" << (c.no_line_numbers ? ", /NL" : ""));
    std::vector<std::string> arguments = {dir.file("MANY.PRJ")};
    if (c.no_line_numbers) arguments.push_back("/NL");
    // The report written in place, on one thread, against the streamed one with its write-out.
    std::string without = report_of_run(dir, arguments, WritebackSettings{0, nullptr}, 1, false);
    ASSERT_FALSE(without.empty());
    std::string with =
        report_of_run(dir, arguments, WritebackSettings{c.range, nullptr}, c.worker_threads, true);
    EXPECT_EQ(with.size(), without.size());
    EXPECT_TRUE(with == without) << "the reports differ";
    EXPECT_EQ(list_directory(dir.path()), "MANY.PRJ\nMANY.XRJ\n");
  }
}

// The report's writes, which wait once, after two ranges, until the write-out has been asked
// for when `writeout_expected` is set.
bool writeout_expected = false;
std::uint64_t bytes_written = 0;

ssize_t write_waiting_for_writeout(int fd, const void* data, std::size_t size) {
  ssize_t written = write_descriptor(fd, data, size);
  if (written <= 0) return written;
  bool passes_two_ranges = bytes_written < 2 * 64 * 1024;
  bytes_written += static_cast<std::uint64_t>(written);
  passes_two_ranges = passes_two_ranges && bytes_written >= 2 * 64 * 1024;
  if (passes_two_ranges && writeout_expected) {
    EXPECT_TRUE(wait_for_requests_to(64 * 1024)) << "the write-out never started";
  }
  return written;
}

TEST(ReportWriteback, OnlyAReportThatReplacesAnEarlierOneIsWrittenOutEarly) {
  struct Case {
    const char* what;
    const char* earlier;  // null: none
    int worker_threads;
    bool written_out;
  } cases[] = {
      {"no earlier report", nullptr, 2, false},
      {"an earlier report", "an earlier report\r\n", 2, true},
      {"an empty earlier report", "", 3, true},
      {"a run kept on the calling thread", "an earlier report\r\n", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("MANY.PRJ"), distinct_names(3'000));  // a report of about 500 KB
    if (c.earlier != nullptr) write_file(dir.file("MANY.XRJ"), c.earlier);
    std::optional<ReportFile> created = create_report_file(dir.file("MANY.XRJ"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->replaces_earlier, c.earlier != nullptr);
    discard_report_file(*created);

    reset_requests(false);
    writeout_expected = c.written_out;
    bytes_written = 0;
    File out(scratch_stream());
    RunEnvironment environment;
    environment.out = out.get();
    environment.test_seams.write_bytes = write_waiting_for_writeout;
    environment.test_seams.writeback = WritebackSettings{64 * 1024, record_request};
    environment.test_seams.reserve_space = cannot_size;
    environment.worker_threads = c.worker_threads;
    EXPECT_EQ(run_tessavor({dir.file("MANY.PRJ")}, environment), 0);
    EXPECT_GT(bytes_written, 2 * 64 * 1024u);
    EXPECT_EQ(!requests_made().empty(), c.written_out);
  }
}

// The report's writes: each goes through until `bytes_before_failure` are taken, and the one
// that would pass it first waits until the write-out has been asked for, then fails as
// `failure` says.
enum class Failure { no_space, io_error, storage_exhausted };
long bytes_before_failure = 0;
Failure failure = Failure::no_space;

ssize_t write_then_fail(int fd, const void* data, std::size_t size) {
  if (bytes_before_failure <= 0) {
    EXPECT_TRUE(wait_for_requests_to(1)) << "the write-out never started";
    if (failure == Failure::storage_exhausted) throw std::bad_alloc();
    errno = failure == Failure::no_space ? ENOSPC : EIO;
    return -1;
  }
  std::size_t allowed = std::min<std::size_t>(size, static_cast<std::size_t>(bytes_before_failure));
  ssize_t written = write_descriptor(fd, data, allowed);
  if (written > 0) bytes_before_failure -= written;
  return written;
}

TEST(ReportWriteback, AFailureAfterTheWriteoutStartedKeepsTheEarlierReport) {
  const std::string kEarlier = "an earlier report\r\n";
  struct Case {
    const char* what;
    Failure failure;
    long bytes_before_failure;
    int worker_threads;
    const char* message;
  } cases[] = {
      {"the disk fills", Failure::no_space, 3 * 64 * 1024 + 5, 2, "Error writing output file...\n"},
      {"an I/O error", Failure::io_error, 1'000'000, 3, "Error writing output file...\n"},
      {"storage runs out in a write", Failure::storage_exhausted, 700'000, 2,
       "Memory error...aborting\n"},
      {"storage runs out with the listing on threads", Failure::storage_exhausted, 2'000'000, 7,
       "Memory error...aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_requests(false);
    TempDir dir;
    write_file(dir.file("MANY.PRJ"), distinct_names(30'000));
    write_file(dir.file("MANY.XRJ"), kEarlier);
    File out(scratch_stream());
    ASSERT_NE(out, nullptr);
    RunEnvironment environment;
    environment.out = out.get();
    environment.test_seams.write_bytes = write_then_fail;
    environment.test_seams.writeback = WritebackSettings{64 * 1024, record_request};
    environment.test_seams.reserve_space = cannot_size;
    environment.worker_threads = c.worker_threads;
    bytes_before_failure = c.bytes_before_failure;
    failure = c.failure;
    int status = run_tessavor({dir.file("MANY.PRJ")}, environment);
    std::string output = stream_contents(out.get());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(
        ends_with(output, std::string("Writing Cross Reference Output Data...\n") + c.message))
        << output.substr(output.size() > 300 ? output.size() - 300 : 0);
    EXPECT_FALSE(requests_made().empty());
    EXPECT_EQ(read_file(dir.file("MANY.XRJ")), kEarlier);
    EXPECT_EQ(list_directory(dir.path()), "MANY.PRJ\nMANY.XRJ\n");
  }
}

}  // namespace
