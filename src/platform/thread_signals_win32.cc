// On Windows a console's Ctrl-C runs its handler on a thread of the system's own, whatever the
// program's threads do, so there is nothing to set.
#include "platform/thread_signals.h"

void leave_signals_to_calling_thread() {}
