// The signals whose default action ends the process, on POSIX.
#include "console/ending_signals_posix.h"

#include <cerrno>

namespace {

// Every catchable signal whose default action is to end the process (with or without a core
// dump), but the real-time ones, which are numbered at run time. SIGPIPE and SIGXFSZ are
// ignored by the program itself, so they stay ignored.
constexpr int kFixedEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPWR
    SIGPWR,  // Linux: power failure
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,  // Linux: coprocessor stack fault
#endif
#ifdef SIGPOLL
    SIGPOLL,  // System V and Linux: pollable event; where only SIGIO exists it is ignored
#endif
#ifdef SIGEMT
    SIGEMT,  // BSD: emulator trap
#endif
#ifdef SIGLOST
    SIGLOST,  // lost file lock
#endif
};

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Puts `catching` in place for `signal_number` unless the signal is ignored, keeping the earlier
// action in `actions`.
void take_over(int signal_number, const struct sigaction& catching, EndingSignalActions& actions) {
  if (signal_number <= 0 || signal_number >= NSIG || actions.caught[signal_number]) return;
  struct sigaction& earlier = actions.earlier[signal_number];
  if (::sigaction(signal_number, &catching, &earlier) != 0) return;
  if (is_ignored(earlier)) {
    ::sigaction(signal_number, &earlier, nullptr);
    return;
  }
  actions.caught[signal_number] = true;
}

}  // namespace

void catch_ending_signals(void (*handler)(int), EndingSignalActions& actions, int extra) {
  struct sigaction catching {};
  catching.sa_handler = handler;
  sigemptyset(&catching.sa_mask);
  for (int signal_number = 0; signal_number < NSIG; ++signal_number) {
    actions.caught[signal_number] = false;
  }
  // One call per signal puts the handler in place and fetches the earlier action; an ignored
  // one is put back at once. With every signal held meanwhile, an ignored signal that comes in
  // that moment waits, and is discarded when it is ignored again: the handler never sees it.
  // Nothing here allocates: the guard is set up while a temporary file already exists.
  sigset_t all{};
  sigset_t earlier_mask{};
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &earlier_mask);
  for (int signal_number : kFixedEndingSignals) take_over(signal_number, catching, actions);
  for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) {
    take_over(real_time, catching, actions);
  }
  if (extra != 0) take_over(extra, catching, actions);
  ::sigprocmask(SIG_SETMASK, &earlier_mask, nullptr);
}

void restore_ending_signals(const EndingSignalActions& actions) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (actions.caught[signal_number]) {
      ::sigaction(signal_number, &actions.earlier[signal_number], nullptr);
    }
  }
}

void pass_on_signal(int signal_number, const EndingSignalActions& actions) {
  int saved_errno = errno;
  ::sigaction(signal_number, &actions.earlier[signal_number], nullptr);
  // Blocked while its handler runs, the signal is delivered again as soon as the handler
  // returns.
  ::raise(signal_number);
  errno = saved_errno;
}
