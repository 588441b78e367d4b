// Document symbols, workspace symbols and the upkeep of the workspace index.
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "server/answer_json.h"
#include "server/answers.h"
#include "server/file_uri.h"
#include "server/kind_table.h"
#include "server/params.h"
#include "server/requests.h"
#include "server/server_program.h"
#include "server/workspace_index.h"

using nlohmann::json;

namespace {

constexpr std::size_t kProgressFrom = 50;           // files; a smaller folder is indexed unseen
constexpr std::size_t kProgressFromEntries = 2000;  // looked at by a walk still going on
constexpr std::size_t kWalkedBetweenLooks = 256;    // entries between looks at the clock
constexpr std::size_t kMostWorkspaceSymbols = 1000;
constexpr auto kIndexStep = std::chrono::milliseconds(20);  // between looks at the messages
constexpr std::size_t kIndexSlice = 64 * 1024;  // bytes of a file between looks at the clock

// Of a LABEL or a PROCEDURE.
int symbol_kind(StatementKeyword keyword) {
  return facts_of(recorded_kind(keyword)).outline_symbol;
}

// A declaration's range runs from the start of its line to the end of the line before the next
// declaration, so that an outline shows which lines belong to which label or procedure.
void add_declarations(const Session& session, const Document& document, const DocumentModel& model,
                      std::vector<DocumentSymbol>& symbols) {
  const StatementLog& log = model.checked.log;
  std::vector<std::size_t> declarations;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (event.named && (event.keyword == StatementKeyword::label ||
                        event.keyword == StatementKeyword::procedure)) {
      declarations.push_back(i);
    }
  }
  for (std::size_t d = 0; d < declarations.size(); ++d) {
    const Span& name = model.spans[declarations[d]];
    std::int64_t line = line_of_offset(document.lines, name.begin);
    std::int64_t last = static_cast<std::int64_t>(document.lines.starts.size()) - 1;
    if (d + 1 < declarations.size()) {
      std::int64_t next = line_of_offset(document.lines, model.spans[declarations[d + 1]].begin);
      last = std::max(line, next - 1);
    }
    Span whole{document.lines.starts[line],
               static_cast<std::uint32_t>(line_content_end(document.text, document.lines, last))};
    whole.end = std::max(whole.end, name.end);
    const StatementEvent& event = log.events[declarations[d]];
    symbols.push_back({std::string(event_name(log, event)), symbol_kind(event.keyword),
                       range_of(session, document, whole), range_of(session, document, name)});
  }
}

// Each variable and parameter once, where it first stands, in the order of the text.
void add_variables(const Session& session, const Document& document, const DocumentModel& model,
                   std::vector<DocumentSymbol>& symbols) {
  std::vector<std::uint32_t> first;
  for (std::uint32_t name = 0; name < model.names.size(); ++name) {
    const SymbolNode* node = model.names[name].node;
    if (node == nullptr) continue;
    if (node->kind != SymbolKind::variable && node->kind != SymbolKind::parameter) continue;
    first.push_back(model.by_name[model.names[name].first]);
  }
  std::sort(first.begin(), first.end(), [&](std::uint32_t a, std::uint32_t b) {
    return model.spans[a].begin < model.spans[b].begin;
  });
  for (std::uint32_t event : first) {
    Range range = range_of(session, document, model.spans[event]);
    const NameEntry& entry = model.names[model.event_names[event]];
    symbols.push_back(
        {std::string(entry.text), facts_of(entry.node->kind).outline_symbol, range, range});
  }
}

void send_progress(Session& session, json value) {
  send_message(session.outbox,
               {{"jsonrpc", "2.0"},
                {"method", "$/progress"},
                {"params", {{"token", session.workspace.progress_token}, {"value", value}}}});
}

// Tells the client how far the index has come, once it has created the progress: while the walk
// goes on, the files found so far; then the share of them indexed.
void report_progress(Session& session) {
  WorkspaceIndex& index = session.workspace;
  if (!index.progress_ready) return;
  bool walking = walk_left(index.walk);
  std::size_t done = index.total - index.waiting.size() - (index.current ? 1 : 0);
  std::string message = walking
                            ? std::to_string(index.total) + " files found"
                            : std::to_string(done) + "/" + std::to_string(index.total) + " files";
  json value = {{"message", message}};
  if (!walking && index.total > 0) value["percentage"] = static_cast<int>(done * 100 / index.total);
  if (!index.progress_begun) {
    index.progress_begun = true;
    value["kind"] = "begin";
    value["title"] = "Indexing project files";
    send_progress(session, value);
  } else if (index_work_left(index)) {
    value["kind"] = "report";
    send_progress(session, value);
  }
  if (!index_work_left(index)) {
    send_progress(session, {{"kind", "end"}, {"message", message}});
    index.progress_ready = false;
    index.progress_begun = false;
  }
}

