// Sizing a file on Windows: SetEndOfFile at the size allocates its clusters, so a full disk shows
// at once, and writes nothing (the C runtime's _chsize_s writes the zeros of the growth itself).
#include "platform/file_space.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

FileSpace reserve_file_space(int fd, std::uint64_t size) {
  auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return FileSpace::failed;
  }
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  LARGE_INTEGER start{};
  // The end is set where the handle's position stands; the position goes back to the start.
  bool sized = ::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
  DWORD error = sized ? ERROR_SUCCESS : ::GetLastError();
  ::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN);
  if (sized) return FileSpace::reserved;
  errno = error == ERROR_DISK_FULL ? ENOSPC : EIO;
  return FileSpace::failed;
}
