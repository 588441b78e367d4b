// The workspace's programs, built from the folder's project files and kept current as documents
// change: a document's new analysis replaces its file in the model, and only a file that comes
// or goes builds the program again.
#include "server/server_program.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "platform/file_names.h"
#include "server/file_uri.h"
#include "server/targets.h"
#include "server/workspace_index.h"

namespace {

// The project files of `folder`, not of the folders inside it, at most kMostWalkedEntries
// entries looked at: a folder of a million files makes a program of the first ones.
std::set<std::string> files_of_folder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::set<std::string> paths;
  std::error_code error;
  fs::directory_iterator at(folder, fs::directory_options::skip_permission_denied, error);
  std::size_t looked = 0;
  for (; !error && at != fs::directory_iterator() && looked < kMostWalkedEntries;
       at.increment(error), ++looked) {
    std::error_code type_error;
    std::string name = at->path().filename().string();
    if (at->is_regular_file(type_error) && is_project_file_name(name)) paths.insert(folder + name);
  }
  return paths;
}

std::string path_of_document(const std::string& uri) { return path_of_uri(uri).value_or(uri); }

// Reads the file at `source.path` into `source.disk` and analyses it; false when it cannot be
// read or analysed.
bool read_source(ProgramSource& source) {
  std::string text;
  if (!read_whole_file(source.path, text)) return false;
  Document disk;
  disk.text = std::move(text);
  disk.lines = index_lines(disk.text);
  std::shared_ptr<DocumentModel> model = analyse_document(disk.text, disk.lines, source.path, {});
  if (model == nullptr) return false;
  disk.model = model;
  source.disk = std::move(disk);
  source.model = std::move(model);
  source.open = false;
  return true;
}

// The open documents of `folder`, by their paths.
std::map<std::string, std::string> open_documents_of(const Session& session,
                                                     const std::string& folder) {
  std::map<std::string, std::string> open;
  for (const auto& [uri, document] : session.documents) {
    if (folder_of_document(uri) == folder) open.emplace(path_of_document(uri), uri);
  }
  return open;
}

// The files read from disk for the last build that are read as they were: a build that only the
// declarations or a file that came made needed reads no file again.
std::map<std::string, ProgramSource> unchanged_disk_sources(ServerProgram& program) {
  std::map<std::string, ProgramSource> kept;
  for (ProgramSource& source : program.sources) {
    if (!source.open && program.reread.count(source.path) == 0)
      kept.emplace(source.path, std::move(source));
  }
  return kept;
}

void build_program(Session& session, const std::string& folder, ServerProgram& program,
                   const FolderDeclarations* declarations, const GiveWay& give_way) {
  std::set<std::string> paths = files_of_folder(folder);
  std::map<std::string, std::string> open = open_documents_of(session, folder);
  for (const auto& [path, uri] : open) paths.insert(path);
  // The old model points into the old sources: it goes before they are moved out.
  program.model = ProgramModel{};
  std::map<std::string, ProgramSource> kept = unchanged_disk_sources(program);
  ServerProgram built;
  built.stale = false;
  for (const std::string& path : paths) {
    ProgramSource source;
    source.path = path;
    auto held = open.find(path);
    if (held != open.end()) {
      source.uri = held->second;
      source.open = true;
      Document& document = session.documents.at(held->second);
      model_of(session, document, held->second, give_way);
      source.model = document.model;
    } else if (auto known = kept.find(path); known != kept.end()) {
      source = std::move(known->second);
    } else {
      source.uri = uri_of_path(path);
      if (!read_source(source)) continue;
    }
    built.sources.push_back(std::move(source));
  }
  std::vector<ModelInput> inputs;
  for (const ProgramSource& source : built.sources)
    inputs.push_back({&source.model->checked, declarations});
  built.model = build_program_model(inputs, find_project_file_on_disk);
  program = std::move(built);
}

