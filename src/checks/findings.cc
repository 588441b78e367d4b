// The problems check. One pass gathers, for every name, where it is first declared and first
// used; a second pass in event order turns each event into its findings, so the findings come
// out in line order without a sort.
#include "checks/findings.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "checks/check_texts.h"
#include "checks/code_pages.h"
#include "checks/file_name_text.h"

namespace {

constexpr std::size_t kNever = static_cast<std::size_t>(-1);

// The first event of each sort that names one name.
struct FirstUses {
  std::size_t label = kNever;
  std::size_t procedure = kNever;
  std::size_t jump = kNever;
  std::size_t call = kNever;
};

std::size_t& first_of(FirstUses& uses, StatementKeyword keyword) {
  switch (keyword) {
    case StatementKeyword::label:
      return uses.label;
    case StatementKeyword::procedure:
      return uses.procedure;
    case StatementKeyword::jump:
      return uses.jump;
    default:
      return uses.call;
  }
}

bool names_label_or_procedure(StatementKeyword keyword) {
  return keyword == StatementKeyword::label || keyword == StatementKeyword::procedure ||
         keyword == StatementKeyword::jump || keyword == StatementKeyword::call;
}

// The first uses of every name, and for each event the entry of its name, so that the second
// pass looks up no name again.
struct NameUses {
  std::vector<FirstUses> names;
  std::vector<std::uint32_t> name_of_event;  // an index into `names`; unused for targets
};

NameUses gather_first_uses(const StatementLog& log) {
  NameUses uses;
  uses.name_of_event.resize(log.events.size());
  std::unordered_map<std::string_view, std::uint32_t> index;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (!event.named || !names_label_or_procedure(event.keyword)) continue;
    auto [entry, is_new] =
        index.try_emplace(event_name(log, event), static_cast<std::uint32_t>(uses.names.size()));
    if (is_new) uses.names.emplace_back();
    uses.name_of_event[i] = entry->second;
    std::size_t& first = first_of(uses.names[entry->second], event.keyword);
    if (first == kNever) first = i;
  }
  return uses;
}

// Gathers the findings of one pass over the events.
struct Pass {
  const CheckedFile& file;
  const Outside& outside;
  const TargetExists& exists;
  std::unordered_map<std::string, bool> known_targets;  // each target is looked up once
  std::vector<Finding> findings;
};

// Where the name of the event stands.
Place place_of(const Pass& pass, std::size_t event) {
  const CheckedFile& file = pass.file;
  std::int64_t column =
      event < file.columns.size() ? file.columns[event] : file.log.events[event].column + 1;
  return {file.path, file.log.events[event].line, column};
}

void add_related(Pass& pass, std::size_t i, Problem problem, const Place& related) {
  const StatementEvent& event = pass.file.log.events[i];
  pass.findings.push_back(
      {place_of(pass, i), problem, event.keyword, event_name(pass.file.log, event), related});
}

void add(Pass& pass, std::size_t i, Problem problem, std::size_t earlier = kNever) {
  add_related(pass, i, problem, earlier == kNever ? Place{} : place_of(pass, earlier));
}

void check_declaration(Pass& pass, std::size_t i, const FirstUses& uses) {
  bool label = pass.file.log.events[i].keyword == StatementKeyword::label;
  std::size_t first = label ? uses.label : uses.procedure;
  if (first != i) {
    add(pass, i, Problem::declared_again, first);
    return;
  }
  // Across the files of a program only procedures meet: each file has labels of its own.
  std::string_view name = event_name(pass.file.log, pass.file.log.events[i]);
  const Place* earlier = label ? nullptr : earlier_declaration(pass.outside, name);
  if (earlier != nullptr) {
    add_related(pass, i, Problem::declared_again, *earlier);
    return;
  }
  std::size_t other = label ? uses.procedure : uses.label;
  if (other < i)
    add(pass, i, label ? Problem::declared_as_procedure : Problem::declared_as_label, other);
  bool used = (label ? uses.jump : uses.call) != kNever ||
              (!label && procedure_called_outside(pass.outside, name));
  if (!used) {
    add(pass, i, label ? Problem::never_jumped_to : Problem::never_called);
  }
}

