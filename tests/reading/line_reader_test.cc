// Tests of the line reader: text-file rules, 254-byte pieces and read errors.
#include "reading/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves a fixed text through the reader's read seam, a few bytes per call so that lines
// straddle the reader's blocks.
struct FakeFile {
  std::string bytes;
  std::size_t position = 0;
  // Upper limit of bytes handed over per call, whatever size the reader asks for.
  std::size_t chunk = 7;
  std::size_t fail_at = std::string::npos;  // a read starting here fails
};
// The read function receives no pointer to its file, so the fake finds it here. It must be set
// before the first read and the file must outlive the reading.
FakeFile* current_file = nullptr;

ssize_t fake_read(int, void* data, std::size_t size) {
  FakeFile& file = *current_file;
  // Position never passes the end of the bytes, so the default fail_at is never reached.
  if (file.position >= file.fail_at) {
    errno = EIO;
    return -1;
  }
  // At the end of the bytes the last term is 0, so the fake returns 0, as read does at end of
  // file.
  std::size_t n = std::min({size, file.chunk, file.bytes.size() - file.position});
  std::memcpy(data, file.bytes.data() + file.position, n);
  file.position += n;
  return static_cast<ssize_t>(n);
}

// The lines delivered, and the status that ended the reading: end or error.
struct Reading {
  std::vector<std::string> lines;
  ReadStatus last;
};

Reading read_all(FakeFile& file) {
  current_file = &file;
  // The descriptor can be -1 because fake_read ignores it, provided the seam is replaced before
  // anything is read.
  LineReader reader = line_reader_for_fd(-1);
  reader.read_bytes = fake_read;
  Reading reading;
  // Room for a piece of 254 bytes and its closing zero.
  char line[255];
  while ((reading.last = read_line(reader, line)) == ReadStatus::line)
    reading.lines.push_back(line);
  return reading;
}

TEST(LineReader, DeliversLinesByTheTextFileRules) {
  const std::string long_line(300, 'x');
  // Exactly fills one piece, so the line feed after it has to come back as a line of its own.
  const std::string full_line(254, 'y');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"lines keep their line feed", "A\nB\n", {"A\n", "B\n"}},
      {"last line without a line feed", "A\nB", {"A\n", "B"}},
      {"carriage returns are dropped", "A\r\nB\r\n", {"A\n", "B\n"}},
      {"lines separated only by carriage returns are one", "A\rB\rC\n", {"ABC\n"}},
      {"a carriage return does not count towards the limit",
       std::string(254, 'z') + "\r\n",
       {std::string(254, 'z'), "\n"}},
      {"a trailing carriage return is no line", "A\n\r", {"A\n"}},
      {"Ctrl-Z ends the data",
       "A\nB\x1A"
       "C\nD\n",
       {"A\n", "B"}},
      {"Ctrl-Z at a line start",
       "A\n\x1A"
       "B\n",
       {"A\n"}},
      {"a 300-byte line is two lines",
       long_line + "\n",
       {std::string(254, 'x'), std::string(46, 'x') + "\n"}},
      {"a 254-byte line and its line feed are two lines", full_line + "\n", {full_line, "\n"}},
      {"bytes above 127 pass", "\xA0\xFF\n", {"\xA0\xFF\n"}},
      {"empty lines count", "\n\n", {"\n", "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFile file{c.bytes};
    Reading reading = read_all(file);
    EXPECT_EQ(reading.lines, c.lines);
    EXPECT_EQ(reading.last, ReadStatus::end);
  }
}

TEST(LineReader, ReportsAReadErrorAfterTheLinesBeforeIt) {
  // Starts at 0, serves 2 bytes a call and fails at 4: two reads deliver A and B with their line
  // feeds, and the third fails before C is served.
  FakeFile file{"A\nB\nC\n", 0, 2, 4};
  Reading reading = read_all(file);
  EXPECT_EQ(reading.lines, (std::vector<std::string>{"A\n", "B\n"}));
  EXPECT_EQ(reading.last, ReadStatus::error);
}

// Unlike read_line, an answer loses its line feed and has no 254-byte limit. An empty line still
// counts as an answer; only input that ends before its first byte does not.
TEST(LineReader, ReadsOneKeyboardAnswer) {
  struct Case {
    const char* what;
    std::string bytes;
    bool answered;
    std::string answer;
  } cases[] = {
      {"name and line feed", "menu.prj\nrest\n", true, "menu.prj"},
      {"blanks are kept", "  a b \n", true, "  a b "},
      {"carriage return dropped", "menu.prj\r\n", true, "menu.prj"},
      {"input ends after some bytes", "menu", true, "menu"},
      {"empty answer", "\n", true, ""},
      {"input ends at once", "", false, ""},
      {"Ctrl-Z ends the answer",
       "ab\x1A"
       "cd\n",
       true, "ab"},
      {"longer than any buffer", std::string(5000, 'n') + "\n", true, std::string(5000, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFile file{c.bytes};
    current_file = &file;
    LineReader reader = line_reader_for_fd(-1);
    reader.read_bytes = fake_read;
    // Old content shows whether the answer is replaced rather than appended to, even when the new
    // one is empty.
    std::string answer = "stale";
    EXPECT_EQ(read_answer(reader, answer), c.answered);
    // Without an answer, what the string holds is left open.
    if (c.answered) {
      EXPECT_EQ(answer, c.answer);
    }
  }
}

}  // namespace
