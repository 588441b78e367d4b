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

void add(Pass& pass, std::size_t event, Severity severity, std::string text) {
  pass.findings.push_back({line_of(pass, event), severity, std::move(text)});
}

// "KEYWORD NAME", the start of most findings' texts.
std::string subject(const StatementEvent& event, std::string_view name) {
  return std::string(keyword_text(event.keyword)) + " " + std::string(name);
}

std::string with_line(std::string text, std::int64_t line) { return text + std::to_string(line); }

void check_declaration(Pass& pass, std::size_t i, const FirstUses& uses) {
  const StatementEvent& event = pass.file.log.events[i];
  std::string_view name = event_name(pass.file.log, event);
  bool label = event.keyword == StatementKeyword::label;
  std::size_t first = label ? uses.label : uses.procedure;
  std::string start = subject(event, name) + ": " + std::string(name);
  if (first != i) {
    add(pass, i, Severity::warning, with_line(start + kAlreadyDeclared, line_of(pass, first)));
    return;
  }
  std::size_t other = label ? uses.procedure : uses.label;
  if (other < i) {
    const char* text = label ? kAlreadyProcedure : kAlreadyLabel;
    add(pass, i, Severity::warning, with_line(start + text, line_of(pass, other)));
  }
  std::size_t used = label ? uses.jump : uses.call;
  if (used == kNever) {
    add(pass, i, Severity::note,
        subject(event, name) + (label ? kNoJump : kNoCall) + std::string(name));
  }
}

void check_use(Pass& pass, std::size_t i, const FirstUses& uses) {
  const StatementEvent& event = pass.file.log.events[i];
  std::string_view name = event_name(pass.file.log, event);
  bool jump = event.keyword == StatementKeyword::jump;
  if ((jump ? uses.label : uses.procedure) == kNever) {
    add(pass, i, Severity::warning,
        subject(event, name) + (jump ? kNoLabel : kNoProcedure) + std::string(name));
  }
  // A name both jumped to and called is told once, where its second sort of use first appears.
  std::size_t other = jump ? uses.call : uses.jump;
  if ((jump ? uses.jump : uses.call) == i && other < i) {
    add(pass, i, Severity::warning,
        with_line(
            subject(event, name) + ": " + std::string(name) + (jump ? kAlsoCalled : kAlsoJumpedTo),
            line_of(pass, other)));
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
  if (!known->second) add(pass, i, Severity::warning, subject(event, name) + kNoFile);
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
      add(pass, i, Severity::warning, std::string(keyword_text(event.keyword)) + kNoName);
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

void append_finding_line(std::string& text, std::string_view file, const Finding& finding) {
  text += file;
  text += ':';
  text += std::to_string(finding.line);
  text += ": ";
  text += finding.severity == Severity::warning ? kWarning : kNote;
  text += finding.text;
  text += '\n';
}