// Only called for a name that the file itself does not declare.
bool declared_outside(const Pass& pass, std::size_t i, bool jump) {
  std::string_view name = event_name(pass.file.log, pass.file.log.events[i]);
  return jump ? label_declared_outside(pass.outside, name)
              : call_target(pass.outside, name, false).reach != Reach::nowhere;
}

void check_use(Pass& pass, std::size_t i, const FirstUses& uses) {
  bool jump = pass.file.log.events[i].keyword == StatementKeyword::jump;
  if ((jump ? uses.label : uses.procedure) == kNever && !declared_outside(pass, i, jump)) {
    add(pass, i, jump ? Problem::no_label : Problem::no_procedure);
  }
  // A name both jumped to and called is told once, where its second sort of use first appears.
  std::size_t other = jump ? uses.call : uses.jump;
  if ((jump ? uses.jump : uses.call) == i && other < i) {
    add(pass, i, jump ? Problem::also_called : Problem::also_jumped_to, other);
  }
}

// The note on a name that a blank-like byte cut short, where `next_cut` walks the file's
// cut_names along with the events.
void check_cut(Pass& pass, std::size_t i, std::size_t& next_cut) {
  const auto& cuts = pass.file.cut_names;
  if (next_cut == cuts.size() || cuts[next_cut].first != i) return;
  add(pass, i, Problem::cut_name);
  pass.findings.back().cut_by = cuts[next_cut++].second;
}

void check_target(Pass& pass, std::size_t i) {
  const StatementEvent& event = pass.file.log.events[i];
  std::string_view name = event_name(pass.file.log, event);
  // The host puts the value in place of a variable or a parameter only when it runs the line.
  if (name.find_first_of("$%") != std::string_view::npos) return;
  if (file_declared_outside(pass.outside, name)) return;
  std::string as_written = target_as_written(pass.file, i);
  auto [known, is_new] = pass.known_targets.try_emplace(as_written, false);
  if (is_new) known->second = pass.exists(as_written);
  if (!known->second) add(pass, i, Problem::no_file);
}

}  // namespace

std::vector<Finding> find_problems(const CheckedFile& file, const Outside& outside,
                                   const TargetExists& exists) {
  NameUses uses = gather_first_uses(file.log);
  Pass pass{file, outside, exists, {}, {}};
  if (file.byte_order_mark) {
    pass.findings.push_back(
        {{file.path, 1, 1}, Problem::byte_order_mark, StatementKeyword::label, {}, {}});
  }
  std::size_t next_cut = 0;
  for (std::size_t i = 0; i < file.log.events.size(); ++i) {
    const StatementEvent& event = file.log.events[i];
    if (!event.named) {
      add(pass, i, Problem::no_name);
      continue;
    }
    check_cut(pass, i, next_cut);  // told first: it explains the findings after it
    switch (event.keyword) {
      case StatementKeyword::label:
      case StatementKeyword::procedure:
        check_declaration(pass, i, uses.names[uses.name_of_event[i]]);
        break;
      case StatementKeyword::jump:
      case StatementKeyword::call:
        check_use(pass, i, uses.names[uses.name_of_event[i]]);
        break;
      case StatementKeyword::execute:
      case StatementKeyword::transfer:
        check_target(pass, i);
        break;
      case StatementKeyword::command:  // heard of by a references run only
      case StatementKeyword::variable:
      case StatementKeyword::parameter:
        break;
    }
  }
  return std::move(pass.findings);
}

Severity severity_of(Problem problem) { return code_page(problem).severity; }

const char* code_of(Problem problem) { return code_page(problem).code; }

std::optional<Problem> problem_of_code(std::string_view code) {
  const CodePage* page = code_page_of(code);
  if (page == nullptr) return std::nullopt;
  return static_cast<Problem>(page - code_pages().data());
}

