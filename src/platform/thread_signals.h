// Which thread hears the signals that end the process.
#pragma once

// Called first on each worker thread: the signals are left to the program's own thread, so that
// an ending signal's clean-up (the temporary report removed, the terminal given back its modes)
// runs where it always ran.
void leave_signals_to_calling_thread();
