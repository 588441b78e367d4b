// textDocument/codeAction: the quick fixes of the diagnostics that the request's context names,
// or of the findings on its range when it names none. A diagnostic is fixed only when the
// check of the document finds it now, by its code and range; each fix is one CodeAction with
// that diagnostic and a workspace edit, as documentChanges with the document's version when
// the client takes them.
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "platform/descriptor_io.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "server/answer_json.h"
#include "server/answers.h"
#include "server/code_action_fixes.h"
#include "server/document_check.h"
#include "server/file_uri.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/requests.h"

using nlohmann::json;

namespace {

// Each finding's fixes are checked by analysing the edited text again, so a request that names
// more diagnostics than an editor shows at a place is fixed for the first ones only.
constexpr std::size_t kMostFindingsFixed = 16;
constexpr std::string_view kMarkBytes = "\xEF\xBB\xBF";

// A diagnostic of the request's context: its code when it is a string, and its range.
struct GivenDiagnostic {
  const json* item;
  std::string code;
  Range range;
};

Range as_range(const json& value, const std::string& path) {
  as_object(value, path);
  return {as_position(member(value, "start", path), path + ".start"),
          as_position(member(value, "end", path), path + ".end")};
}

std::vector<GivenDiagnostic> given_diagnostics(const json& context) {
  const std::string path = "params.context.diagnostics";
  std::vector<GivenDiagnostic> given;
  for (const json& item : as_array(member(context, "diagnostics", "params.context"), path)) {
    as_object(item, path + "[]");
    Range range = as_range(member(item, "range", path + "[]"), path + "[].range");
    const json* code = optional_member(item, "code");
    given.push_back(
        {&item, code != nullptr && code->is_string() ? code->get<std::string>() : "", range});
  }
  return given;
}

// False when context.only names kinds and quickfix is none of them.
bool quick_fixes_wanted(const json& context) {
  const json* only = optional_member(context, "only");
  if (only == nullptr) return true;
  bool wanted = false;
  for (const json& kind : as_array(*only, "params.context.only")) {
    if (as_string(kind, "params.context.only[]") == "quickfix") wanted = true;
  }
  return wanted;
}

// Whether the document's file on disk begins with a byte-order mark that its text lacks: editors
// hide the mark and write it back on saving, where it makes the first line no remark. Opened as
// the program opens a project file, so a FIFO is never waited on; the upper-cased name it tries
// first may be another file, or the same one where names ignore case.
bool hides_byte_order_mark(const std::string& uri, std::string_view text) {
  std::optional<std::string> path = path_of_uri(uri);
  if (!path || text.substr(0, kMarkBytes.size()) == kMarkBytes) return false;
  std::size_t name = final_component_start(*path);
  std::optional<ProjectFile> file = open_project_file(path->substr(name), path->substr(0, name));
  if (!file) return false;
  char start[3] = {};
  bool marked = names_open_file(*path, file->fd) &&
                read_descriptor(file->fd, start, sizeof start) == sizeof start &&
                std::string_view(start, sizeof start) == kMarkBytes;
  close_descriptor(file->fd);
  return marked;
}

bool same_range(const Range& a, const Range& b) { return a.start == b.start && a.end == b.end; }

// A finding to fix and the diagnostic its actions name.
struct Target {
  std::size_t finding;
  json diagnostic;
};

json text_edit_json(const Range& range, const std::string& text) {
  return {{"range", range_json(range)}, {"newText", text}};
}

json file_edit_json(bool document_changes, const std::string& uri, json version, json edits) {
  if (!document_changes) return {{"changes", {{uri, std::move(edits)}}}};
  json change = {{"textDocument", {{"uri", uri}, {"version", std::move(version)}}},
                 {"edits", std::move(edits)}};
  return {{"documentChanges", json::array({std::move(change)})}};
}

json edit_json(const Session& session, const Document& document, const std::string& uri,
               const QuickFix& fix) {
  if (!fix.in_declarations) {
    Range range = range_of(
        session, document,
        {static_cast<std::uint32_t>(fix.edit.begin), static_cast<std::uint32_t>(fix.edit.end)});
    return file_edit_json(session.client_edits_versions, uri, document.version,
                          json::array({text_edit_json(range, fix.edit.text)}));
  }
  std::string_view before = fix.declarations_before;
  LineIndex lines = index_lines(before);
  Position at = position_at(before, lines, fix.edit.begin, session.encoding);
  std::string file = uri_of_path(fix.declarations_path);
  json edits = json::array({text_edit_json({at, at}, fix.edit.text)});
  // A file that is not open in the editor has no version: its text on disk is the one edited.
  json answer = file_edit_json(session.client_edits_versions || fix.creates_declarations, file,
                               nullptr, std::move(edits));
  if (fix.creates_declarations) {
    json create = {{"kind", "create"}, {"uri", file}};
    answer["documentChanges"].insert(answer["documentChanges"].begin(), std::move(create));
  }
  return answer;
}

std::vector<Target> targets_of(const Session& session, const Document& document,
                               const DocumentModel& model, const std::vector<Finding>& findings,
                               const std::string& uri, const json& params,
                               const std::vector<GivenDiagnostic>& given) {
  UnnamedSpans unnamed = unnamed_spans(model);
  std::vector<Range> ranges;
  for (const Finding& finding : findings) {
    ranges.push_back(range_of(session, document, finding_span(model, document, unnamed, finding)));
  }
  std::vector<Target> targets;
  for (const GivenDiagnostic& diagnostic : given) {
    if (targets.size() == kMostFindingsFixed) break;
    for (std::size_t i = 0; i < findings.size(); ++i) {
      if (diagnostic.code == code_of(findings[i].problem) &&
          same_range(diagnostic.range, ranges[i])) {
        targets.push_back({i, *diagnostic.item});
        break;
      }
    }
  }
  if (!given.empty()) return targets;
  // No diagnostic named: the findings whose ranges meet the request's.
  Range wanted = as_range(member(params, "range", "params"), "params.range");
  auto before = [](const Position& a, const Position& b) {
    return a.line < b.line || (a.line == b.line && a.character < b.character);
  };
  for (std::size_t i = 0; i < findings.size() && targets.size() < kMostFindingsFixed; ++i) {
    if (before(ranges[i].end, wanted.start) || before(wanted.end, ranges[i].start)) continue;
    targets.push_back({i, finding_diagnostic(session, document, model, unnamed, findings[i], uri)});
  }
  return targets;
}

}  // namespace

