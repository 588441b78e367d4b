// The text operations that the statement analysis looks at a line through besides its marks:
// read a word, and tell whether a keyword stands behind one of the host's own statements. Texts
// are zero-terminated bytes; bytes are compared exactly, with no case folding.
#pragma once

#include <array>

// `is_guarded`'s answer for a match that stands behind a guard keyword; 0 means not guarded.
constexpr int kGuarded = -1;

// The host statements behind which a keyword is left alone. The trailing blank belongs to each:
// a line that ends in MENU and its line feed holds no "MENU ".
inline constexpr std::array<const char*, 7> kGuardKeywords = {
    "MENU ", "ASK ", "MESSAGE ", "INPUT ", "WAIT ", "BEEP ", "COMMAND ",
};

// Tab, line feed, vertical tab, form feed, carriage return and blank, and the same six bytes
// with the high bit set (137 to 141 and 160). The zero byte is not white space.
bool is_white_space(unsigned char byte);

// True when `text` begins with all of `keyword`.
bool starts_with(const char* text, const char* keyword);

// -1 when a guard keyword has its first occurrence in `text` at an index below `limit`, else 0.
// A keyword starting exactly at the limit does not count; a limit of 0 or below never guards.
int is_guarded(const char* text, int limit);

// Copies the first word of `text` (after any leading white space, up to the next white space or
// the end) into `buffer` with a terminator and returns its length. Returns 0 and writes nothing,
// not even a terminator, when only white space is left. `buffer` must hold the whole text.
int read_word(const char* text, char* buffer);
