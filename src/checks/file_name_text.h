// File names in the lines that editors read. A name is written as it was opened, but for what an
// editor would take for the end of the line or could not take at all: those bytes are escaped.
#pragma once

#include <string>
#include <string_view>

#include "checks/checked_file.h"

// The length of the UTF-8 sequence that begins `text` (not empty) when it is fit to show as it
// is, or 0 when its first byte is a control character, part of U+2028 or U+2029, or not part of
// a valid sequence.
std::size_t shown_utf8_sequence(std::string_view text);

// Appends `name` with each byte that is a control character (below 32, 127, and the UTF-8 of
// U+0080 to U+009F), part of U+2028 or U+2029 (which some editors take for line ends), or not
// part of a valid UTF-8 sequence written as \xHH, two capital hexadecimal digits.
void append_escaped_file_name(std::string& text, std::string_view name);

// Appends at most the first kExcerptSize bytes of `word`, escaped as a file name is, and "..."
// when it was longer: a wrong entry is quoted without copying a file's worth of it to a console.
inline constexpr std::size_t kExcerptSize = 40;
void append_excerpt(std::string& text, std::string_view word);

// Appends FILE:LINE:COL: and a blank, the file escaped.
void append_place(std::string& text, const Place& place);
