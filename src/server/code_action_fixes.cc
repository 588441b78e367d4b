// Quick fixes. Each candidate edit is applied to a copy of the text and checked as --check
// checks the file; the findings before and after are compared by problem, name and line, the
// lines of the old text moved as the edit moves them, so that an edit which silences more than
// it should, or which makes a finding of its own, is never offered.
#include "server/code_action_fixes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_set>

#include "checks/declarations.h"
#include "checks/file_name_text.h"
#include "platform/descriptor_io.h"
#include "platform/descriptor_io_all.h"
#include "platform/project_file.h"
#include "server/protocol.h"

namespace {

constexpr std::string_view kLineRemark = "' tessavor disable=";
constexpr std::string_view kFileRemark = "' tessavor disable-file=";

// A finding as the comparison knows it: problem, name, line and related line.
using FindingKey = std::tuple<int, std::string, std::int64_t, std::int64_t>;

// The line (from 1) that line `line` of the old text is in the edited one; none when the edit
// removes the line's start.
std::optional<std::int64_t> moved_line(const FixScope& scope, const ByteEdit& edit,
                                       std::int64_t line) {
  const auto& starts = scope.model.feed_lines;
  if (line < 1 || static_cast<std::size_t>(line) > starts.size()) return line;
  std::size_t start = starts[line - 1];
  if (start < edit.begin) return line;
  if (start < edit.end) return std::nullopt;
  auto feeds = [](std::string_view text) {
    return static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
  };
  std::string_view removed = scope.text.substr(edit.begin, edit.end - edit.begin);
  return line + feeds(edit.text) - feeds(removed);
}

std::optional<FindingKey> key_of(const Finding& finding, const FixScope* scope,
                                 const ByteEdit* edit) {
  std::int64_t line = finding.place.line;
  std::int64_t related = finding.related.line;
  bool related_here = related > 0 && finding.related.file == finding.place.file;
  if (scope != nullptr) {
    std::optional<std::int64_t> moved = moved_line(*scope, *edit, line);
    if (!moved) return std::nullopt;
    line = *moved;
    if (related_here) related = moved_line(*scope, *edit, related).value_or(-1);
  }
  return FindingKey{static_cast<int>(finding.problem), std::string(finding.name), line, related};
}

// True when `after` holds no finding that `before` lacks once `fixed` is taken from it. `edit`,
// when given, is the document's edit that moves the lines of `before`.
bool only_fewer(const FixScope& scope, std::size_t fixed, const std::vector<Finding>& after,
                const ByteEdit* edit) {
  std::map<FindingKey, int> left;
  for (std::size_t i = 0; i < scope.findings.size(); ++i) {
    if (i == fixed) continue;
    if (auto key = key_of(scope.findings[i], edit != nullptr ? &scope : nullptr, edit)) {
      ++left[*key];
    }
  }
  for (const Finding& finding : after) {
    auto at = left.find(*key_of(finding, nullptr, nullptr));
    if (at == left.end() || at->second == 0) return false;
    --at->second;
  }
  return true;
}

bool document_edit_fixes(const FixScope& scope, std::size_t fixed, const ByteEdit& edit) {
  std::string text = edited_text(scope.text, edit);
  LineIndex lines = index_lines(text);
  std::shared_ptr<const DocumentModel> after =
      analyse_document(text, lines, scope.model.checked.path, scope.stop);
  if (after == nullptr) throw ProtocolError{error_code::kContentModified, "the document changed"};
  return only_fewer(scope, fixed, check_model(*after, scope.around, scope.around.declarations),
                    &edit);
}

// The line end the text uses: that of its first line, else a line feed.
std::string_view line_end_of(std::string_view text) {
  std::size_t feed = text.find('\n');
  return feed != std::string_view::npos && feed > 0 && text[feed - 1] == '\r' ? "\r\n" : "\n";
}

// The offset behind the last code of the suppression remark on `line` whose codes pass
// `wanted`, or none.
template <typename Wanted>
std::optional<std::size_t> end_of_last_code(const FixScope& scope, Wanted wanted) {
  const Suppression* last = nullptr;
  for (const Suppression& entry : scope.model.checked.suppressions) {
    if (entry.code.empty() || !wanted(entry)) continue;
    if (last == nullptr || entry.line > last->line ||
        (entry.line == last->line && entry.column > last->column)) {
      last = &entry;
    }
  }
  if (last == nullptr) return std::nullopt;
  std::size_t begin = offset_of_place(scope.model, scope.text, {{}, last->line, last->column});
  return advance_over(scope.text, begin, last->code.size());
}

std::string indentation_of(std::string_view text, std::size_t line_start) {
  std::size_t end = line_start;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  return std::string(text.substr(line_start, end - line_start));
}

// The remark of a next-line suppression above the finding's statement: its code added to the
// remark nearest above that already names codes for the statement, or a remark line of its own
// with the statement's indentation.
std::vector<ByteEdit> line_suppressions(const FixScope& scope, const Finding& finding) {
  std::vector<ByteEdit> edits;
  std::string code = code_of(finding.problem);
  auto above = end_of_last_code(scope, [&](const Suppression& entry) {
    return !entry.whole_file && entry.target_line == finding.place.line;
  });
  if (above) edits.push_back({*above, *above, "," + code});
  const auto& starts = scope.model.feed_lines;
  if (finding.place.line < 1 || static_cast<std::size_t>(finding.place.line) > starts.size()) {
    return edits;
  }
  // Above the first line, a hidden byte-order mark would stand before the remark once saved.
  if (finding.place.line == 1 && scope.hidden_mark) return edits;
  std::size_t start = starts[finding.place.line - 1];
  edits.push_back({start, start,
                   indentation_of(scope.text, start) + std::string(kLineRemark) + code +
                       std::string(line_end_of(scope.text))});
  return edits;
}

// A whole-file suppression: the code added to the first such remark, or a remark line at the
// top. A byte-order mark is read as part of the first line, which is then no remark: the
// remark goes below it.
std::vector<ByteEdit> file_suppressions(const FixScope& scope, const Finding& finding) {
  std::vector<ByteEdit> edits;
  std::string code = code_of(finding.problem);
  const Suppression* first = nullptr;
  for (const Suppression& entry : scope.model.checked.suppressions) {
    if (entry.whole_file && !entry.code.empty() && first == nullptr) first = &entry;
  }
  if (first != nullptr) {
    std::int64_t line = first->line;
    auto end = end_of_last_code(
        scope, [&](const Suppression& entry) { return entry.whole_file && entry.line == line; });
    edits.push_back({*end, *end, "," + code});
  }
  std::string line_end(line_end_of(scope.text));
  std::string remark = std::string(kFileRemark) + code;
  if (!scope.model.checked.byte_order_mark && !scope.hidden_mark) {
    edits.push_back({0, 0, remark + line_end});
  } else if (scope.model.feed_lines.size() > 1) {
    std::size_t second = scope.model.feed_lines[1];
    edits.push_back({second, second, remark + line_end});
  } else {
    edits.push_back({scope.text.size(), scope.text.size(), line_end + remark});
  }
  return edits;
}

// The removal of a suppression's code that silences nothing: with the comma that joins it to
// another, or the whole remark line when it is the remark's only code.
std::optional<ByteEdit> removal(const FixScope& scope, const Finding& finding) {
  const std::vector<Suppression>& entries = scope.model.checked.suppressions;
  auto at = std::find_if(entries.begin(), entries.end(), [&](const Suppression& entry) {
    return entry.line == finding.place.line && entry.column == finding.place.column &&
           entry.code == finding.name;
  });
  if (at == entries.end()) return std::nullopt;
  auto on_line = std::count_if(entries.begin(), entries.end(),
                               [&](const Suppression& entry) { return entry.line == at->line; });
  std::string_view text = scope.text;
  const auto& starts = scope.model.feed_lines;
  if (on_line == 1) {
    std::size_t begin = starts[at->line - 1];
    if (static_cast<std::size_t>(at->line) < starts.size())
      return ByteEdit{begin, starts[at->line], {}};
    // The last line, with no line end: the line end before it goes with it.
    if (begin > 0) --begin;
    if (begin > 0 && text[begin - 1] == '\r') --begin;
    return ByteEdit{begin, text.size(), {}};
  }
  std::size_t begin = offset_of_place(scope.model, text, {{}, at->line, at->column});
  std::size_t end = advance_over(text, begin, at->code.size());
  if (end < text.size() && text[end] == ',') return ByteEdit{begin, end + 1, {}};
  if (begin > 0 && text[begin - 1] == ',') return ByteEdit{begin - 1, end, {}};
  return std::nullopt;
}

// The entry word that declares the name of a finding about an undeclared name, or null.
const char* entry_word(Problem problem) {
  switch (problem) {
    case Problem::no_label:
      return "label";
    case Problem::no_procedure:
      return "procedure";
    case Problem::no_file:
      return "file";
    default:
      return nullptr;
  }
}

std::unordered_set<std::string_view>& names_of(FolderDeclarations& declarations, Problem problem) {
  if (problem == Problem::no_label) return declarations.labels;
  if (problem == Problem::no_procedure) return declarations.procedures;
  return declarations.files;
}

// Whether `name` stands in an entry as one word, as it is: no blank, no byte that an escape
// would show otherwise (a control byte, one that is not UTF-8, which the protocol's text cannot
// carry), and no # at its start, which would begin a comment.
bool is_entry_word(std::string_view name) {
  if (name.empty() || name[0] == '#' || name.find(' ') != std::string_view::npos) return false;
  std::string escaped;
  append_escaped_file_name(escaped, name);
  return escaped == name;
}

// The declarations file of `folder` as the check opens it, and its whole text; none when it
// cannot be read.
std::optional<std::string> read_declarations_text(const std::string& folder, std::string& path) {
  std::optional<ProjectFile> file = open_project_file(kDeclarationsFileName, folder);
  if (!file) return std::nullopt;
  std::string text;
  WholeRead read = read_all(file->fd, text, kMostDeclarationBytes);
  close_descriptor(file->fd);
  if (read != WholeRead::whole) return std::nullopt;
  path = file->opened_path;
  return text;
}

// The entry that declares the finding's name, at the end of the folder's declarations file, or
// in a new one when there is none and the client makes files. The edited file must read and
// declare the name, and the document checked with it only lose findings.
std::optional<QuickFix> declaration_fix(const FixScope& scope, std::size_t index) {
  const Finding& finding = scope.findings[index];
  const char* word = entry_word(finding.problem);
  if (word == nullptr || !scope.around.folder || !is_entry_word(finding.name)) return std::nullopt;
  const std::string& folder = *scope.around.folder;
  const FolderDeclarations* known = scope.around.declarations;
  QuickFix fix;
  fix.in_declarations = true;
  if (known != nullptr) {
    std::optional<std::string> text = read_declarations_text(folder, fix.declarations_path);
    if (!text || fix.declarations_path != known->path) return std::nullopt;
    fix.declarations_before = std::move(*text);
  } else {
    if (!scope.may_create_files) return std::nullopt;
    fix.declarations_path = folder + kDeclarationsFileName;
    fix.creates_declarations = true;
  }
  std::string_view before = fix.declarations_before;
  std::string line_end(line_end_of(before));
  // A new file gets no line end of its own: an editor that ends the last line on saving (Neovim)
  // would otherwise leave a blank line after it.
  std::string entry = std::string(word) + " " + std::string(finding.name);
  if (!fix.creates_declarations) entry += line_end;
  if (!before.empty() && before.back() != '\n') entry = line_end + entry;
  fix.edit = {before.size(), before.size(), entry};
  FolderDeclarations edited;
  edited.path = fix.declarations_path;
  std::vector<LibraryEntry> libraries;
  if (read_declarations(edited_text(before, fix.edit), edited, libraries)) return std::nullopt;
  if (names_of(edited, finding.problem).count(finding.name) == 0) return std::nullopt;
  // The sets of a copy still name the strings that the known declarations keep.
  FolderDeclarations checked = known != nullptr ? *known : FolderDeclarations{};
  checked.path = fix.declarations_path;
  declare_name(checked, names_of(checked, finding.problem), finding.name);
  if (!only_fewer(scope, index, check_model(scope.model, scope.around, &checked), nullptr)) {
    return std::nullopt;
  }
  fix.title = "Add " + std::string(finding.name) + " to " +
              fix.declarations_path.substr(std::min(folder.size(), fix.declarations_path.size()));
  return fix;
}

}  // namespace

