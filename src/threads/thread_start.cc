// Starting threads. std::thread reports a start that fails by throwing: std::system_error
// when the system refuses the thread, std::bad_alloc when its record cannot be allocated.
#include "threads/thread_start.h"

#include <new>

bool start_thread(OwnedThread& thread, std::function<void()> body,
                  std::error_code* error) noexcept {
  std::error_code reason;
  try {
    thread.running = std::thread(std::move(body));
    return true;
  } catch (const std::system_error& refused) {
    reason = refused.code();
  } catch (const std::bad_alloc&) {
    reason = std::make_error_code(std::errc::not_enough_memory);
  }
  if (error != nullptr) *error = reason;
  return false;
}

void join_thread(OwnedThread& thread) {
  if (thread.running.joinable()) thread.running.join();
}

void detach_thread(OwnedThread& thread) {
  if (thread.running.joinable()) thread.running.detach();
}