const char* related_text(Problem problem) {
  switch (problem) {
    case Problem::declared_again:
      return kFirstDeclaredHere;
    case Problem::declared_as_label:
      return kDeclaredAsLabelHere;
    case Problem::declared_as_procedure:
      return kDeclaredAsProcedureHere;
    case Problem::also_called:
      return kNamedByCallHere;
    case Problem::also_jumped_to:
      return kNamedByJumpHere;
    default:
      return "";
  }
}

namespace {

// The part of a finding's text that tells its problem.
const char* problem_text(Problem problem) {
  switch (problem) {
    case Problem::no_name:
      return kNoName;
    case Problem::no_label:
      return kNoLabel;
    case Problem::no_procedure:
      return kNoProcedure;
    case Problem::declared_again:
      return kAlreadyDeclared;
    case Problem::declared_as_label:
      return kAlreadyLabel;
    case Problem::declared_as_procedure:
      return kAlreadyProcedure;
    case Problem::also_called:
      return kAlsoCalled;
    case Problem::also_jumped_to:
      return kAlsoJumpedTo;
    case Problem::no_file:
      return kNoFile;
    case Problem::never_jumped_to:
      return kNoJump;
    case Problem::never_called:
      return kNoCall;
    case Problem::byte_order_mark:
      return kByteOrderMark;
    case Problem::cut_name:
      return kCutBy;
    case Problem::unknown_code:
      return kUnknownCode;
    case Problem::unused_suppression:
      return kSilencesNothing;
  }
  return "";
}

// The earlier line, and its file when that is another.
void append_related(std::string& text, const Finding& finding) {
  text += std::to_string(finding.related.line);
  if (finding.related.file == finding.place.file) return;
  text += kOfFile;
  append_escaped_file_name(text, finding.related.file);
}

void append_cut(std::string& text, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text += kCutBy;
  text += kHex[byte >> 4];
  text += kHex[byte & 0xF];
  text += kCountsAsBlank;
}

// The texts that tell of the file or of a suppression rather than of a statement.
bool append_file_text(std::string& text, const Finding& finding) {
  switch (finding.problem) {
    case Problem::byte_order_mark:
      text += kByteOrderMark;
      return true;
    case Problem::unknown_code:
      text += finding.name.empty() ? kNoCodeNamed : kUnknownCode;
      text += finding.name;
      return true;
    case Problem::unused_suppression:
      text += kSuppressionOf;
      text += finding.name;
      text += kSilencesNothing;
      return true;
    default:
      return false;
  }
}

// Appends the finding's text: most begin with the keyword and the name, and some name the name
// again or an earlier line.
void append_text(std::string& text, const Finding& finding) {
  if (append_file_text(text, finding)) return;
  text += keyword_text(finding.keyword);
  if (finding.problem == Problem::no_name) {
    text += problem_text(finding.problem);
    return;
  }
  text += ' ';
  text += finding.name;
  switch (finding.problem) {
    case Problem::no_label:
    case Problem::no_procedure:
    case Problem::never_jumped_to:
    case Problem::never_called:
      text += problem_text(finding.problem);
      text += finding.name;
      return;
    case Problem::no_file:
      text += problem_text(finding.problem);
      return;
    case Problem::cut_name:
      append_cut(text, finding.cut_by);
      return;
    default:
      text += ": ";
      text += finding.name;
      text += problem_text(finding.problem);
      append_related(text, finding);
      return;
  }
}

}  // namespace

std::string finding_text(const Finding& finding) {
  std::string text;
  append_text(text, finding);
  return text;
}

void append_finding_line(std::string& text, const Finding& finding) {
  append_place(text, finding.place);
  text += severity_of(finding.problem) == Severity::warning ? kWarning : kNote;
  append_text(text, finding);
  text += kCodeOpen;
  text += code_of(finding.problem);
  text += kCodeClose;
  text += '\n';
}
