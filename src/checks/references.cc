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

}  // namespace

std::vector<Reference> find_references(const std::vector<const CheckedFile*>& files,
                                       std::string_view name) {
  std::vector<std::vector<std::size_t>> naming;
  const CheckedFile* declaring = nullptr;
  std::size_t declaration = kNone;
  for (const CheckedFile* file : files) {
    naming.push_back(events_naming(*file, name));
    if (declaring == nullptr && (declaration = declaration_of(*file, naming.back())) != kNone) {
      declaring = file;
    }
  }
  std::vector<Reference> references;
  if (declaring != nullptr) references.push_back(reference_at(*declaring, declaration));
  for (std::size_t f = 0; f < files.size(); ++f) {
    for (std::size_t i : naming[f]) {
      if (files[f] != declaring || i != declaration)
        references.push_back(reference_at(*files[f], i));
    }
  }
  return references;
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
