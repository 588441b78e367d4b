// The write-out thread of a report and the writer's side that feeds it.
#include "platform/report_writeback.h"

#include <new>
#include <system_error>

namespace {

// The thread: asks for everything completed since its last request, so a thread that falls
// behind makes one larger request instead of a queue of them.
void write_out_ranges(ReportWriteback& writeback) {
  enter_writeout_thread();
  std::uint64_t asked = 0;
  std::unique_lock<std::mutex> lock(writeback.mutex);
  for (;;) {
    writeback.changed.wait(
        lock, [&writeback, asked] { return writeback.finished || writeback.completed > asked; });
    // Once the report is done the rename takes what is left; asking more would only delay it.
    if (writeback.finished) return;
    std::uint64_t to = writeback.completed;
    lock.unlock();
    bool started = writeback.start(writeback.fd, asked, to - asked);
    lock.lock();
    if (!started) {
      writeback.refused = true;
      return;
    }
    asked = to;
  }
}

bool start_thread(ReportWriteback& writeback) {
  try {
    writeback.thread = std::thread(write_out_ranges, std::ref(writeback));
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  // The report is written all the same; only its write-out is left to the system.
  writeback.cannot_start = true;
  return false;
}

void note_written(void* listener, std::uint64_t handed_over) {
  auto& writeback = *static_cast<ReportWriteback*>(listener);
  if (handed_over < writeback.next_range_end) return;
  std::uint64_t completed = handed_over / writeback.range_bytes * writeback.range_bytes;
  writeback.next_range_end = completed + writeback.range_bytes;
  if (writeback.cannot_start) return;
  if (!writeback.thread.joinable() && !start_thread(writeback)) return;
  {
    std::lock_guard<std::mutex> lock(writeback.mutex);
    if (writeback.refused) return;
    writeback.completed = completed;
  }
  writeback.changed.notify_one();
}

}  // namespace

ReportWriteback::ReportWriteback(int file, const WritebackSettings& settings)
    : fd(file),
      range_bytes(settings.range_bytes),
      start(settings.start != nullptr ? settings.start : system_writeout()),
      next_range_end(settings.range_bytes) {}

ReportWriteback::~ReportWriteback() { finish_writeback(*this); }

void follow_writes(TextWriter& writer, ReportWriteback& writeback) {
  if (writeback.start == nullptr || writeback.range_bytes == 0) return;
  writer.after_write = note_written;
  writer.listener = &writeback;
}

void finish_writeback(ReportWriteback& writeback) {
  if (!writeback.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(writeback.mutex);
    writeback.finished = true;
  }
  writeback.changed.notify_one();
  writeback.thread.join();
}
