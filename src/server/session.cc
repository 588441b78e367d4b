// Sending and logging.
#include "server/session.h"

#include <nlohmann/json.hpp>

// The size in the header is the body's byte count after dumping, so the header can only be made
// once the body is. Both are joined into one string, so that a single write carries the whole
// message.
bool send_message(Outbox& outbox, const nlohmann::json& message) {
  // A name cut inside a UTF-8 character is sent with the replacement character, not refused.
  std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string bytes = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  bytes += body;
  // Held through the write, so that messages from the reading and the answering thread cannot mix.
  // Dumping happens before it.
  std::lock_guard lock(outbox.mutex);
  if (outbox.broken) return false;
  if (!outbox.write(bytes)) outbox.broken = true;
  return !outbox.broken;
}

void log_line(ServerLog& log, std::string_view text) {
  std::lock_guard lock(log.mutex);
  for (std::FILE* stream : {log.file, log.to_standard_error ? stderr : nullptr}) {
    if (stream == nullptr) continue;
    // 10 is the length of "tessavor: " with its space.
    std::fwrite("tessavor: ", 1, 10, stream);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
  }
}

bool log_wanted(ServerLog& log) {
  std::lock_guard lock(log.mutex);
  return log.file != nullptr || log.to_standard_error;
}
