// Buffered CR LF text output.
#include "report/text_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/descriptor_io_all.h"

namespace {

// Collects output in one buffer per writer and passes it on to a sink, either a file descriptor or
// a string. Text with bare line feeds enters through put_format and put_text; finished bytes enter
// through put_finished_bytes, or through reserve_bytes followed by commit_bytes. All paths share
// the failed flag: once the sink refuses bytes, it is given no more. Destroying a writer does not
// flush it, so flush_text has to come last or the buffered tail is lost.
constexpr std::size_t kBufferSize = 64 * 1024;
// Finished text of at least this many bytes that does not fit behind what is buffered is handed
// to the sink without a copy.
constexpr std::size_t kDirectBytes = 8 * 1024;

// The file: every byte handed to `write_bytes`, over as many calls as it takes.
struct DescriptorSink final : TextSink {
  DescriptorSink(int file, DescriptorWrite write) : fd(file), write_bytes(write) {}
  bool take(const char* data, std::size_t size) override {
    return write_all(fd, data, size, write_bytes);
  }
  int fd;
  DescriptorWrite write_bytes;
};

struct StringSink final : TextSink {
  explicit StringSink(std::string& into) : capture(into) {}
  bool take(const char* data, std::size_t size) override {
    capture.append(data, size);
    return true;
  }
  std::string& capture;
};

void write_out(TextWriter& writer, const char* data, std::size_t size) {
  if (!writer.failed && size > 0 && !writer.sink->take(data, size)) writer.failed = true;
}

// Hands the buffer to the sink; it stays as it was when the sink throws.
void flush_buffer(TextWriter& writer) {
  write_out(writer, writer.buffer.get(), writer.used);
  // Emptied even when the write failed, so that reserve_bytes still finds room in a failed writer.
  writer.used = 0;
}

void put_bytes(TextWriter& writer, const char* data, std::size_t size) {
  if (writer.failed) return;
  while (size > 0) {
    if (writer.used == writer.capacity) {
      flush_buffer(writer);
      if (writer.failed) return;
    }
    std::size_t room = std::min(size, writer.capacity - writer.used);
    std::memcpy(writer.buffer.get() + writer.used, data, room);
    writer.used += room;
    data += room;
    size -= room;
  }
}

}  // namespace

TextWriter text_writer_to(std::unique_ptr<TextSink> sink, std::size_t buffer_bytes) {
  TextWriter writer;
  writer.sink = std::move(sink);
  // A smaller request is raised, 100 to 4096 for instance, so the largest reservation fits once
  // the buffer is flushed.
  writer.capacity = std::max(buffer_bytes, kLargestReservation);
  writer.buffer.reset(new char[writer.capacity]);
  return writer;
}

TextWriter text_writer_for_fd(int fd, DescriptorWrite write_bytes) {
  return text_writer_to(std::make_unique<DescriptorSink>(fd, write_bytes), kBufferSize);
}

TextWriter text_writer_for_string(std::string& capture, std::size_t buffer_bytes) {
  return text_writer_to(std::make_unique<StringSink>(capture), buffer_bytes);
}

void put_text(TextWriter& writer, std::string_view text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const void* feed = std::memchr(data, '\n', size);
    if (feed == nullptr) {
      put_bytes(writer, data, size);
      return;
    }
    std::size_t before = static_cast<std::size_t>(static_cast<const char*>(feed) - data);
    put_bytes(writer, data, before);
    put_bytes(writer, "\r\n", 2);
    data += before + 1;
    size -= before + 1;
  }
}

void put_format(TextWriter& writer, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass for long text needs its own copy, taken
  // beforehand.
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    writer.failed = true;
  } else if (static_cast<std::size_t>(length) < sizeof small) {
    // Strictly less, because the terminator needs a byte: 511 characters fit in small, 512 take
    // the string.
    put_text(writer, std::string_view(small, static_cast<std::size_t>(length)));
  } else {
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, again);
    put_text(writer, std::string_view(large.data(), static_cast<std::size_t>(length)));
  }
  va_end(again);
}

char* reserve_bytes(TextWriter& writer, std::size_t size) {
  if (writer.capacity - writer.used < size) flush_buffer(writer);
  return writer.buffer.get() + writer.used;
}

void commit_bytes(TextWriter& writer, const char* end) {
  // The end must lie in the place reserved last, with nothing written to the writer in between.
  writer.used = static_cast<std::size_t>(end - writer.buffer.get());
  // A failed writer keeps nothing, as put_bytes does.
  if (writer.failed) writer.used = 0;
}

void put_finished_bytes(TextWriter& writer, const char* data, std::size_t size) {
  if (writer.failed || size <= writer.capacity - writer.used) {
    put_bytes(writer, data, size);
    return;
  }
  // Earlier bytes go first to keep the order. With 60000 of 65536 bytes used, a block of 6000 is
  // then copied into the emptied buffer, while one of 9000 goes straight to the sink.
  flush_buffer(writer);
  // A block of some pages goes out as it stands: copying it first costs more than the call.
  if (size >= kDirectBytes) {
    write_out(writer, data, size);
  } else {
    put_bytes(writer, data, size);
  }
}

bool flush_text(TextWriter& writer) {
  flush_buffer(writer);
  return !writer.failed;
}
