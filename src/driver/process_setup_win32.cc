// Process set-up on Windows.
#include "driver/process_setup.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

constexpr int kStandardDescriptors = 3;

// A standard descriptor the process was started without is opened on NUL, so that no file the
// run opens can take its number and receive console text.
void open_missing_standard_descriptors() {
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    intptr_t handle = ::_get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    int nul = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (nul < 0) continue;
    if (nul != fd) {
      ::_dup2(nul, fd);
      ::_close(nul);
    }
  }
}

bool is_console(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), &mode) != 0;
}

}  // namespace

void set_up_process() {
  open_missing_standard_descriptors();
  // The typed name is read byte for byte as on any other system; console text keeps the
  // C runtime's text mode, so its lines end in CR LF as Windows programs' do.
  ::_setmode(0, _O_BINARY);
  // Console text appears as it is printed on a console and goes out in blocks otherwise.
  if (is_console(1)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}
