// Terminal video services on a POSIX terminal.
#include "console/terminal_video.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/descriptor_io_all.h"
#include "platform/ending_signals_posix.h"

namespace {

constexpr const char* kSaveCursor =
    "\x1b"
    "7";  // DECSC: position and colours
constexpr const char* kRestoreCursor =
    "\x1b"
    "8";
constexpr const char* kReportCursor = "\x1b[6n";
constexpr const char* kIndex =
    "\x1b"
    "D";                               // down one row, same column, scrolling at the bottom
constexpr std::uint8_t kTextMode = 3;  // 80-column colour text
constexpr int kUsualColumns = 80;      // when the terminal does not tell its width
constexpr int kLargestPosition = 255;  // rows and columns travel in one byte

// The terminal would obey a control byte, so one that is to be a character shows as "?".
char shown_as_character(std::uint8_t character) {
  return (character < 0x20 || character == 0x7F) ? '?' : static_cast<char>(character);
}

void put_repeated(std::FILE* out, std::uint8_t character, std::uint16_t count) {
  char shown = shown_as_character(character);
  for (std::uint16_t i = 0; i < count; ++i) std::fputc(shown, out);
}

long milliseconds_now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Keeps only the bytes from the last escape on, where a report may have begun; bytes typed
// ahead of the report are lost.
std::size_t drop_before_last_escape(char* answer, std::size_t size) {
  std::size_t last = size;
  while (last > 0 && answer[last - 1] != '\x1b') --last;
  if (last <= 1) return 0;
  std::size_t kept = size - (last - 1);
  std::memmove(answer, answer + last - 1, kept);
  return kept;
}

// Collects the terminal's answer until a whole report is there or the time is up.
bool read_cursor_report(int fd, int timeout_ms, int& row, int& column) {
  char answer[64];
  std::size_t size = 0;
  long deadline = milliseconds_now() + timeout_ms;
  for (;;) {
    long left = deadline - milliseconds_now();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    if (size == sizeof answer) size = drop_before_last_escape(answer, size);
    ssize_t got = ::read(fd, answer + size, sizeof answer - size);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    size += static_cast<std::size_t>(got);
    if (parse_cursor_report(answer, size, row, column)) return true;
  }
}

// A process in the background would be stopped by changing the terminal's modes.
bool in_background(int fd) {
  pid_t foreground = ::tcgetpgrp(fd);
  return foreground != -1 && foreground != ::getpgrp();
}

// While the terminal's modes are changed, a signal that ends the process gives the terminal its
// saved modes back first, and a stop (Ctrl-Z) gives them back for as long as the process is
// stopped: a shell would otherwise go on without echo and line editing. The handlers may only
// use what is safe in a signal handler, so the modes are kept here.
struct ChangedModes {
  int fd = -1;
  termios saved{};
  termios quiet{};
};
ChangedModes changed_modes;
EndingSignalActions mode_actions;

void give_back_modes(int signal_number) {
  int saved_errno = errno;
  ::tcsetattr(changed_modes.fd, TCSANOW, &changed_modes.saved);
  if (signal_number != SIGTSTP) {
    pass_on_signal(signal_number, mode_actions);
    errno = saved_errno;
    return;
  }
  // Stops here, with the signal's default action, until the process is continued.
  pass_on_signal(SIGTSTP, mode_actions);
  sigset_t stop{};
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Continued: the wait for the answer goes on, in quiet modes again unless the process now
  // runs in the background, where it must not touch the terminal.
  struct sigaction again {};
  again.sa_handler = give_back_modes;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  if (!in_background(changed_modes.fd)) {
    ::tcsetattr(changed_modes.fd, TCSANOW, &changed_modes.quiet);
  }
  errno = saved_errno;
}

// Sets `quiet` on the terminal `fd`, whose modes were `saved`, with the handlers above in place.
bool set_quiet_modes(int fd, const termios& saved, const termios& quiet) {
  changed_modes = ChangedModes{fd, saved, quiet};
  catch_ending_signals(give_back_modes, mode_actions, SIGTSTP);
  if (::tcsetattr(fd, TCSANOW, &quiet) == 0) return true;
  restore_ending_signals(mode_actions);
  return false;
}

void restore_saved_modes(int fd, const termios& saved) {
  ::tcsetattr(fd, TCSANOW, &saved);
  restore_ending_signals(mode_actions);
}

// Asks the terminal where its cursor is, with echo and line editing off so that the answer is
// neither shown nor held back; the terminal's modes are restored before returning.
bool ask_cursor_position(int fd, int timeout_ms, int& row, int& column) {
  if (in_background(fd)) return false;
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (!set_quiet_modes(fd, saved, quiet)) return false;
  bool answered = write_all(fd, kReportCursor, std::strlen(kReportCursor)) &&
                  read_cursor_report(fd, timeout_ms, row, column);
  restore_saved_modes(fd, saved);
  return answered;
}

// The terminal's colour numbers for the PC's: the PC counts blue, green, red; ANSI red, green,
// blue.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

bool parse_cursor_report(const char* text, std::size_t size, int& row, int& column) {
  for (std::size_t start = 0; start + 1 < size; ++start) {
    if (text[start] != '\x1b' || text[start + 1] != '[') continue;
    long numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (std::size_t at = start + 2; at < size; ++at) {
      char byte = text[at];
      if (byte >= '0' && byte <= '9') {
        if (numbers[which] < 100000) numbers[which] = numbers[which] * 10 + (byte - '0');
        digits = true;
      } else if (byte == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else if (byte == 'R' && which == 1 && digits && numbers[0] > 0 && numbers[1] > 0) {
        row = static_cast<int>(numbers[0] - 1);
        column = static_cast<int>(numbers[1] - 1);
        return true;
      } else {
        break;
      }
    }
  }
  return false;
}

void attribute_sequence(std::uint8_t attribute, char* sequence, std::size_t size) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  int foreground_code = (foreground & 0x08 ? 90 : 30) + kAnsiColour[foreground & 0x07];
  std::snprintf(sequence, size, "\x1b[0;%d;%d%sm", foreground_code, 40 + kAnsiColour[background],
                (attribute & 0x80) ? ";5" : "");
}

TerminalVideo::TerminalVideo(std::FILE* output, int terminal_fd)
    : out(output), tty_fd(terminal_fd) {}

TerminalVideo::~TerminalVideo() {
  if (tty_fd >= 0) ::close(tty_fd);
}

std::uint8_t TerminalVideo::active_page() { return 0; }

void TerminalVideo::set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  if (page != 0) return;
  if (cursor_unknown) {
    std::fputc('\r', out);
    if (column > 0) std::fprintf(out, "\x1b[%uC", static_cast<unsigned>(column));
    return;
  }
  std::fprintf(out, "\x1b[%u;%uH", row + 1u, column + 1u);
}

