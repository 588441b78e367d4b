// Catching the signals that would end the process, so that a handler can put things right
// (remove a temporary file, give the terminal back its modes) before the process ends as it
// would have. For the POSIX files of the program only.
#pragma once

#include <signal.h>

// The actions that were in place before catch_ending_signals, by signal number.
struct EndingSignalActions {
  struct sigaction earlier[NSIG];
  bool caught[NSIG];  // whether `handler` was put in place for this signal
};

// Puts `handler` in place for every signal whose default action ends the process (and for
// `extra`, when it is not 0) where that default action is in place, or the handler of a guard
// set up before and not yet restored: a signal the user set to be ignored (nohup, a background
// job) stays ignored, and one that a program the run is part of handles (a fuzzer's timer)
// stays with that program's handler. Keeps the earlier actions in `actions`. Guards are
// restored in the reverse order of setting up.
void catch_ending_signals(void (*handler)(int), EndingSignalActions& actions, int extra = 0);

// Puts every earlier action back.
void restore_ending_signals(const EndingSignalActions& actions);

// For a handler: puts back the earlier action of `signal_number` and raises the signal again,
// so that once the handler returns the process ends (or the earlier handler runs) as it would
// have without the catch. Safe in a signal handler.
void pass_on_signal(int signal_number, const EndingSignalActions& actions);
