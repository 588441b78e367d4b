// The worker threads block every signal, so that the kernel delivers them to the thread that
// runs the program.
#include "platform/thread_signals.h"

#include <signal.h>

void leave_signals_to_calling_thread() {
  sigset_t all{};
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
}
