// Tests of the ending-signal guard on POSIX: what it puts in place, what it leaves alone, and
// what it gives back.
#include "platform/ending_signals_posix.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

void guard_handler(int) {}
void earlier_handler(int) {}

bool is_held(int signal_number) {
  sigset_t mask{};
  ::sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal_number) == 1;
}

void (*handler_of(int signal_number))(int) {
  struct sigaction action {};
  ::sigaction(signal_number, nullptr, &action);
  return action.sa_handler;
}

void earlier_handler_with_information(int, siginfo_t*, void*) {}

// Each earlier action of a signal, and whether the guard takes the signal over: only the
// default action is; an ignored signal stays ignored (nohup, a background job) and a handler
// of the caller's (a host program's, a fuzzer's timer) stays in place. A signal the caller
// holds stays held, and one it does not hold stays free, once the guard is in place; what was
// taken over comes back afterwards.
TEST(EndingSignals, TakesOverOnlySignalsOfTheDefaultActionAndGivesThemBack) {
  struct Case {
    const char* what;
    int signal_number;
    void (*earlier)(int);
    bool with_information;  // the earlier action is earlier_handler_with_information
    bool held_by_caller;
    bool caught;
  } cases[] = {
      {"default action", SIGUSR1, SIG_DFL, false, false, true},
      {"ignored", SIGUSR1, SIG_IGN, false, false, false},
      {"a handler of the caller's", SIGUSR2, earlier_handler, false, false, false},
      {"a handler of the caller's, given the signal's information", SIGALRM, nullptr, true, false,
       false},
      {"held by the caller", SIGUSR2, SIG_DFL, false, true, true},
      {"a handler of the caller's, held by the caller", SIGHUP, earlier_handler, false, true,
       false},
      {"ignored and held by the caller", SIGTERM, SIG_IGN, false, true, false},
      {"a real-time signal", SIGRTMIN + 2, SIG_DFL, false, false, true},
      {"a real-time signal, ignored", SIGRTMAX, SIG_IGN, false, false, false},
      {"a real-time signal, handled", SIGRTMIN + 3, earlier_handler, false, false, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    struct sigaction earlier {};
    if (row.with_information) {
      earlier.sa_flags = SA_SIGINFO;
      earlier.sa_sigaction = earlier_handler_with_information;
    } else {
      earlier.sa_handler = row.earlier;
    }
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(row.signal_number, &earlier, &saved), 0);
    sigset_t caller_mask{};
    sigset_t saved_mask{};
    sigemptyset(&caller_mask);
    if (row.held_by_caller) sigaddset(&caller_mask, row.signal_number);
    ::sigprocmask(SIG_SETMASK, &caller_mask, &saved_mask);

    void (*earlier_handler_of_row)(int) = handler_of(row.signal_number);

    static EndingSignalActions actions;
    catch_ending_signals(guard_handler, actions);
    EXPECT_EQ(actions.caught[row.signal_number], row.caught);
    EXPECT_EQ(handler_of(row.signal_number), row.caught ? guard_handler : earlier_handler_of_row);
    EXPECT_EQ(is_held(row.signal_number), row.held_by_caller);
    EXPECT_FALSE(is_held(SIGINT));
    restore_ending_signals(actions);
    EXPECT_EQ(handler_of(row.signal_number), earlier_handler_of_row);

    ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
    ::sigaction(row.signal_number, &saved, nullptr);
  }
}

// A signal already waiting, held by the caller, reaches the guard's handler once the caller lets
// it through: holding every signal while the guard is put in place loses none.
TEST(EndingSignals, ASignalPendingBeforeTheGuardReachesItsHandler) {
  static volatile sig_atomic_t handled = 0;
  struct sigaction saved {};
  ::sigaction(SIGUSR1, nullptr, &saved);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(SIGUSR1, &default_action, nullptr);
  sigset_t usr1{};
  sigset_t saved_mask{};
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &usr1, &saved_mask);
  ::raise(SIGUSR1);

  static EndingSignalActions actions;
  catch_ending_signals([](int) { handled = 1; }, actions);
  ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  int seen = handled;
  EXPECT_EQ(seen, 1);
  restore_ending_signals(actions);
  ::sigaction(SIGUSR1, &saved, nullptr);
}

void inner_guard_handler(int) {}

// A guard set up while another is in place (the report's temporary file while the terminal's
// modes are changed) takes the signals over from the outer guard, whose handler ends in the
// default action too, and gives them back to it; the outer guard then gives back the default.
TEST(EndingSignals, AGuardInsideAnotherTakesOverFromIt) {
  struct sigaction saved {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(SIGTERM, &default_action, &saved);

  static EndingSignalActions outer;
  static EndingSignalActions inner;
  catch_ending_signals(guard_handler, outer);
  catch_ending_signals(inner_guard_handler, inner);
  EXPECT_TRUE(inner.caught[SIGTERM]);
  EXPECT_EQ(handler_of(SIGTERM), inner_guard_handler);
  restore_ending_signals(inner);
  EXPECT_EQ(handler_of(SIGTERM), guard_handler);
  restore_ending_signals(outer);
  EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);

  // Once both are gone, the outer guard's handler is the caller's like any other.
  struct sigaction left {};
  left.sa_handler = guard_handler;
  sigemptyset(&left.sa_mask);
  ::sigaction(SIGTERM, &left, nullptr);
  catch_ending_signals(inner_guard_handler, inner);
  EXPECT_FALSE(inner.caught[SIGTERM]);
  EXPECT_EQ(handler_of(SIGTERM), guard_handler);
  restore_ending_signals(inner);
  ::sigaction(SIGTERM, &saved, nullptr);
}

}  // namespace