void TerminalVideo::read_cursor_position(std::uint8_t page, std::uint8_t& row,
                                         std::uint8_t& column) {
  row = 0;
  column = 0;
  if (page != 0 || cursor_unknown) return;
  // The answer must describe the screen after everything printed so far.
  std::fflush(out);
  int answered_row = 0;
  int answered_column = 0;
  if (!ask_cursor_position(tty_fd, answer_timeout_ms, answered_row, answered_column) ||
      answered_row > kLargestPosition || answered_column > kLargestPosition) {
    cursor_unknown = true;
    return;
  }
  row = static_cast<std::uint8_t>(answered_row);
  column = static_cast<std::uint8_t>(answered_column);
}

void TerminalVideo::read_char_attribute(std::uint8_t /*page*/, std::uint8_t& character,
                                        std::uint8_t& attribute) {
  character = ' ';
  attribute = 0x07;
}

void TerminalVideo::write_char_attribute(std::uint8_t page, std::uint8_t character,
                                         std::uint8_t attribute, std::uint16_t count) {
  if (page != 0 || count == 0) return;
  char colours[32];
  attribute_sequence(attribute, colours, sizeof colours);
  std::fputs(kSaveCursor, out);
  std::fputs(colours, out);
  put_repeated(out, character, count);
  std::fputs(kRestoreCursor, out);
}

void TerminalVideo::write_char(std::uint8_t page, std::uint8_t character, std::uint16_t count) {
  if (page != 0 || count == 0) return;
  std::fputs(kSaveCursor, out);
  put_repeated(out, character, count);
  std::fputs(kRestoreCursor, out);
}

void TerminalVideo::write_teletype_char(std::uint8_t page, std::uint8_t character,
                                        std::uint8_t /*colour*/) {
  if (page != 0) return;
  switch (character) {
    case '\a':
    case '\b':
    case '\r':
      std::fputc(character, out);
      return;
    case '\n':
      std::fputs(kIndex, out);
      return;
    default:
      std::fputc(shown_as_character(character), out);
  }
}

void TerminalVideo::read_video_state(std::uint8_t& mode, std::uint8_t& columns,
                                     std::uint8_t& page) {
  winsize size{};
  int width = kUsualColumns;
  if (::ioctl(tty_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) width = size.ws_col;
  mode = kTextMode;
  columns = static_cast<std::uint8_t>(width > kLargestPosition ? kLargestPosition : width);
  page = 0;
}

namespace {

// A terminal that declares itself dumb, or names no type at all, may show escape sequences as
// text and never answer a cursor query.
bool understands_escape_sequences() {
  const char* type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::strcmp(type, "dumb") != 0;
}

bool is_terminal(std::FILE* out) {
  int out_fd = ::fileno(out);
  return out_fd >= 0 && ::isatty(out_fd) != 0;
}

// The descriptor to ask the terminal behind `out` for its cursor, or -1 when its cursor cannot
// be driven.
int open_cursor_terminal(std::FILE* out) {
  if (!understands_escape_sequences() || !is_terminal(out)) return -1;
  // The cursor report comes from the controlling terminal, so it must be the one that shows
  // the output.
  if (::tcgetsid(::fileno(out)) != ::getsid(0)) return -1;
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

std::unique_ptr<VideoService> open_terminal_video(std::FILE* out) {
  int tty_fd = open_cursor_terminal(out);
  if (tty_fd < 0) return nullptr;
  return std::make_unique<TerminalVideo>(out, tty_fd);
}

bool is_terminal_without_cursor(std::FILE* out) {
  if (!is_terminal(out)) return false;
  int tty_fd = open_cursor_terminal(out);
  if (tty_fd < 0) return true;
  ::close(tty_fd);
  return false;
}
