// The manual page on Windows: rendered as HTML into the package's folder, beside the program.
#include "platform/manual_page.h"

const char* manual_page_command() { return "tessavor.html"; }
