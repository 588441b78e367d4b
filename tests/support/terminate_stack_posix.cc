// In the test build of the program: when std::terminate is called, the stack it was called on
// goes to standard error before the abort, so that a test can tell in whose code an exception
// met a noexcept boundary. The exception has not unwound the stack by then.
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "support/failing_allocation.h"

namespace {

[[noreturn]] void write_stack_and_abort() {
  void* frames[128];
  int count = ::backtrace(frames, 128);
  ssize_t written = ::write(2, kTerminatedOnStack, sizeof kTerminatedOnStack - 1);
  (void)written;
  ::backtrace_symbols_fd(frames, count, 2);
  std::abort();
}

const std::terminate_handler installed = std::set_terminate(write_stack_and_abort);

}  // namespace