// Replaces each open document's file whose analysis is newer than the model's.
void bring_up_to_date(Session& session, ServerProgram& program, const GiveWay& give_way) {
  for (std::uint32_t i = 0; i < program.sources.size(); ++i) {
    ProgramSource& source = program.sources[i];
    if (!source.open) continue;
    auto document = session.documents.find(source.uri);
    if (document == session.documents.end()) {
      program.stale = true;
      return;
    }
    model_of(session, document->second, source.uri, give_way);
    if (document->second.model == source.model) continue;
    std::shared_ptr<const DocumentModel> newer = document->second.model;
    replace_model_file(program.model, i, newer->checked);
    source.model = std::move(newer);
  }
}

}  // namespace

ServerProgram* program_of_folder(Session& session, const std::string& folder,
                                 const GiveWay& give_way) {
  const SessionFolder& known = folder_declarations(session, folder);
  const FolderDeclarations* declarations = known.state.declarations.get();
  if (declarations == nullptr || !declarations->project) return nullptr;
  ServerProgram& program = session.programs[folder];
  if (!program.stale) bring_up_to_date(session, program, give_way);
  if (program.stale) build_program(session, folder, program, declarations, give_way);
  return &program;
}

ServerProgram* program_of_document(Session& session, const std::string& uri, std::uint32_t& index,
                                   const GiveWay& give_way) {
  std::optional<std::string> folder = folder_of_document(uri);
  if (!folder) return nullptr;
  ServerProgram* program = program_of_folder(session, *folder, give_way);
  if (program == nullptr) return nullptr;
  index = model_file_index(program->model, path_of_document(uri));
  return index == kNotInProgram ? nullptr : program;
}

const Document& source_document(const Session& session, const ProgramSource& source) {
  if (!source.open) return source.disk;
  auto document = session.documents.find(source.uri);
  return document == session.documents.end() ? source.disk : document->second;
}

void program_file_changed(Session& session, const std::string& path) {
  auto program = session.programs.find(folder_of(path));
  if (program == session.programs.end()) return;
  ServerProgram& found = program->second;
  if (found.stale) {
    found.reread.insert(path);
    return;
  }
  std::uint32_t index = model_file_index(found.model, path);
  if (index == kNotInProgram) {
    if (is_project_file_name(path)) found.stale = true;
    return;
  }
  ProgramSource& source = found.sources[index];
  if (source.open) return;  // the client's text counts, not the disk's
  ProgramSource fresh;
  fresh.path = source.path;
  fresh.uri = source.uri;
  if (!read_source(fresh)) {
    found.stale = true;  // removed, or no longer readable
    return;
  }
  replace_model_file(found.model, index, fresh.model->checked);
  source = std::move(fresh);
}

void forget_folder_declarations(Session& session) {
  session.folders.clear();
  for (auto& [folder, program] : session.programs) program.stale = true;
}

void program_document_came_or_went(Session& session, const std::string& uri) {
  std::optional<std::string> folder = folder_of_document(uri);
  if (!folder) return;
  auto program = session.programs.find(*folder);
  if (program != session.programs.end()) program->second.stale = true;
}

void refresh_code_lenses(Session& session) {
  if (!session.client_refreshes_code_lenses) return;
  send_message(session.outbox,
               {{"jsonrpc", "2.0"},
                {"id", "tessavor-refresh-" + std::to_string(session.next_server_request++)},
                {"method", "workspace/codeLens/refresh"}});
}

void diagnose_program_again(Session& session, const std::string& uri,
                            std::chrono::steady_clock::time_point due_at) {
  std::optional<std::string> folder = folder_of_document(uri);
  if (!folder || session.programs.count(*folder) == 0) return;
  refresh_code_lenses(session);
  for (auto& [other, document] : session.documents) {
    if (other == uri || folder_of_document(other) != folder) continue;
    if (!document.diagnostics_due || document.due_at > due_at) document.due_at = due_at;
    document.diagnostics_due = true;
  }
}
