// The language server's process: its standard streams and its log file.
#include "server/language_server.h"

#include <cerrno>
#include <cstring>

#include "platform/descriptor_io.h"
#include "platform/descriptor_io_all.h"
#include "platform/exit_status.h"
#include "server/server_loop.h"
#include "server/stdio_mode.h"

LanguageServerEnd run_language_server(const std::string& log_path) {
  set_binary_standard_streams();
  ServerSettings settings;
  if (!log_path.empty()) {
    settings.log_file = std::fopen(log_path.c_str(), "a");
    if (settings.log_file == nullptr)
      return {kExitTrouble, ServerStartFailure::log_file, std::strerror(errno)};
  }
  ServerIo io;
  io.read = [](char* data, std::size_t size) { return read_descriptor(0, data, size); };
  io.write = [](std::string_view bytes) { return write_all(1, bytes.data(), bytes.size()); };
  // The log file stays open: a reading thread may still write to it until the process ends.
  std::error_code reader_error;
  int status = serve(std::move(io), settings, reader_error);
  if (status == kReaderCannotStart) {
    return {status, ServerStartFailure::reading_thread, reader_error.message()};
  }
  return {status, ServerStartFailure::none, {}};
}
