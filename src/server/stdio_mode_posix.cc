// POSIX streams pass bytes as they are.
#include "server/stdio_mode.h"

void set_binary_standard_streams() {}
