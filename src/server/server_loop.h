// The language server's two threads: one reads the client's messages as they come, so that a
// cancellation or a change is known at once; the other answers them in order, analyses the
// documents, and publishes diagnostics when the typing pauses.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <system_error>

#include "platform/exit_status.h"
#include "server/message_reader.h"

struct ServerIo {
  ReadBytes read;                                     // the client's bytes
  std::function<bool(std::string_view bytes)> write;  // to the client; false when it is gone
};

struct ServerSettings {
  std::FILE* log_file = nullptr;              // --log FILE
  std::function<void(int error)> log_failed;  // told once when a write to it fails
  std::chrono::milliseconds debounce{30};     // between the last change and its diagnostics
};

// What serve returns when the reading thread cannot be started, with the reason in its
// `reader_error`.
inline constexpr int kReaderCannotStart = kExitTrouble;

// Serves one client to the end and returns the exit status: 0 when an exit or the end of the
// input follows a shutdown, 1 when either comes without one, the client cannot be written to or
// its messages can no longer be read for want of storage, kReaderCannotStart when the reading
// thread cannot be started. Throws std::bad_alloc only before that thread starts. While it
// serves, the new-handler is the storage reserve's (storage_reserve.h); it restores the one it
// found.
int serve(ServerIo io, const ServerSettings& settings, std::error_code& reader_error);
