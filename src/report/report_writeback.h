// The report's data is handed on to the disk while the report is still written: each completed
// range of a few megabytes has its write-out started from a worker of the run's pool, so that
// the rename that replaces an earlier report finds little left to write. Nothing waits for the
// disk, and a report smaller than one range takes no worker and makes no extra system call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/range_writeout.h"
#include "report/text_writer.h"
#include "threads/worker_pool.h"

// The range whose completion starts a write-out, and so the size from which a report takes a
// worker. Without write-out the rename of a large report over a small one waits for the whole
// file to reach the disk; ranges of this size keep that wait short, while a report of a few
// megabytes gains nothing from smaller ones, whose thread and requests cost what they save
// (figures in docs/performance-log.md).
inline constexpr std::uint64_t kWriteoutRangeBytes = 4 * 1024 * 1024;

// How a report's write-out goes; the run's own unless tests set it.
struct WritebackSettings {
  std::uint64_t range_bytes = kWriteoutRangeBytes;  // a multiple of the page size
  StartWriteout start = nullptr;                    // null: system_writeout()
};

// One report's write-out, asked for on a worker of `pool`, which must outlive it. The fields
// below `mutex` are guarded by it; the others belong to the writing thread.
struct ReportWriteback {
  ReportWriteback(int fd, const WritebackSettings& settings, WorkerPool& pool);
  ~ReportWriteback();  // finish_writeback
  ReportWriteback(const ReportWriteback&) = delete;
  ReportWriteback& operator=(const ReportWriteback&) = delete;

  int fd;
  std::uint64_t range_bytes;
  StartWriteout start;  // null: nothing is ever asked
  WorkerPool& pool;
  std::uint64_t next_range_end = 0;  // the write that reaches this completes a range
  bool on_worker = false;            // the worker's job asks, from the first completed range on
  bool on_writer = false;   // no worker could be had: the writing thread asks, as it writes
  std::uint64_t asked = 0;  // on the writing thread: the bytes asked for so far
  std::mutex mutex{};
  std::condition_variable changed{};
  std::uint64_t completed = 0;  // whole ranges written, whose write-out may be asked for
  bool refused = false;         // the system refused a request; nothing more is asked
  bool finished = false;        // no more is asked; the worker's job returns
  bool returned = false;        // the worker's job has returned
};

// Has every range that `writer` completes on `writeback`'s file written out: its sink, the file's,
// is followed by one that notes what the file has taken. The file's writes go through `writer`
// from its first byte on.
void follow_writes(TextWriter& writer, ReportWriteback& writeback);
// Lets the worker's job return without asking for more and waits for it; the file may then be
// closed.
void finish_writeback(ReportWriteback& writeback);
