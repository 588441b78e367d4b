// The help's text.
#include "driver/help_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/manual_page.h"

namespace {

constexpr std::size_t kIndent = 2;  // before the spellings
constexpr std::size_t kGap = 2;     // between the widest spellings and the text

}  // namespace

// Takes one word at a time off the front of `text`. Empty words are skipped, so a run of blanks
// prints as one.
void append_wrapped(std::string& out, std::string_view text, std::size_t column,
                    std::size_t width) {
  std::size_t line_length = column;
  bool line_empty = true;
  while (!text.empty()) {
    std::size_t word_end = text.find(' ');
    std::string_view word = text.substr(0, word_end);
    text = word_end == std::string_view::npos ? std::string_view() : text.substr(word_end + 1);
    if (word.empty()) continue;
    // The 1 is the blank before the word: from 70 bytes, a word of 8 still fits a width of 79, one
    // of 9 does not. Without the test of line_empty, a word wider than the room would leave a
    // blank line above it.
    if (!line_empty && line_length + 1 + word.size() > width) {
      out += '\n';
      out.append(column, ' ');
      line_length = column;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++line_length;
    }
    out += word;
    line_length += word.size();
    line_empty = false;
  }
  out += '\n';
}

std::string help_table(std::span<const HelpOption> options, std::size_t width) {
  std::size_t widest = 0;
  for (const HelpOption& option : options) widest = std::max(widest, std::strlen(option.names));
  // For kHelpOptions the widest spellings take 18 bytes, so the texts begin at 2 + 18 + 2 = 22.
  const std::size_t column = kIndent + widest + kGap;
  std::string table;
  for (const HelpOption& option : options) {
    table.append(kIndent, ' ');
    table += option.names;
    // Cannot go below zero: `widest` covers every row, so at least kGap blanks remain.
    table.append(column - kIndent - std::strlen(option.names), ' ');
    append_wrapped(table, option.text, column, width);
  }
  return table;
}

std::string help_text() {
  return kHelpUsage + help_table(kHelpOptions, kHelpWidth) + kHelpEnd + " " +
         manual_page_command() + "\n";
}
