// Setting up and comparing a conformance case's working folder.
#include "conformance/case_outcome.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Fills a case's folder before a run, then finds the first way the outcome departs from what the
// case expects. mismatch() goes from the exit status to the masked console text, the names left in
// the folder and finally each file's bytes; it returns at the first failure, and an empty string
// means agreement. Texts are cut into lines, masked and joined again before they are compared, so
// the masked lines cannot cause a difference by themselves.
const std::string kMask = "<MASKED>";

// Yields at least one piece: "a\n" gives "a" and "", and an empty text gives one empty piece. That
// lets joined() restore a text split at line feeds byte for byte. The separator must not be empty,
// or the search would match at `start` for ever.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
  return text;
}

// Counts from 0, and leaves a text too short to have the line as it is.
void mask_line(std::vector<std::string>& lines, std::size_t index) {
  if (index >= lines.size()) return;
  // Splitting at line feeds leaves the carriage return of a CRLF ending on the line. It is kept so
  // that a changed line ending still shows as a difference.
  bool carriage_return = !lines[index].empty() && lines[index].back() == '\r';
  lines[index] = kMask + (carriage_return ? "\r" : "");
}

// True when the three bytes at `at` are one of the three-letter `words`, written one after
// another.
bool one_of(const std::string& text, std::size_t at, std::string_view words) {
  // Steps by whole words, so that "unM" does not match inside "SunMon".
  for (std::size_t word = 0; word + 3 <= words.size(); word += 3) {
    if (text.compare(at, 3, words.substr(word, 3)) == 0) return true;
  }
  return false;
}

bool digits(const std::string& text, std::size_t at, std::size_t count) {
  for (std::size_t i = at; i < at + count; ++i) {
    // The cast matters: isdigit() is undefined for a negative char. The index is not checked here,
    // so the caller must know that the bytes exist.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool two_digits_within(const std::string& text, std::size_t at, int lowest, int highest) {
  if (!digits(text, at, 2)) return false;
  int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value >= lowest && value <= highest;
}

// "Www Mmm DD HH:MM:SS YYYY" at `at` of `text`, which holds at least 24 bytes from there.
bool is_time_stamp(const std::string& text, std::size_t at) {
  // Each field has a fixed width, so a one-digit day must be written "07"; " 7" is refused.
  return one_of(text, at, "SunMonTueWedThuFriSat") && text[at + 3] == ' ' &&
         one_of(text, at + 4, "JanFebMarAprMayJunJulAugSepOctNovDec") && text[at + 7] == ' ' &&
         two_digits_within(text, at + 8, 1, 31) && text[at + 10] == ' ' &&
         two_digits_within(text, at + 11, 0, 23) && text[at + 13] == ':' &&
         two_digits_within(text, at + 14, 0, 59) && text[at + 16] == ':' &&
         two_digits_within(text, at + 17, 0, 59) && text[at + 19] == ' ' &&
         digits(text, at + 20, 4);
}

void mask_time_stamp(std::string& line) {
  static const std::string kStart = "PROJECT FILE:       ";
  static const std::string kAsOf = " --- AS OF ";
  bool carriage_return = !line.empty() && line.back() == '\r';
  std::size_t end = line.size() - (carriage_return ? 1 : 0);
  // 11 bytes of kAsOf and 24 of stamp make 35, measured back from the end of the line, so a name
  // that itself contains " --- AS OF " does no harm.
  std::size_t tail = kAsOf.size() + 24;
  // The length test must come first: on a shorter line `end - tail` below would wrap round, and
  // is_time_stamp() would read outside the line.
  if (line.compare(0, kStart.size(), kStart) != 0 || end < kStart.size() + tail) return;
  std::size_t stamp = end - 24;
  if (line.compare(end - tail, kAsOf.size(), kAsOf) != 0 || !is_time_stamp(line, stamp)) return;
  line = line.substr(0, stamp) + "<TIME>" + (carriage_return ? "\r" : "");
}

// Bytes as Python shows them: b'...' with \t, \n, \r, \\ and \xNN escapes.
std::string python_bytes(const std::string& bytes) {
  // Python's choice of quote: double quotes only when the bytes hold a single quote and no double
  // one. So it's becomes b"it's", while bytes with both kinds get single quotes and a backslash
  // before each inner one.
  bool single = bytes.find('\'') == std::string::npos || bytes.find('"') != std::string::npos;
  char quote = single ? '\'' : '"';
  std::string shown = std::string("b") + quote;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == quote) {
      shown += '\\';
      shown += c;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Four characters and the closing null. Going through `byte` keeps 0xFF as \xff, where a
      // signed char would be widened to ffffffff.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown + quote;
}

std::string around(const std::string& line, std::size_t column) {
  // Up to 30 bytes before the column and 40 from it on: column 50 shows bytes 20 to 89, column 10
  // shows 0 to 49. The test keeps the unsigned subtraction from wrapping.
  std::size_t low = column > 30 ? column - 30 : 0;
  return python_bytes(line.substr(std::min(low, line.size()), column + 40 - low));
}

// Every file and folder under `folder` by its path relative to it, with '/' between names;
// empty for a folder.
std::map<std::string, std::optional<std::string>> snapshot(const std::string& folder) {
  // The map sorts the names, as the case's own map does, so the unspecified order of the directory
  // walk does not matter.
  std::map<std::string, std::optional<std::string>> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).generic_string();
    if (entry.is_directory()) {
      entries[name] = std::nullopt;
    } else {
      entries[name] = read_file(entry.path().string());
    }
  }
  return entries;
}

