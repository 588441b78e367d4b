// On Windows the C runtime turns CR LF into LF and stops at a Ctrl-Z on a text-mode descriptor;
// the protocol's Content-Length counts the bytes as sent.
#include "server/stdio_mode.h"

#include <fcntl.h>
#include <io.h>

void set_binary_standard_streams() {
  ::_setmode(0, _O_BINARY);
  ::_setmode(1, _O_BINARY);
}
