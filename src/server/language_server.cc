// The language server's process: its standard streams.
#include "server/language_server.h"

#include <cerrno>

#include "platform/descriptor_io.h"
#include "platform/descriptor_io_all.h"
#include "platform/exit_status.h"
#include "server/server_loop.h"
#include "server/stdio_mode.h"

LanguageServerEnd run_language_server(std::FILE* log_file,
                                      std::function<void(int error)> log_failed) {
  set_binary_standard_streams();
  ServerSettings settings;
  settings.log_file = log_file;
  settings.log_failed = std::move(log_failed);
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
