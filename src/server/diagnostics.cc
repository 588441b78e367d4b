// Diagnostics: the findings of --check, found and suppressed as a check run finds them, with the
// declarations file of the document's folder, each placed in the document by its line and column.
#include "server/diagnostics.h"

#include <nlohmann/json.hpp>

#include "server/answers.h"
#include "server/diagnostic_text.h"
#include "server/document_check.h"
#include "server/protocol.h"
#include "server/requests.h"

using nlohmann::json;

namespace {

constexpr int kErrorSeverity = 1;                // a declarations file that cannot be used
constexpr std::size_t kItemsBetweenLooks = 256;  // diagnostics made between looks at give_way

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
  CheckSurroundings around = surroundings_of(session, uri, give_way);
  if (around.broken != nullptr) return declarations_error(*around.broken);
  std::vector<Finding> findings = check_model(model, around, around.declarations);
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
    items.push_back(finding_item(session, document, model, unnamed, finding, around));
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
