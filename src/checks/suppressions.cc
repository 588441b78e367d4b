// Suppressions are read from the remark lines as the analysis leaves them (upper-cased, without
// leading white space) and applied to the findings of the file once they are all known.
#include "checks/suppressions.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "analysis/text_search.h"

namespace {

constexpr const char* kDirective = "TESSAVOR";
constexpr const char* kNextLine = "DISABLE=";
constexpr const char* kWholeFile = "DISABLE-FILE=";
constexpr std::size_t kProblems = static_cast<std::size_t>(Problem::unused_suppression) + 1;

bool is_blank(const char* text) { return text[0] == '\0' || std::strcmp(text, "\n") == 0; }

std::size_t skip_white_space(const char* text, std::size_t at) {
  while (is_white_space(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// Keeps each code of the list that starts at `at` of the remark, up to its first white space. A
// list of no code is kept as one empty code, which is told as unknown.
void keep_codes(CheckedFile& file, const LinePiece& piece, std::size_t at, bool whole_file) {
  const char* text = piece.normalised;
  std::size_t kept = file.suppressions.size();
  std::int64_t list_column = editor_column(file, piece, at);
  while (text[at] != '\0' && !is_white_space(static_cast<unsigned char>(text[at]))) {
    std::size_t end = at;
    while (text[end] != '\0' && text[end] != ',' &&
           !is_white_space(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    if (end > at) {
      if (!whole_file) file.waiting_suppressions.push_back(file.suppressions.size());
      file.suppressions.push_back({std::string(text + at, end - at), piece.line,
                                   editor_column(file, piece, at), 0, whole_file});
    }
    at = text[end] == ',' ? end + 1 : end;
  }
  if (file.suppressions.size() == kept) {
    if (!whole_file) file.waiting_suppressions.push_back(file.suppressions.size());
    file.suppressions.push_back({std::string(), piece.line, list_column, 0, whole_file});
  }
}

// ' TESSAVOR DISABLE=... or ' TESSAVOR DISABLE-FILE=...; any other remark is only a remark.
void read_directive(CheckedFile& file, const LinePiece& piece) {
  const char* text = piece.normalised;
  std::size_t at = skip_white_space(text, 1);
  if (!starts_with(text + at, kDirective)) return;
  at += std::strlen(kDirective);
  if (!is_white_space(static_cast<unsigned char>(text[at]))) return;
  at = skip_white_space(text, at);
  if (starts_with(text + at, kWholeFile)) {
    keep_codes(file, piece, at + std::strlen(kWholeFile), true);
  } else if (starts_with(text + at, kNextLine)) {
    keep_codes(file, piece, at + std::strlen(kNextLine), false);
  }
}

// Which suppressions silence each finding: the whole-file ones by problem, the others by the
// line they apply to; and which of them have silenced something. The whole-file ones of a problem
// are used all at once, so a finding marks its problem rather than each of them.
struct Silencer {
  const CheckedFile& file;
  bool folder_off[kProblems] = {};
  bool whole_file[kProblems] = {};
  bool whole_file_used[kProblems] = {};
  std::unordered_multimap<std::int64_t, std::size_t> by_line = {};
  std::vector<bool> used = {};
};

bool is_used(const Silencer& silencer, std::size_t i) {
  const Suppression& entry = silencer.file.suppressions[i];
  if (!entry.whole_file) return silencer.used[i];
  auto problem = problem_of_code(entry.code);
  return problem && silencer.whole_file_used[static_cast<std::size_t>(*problem)];
}

void prepare(Silencer& silencer, const FolderDeclarations* declarations,
             std::span<const CodeSwitch> switches) {
  for (std::size_t i = 0; i < kProblems; ++i) {
    silencer.folder_off[i] = is_switched_off(static_cast<Problem>(i), declarations, switches);
  }
  const std::vector<Suppression>& suppressions = silencer.file.suppressions;
  silencer.used.assign(suppressions.size(), false);
  for (std::size_t i = 0; i < suppressions.size(); ++i) {
    auto problem = problem_of_code(suppressions[i].code);
    if (!problem) continue;
    if (suppressions[i].whole_file) {
      silencer.whole_file[static_cast<std::size_t>(*problem)] = true;
    } else if (suppressions[i].target_line != 0) {
      silencer.by_line.emplace(suppressions[i].target_line, i);
    }
  }
}

// What silences a finding: a remark line of the file, the folder's declarations file, or both.
struct Silencing {
  bool in_source = false;
  bool by_folder = false;
};

// What silences the finding; every suppression that silences it counts as used. The findings of
// suppressions themselves stand on remark lines, which no line suppression reaches.
Silencing silence(Silencer& silencer, const Finding& finding) {
  auto problem = static_cast<std::size_t>(finding.problem);
  Silencing by{silencer.whole_file[problem], silencer.folder_off[problem]};
  if (silencer.whole_file[problem]) silencer.whole_file_used[problem] = true;
  auto [first, last] = silencer.by_line.equal_range(finding.place.line);
  for (auto at = first; at != last; ++at) {
    if (silencer.file.suppressions[at->second].code == code_of(finding.problem)) {
      silencer.used[at->second] = by.in_source = true;
    }
  }
  return by;
}

// Keeps `finding` in `kept` when nothing silences it, else in `silenced` when it is wanted.
void sort_out(Silencer& silencer, const Finding& finding, std::vector<Finding>& kept,
              std::vector<SilencedFinding>* silenced) {
  Silencing by = silence(silencer, finding);
  if (!by.in_source && !by.by_folder) {
    kept.push_back(finding);
  } else if (silenced != nullptr) {
    silenced->push_back({finding, by.in_source, by.by_folder});
  }
}

Finding suppression_finding(const CheckedFile& file, const Suppression& entry, Problem problem) {
  return {{file.path, entry.line, entry.column}, problem, StatementKeyword::label, entry.code, {}};
}

// The warnings for unknown codes first, so that a suppression of TSV401 is known to be used
// before the notes of unused suppressions are made.
std::vector<Finding> suppression_findings(Silencer& silencer,
                                          std::vector<SilencedFinding>* silenced) {
  const CheckedFile& file = silencer.file;
  std::vector<Finding> found;
  for (const Suppression& entry : file.suppressions) {
    if (problem_of_code(entry.code)) continue;
    sort_out(silencer, suppression_finding(file, entry, Problem::unknown_code), found, silenced);
  }
  for (std::size_t i = 0; i < file.suppressions.size(); ++i) {
    const Suppression& entry = file.suppressions[i];
    if (is_used(silencer, i) || !problem_of_code(entry.code)) continue;
    if (entry.code == code_of(Problem::unused_suppression)) continue;
    sort_out(silencer, suppression_finding(file, entry, Problem::unused_suppression), found,
             silenced);
  }
  std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) {
    return a.place.line < b.place.line ||
           (a.place.line == b.place.line && a.place.column < b.place.column);
  });
  return found;
}

}  // namespace

void note_piece_suppressions(CheckedFile& file, const LinePiece& piece) {
  if (piece.normalised[0] == '\'') {
    read_directive(file, piece);
    return;
  }
  // The one remark that is no apostrophe line, and a blank piece, are no statements.
  if (is_blank(piece.normalised) || std::strcmp(piece.normalised, "COMMENT") == 0) return;
  std::vector<std::size_t>& waiting = file.waiting_suppressions;
  // A later piece of the suppression's own long line is not the next line: the whole wait goes on.
  if (waiting.empty() || file.suppressions[waiting.back()].line >= piece.line) return;
  for (std::size_t i : waiting) file.suppressions[i].target_line = piece.line;
  waiting.clear();
}

bool is_switched_off(Problem problem, const FolderDeclarations* declarations,
                     std::span<const CodeSwitch> switches) {
  bool off = false;
  if (declarations != nullptr) {
    for (const Suppression& entry : declarations->disabled) {
      off = off || entry.code == code_of(problem);
    }
  }
  for (const CodeSwitch& code : switches) {
    if (code.problem == problem) off = !code.enabled;
  }
  return off;
}

std::vector<Finding> apply_suppressions(const std::vector<Finding>& findings,
                                        const CheckedFile& file,
                                        const FolderDeclarations* declarations,
                                        std::span<const CodeSwitch> switches,
                                        std::vector<SilencedFinding>* silenced) {
  Silencer silencer{file};
  prepare(silencer, declarations, switches);
  if (silenced != nullptr) silenced->clear();
  std::vector<Finding> kept;
  for (const Finding& finding : findings) sort_out(silencer, finding, kept, silenced);
  std::size_t silenced_before = silenced != nullptr ? silenced->size() : 0;
  std::vector<Finding> own = suppression_findings(silencer, silenced);
  if (silenced != nullptr) {
    // The suppressions' own findings, silenced, join the others in line order too.
    auto by_line = [](const SilencedFinding& a, const SilencedFinding& b) {
      return a.finding.place.line < b.finding.place.line;
    };
    auto own_first = silenced->begin() + static_cast<std::ptrdiff_t>(silenced_before);
    std::stable_sort(own_first, silenced->end(), by_line);
    std::inplace_merge(silenced->begin(), own_first, silenced->end(), by_line);
  }
  if (own.empty()) return kept;
  // At one line, the file's own findings (a byte-order mark at 1:1) come first.
  std::vector<Finding> merged;
  merged.reserve(kept.size() + own.size());
  std::merge(kept.begin(), kept.end(), own.begin(), own.end(), std::back_inserter(merged),
             [](const Finding& a, const Finding& b) { return a.place.line < b.place.line; });
  return merged;
}

std::vector<Finding> declaration_findings(const FolderDeclarations& declarations,
                                          std::span<const CodeSwitch> switches,
                                          std::vector<SilencedFinding>* silenced) {
  bool told = !is_switched_off(Problem::unknown_code, &declarations, switches);
  std::vector<Finding> found;
  if (!told && silenced == nullptr) return found;
  for (const Suppression& entry : declarations.disabled) {
    if (problem_of_code(entry.code)) continue;
    Finding finding{{declarations.path, entry.line, entry.column},
                    Problem::unknown_code,
                    StatementKeyword::label,
                    entry.code,
                    {}};
    if (told) {
      found.push_back(finding);
    } else {
      silenced->push_back({finding, false, true});
    }
  }
  return found;
}
