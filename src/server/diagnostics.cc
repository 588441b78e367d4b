// Diagnostics: the findings of --check, found and suppressed as a check run finds them, with the
// declarations file of the document's folder, each placed in the document by its line and column.
#include "server/diagnostics.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "checks/file_check.h"
#include "checks/findings.h"
#include "checks/program.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "server/answers.h"
#include "server/diagnostic_text.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/targets.h"

using nlohmann::json;

namespace {

constexpr int kErrorSeverity = 1;  // a declarations file that cannot be used
constexpr int kWarningSeverity = 2;
constexpr int kInformationSeverity = 3;          // a note of --check
constexpr std::size_t kItemsBetweenLooks = 256;  // diagnostics made between looks at give_way

// What a finding says of the earlier place it refers to.
const char* related_text(Problem problem) {
  switch (problem) {
    case Problem::declared_again:
      return "first declared here";
    case Problem::declared_as_label:
      return "declared as a LABEL here";
    case Problem::declared_as_procedure:
      return "declared as a PROCEDURE here";
    case Problem::also_called:
      return "named by a CALL here";
    case Problem::also_jumped_to:
      return "named by a JUMP here";
    default:
      return "";
  }
}

// Where each keyword with no name stands, by the place a finding gives it: its line and column.
using UnnamedSpans = std::map<std::pair<std::int64_t, std::int64_t>, Span>;

UnnamedSpans unnamed_spans(const DocumentModel& model) {
  UnnamedSpans spans;
  const auto& events = model.checked.log.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!events[i].named)
      spans.emplace(std::pair(events[i].line, model.checked.columns[i]), model.spans[i]);
  }
  return spans;
}

// The span of a finding's name: its place and the name's length; a keyword with no name is
// shown on the keyword.
Span span_of(const DocumentModel& model, const Document& document, const UnnamedSpans& unnamed,
             const Place& place, std::string_view name, Problem problem) {
  if (problem == Problem::no_name) {
    auto at = unnamed.find(std::pair(place.line, place.column));
    if (at != unnamed.end()) return at->second;
  }
  std::size_t begin = offset_of_place(model, document.text, place);
  return {static_cast<std::uint32_t>(begin),
          static_cast<std::uint32_t>(advance_over(document.text, begin, name.size()))};
}

TargetExists exists_beside(const std::optional<std::string>& folder) {
  // An untitled document has no folder to look in, so nothing is missing from it.
  if (!folder) return [](const std::string&) { return true; };
  return [folder = *folder](const std::string& as_written) {
    return project_file_exists(as_written, is_rooted_path(as_written) ? std::string() : folder);
  };
}

// The one diagnostic of a document whose folder's declarations file cannot be used: its error,
// as --check tells it, at the start of the document.
std::vector<DiagnosticItem> declarations_error(const std::string& error) {
  std::string message = error;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  DiagnosticItem item;
  item.severity = kErrorSeverity;
  item.message = std::move(message);
  return {std::move(item)};
}

void look(const GiveWay& give_way) {
  if (give_way && give_way()) throw GaveWay{};
}

}  // namespace

std::vector<DiagnosticItem> diagnostic_items(Session& session, Document& document,
                                             const std::string& uri, const GiveWay& give_way) {
  const DocumentModel& model = model_of(session, document, uri, give_way);
  look(give_way);
  std::optional<std::string> folder = folder_of_document(uri);
  const FolderDeclarations* declarations = nullptr;
  if (folder) {
    const SessionFolder& known = folder_declarations(session, *folder);
    if (known.state.broken) return declarations_error(known.state.error);
    declarations = known.state.declarations.get();
  }
  // A folder whose files are one program is checked as --check checks one of its files: a
  // program of the one file.
  Program program;
  Outside outside{declarations, nullptr, 0};
  if (declarations != nullptr && declarations->project) {
    program = gather_program({&model.checked});
    outside.program = &program;
  }
  std::vector<Finding> findings = check_file(model.checked, outside, exists_beside(folder));
  look(give_way);
  if (findings.size() > session.most_diagnostics) {
    log_line(session.log, "diagnostics of " + uri + ": the first " +
                              std::to_string(session.most_diagnostics) + " of " +
                              std::to_string(findings.size()) + " shown");
    findings.resize(session.most_diagnostics);
  }
  UnnamedSpans unnamed = unnamed_spans(model);
  std::vector<DiagnosticItem> items;
  items.reserve(findings.size());
  for (const Finding& finding : findings) {
    if (items.size() % kItemsBetweenLooks == kItemsBetweenLooks - 1) look(give_way);
    Span span = span_of(model, document, unnamed, finding.place, finding.name, finding.problem);
    bool warning = severity_of(finding.problem) == Severity::warning;
    DiagnosticItem item;
    item.range = range_of(session, document, span);
    item.severity = warning ? kWarningSeverity : kInformationSeverity;
    item.code = code_of(finding.problem);
    item.message = finding_text(finding);
    // An earlier place in this file; one in another file of a program is told in the text.
    if (finding.related.line > 0 && finding.related.file == finding.place.file) {
      Span related =
          span_of(model, document, unnamed, finding.related, finding.name, finding.problem);
      item.has_related = true;
      item.related_range = range_of(session, document, related);
      item.related_message = related_text(finding.problem);
    }
    items.push_back(std::move(item));
  }
  return items;
}

json diagnostics_of(Session& session, Document& document, const std::string& uri,
                    const GiveWay& give_way) {
  return diagnostics_json(diagnostic_items(session, document, uri, give_way), uri);
}

json answer_diagnostic(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  document.diagnostics_due = false;
  return {{"kind", "full"}, {"items", diagnostics_of(session, document, uri)}};
}

std::chrono::steady_clock::time_point publish_due_diagnostics(
    Session& session, std::chrono::steady_clock::time_point now) {
  auto next = std::chrono::steady_clock::time_point::max();
  // Pushed diagnostics answer no request: whatever the client asks meanwhile comes first.
  auto give_way = [&session] {
    return session.hooks.message_waiting && session.hooks.message_waiting();
  };
  for (auto& [uri, document] : session.documents) {
    if (!document.diagnostics_due) continue;
    if (document.due_at > now) {
      next = std::min(next, document.due_at);
      continue;
    }
    if (session.client_pulls_diagnostics) {
      document.diagnostics_due = false;
      continue;
    }
    if (give_way()) return now;
    try {
      std::vector<DiagnosticItem> items = diagnostic_items(session, document, uri, give_way);
      document.diagnostics_due = false;
      send_body(session.outbox, publish_diagnostics_text(items, uri, document.version));
    } catch (const GaveWay&) {
      return now;  // still due: begun again once the message is answered
    } catch (const ProtocolError&) {
      // A newer change stopped the analysis: its own diagnostics follow.
      document.diagnostics_due = false;
    } catch (const std::bad_alloc&) {
      document.diagnostics_due = false;
      log_line(session.log, "diagnostics of " + uri + ": out of memory");
    }
  }
  return next;
}
