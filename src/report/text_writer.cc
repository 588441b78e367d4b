// Buffered CR LF text output.
#include "report/text_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

void write_out(TextWriter& writer, const char* data, std::size_t size) {
  if (writer.capture != nullptr) {
    writer.capture->append(data, size);
    return;
  }
  while (size > 0 && !writer.failed) {
    ssize_t written = writer.write_bytes(writer.fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      writer.failed = true;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    writer.handed_over += static_cast<std::uint64_t>(written);
    if (writer.after_write != nullptr) writer.after_write(writer.listener, writer.handed_over);
  }
}

void allocate_buffer(TextWriter& writer, std::size_t capacity) {
  writer.buffer.reset(new char[capacity]);
  writer.capacity = capacity;
}

// Doubles the buffer of a writer that keeps all its bytes, at least to `least` bytes. The new
// buffer is had before the old one goes: when it cannot be, std::bad_alloc leaves the writer as
// it was, still fit to be written into (the listing reuses it for its next slice).
void grow_buffer(TextWriter& writer, std::size_t least) {
  std::size_t capacity = std::max(least, 2 * writer.capacity);
  std::unique_ptr<char[]> grown(new char[capacity]);
  std::memcpy(grown.get(), writer.buffer.get(), writer.used);
  writer.buffer = std::move(grown);
  writer.capacity = capacity;
}

void put_bytes(TextWriter& writer, const char* data, std::size_t size) {
  if (writer.failed) return;
  // A writer that keeps all grows before it takes anything, so that a failed growth takes none
  // of `data`; it never reaches the end of its buffer below.
  if (writer.keeps_all && writer.capacity - writer.used < size) {
    grow_buffer(writer, writer.used + size);
  }
  while (size > 0) {
    if (writer.used == writer.capacity) {
      write_out(writer, writer.buffer.get(), writer.used);
      writer.used = 0;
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

TextWriter text_writer_for_fd(int fd,
                              ssize_t (*write_bytes)(int fd, const void* data, std::size_t size)) {
  TextWriter writer;
  writer.fd = fd;
  writer.write_bytes = write_bytes;
  allocate_buffer(writer, kBufferSize);
  return writer;
}

TextWriter text_writer_for_string(std::string& capture) {
  TextWriter writer;
  writer.capture = &capture;
  allocate_buffer(writer, kBufferSize);
  return writer;
}

TextWriter text_writer_in_memory(std::size_t initial_size) {
  TextWriter writer;
  writer.keeps_all = true;
  allocate_buffer(writer, std::max<std::size_t>(initial_size, 1));
  return writer;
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
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    writer.failed = true;
  } else if (static_cast<std::size_t>(length) < sizeof small) {
    put_text(writer, std::string_view(small, static_cast<std::size_t>(length)));
  } else {
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, again);
    put_text(writer, std::string_view(large.data(), static_cast<std::size_t>(length)));
  }
  va_end(again);
}

char* reserve_bytes(TextWriter& writer, std::size_t size) {
  if (writer.capacity - writer.used < size) {
    if (writer.keeps_all) {
      grow_buffer(writer, writer.used + size);
    } else {
      if (!writer.failed) write_out(writer, writer.buffer.get(), writer.used);
      writer.used = 0;
    }
  }
  return writer.buffer.get() + writer.used;
}

void commit_bytes(TextWriter& writer, const char* end) {
  writer.used = static_cast<std::size_t>(end - writer.buffer.get());
  // A failed writer keeps nothing, as put_bytes does.
  if (writer.failed) writer.used = 0;
}

void put_finished_bytes(TextWriter& writer, const char* data, std::size_t size) {
  if (writer.failed || writer.keeps_all || size <= writer.capacity - writer.used) {
    put_bytes(writer, data, size);
    return;
  }
  write_out(writer, writer.buffer.get(), writer.used);
  writer.used = 0;
  // What would fill most of the buffer again goes out as it stands.
  if (size >= writer.capacity / 2) {
    write_out(writer, data, size);
  } else {
    put_bytes(writer, data, size);
  }
}

bool flush_text(TextWriter& writer) {
  if (writer.used > 0 && !writer.failed) write_out(writer, writer.buffer.get(), writer.used);
  writer.used = 0;
  return !writer.failed;
}