std::string names_of(const std::vector<std::string>& names) {
  std::string text = "[";
  for (const std::string& name : names) text += (text.size() > 1 ? ", '" : "'") + name + "'";
  return text + "]";
}

std::string file_mismatch(const std::string& name, const ExpectedEntry& expected, std::string have,
                          const std::string& console) {
  // The notice and contact lines must be compared before mask_report() wipes them, which is why
  // this needs the unmasked console text.
  if (expected.masked) {
    std::vector<std::string> banner = split(console, "\n");
    banner = std::vector<std::string>(banner.begin() + std::min<std::size_t>(4, banner.size()),
                                      banner.begin() + std::min<std::size_t>(6, banner.size()));
    // Split at CRLF, unlike the console text with its bare line feeds, so that equal lines compare
    // equal without a stray carriage return.
    std::vector<std::string> report = split(have, "\r\n");
    report = std::vector<std::string>(report.begin() + std::min<std::size_t>(1, report.size()),
                                      report.begin() + std::min<std::size_t>(3, report.size()));
    if (have.rfind("Tessavor\r\n", 0) == 0 && report != banner) {
      return name + ": notice and contact lines differ from the console banner's";
    }
    have = mask_report(have);
  }
  if (have == expected.bytes) return "";
  return first_difference(expected.bytes, have, "file " + name);
}

}  // namespace

std::string mask_console(const std::string& console) {
  std::vector<std::string> lines = split(console, "\n");
  mask_line(lines, 4);
  mask_line(lines, 5);
  return joined(lines);
}

std::string mask_report(const std::string& report) {
  std::vector<std::string> lines = split(report, "\n");
  mask_line(lines, 1);
  mask_line(lines, 2);
  // mask_line() checks its index itself, but here the line is taken by reference and must exist.
  if (lines.size() > 5) mask_time_stamp(lines[5]);
  return joined(lines);
}

std::string first_difference(const std::string& want, const std::string& got,
                             const std::string& what) {
  std::vector<std::string> wanted = split(want, "\n"), gotten = split(got, "\n");
  for (std::size_t i = 0; i < std::max(wanted.size(), gotten.size()); ++i) {
    std::string line = std::to_string(i + 1);
    if (i >= wanted.size()) return what + ": line " + line + " only on the program side";
    if (i >= gotten.size()) return what + ": line " + line + " only on the expected side";
    const std::string &x = wanted[i], &y = gotten[i];
    if (x == y) continue;
    // Stops at the end of the shorter line: "ab" against "abc" gives 2, shown as col 3.
    std::size_t column = 0;
    while (column < std::min(x.size(), y.size()) && x[column] == y[column]) ++column;
    return what + " differs at line " + line + " col " + std::to_string(column + 1) +
           ": expected " + around(x, column) + ", program " + around(y, column);
  }
  // Reached only when the texts are equal, since unequal ones differ in some line above.
  return what + " differs";
}

void populate(const std::string& folder, const ConformanceCase& c) {
  fs::create_directories(folder);
  for (const auto& [name, bytes] : c.files) {
    // The name must be relative: joining an absolute path would replace `folder` altogether.
    fs::path path = fs::path(folder) / fs::path(name);
    if (!bytes) {
      fs::create_directories(path);
      continue;
    }
    // A file's parent folder need not be listed, or may come later; creating a folder that already
    // exists is no error.
    fs::create_directories(path.parent_path());
    write_file(path.string(), *bytes);
  }
}

std::string mismatch(const ConformanceCase& c, int status, const std::string& console,
                     const std::string& folder) {
  if (status != c.status) {
    return "exit status: expected " + std::to_string(c.status) + ", program " +
           std::to_string(status);
  }
  // A masked copy, as file_mismatch() still needs the original banner lines.
  std::string masked = mask_console(console);
  if (masked != c.console) return first_difference(c.console, masked, "console output");
  std::map<std::string, std::optional<std::string>> after = snapshot(folder);
  std::vector<std::string> expected_names, left_names;
  for (const auto& entry : c.after) expected_names.push_back(entry.first);
  for (const auto& entry : after) left_names.push_back(entry.first);
  // Both lists come from sorted maps, so they can be compared directly. Once they agree, the
  // lookup by name below finds an entry for each expected name.
  if (expected_names != left_names) {
    return "files: expected " + names_of(expected_names) + ", program left " + names_of(left_names);
  }
  for (const auto& [name, expected] : c.after) {
    const std::optional<std::string>& have = after[name];
    // Past this line and the next, `have` is known to hold a file's bytes and may be dereferenced.
    if (expected.folder != !have) return name + ": a folder on one side only";
    if (expected.folder) continue;
    std::string why = file_mismatch(name, expected, *have, console);
    if (!why.empty()) return why;
  }
  return "";
}
