// The report's write-out where the system has no request that starts it without waiting: it is
// left to the system, and no worker is taken.
#include "platform/range_writeout.h"

StartWriteout system_writeout() { return nullptr; }
