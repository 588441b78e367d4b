// The problems check. One pass gathers, for every name, where it is first declared and first
// used; a second pass in event order turns each event into its findings, so the findings come
// out in line order without a sort.
#include "checks/findings.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "checks/check_texts.h"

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
  return keyword != StatementKeyword::execute && keyword != StatementKeyword::transfer;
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
  const TargetExists& exists;
  std::unordered_map<std::string, bool> known_targets;  // each target is looked up once
  std::vector<Finding> findings;
};

std::int64_t line_of(const Pass& pass, std::size_t event) {
  return pass.file.log.events[event].line;
}

void add(Pass& pass, std::size_t i, Problem problem, std::size_t earlier = kNever) {
  const StatementEvent& event = pass.file.log.events[i];
  std::int64_t earlier_line = earlier == kNever ? 0 : line_of(pass, earlier);
  pass.findings.push_back(
      {event.line, problem, event.keyword, event_name(pass.file.log, event), earlier_line});
}

void check_declaration(Pass& pass, std::size_t i, const FirstUses& uses) {
  bool label = pass.file.log.events[i].keyword == StatementKeyword::label;
  std::size_t first = label ? uses.label : uses.procedure;
  if (first != i) {
    add(pass, i, Problem::declared_again, first);
    return;
  }
  std::size_t other = label ? uses.procedure : uses.label;
  if (other < i)
    add(pass, i, label ? Problem::declared_as_procedure : Problem::declared_as_label, other);
  if ((label ? uses.jump : uses.call) == kNever) {
    add(pass, i, label ? Problem::never_jumped_to : Problem::never_called);
  }
}

void check_use(Pass& pass, std::size_t i, const FirstUses& uses) {
  bool jump = pass.file.log.events[i].keyword == StatementKeyword::jump;
  if ((jump ? uses.label : uses.procedure) == kNever) {
    add(pass, i, jump ? Problem::no_label : Problem::no_procedure);
  }
  // A name both jumped to and called is told once, where its second sort of use first appears.
  std::size_t other = jump ? uses.call : uses.jump;
  if ((jump ? uses.jump : uses.call) == i && other < i) {
    add(pass, i, jump ? Problem::also_called : Problem::also_jumped_to, other);
  }
}

// The name as the file wrote it, which the lookup tries after the upper-cased one.
std::string written_name(const Pass& pass, std::size_t i, std::string_view name) {
  const auto& written = pass.file.written_names;
  auto at =
      std::lower_bound(written.begin(), written.end(), i,
                       [](const auto& entry, std::size_t index) { return entry.first < index; });
  if (at != written.end() && at->first == i) return at->second;
  return std::string(name);
}

void check_target(Pass& pass, std::size_t i) {
  const StatementEvent& event = pass.file.log.events[i];
  std::string_view name = event_name(pass.file.log, event);
  // The host puts the value in place of a variable or a parameter only when it runs the line.
  if (name.find_first_of("$%") != std::string_view::npos) return;
  std::string as_written = written_name(pass, i, name);
  auto [known, is_new] = pass.known_targets.try_emplace(as_written, false);
  if (is_new) known->second = pass.exists(as_written);
  if (!known->second) add(pass, i, Problem::no_file);
}

}  // namespace

void note_written_names(CheckedFile& file, std::size_t first_event, const char* raw_line,
                        const char* normalised_line) {
  // The analysis removed the leading white space and changed nothing else but the letter case.
  std::size_t shift = std::strlen(raw_line) - std::strlen(normalised_line);
  for (std::size_t i = first_event; i < file.log.events.size(); ++i) {
    const StatementEvent& event = file.log.events[i];
    bool target =
        event.keyword == StatementKeyword::execute || event.keyword == StatementKeyword::transfer;
    if (!target || !event.named) continue;
    std::string_view written(raw_line + shift + event.column, event.name_size);
    if (written != event_name(file.log, event)) file.written_names.emplace_back(i, written);
  }
}

std::vector<Finding> find_problems(const CheckedFile& file, const TargetExists& exists) {
  NameUses uses = gather_first_uses(file.log);
  Pass pass{file, exists, {}, {}};
  for (std::size_t i = 0; i < file.log.events.size(); ++i) {
    const StatementEvent& event = file.log.events[i];
    if (!event.named) {
      add(pass, i, Problem::no_name);
      continue;
    }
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
    }
  }
  return std::move(pass.findings);
}

Severity severity_of(Problem problem) {
  bool unused = problem == Problem::never_jumped_to || problem == Problem::never_called;
  return unused ? Severity::note : Severity::warning;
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
  }
  return "";
}

// Appends the finding's text: most begin with the keyword and the name, and some name the name
// again or an earlier line.
void append_text(std::string& text, const Finding& finding) {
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
    default:
      text += ": ";
      text += finding.name;
      text += problem_text(finding.problem);
      text += std::to_string(finding.earlier_line);
      return;
  }
}

}  // namespace

void append_finding_line(std::string& text, std::string_view file, const Finding& finding) {
  text += file;
  text += ':';
  text += std::to_string(finding.line);
  text += ": ";
  text += severity_of(finding.problem) == Severity::warning ? kWarning : kNote;
  append_text(text, finding);
  text += '\n';
}
