// Process set-up on Windows.
#include "platform/process_setup.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

bool is_console(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), &mode) != 0;
}

}  // namespace

void set_up_process() {
  // A standard handle the process was started without needs nothing here: the C runtime keeps
  // descriptors 0, 1 and 2 for them, so no file the run opens can take their place.

  // The typed name is read byte for byte as on any other system; console text keeps the
  // C runtime's text mode, so its lines end in CR LF as Windows programs' do.
  ::_setmode(0, _O_BINARY);
  // Console text appears as it is printed on a console and goes out in blocks otherwise.
  if (is_console(1)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}
