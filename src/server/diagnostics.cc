// Diagnostics. Each finding is matched with the event of the statement log it came from, which
// is where its name stands: find_problems gives them in event order, so one pass does it.
#include "server/diagnostics.h"

#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "checks/check_texts.h"
#include "checks/findings.h"
#include "server/answers.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/targets.h"

using nlohmann::json;

namespace {

constexpr int kWarningSeverity = 2;
constexpr int kInformationSeverity = 3;  // a note of --check
// More than an editor can show to any use: a 50 MB document of unknown calls has 600,000, whose
// message alone took 2 GB to build.
constexpr std::size_t kMostDiagnostics = 10000;

// The code of a problem, as short words an editor shows beside the text.
const char* problem_code(Problem problem) {
  switch (problem) {
    case Problem::no_name:
      return "no-name";
    case Problem::no_label:
      return "no-label";
    case Problem::no_procedure:
      return "no-procedure";
    case Problem::declared_again:
      return "declared-again";
    case Problem::declared_as_label:
      return "declared-as-label";
    case Problem::declared_as_procedure:
      return "declared-as-procedure";
    case Problem::also_called:
      return "also-called";
    case Problem::also_jumped_to:
      return "also-jumped-to";
    case Problem::no_file:
      return "no-file";
    case Problem::never_jumped_to:
      return "never-jumped-to";
    case Problem::never_called:
      return "never-called";
  }
  return "";
}

// The finding's own code when its record carries one, else the code of its problem.
template <typename F>
std::string code_of(const F& finding) {
  if constexpr (requires { finding.code; }) {
    if constexpr (std::is_convertible_v<decltype(finding.code), std::string_view>) {
      return std::string(std::string_view(finding.code));
    }
  }
  return problem_code(finding.problem);
}

// The text --check prints for the finding, less its FILE:LINE: SEVERITY: prefix.
std::string message_of(const Finding& finding) {
  std::string line;
  append_finding_line(line, "", finding);
  const char* severity = severity_of(finding.problem) == Severity::warning ? kWarning : kNote;
  std::size_t at = line.find(severity);
  std::string text = at == std::string::npos ? line : line.substr(at + std::strlen(severity));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool is_event_of(const StatementLog& log, const StatementEvent& event, const Finding& finding) {
  if (event.line != finding.line || event.keyword != finding.keyword) return false;
  if (finding.problem == Problem::no_name) return !event.named;
  return event.named && event_name(log, event).data() == finding.name.data();
}

// The first event of each keyword for every name, for the related information.
using FirstEvents = std::unordered_map<std::string_view, std::array<std::int64_t, 6>>;

FirstEvents first_events(const StatementLog& log) {
  FirstEvents first;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (!event.named) continue;
    auto [entry, is_new] = first.try_emplace(event_name(log, event));
    if (is_new) entry->second.fill(-1);
    std::int64_t& slot = entry->second[static_cast<std::size_t>(event.keyword)];
    if (slot < 0) slot = static_cast<std::int64_t>(i);
  }
  return first;
}

// The keyword whose first event a finding refers to, and what is said of it there.
struct Earlier {
  StatementKeyword keyword;
  const char* text;
};

std::optional<Earlier> earlier_of(const Finding& finding) {
  switch (finding.problem) {
    case Problem::declared_again:
      return Earlier{finding.keyword, "first declared here"};
    case Problem::declared_as_label:
      return Earlier{StatementKeyword::label, "declared as a LABEL here"};
    case Problem::declared_as_procedure:
      return Earlier{StatementKeyword::procedure, "declared as a PROCEDURE here"};
    case Problem::also_called:
      return Earlier{StatementKeyword::call, "named by a CALL here"};
    case Problem::also_jumped_to:
      return Earlier{StatementKeyword::jump, "named by a JUMP here"};
    default:
      return std::nullopt;
  }
}

TargetExists exists_beside(const std::string& uri) {
  std::optional<std::string> folder = folder_of_document(uri);
  // An untitled document has no folder to look in, so nothing is missing from it.
  if (!folder) return [](const std::string&) { return true; };
  return [folder = *folder](const std::string& as_written) {
    return locate_target(folder, as_written).has_value();
  };
}

}  // namespace

json diagnostics_of(Session& session, Document& document, const std::string& uri) {
  const DocumentModel& model = model_of(session, document, uri);
  const StatementLog& log = model.checked.log;
  std::vector<Finding> findings = find_problems(model.checked, exists_beside(uri));
  FirstEvents first = first_events(log);
  json items = json::array();
  std::size_t event = 0;
  if (findings.size() > kMostDiagnostics) {
    log_line(session.log, "diagnostics of " + uri + ": the first " +
                              std::to_string(kMostDiagnostics) + " of " +
                              std::to_string(findings.size()) + " shown");
    findings.resize(kMostDiagnostics);
  }
  for (const Finding& finding : findings) {
    while (event < log.events.size() && !is_event_of(log, log.events[event], finding)) ++event;
    if (event == log.events.size()) {  // out of order: sought from the start once more
      event = 0;
      while (event < log.events.size() && !is_event_of(log, log.events[event], finding)) ++event;
      if (event == log.events.size()) continue;
    }
    bool warning = severity_of(finding.problem) == Severity::warning;
    json item = {{"range", range_json(session, document, model.event_places[event])},
                 {"severity", warning ? kWarningSeverity : kInformationSeverity},
                 {"code", code_of(finding)},
                 {"source", "tessavor"},
                 {"message", message_of(finding)}};
    if (std::optional<Earlier> earlier = earlier_of(finding)) {
      auto names = first.find(finding.name);
      std::int64_t at =
          names == first.end() ? -1 : names->second[static_cast<std::size_t>(earlier->keyword)];
      if (at >= 0) {
        json range = range_json(session, document, model.event_places[at]);
        item["relatedInformation"] = {
            {{"location", location_json(uri, range)}, {"message", earlier->text}}};
      }
    }
    items.push_back(std::move(item));
  }
  return items;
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
  for (auto& [uri, document] : session.documents) {
    if (!document.diagnostics_due) continue;
    if (document.due_at > now) {
      next = std::min(next, document.due_at);
      continue;
    }
    document.diagnostics_due = false;
    if (session.client_pulls_diagnostics) continue;
    try {
      json items = diagnostics_of(session, document, uri);
      send_message(
          session.outbox,
          {{"jsonrpc", "2.0"},
           {"method", "textDocument/publishDiagnostics"},
           {"params", {{"uri", uri}, {"version", document.version}, {"diagnostics", items}}}});
    } catch (const ProtocolError&) {
      // A newer change stopped the analysis: its own diagnostics follow.
    } catch (const std::bad_alloc&) {
      log_line(session.log, "diagnostics of " + uri + ": out of memory");
    }
  }
  return next;
}