std::string edited_text(std::string_view text, const ByteEdit& edit) {
  std::string edited(text.substr(0, edit.begin));
  edited += edit.text;
  edited += text.substr(edit.end);
  return edited;
}

std::vector<QuickFix> quick_fixes(const FixScope& scope, std::size_t index) {
  const Finding& finding = scope.findings[index];
  std::string code = code_of(finding.problem);
  std::vector<QuickFix> fixes;
  auto first_that_fixes = [&](const std::vector<ByteEdit>& edits, std::string title) {
    for (const ByteEdit& edit : edits) {
      if (document_edit_fixes(scope, index, edit)) {
        QuickFix fix;
        fix.title = std::move(title);
        fix.edit = edit;
        fixes.push_back(std::move(fix));
        return;
      }
    }
  };
  if (finding.problem == Problem::unused_suppression) {
    if (std::optional<ByteEdit> edit = removal(scope, finding)) {
      first_that_fixes({*edit}, "Remove the suppression that silences nothing");
    }
  }
  if (std::optional<QuickFix> fix = declaration_fix(scope, index)) fixes.push_back(*fix);
  first_that_fixes(line_suppressions(scope, finding), "Suppress " + code + " on this line");
  first_that_fixes(file_suppressions(scope, finding), "Suppress " + code + " in this file");
  return fixes;
}
