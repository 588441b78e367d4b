// The check of an open document, and its findings as the protocol's diagnostics.
#include "server/document_check.h"

#include <nlohmann/json.hpp>

#include "checks/file_check.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "server/answers.h"
#include "server/server_program.h"
#include "server/targets.h"

using nlohmann::json;

namespace {

constexpr int kWarningSeverity = 2;
constexpr int kInformationSeverity = 3;  // a note of --check

TargetExists exists_beside(const std::optional<std::string>& folder) {
  // An untitled document has no folder to look in, so nothing is missing from it.
  if (!folder) return [](const std::string&) { return true; };
  return [folder = *folder](const std::string& as_written) {
    return project_file_exists(as_written, is_rooted_path(as_written) ? std::string() : folder);
  };
}

}  // namespace

CheckSurroundings surroundings_of(Session& session, const std::string& uri,
                                  const GiveWay& give_way) {
  CheckSurroundings around;
  around.folder = folder_of_document(uri);
  if (around.folder) {
    const SessionFolder& known = folder_declarations(session, *around.folder);
    if (known.state.broken) around.broken = &known.state.error;
    around.declarations = known.state.declarations.get();
    if (!around.broken) around.program = program_of_document(session, uri, around.index, give_way);
  }
  return around;
}

std::vector<Finding> check_model(const DocumentModel& model, const CheckSurroundings& around,
                                 const FolderDeclarations* declarations) {
  // A folder whose files are one program is checked as --check checks one of its files: a
  // program of the one file.
  Program program;
  Outside outside{declarations, nullptr, 0};
  if (around.program != nullptr) {
    // A document being checked with an edit applied stands in for its file: what the edit
    // changes in its procedures, the program does not see.
    outside = model_outside(around.program->model, around.index);
    outside.declarations = declarations;
  } else if (declarations != nullptr && declarations->project) {
    program = gather_program({&model.checked});
    outside.program = &program;
  }
  return check_file(model.checked, outside, exists_beside(around.folder));
}

UnnamedSpans unnamed_spans(const DocumentModel& model) {
  UnnamedSpans spans;
  const auto& events = model.checked.log.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!events[i].named)
      spans.emplace(std::pair(events[i].line, model.checked.columns[i]), model.spans[i]);
  }
  return spans;
}

Span finding_span(const DocumentModel& model, const Document& document, const UnnamedSpans& unnamed,
                  const Finding& finding, bool related) {
  const Place& place = related ? finding.related : finding.place;
  if (finding.problem == Problem::no_name) {
    auto at = unnamed.find(std::pair(place.line, place.column));
    if (at != unnamed.end()) return at->second;
  }
  std::size_t begin = offset_of_place(model, document.text, place);
  return {static_cast<std::uint32_t>(begin),
          static_cast<std::uint32_t>(advance_over(document.text, begin, finding.name.size()))};
}

namespace {

// The place a finding refers to in another file of the program, put in `item`; false when the
// program has no such file.
bool related_elsewhere(const Session& session, const CheckSurroundings& around,
                       const Finding& finding, DiagnosticItem& item) {
  if (around.program == nullptr) return false;
  std::uint32_t index = model_file_index(around.program->model, std::string(finding.related.file));
  if (index == kNotInProgram) return false;
  const ProgramSource& source = around.program->sources[index];
  const Document& document = source_document(session, source);
  item.related_range =
      range_of(session, document, finding_span(*source.model, document, {}, finding, true));
  item.related_uri = source.uri;
  return true;
}

}  // namespace

DiagnosticItem finding_item(const Session& session, const Document& document,
                            const DocumentModel& model, const UnnamedSpans& unnamed,
                            const Finding& finding, const CheckSurroundings& around) {
  bool warning = severity_of(finding.problem) == Severity::warning;
  DiagnosticItem item;
  item.range = range_of(session, document, finding_span(model, document, unnamed, finding));
  item.severity = warning ? kWarningSeverity : kInformationSeverity;
  item.code = code_of(finding.problem);
  item.message = finding_text(finding);
  if (finding.related.line <= 0) return item;
  if (finding.related.file == finding.place.file) {
    item.has_related = true;
    item.related_range =
        range_of(session, document, finding_span(model, document, unnamed, finding, true));
  } else {
    item.has_related = related_elsewhere(session, around, finding, item);
  }
  if (item.has_related) item.related_message = related_text(finding.problem);
  return item;
}

json finding_diagnostic(const Session& session, const Document& document,
                        const DocumentModel& model, const UnnamedSpans& unnamed,
                        const Finding& finding, const std::string& uri) {
  return diagnostics_json({finding_item(session, document, model, unnamed, finding)}, uri).at(0);
}
