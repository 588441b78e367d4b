// The signals whose default action ends the process, on POSIX.
#include "platform/ending_signals_posix.h"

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

// The handler a guard of this file has in place for each signal, null where none has. A guard
// set up while another is in place (the report's while the terminal's is) takes the signal over
// from it as from the default action: the other's handler ends in the default action too.
void (*guard_handlers[NSIG])(int) = {};

// Whether the guard may take the signal over from `action`: only from the default action or
// another guard, never from a handler of a program the run is part of (a fuzzer's, a host's)
// nor from an ignored signal.
bool may_take_over(int signal_number, const struct sigaction& action) {
  if ((action.sa_flags & SA_SIGINFO) != 0) return false;
  return action.sa_handler == SIG_DFL || (guard_handlers[signal_number] != nullptr &&
                                          action.sa_handler == guard_handlers[signal_number]);
}

// Puts `catching` in place for `signal_number` unless another action than the default is there,
// keeping the earlier action in `actions`.
void take_over(int signal_number, const struct sigaction& catching, EndingSignalActions& actions) {
  if (signal_number <= 0 || signal_number >= NSIG || actions.caught[signal_number]) return;
  struct sigaction& earlier = actions.earlier[signal_number];
  if (::sigaction(signal_number, &catching, &earlier) != 0) return;
  if (!may_take_over(signal_number, earlier)) {
    ::sigaction(signal_number, &earlier, nullptr);
    return;
  }
  actions.caught[signal_number] = true;
  guard_handlers[signal_number] = catching.sa_handler;
}

}  // namespace

void catch_ending_signals(void (*handler)(int), EndingSignalActions& actions, int extra) {
  struct sigaction catching {};
  catching.sa_handler = handler;
  sigemptyset(&catching.sa_mask);
  for (int signal_number = 0; signal_number < NSIG; ++signal_number) {
    actions.caught[signal_number] = false;
  }
  // One call per signal puts the handler in place and fetches the earlier action; one that is
  // not to be taken over is put back at once. With every signal held meanwhile, a signal that
  // comes in that moment waits for the earlier action: the handler never sees it.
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
    if (!actions.caught[signal_number]) continue;
    const struct sigaction& earlier = actions.earlier[signal_number];
    ::sigaction(signal_number, &earlier, nullptr);
    // What was taken over was the default action or the handler of the guard set up before.
    guard_handlers[signal_number] = earlier.sa_handler == SIG_DFL ? nullptr : earlier.sa_handler;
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
