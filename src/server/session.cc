// Sending and logging.
#include "server/session.h"

#include <cerrno>
#include <new>
#include <nlohmann/json.hpp>

#include "server/protocol.h"

bool send_message(Outbox& outbox, const nlohmann::json& message) {
  // A name cut inside a UTF-8 character is sent with the replacement character, not refused.
  return send_body(outbox, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool send_body(Outbox& outbox, std::string_view body) {
  std::string bytes = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  bytes += body;
  std::lock_guard lock(outbox.mutex);
  if (outbox.broken) return false;
  if (!outbox.write(bytes)) outbox.broken = true;
  return !outbox.broken;
}

namespace {

// False when the line did not reach `stream`. Writes without allocating, so that it can tell of
// storage that ran out.
bool write_line(std::FILE* stream, std::string_view what, std::string_view problem) {
  std::fwrite("tessavor: ", 1, 10, stream);
  std::fwrite(what.data(), 1, what.size(), stream);
  if (!problem.empty()) {
    std::fwrite(": ", 1, 2, stream);
    std::fwrite(problem.data(), 1, problem.size(), stream);
  }
  std::fputc('\n', stream);
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

void write_log_line(ServerLog& log, std::string_view what, std::string_view problem) {
  std::lock_guard lock(log.mutex);
  if (log.file != nullptr && !write_line(log.file, what, problem)) {
    // A full disk or a reader that stopped: said once, and the file is written no more.
    int error = errno;
    log.file = nullptr;
    if (log.file_failed) log.file_failed(error);
  }
  if (log.to_standard_error) write_line(stderr, what, problem);
}

}  // namespace

void log_line(ServerLog& log, std::string_view text) { write_log_line(log, text, {}); }

void log_problem(ServerLog& log, std::string_view what, std::string_view problem) {
  write_log_line(log, what, problem);
}

void answer_out_of_memory(Outbox& outbox, ServerLog& log, const nlohmann::json& id) noexcept {
  try {
    send_message(
        outbox,
        {{"jsonrpc", "2.0"},
         {"id", id},
         {"error", {{"code", error_code::kRequestFailed}, {"message", kOutOfMemoryMessage}}}});
  } catch (const std::bad_alloc&) {
    log_problem(log, "a request could not be answered", kOutOfMemoryMessage);
  }
}

bool log_wanted(ServerLog& log) {
  std::lock_guard lock(log.mutex);
  return log.file != nullptr || log.to_standard_error;
}
