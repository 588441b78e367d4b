// One session of the language server: what the client and the server agreed on at initialize,
// the open documents, and where answers and the log go. The answering thread alone touches it;
// what the reading thread learns first (a cancellation, a change on its way) reaches it through
// the hooks.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_status.h"
#include "program/program_model.h"
#include "reading/declarations_reading.h"
#include "reading/document_model.h"
#include "reading/positions.h"
#include "server/workspace_index.h"

// The way to the client: whole messages, one at a time whichever thread sends them.
struct Outbox {
  std::function<bool(std::string_view bytes)> write;  // false when the client cannot be reached
  std::mutex mutex;
  bool broken = false;  // a write failed: nothing more is sent
};

// Frames `message` with its Content-Length header and writes it; false once the client cannot
// be reached.
bool send_message(Outbox& outbox, const nlohmann::json& message);

// Frames `body`, a message's JSON text, and writes it; false once the client cannot be reached.
bool send_body(Outbox& outbox, std::string_view body);

// The log, kept only when asked for: in the file of --log, or on standard error while the
// client's trace setting is on.
struct ServerLog {
  std::FILE* file = nullptr;                   // null again once a write to it failed
  std::function<void(int error)> file_failed;  // told the errno of that write, once
  bool to_standard_error = false;
  std::mutex mutex;
};

void log_line(ServerLog& log, std::string_view text);

// Logs "WHAT: PROBLEM" without allocating, so that it can tell of storage that ran out.
void log_problem(ServerLog& log, std::string_view what, std::string_view problem);

// Answers request `id` (null for a message that could not be read) with RequestFailed "out of
// memory"; when even that cannot be put together, the log says so. Never throws.
void answer_out_of_memory(Outbox& outbox, ServerLog& log, const nlohmann::json& id) noexcept;

// True when the log is kept, so that what only the log shows need not be put together otherwise.
bool log_wanted(ServerLog& log);

enum class Stage { waiting, running, shut_down, exited };

// The declarations file of a folder, read once and again after a file is saved or changes on
// disk; state.error holds what a check would have told of it when it cannot be used.
struct SessionFolder {
  FolderState state;
};

struct Document {
  std::string text;
  LineIndex lines;
  std::int64_t version = 0;
  std::shared_ptr<DocumentModel> model;  // of `text`; null when not analysed since a change
  StaleModel stale;  // the model of the text before the changes since, which the next one reuses
  bool diagnostics_due = false;
  std::chrono::steady_clock::time_point due_at;  // when they are to be published
};

// One file of a workspace program: an open document, or the file as read from disk.
struct ProgramSource {
  std::string path;  // as its analysis was given it
  std::string uri;
  bool open = false;  // the session's document at `uri` holds it; else `disk` does
  Document disk;
  std::shared_ptr<const DocumentModel> model;  // the analysis the program model points into
};

// The program of a folder whose declarations file says `project`: its project files on disk
// and its open documents, in the order of their paths.
struct ServerProgram {
  std::vector<ProgramSource> sources;  // as model.files
  ProgramModel model;
  bool stale = true;  // a file came or went, or the declarations: built again when next needed
  std::set<std::string> reread;  // files whose disk text changed since the model was built
};

// What only the reading thread knows at once. Request ids are given as their JSON text.
struct SessionHooks {
  std::function<bool(const std::string& id)> cancelled;
  std::function<bool(const std::string& uri)> superseded;  // a change of it waits to be applied
  std::function<bool()> message_waiting;  // a message has come that is not yet answered
};

// The most diagnostics a document is given unless the client's initialization options say
// otherwise: eglot takes seconds to show a few thousand.
inline constexpr std::size_t kDefaultMostDiagnostics = 500;

struct Session {
  Outbox& outbox;
  ServerLog& log;
  SessionHooks hooks;
  Stage stage = Stage::waiting;
  int exit_status = kExitFailure;  // kExitSuccess once an exit follows a shutdown
  PositionEncoding encoding = PositionEncoding::utf16;
  bool client_pulls_diagnostics = false;
  bool client_refreshes_diagnostics = false;  // it pulls them all again when asked to
  bool client_refreshes_code_lenses = false;  // it asks for them all again when told to
  bool client_shows_progress = false;
  bool client_registers_watches = false;  // it lets the server name the files it wants watched
  bool client_edits_versions = false;     // a workspace edit may name documents and their versions
  bool client_creates_files = false;      // it makes the files that a workspace edit creates
  std::size_t most_diagnostics = kDefaultMostDiagnostics;  // of one document
  std::chrono::milliseconds debounce{30};          // between the last change and its diagnostics
  std::map<std::string, Document> documents{};     // by URI
  std::vector<std::string> workspace_folders{};    // paths
  std::map<std::string, SessionFolder> folders{};  // by the folder, with its final separator
  WorkspaceIndex workspace{};
  std::map<std::string, ServerProgram> programs{};  // by the folder, with its final separator
  std::string current_request{};  // the id of the request being answered, as JSON text
  std::int64_t next_server_request = 1;
};

// Answers or acts on one message from the client.
void handle_message(Session& session, const nlohmann::json& message);

// The declarations of `folder`, read now unless read since the last change on disk.
const SessionFolder& folder_declarations(Session& session, const std::string& folder);

// Indexes workspace files for a short while, telling the client of the progress; true while
// files are left.
bool index_workspace_step(Session& session);

// Makes the diagnostics of every open document due now: a file they name or the folder's
// declarations file may have changed.
void diagnose_open_documents_again(Session& session);

// Publishes the diagnostics that are due by `now` and returns when the next ones are due
// (time_point::max() when none are waiting).
std::chrono::steady_clock::time_point publish_due_diagnostics(
    Session& session, std::chrono::steady_clock::time_point now);
