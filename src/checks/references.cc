// The references of a name. The report marks as the declaration the line of the latest
// recording that made the name a label or a procedure where it was not one already; the same
// rule is followed here, so the first line agrees with the report's >.
#include "checks/references.h"

#include "checks/check_texts.h"
#include "checks/file_name_text.h"

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool declares(StatementKeyword keyword) {
  return keyword == StatementKeyword::label || keyword == StatementKeyword::procedure;
}

// The events of `file` that name `name`, in log order.
std::vector<std::size_t> events_naming(const CheckedFile& file, std::string_view name) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < file.log.events.size(); ++i) {
    const StatementEvent& event = file.log.events[i];
    if (event.named && event_name(file.log, event) == name) found.push_back(i);
  }
  return found;
}

// The event the report takes for the declaration, or kNone: the first recording sets the kind,
// and a label or a procedure recording changes it (and the declaration) when it differs.
std::size_t declaration_of(const CheckedFile& file, const std::vector<std::size_t>& events) {
  std::size_t declaration = kNone;
  bool have_kind = false;
  StatementKeyword kind = StatementKeyword::label;
  for (std::size_t i : events) {
    StatementKeyword keyword = file.log.events[i].keyword;
    if (!have_kind) {
      have_kind = true;
      kind = keyword;
      if (declares(keyword)) declaration = i;
    } else if (declares(keyword) && keyword != kind) {
      kind = keyword;
      declaration = i;
    }
  }
  return declaration;
}

// The references from the events of each file that name the name, `naming[i]` those of
// `files[i]`.
std::vector<Reference> references_from(const std::vector<const CheckedFile*>& files,
                                       const std::vector<const std::vector<std::size_t>*>& naming) {
  const CheckedFile* declaring = nullptr;
  std::size_t declaration = kNone;
  for (std::size_t f = 0; f < files.size() && declaring == nullptr; ++f) {
    if ((declaration = declaration_of(*files[f], *naming[f])) != kNone) declaring = files[f];
  }
  std::vector<Reference> references;
  if (declaring != nullptr) references.push_back(reference_at(*declaring, declaration));
  for (std::size_t f = 0; f < files.size(); ++f) {
    for (std::size_t i : *naming[f]) {
      if (files[f] != declaring || i != declaration)
        references.push_back(reference_at(*files[f], i));
    }
  }
  return references;
}

}  // namespace

std::vector<Reference> find_references(const std::vector<const CheckedFile*>& files,
                                       std::string_view name) {
  std::vector<std::vector<std::size_t>> events;
  for (const CheckedFile* file : files) events.push_back(events_naming(*file, name));
  std::vector<const std::vector<std::size_t>*> naming;
  for (const std::vector<std::size_t>& file_events : events) naming.push_back(&file_events);
  return references_from(files, naming);
}

NameEvents events_by_name(const CheckedFile& file) {
  NameEvents events;
  for (std::size_t i = 0; i < file.log.events.size(); ++i) {
    const StatementEvent& event = file.log.events[i];
    if (event.named) events[event_name(file.log, event)].push_back(i);
  }
  return events;
}

std::vector<Reference> find_indexed_references(const std::vector<const CheckedFile*>& files,
                                               const std::vector<const NameEvents*>& events,
                                               std::string_view name) {
  static const std::vector<std::size_t> kNoEvents;
  std::vector<const CheckedFile*> naming_files;
  std::vector<const std::vector<std::size_t>*> naming;
  for (std::size_t f = 0; f < files.size(); ++f) {
    auto found = events[f]->find(name);
    if (found == events[f]->end()) continue;
    naming_files.push_back(files[f]);
    naming.push_back(&found->second);
  }
  return references_from(naming_files, naming);
}

Reference reference_at(const CheckedFile& file, std::size_t i) {
  const StatementEvent& event = file.log.events[i];
  std::int64_t column = i < file.columns.size() ? file.columns[i] : event.column + 1;
  return {{file.path, event.line, column}, event.keyword};
}

void append_reference_line(std::string& text, const Reference& reference) {
  append_place(text, reference.place);
  text += kReferenceKinds[static_cast<std::size_t>(reference.keyword)];
  text += '\n';
}
