// The manual page on POSIX systems: installed in the man path.
#include "platform/manual_page.h"

const char* manual_page_command() { return "man tessavor"; }
