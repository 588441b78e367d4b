// The section listing. Each entry is built in one reused buffer and handed to the writer whole,
// and numbers are converted with to_chars: the listing runs up to seven times per report over
// trees of hundreds of thousands of names.
#include "report/section_listing.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "report/report_texts.h"

namespace {

bool is_selected(const SymbolNode& node, char selector) {
  // Names that were only jumped to belong with the labels; nothing else widens a section, so a
  // name that was only called shows in the listing of all elements alone.
  return selector == kAllElements || static_cast<char>(node.kind) == selector ||
         (selector == static_cast<char>(SymbolKind::label) && node.kind == SymbolKind::jump);
}

// Appends `value` right-aligned in `width` columns, or wider when it has more digits, as "%5d"
// and "%4d" do.
void append_number(std::string& text, std::int64_t value, std::size_t width) {
  char digits[24];
  std::to_chars_result converted = std::to_chars(digits, digits + sizeof digits, value);
  std::size_t length = static_cast<std::size_t>(converted.ptr - digits);
  if (length < width) text.append(width - length, ' ');
  text.append(digits, length);
}

// Appends `name` filled with blanks to `width` bytes; a longer name is written whole.
void append_name(std::string& text, std::string_view name, std::size_t width) {
  text.append(name);
  if (name.size() < width) text.append(width - name.size(), ' ');
}

void append_entry_line(std::string& text, const SymbolNode& node) {
  append_number(text, node.occurrences, kCountWidth);
  text.append(kEntrySeparator);
  append_name(text, node.name, kNameWidth);
  text.append(kEntrySeparator);
  text.append(kind_label(node.kind));
  text.push_back('\n');
}

// The declaration marker, then every occurrence line, fourteen to a row. A line equal to the one
// written just before it in this entry, across a row boundary too, shows as the repeat mark; the
// declaration line in the marker does not count as written before.
void append_line_rows(std::string& text, const SymbolNode& node) {
  std::int64_t declared = node.declared_line;
  if (declared >= 1) {
    text.append(kDeclarationMark);
    append_number(text, declared, kLineWidth);
  } else {
    text.append(kRowIndent);
  }
  std::int64_t previous = 0;
  std::int64_t written = 0;
  for_each_occurrence_line(node, [&](std::int64_t line) {
    if (written > 0 && written % kLinesPerRow == 0) {
      text.push_back('\n');
      text.append(kRowIndent);
    }
    if (line == previous) {
      text.append(kRepeatMark);
    } else {
      append_number(text, line, kLineWidth);
    }
    previous = line;
    ++written;
  });
  text.push_back('\n');
}

}  // namespace

std::string_view kind_label(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::procedure:
      return kProcedureLabel;
    case SymbolKind::execute:
      return kExecuteLabel;
    case SymbolKind::label:
      return kLabelLabel;
    case SymbolKind::jump:
      return kJumpLabel;
    case SymbolKind::dos_command:
      return kDosCommandLabel;
    case SymbolKind::parameter:
      return kParameterLabel;
    default:
      return kVariableLabel;
  }
}

void print_section_of(TextWriter& out, const std::vector<const SymbolNode*>& nodes, char selector,
                      bool no_line_numbers) {
  std::string entry;
  for (const SymbolNode* node : nodes) {
    if (!is_selected(*node, selector)) continue;
    entry.clear();
    append_entry_line(entry, *node);
    if (!no_line_numbers) append_line_rows(entry, *node);
    put_text(out, entry);
  }
}

void print_section(TextWriter& out, const SymbolNode* root, char selector, bool no_line_numbers) {
  std::vector<const SymbolNode*> nodes;
  collect_in_order(root, nodes);
  print_section_of(out, nodes, selector, no_line_numbers);
}
