// The text of --help: its usage lines, its table of options wrapped to the terminal's width,
// and its end.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "driver/option_texts.h"

// The widest line the help writes: one less than an 80-column terminal, so that no line fills
// its row (the Windows console then adds a row of its own).
inline constexpr std::size_t kHelpWidth = 79;

// Appends `text` to `out`, where the current line already holds `column` bytes, breaking it at
// blanks into lines of at most `width` bytes that begin `column` blanks in, and a line feed.
void append_wrapped(std::string& out, std::string_view text, std::size_t column, std::size_t width);

// The table of `options`: each option's spellings two blanks in, its text behind the column of
// the widest spellings and two blanks more, broken at blanks into lines of at most `width`
// bytes; the lines after the first begin at that column. A word wider than the room is written
// whole on a line of its own.
std::string help_table(std::span<const HelpOption> options, std::size_t width);

// The whole help, as --help prints it.
std::string help_text();
