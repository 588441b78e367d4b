// The one way the program starts a thread. A start that fails, for want of the system's
// resources or of storage for the thread's record, is a value and never an exception, so that
// each caller keeps its own policy: the worker pool does the work on the calling thread, the
// language server says so and ends.
#pragma once

#include <functional>
#include <system_error>
#include <thread>

// A thread that start_thread started; its owner joins or detaches it before it goes.
struct OwnedThread {
  std::thread running{};
};

// Starts `body` on a new thread held by `thread`, which holds none. Returns false when the
// thread cannot be started, with the reason in `error` when it is not null; never throws.
bool start_thread(OwnedThread& thread, std::function<void()> body,
                  std::error_code* error = nullptr) noexcept;

// Waits for a started thread to return; does nothing for a thread that holds none.
void join_thread(OwnedThread& thread);

// Leaves a started thread to run on alone: the end of the process takes it.
void detach_thread(OwnedThread& thread);
