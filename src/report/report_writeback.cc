// The report's write-out: a job on a worker that asks for what the writing thread completes, or,
// when no worker can be had, the writing thread's own requests.
#include "report/report_writeback.h"

#include <memory>

namespace {

// The worker's job: asks for everything completed since its last request, so a worker that
// falls behind makes one larger request instead of a queue of them.
void write_out_ranges(ReportWriteback& writeback) {
  std::uint64_t asked = 0;
  std::unique_lock<std::mutex> lock(writeback.mutex);
  for (;;) {
    writeback.changed.wait(
        lock, [&writeback, asked] { return writeback.finished || writeback.completed > asked; });
    // Once the report is done the rename takes what is left; asking more would only delay it.
    if (writeback.finished) break;
    std::uint64_t to = writeback.completed;
    lock.unlock();
    bool started = writeback.start(writeback.fd, asked, to - asked);
    lock.lock();
    if (!started) {
      writeback.refused = true;
      break;
    }
    asked = to;
  }
  writeback.returned = true;
  writeback.changed.notify_all();
}

// The writing thread's own request, when no worker could be had.
void ask_on_writer(ReportWriteback& writeback, std::uint64_t completed) {
  if (writeback.refused) return;
  if (!writeback.start(writeback.fd, writeback.asked, completed - writeback.asked)) {
    writeback.refused = true;
  }
  writeback.asked = completed;
}

void note_written(ReportWriteback& writeback, std::uint64_t handed_over) {
  if (handed_over < writeback.next_range_end) return;
  std::uint64_t completed = handed_over / writeback.range_bytes * writeback.range_bytes;
  writeback.next_range_end = completed + writeback.range_bytes;
  if (!writeback.on_worker && !writeback.on_writer) {
    writeback.on_worker = writeback.pool.run_beside([&writeback] { write_out_ranges(writeback); });
    writeback.on_writer = !writeback.on_worker;
  }
  if (writeback.on_writer) {
    ask_on_writer(writeback, completed);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(writeback.mutex);
    if (writeback.refused) return;
    writeback.completed = completed;
  }
  writeback.changed.notify_all();
}

// The file's sink, and each range that its bytes complete noted for the write-out.
struct FollowingSink final : TextSink {
  FollowingSink(std::unique_ptr<TextSink> file_sink, ReportWriteback& followed)
      : file(std::move(file_sink)), writeback(followed) {}
  bool take(const char* data, std::size_t size) override {
    if (!file->take(data, size)) return false;
    handed_over += size;
    note_written(writeback, handed_over);
    return true;
  }
  std::unique_ptr<TextSink> file;
  ReportWriteback& writeback;
  std::uint64_t handed_over = 0;  // bytes the file has taken
};

}  // namespace

ReportWriteback::ReportWriteback(int file, const WritebackSettings& settings, WorkerPool& workers)
    : fd(file),
      range_bytes(settings.range_bytes),
      start(settings.start != nullptr ? settings.start : system_writeout()),
      pool(workers),
      next_range_end(settings.range_bytes) {}

ReportWriteback::~ReportWriteback() { finish_writeback(*this); }

void follow_writes(TextWriter& writer, ReportWriteback& writeback) {
  if (writeback.start == nullptr || writeback.range_bytes == 0) return;
  writer.sink = std::make_unique<FollowingSink>(std::move(writer.sink), writeback);
}

void finish_writeback(ReportWriteback& writeback) {
  if (!writeback.on_worker) return;
  std::unique_lock<std::mutex> lock(writeback.mutex);
  writeback.finished = true;
  writeback.changed.notify_all();
  writeback.changed.wait(lock, [&writeback] { return writeback.returned; });
}