// A file that is indexed anew or forgotten while it is being indexed is not indexed on from the
// text read before.
void stop_indexing(WorkspaceIndex& index, const std::string& path) {
  if (index.current && index.current->path == path) index.current.reset();
}

void index_file(Session& session, const std::string& path) {
  stop_indexing(session.workspace, path);
  std::string text;
  if (!read_whole_file(path, text)) {
    session.workspace.files.erase(path);
    return;
  }
  session.workspace.files[path] = declarations_of(text, session.encoding);
}

// Indexes the next slice of the file being indexed, taking the next waiting file first when there
// is none.
void index_some_of_a_file(Session& session) {
  WorkspaceIndex& index = session.workspace;
  if (!index.current) {
    FileInIndexing file;
    file.path = index.waiting.back();
    bool read = read_whole_file(file.path, file.text) && file.text.size() <= UINT32_MAX - 1;
    index.waiting.pop_back();
    if (!read) {
      index.files.erase(file.path);
      return;
    }
    file.lines = index_lines(file.text);
    index.current = std::move(file);
  }
  if (!index_some_lines(*index.current, kIndexSlice, session.encoding)) return;
  index.files[index.current->path] = std::move(index.current->found);
  index.current.reset();
}

// Asks the client to show the progress of an index that is large or slow to find.
void ask_for_progress(Session& session) {
  WorkspaceIndex& index = session.workspace;
  bool large = index.total >= kProgressFrom || index.walk.looked_at >= kProgressFromEntries;
  if (!large || !session.client_shows_progress || !index.progress_token.empty()) return;
  index.progress_token = "tessavor-index-" + std::to_string(session.next_server_request);
  send_message(session.outbox, {{"jsonrpc", "2.0"},
                                {"id", index.progress_token},
                                {"method", "window/workDoneProgress/create"},
                                {"params", {{"token", index.progress_token}}}});
  ++session.next_server_request;
}

// Walks on until `until`, queueing the project files found.
void walk_for_a_while(Session& session, std::chrono::steady_clock::time_point until) {
  WorkspaceIndex& index = session.workspace;
  std::vector<std::string> found;
  while (walk_folders(index.walk, kWalkedBetweenLooks, found) &&
         std::chrono::steady_clock::now() < until) {
  }
  std::sort(found.begin(), found.end());
  // Behind the files already waiting, to be indexed in path order.
  index.waiting.insert(index.waiting.begin(), found.rbegin(), found.rend());
  index.total += found.size();
  if (walk_left(index.walk)) return;
  if (index.walk.cut_short) {
    log_line(session.log, "the workspace walk stopped after " + std::to_string(kMostWalkedEntries) +
                              " files and folders");
  }
  index.walk.cut_short = false;
  index.walk.looked_at = 0;  // a folder added later is walked with a bound of its own
}

bool under_a_folder(const Session& session, const std::string& path) {
  return std::any_of(session.workspace_folders.begin(), session.workspace_folders.end(),
                     [&](const std::string& folder) { return path.rfind(folder, 0) == 0; });
}

// A subsequence match without regard to letter case, as editors filter symbols.
bool matches(std::string_view name, std::string_view query) {
  std::size_t at = 0;
  for (char c : name) {
    if (at == query.size()) break;
    char q = query[at];
    char upper = q >= 'a' && q <= 'z' ? static_cast<char>(q - 32) : q;
    char name_upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (name_upper == upper) ++at;
  }
  return at == query.size();
}

// The labels and procedures whose names match `query`: of the indexed files first, then of the
// open documents, at most kMostWorkspaceSymbols.
std::vector<WorkspaceSymbol> workspace_symbols(Session& session, const std::string& query) {
  while (index_workspace_step(session)) check_cancelled(session);
  std::vector<WorkspaceSymbol> found;
  for (const auto& [path, declarations] : session.workspace.files) {
    check_cancelled(session);
    std::string uri = uri_of_path(path);
    // An open document is searched as the user has it, saved or not.
    if (session.documents.count(uri) != 0) continue;
    for (const Declaration& declaration : declarations) {
      if (found.size() >= kMostWorkspaceSymbols) return found;
      if (!matches(declaration.name, query)) continue;
      found.push_back({declaration.name,
                       symbol_kind(declaration.keyword),
                       {uri, {declaration.start, declaration.end}}});
    }
  }
  for (auto& [uri, document] : session.documents) {
    const DocumentModel& model = model_of(session, document, uri);
    const StatementLog& log = model.checked.log;
    for (std::size_t i = 0; i < log.events.size(); ++i) {
      const StatementEvent& event = log.events[i];
      bool declaring =
          event.keyword == StatementKeyword::label || event.keyword == StatementKeyword::procedure;
      if (!declaring || !event.named || !matches(event_name(log, event), query)) continue;
      if (found.size() >= kMostWorkspaceSymbols) return found;
      found.push_back({std::string(event_name(log, event)),
                       symbol_kind(event.keyword),
                       {uri, range_of(session, document, model.spans[i])}});
    }
  }
  return found;
}

}  // namespace

