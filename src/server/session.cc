// Sending and logging.
#include "server/session.h"

#include <cerrno>
#include <nlohmann/json.hpp>

bool send_message(Outbox& outbox, const nlohmann::json& message) {
  // A name cut inside a UTF-8 character is sent with the replacement character, not refused.
  std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string bytes = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  bytes += body;
  std::lock_guard lock(outbox.mutex);
  if (outbox.broken) return false;
  if (!outbox.write(bytes)) outbox.broken = true;
  return !outbox.broken;
}

namespace {

// False when the line did not reach `stream`.
bool write_line(std::FILE* stream, std::string_view text) {
  std::fwrite("tessavor: ", 1, 10, stream);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace

void log_line(ServerLog& log, std::string_view text) {
  std::lock_guard lock(log.mutex);
  if (log.file != nullptr && !write_line(log.file, text)) {
    // A full disk or a reader that stopped: said once, and the file is written no more.
    int error = errno;
    log.file = nullptr;
    if (log.file_failed) log.file_failed(error);
  }
  if (log.to_standard_error) write_line(stderr, text);
}

bool log_wanted(ServerLog& log) {
  std::lock_guard lock(log.mutex);
  return log.file != nullptr || log.to_standard_error;
}