json answer_code_action(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  as_range(member(params, "range", "params"), "params.range");
  const json& context = as_object(member(params, "context", "params"), "params.context");
  std::vector<GivenDiagnostic> given = given_diagnostics(context);
  json actions = json::array();
  if (!quick_fixes_wanted(context)) return actions;
  model_of(session, document, uri);
  std::shared_ptr<const DocumentModel> model = document.model;  // held past a change
  CheckSurroundings around = surroundings_of(session, uri);
  if (around.broken != nullptr) return actions;
  std::vector<Finding> findings = check_model(*model, around, around.declarations);
  auto stop = [&session, &uri] {
    return (session.hooks.superseded && session.hooks.superseded(uri)) ||
           (!session.current_request.empty() && session.hooks.cancelled &&
            session.hooks.cancelled(session.current_request));
  };
  FixScope scope{document.text, *model, around, findings, stop, session.client_creates_files};
  scope.hidden_mark = hides_byte_order_mark(uri, document.text);
  for (const Target& target : targets_of(session, document, *model, findings, uri, params, given)) {
    check_cancelled(session);
    for (const QuickFix& fix : quick_fixes(scope, target.finding)) {
      actions.push_back({{"title", fix.title},
                         {"kind", "quickfix"},
                         {"diagnostics", json::array({target.diagnostic})},
                         {"edit", edit_json(session, document, uri, fix)}});
    }
  }
  return actions;
}