json answer_document_symbols(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  const DocumentModel& model = model_of(session, document, uri);
  std::vector<DocumentSymbol> symbols;
  add_declarations(session, document, model, symbols);
  add_variables(session, document, model, symbols);
  return document_symbols_json(symbols);
}

void start_workspace_walk(Session& session, const std::vector<std::string>& folders) {
  std::vector<std::string>& walked = session.workspace.walk.folders;
  walked.insert(walked.begin(), folders.rbegin(), folders.rend());
}

bool index_workspace_step(Session& session) {
  WorkspaceIndex& index = session.workspace;
  auto until = std::chrono::steady_clock::now() + kIndexStep;
  // The walk first, in steps of its own: the files are indexed once they are all known, and
  // the progress can be asked for before the first of them.
  if (walk_left(index.walk)) {
    walk_for_a_while(session, until);
  } else {
    while ((index.current || !index.waiting.empty()) && std::chrono::steady_clock::now() < until) {
      index_some_of_a_file(session);
    }
  }
  if (index_work_left(index)) ask_for_progress(session);
  report_progress(session);
  if (!index_work_left(index)) {
    // The index is done, and its progress with it: a client that answers late is not heeded.
    index.total = 0;
    index.progress_token.clear();
    index.progress_ready = false;
  }
  return index_work_left(index);
}

void note_response(Session& session, const json& id, bool failed) {
  WorkspaceIndex& index = session.workspace;
  if (!id.is_string() || id != index.progress_token || !index_work_left(index)) return;
  index.progress_ready = !failed;
}

json answer_workspace_symbols(Session& session, const json& params) {
  std::string query = as_string(member(params, "query", "params"), "params.query");
  return workspace_symbols_json(workspace_symbols(session, query));
}

void refresh_indexed_file(Session& session, const std::string& uri) {
  std::optional<std::string> path = path_of_uri(uri);
  if (!path || !is_project_file_name(*path)) return;
  if (session.workspace.files.count(*path) == 0 && !under_a_folder(session, *path)) return;
  index_file(session, *path);
}

void act_watched_files_changed(Session& session, const json& params) {
  constexpr int kDeleted = 3;
  forget_folder_declarations(session);  // a declarations file or a library may be among them
  for (const json& change : as_array(member(params, "changes", "params"), "params.changes")) {
    std::string uri = as_string(member(change, "uri", "params.changes[]"), "params.changes[].uri");
    std::optional<std::string> path = path_of_uri(uri);
    if (!path) continue;
    program_file_changed(session, *path);
    if (change.value("type", 0) == kDeleted) {
      stop_indexing(session.workspace, *path);
      session.workspace.files.erase(*path);
    } else {
      refresh_indexed_file(session, uri);
    }
  }
  diagnose_open_documents_again(session);
  if (!session.programs.empty()) refresh_code_lenses(session);
}

void act_workspace_folders_changed(Session& session, const json& params) {
  const json& event = member(params, "event", "params");
  for (const json& removed :
       as_array(member(event, "removed", "params.event"), "params.event.removed")) {
    std::optional<std::string> folder = path_of_uri(
        as_string(member(removed, "uri", "params.event.removed[]"), "params.event.removed[].uri"));
    if (!folder) continue;
    std::erase(session.workspace_folders, *folder);
    std::optional<FileInIndexing>& current = session.workspace.current;
    if (current && current->path.rfind(*folder, 0) == 0) current.reset();
    std::erase_if(session.workspace.files,
                  [&](const auto& entry) { return entry.first.rfind(*folder, 0) == 0; });
  }
  std::vector<std::string> added_folders;
  for (const json& added : as_array(member(event, "added", "params.event"), "params.event.added")) {
    std::optional<std::string> folder = path_of_uri(
        as_string(member(added, "uri", "params.event.added[]"), "params.event.added[].uri"));
    if (!folder) continue;
    session.workspace_folders.push_back(*folder);
    added_folders.push_back(*folder);
  }
  start_workspace_walk(session, added_folders);
}
