// The answers of the requests and the acts of the notifications the server knows, one group of
// them to a file. Each reads its params through params.h, so a wrong type is InvalidParams.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

struct Session;

using Answer = nlohmann::json (*)(Session& session, const nlohmann::json& params);
using Act = void (*)(Session& session, const nlohmann::json& params);

// The life cycle (lifecycle.cc).
nlohmann::json answer_initialize(Session& session, const nlohmann::json& params);
nlohmann::json answer_shutdown(Session& session, const nlohmann::json& params);
void act_initialized(Session& session, const nlohmann::json& params);
void act_set_trace(Session& session, const nlohmann::json& params);

// The documents (documents.cc).
void act_did_open(Session& session, const nlohmann::json& params);
void act_did_change(Session& session, const nlohmann::json& params);
void act_did_close(Session& session, const nlohmann::json& params);
void act_did_save(Session& session, const nlohmann::json& params);

// Diagnostics, pulled (diagnostics.cc).
nlohmann::json answer_diagnostic(Session& session, const nlohmann::json& params);

// Definition, references and highlights (navigation.cc); hover (hover.cc).
nlohmann::json answer_definition(Session& session, const nlohmann::json& params);
nlohmann::json answer_references(Session& session, const nlohmann::json& params);
nlohmann::json answer_highlight(Session& session, const nlohmann::json& params);
nlohmann::json answer_hover(Session& session, const nlohmann::json& params);

// Document and workspace symbols (outlines.cc), and the workspace index's upkeep.
nlohmann::json answer_document_symbols(Session& session, const nlohmann::json& params);
nlohmann::json answer_workspace_symbols(Session& session, const nlohmann::json& params);
void act_watched_files_changed(Session& session, const nlohmann::json& params);
void act_workspace_folders_changed(Session& session, const nlohmann::json& params);
// Takes the client's response to the server's request of `id` (the progress's creation).
void note_response(Session& session, const nlohmann::json& id, bool failed);
// Begins the walk of `folders` for their project files, which the loop goes on with between
// messages.
void start_workspace_walk(Session& session, const std::vector<std::string>& folders);
// Indexes the file of `uri` again, when it is a project file of a workspace folder.
void refresh_indexed_file(Session& session, const std::string& uri);

// Rename (rename.cc) and completion (completion.cc).
nlohmann::json answer_prepare_rename(Session& session, const nlohmann::json& params);
nlohmann::json answer_rename(Session& session, const nlohmann::json& params);
nlohmann::json answer_completion(Session& session, const nlohmann::json& params);

// The call hierarchy of a program (call_hierarchy.cc).
nlohmann::json answer_prepare_call_hierarchy(Session& session, const nlohmann::json& params);
nlohmann::json answer_incoming_calls(Session& session, const nlohmann::json& params);
nlohmann::json answer_outgoing_calls(Session& session, const nlohmann::json& params);

// Code lenses over labels and procedures (code_lens.cc).
nlohmann::json answer_code_lens(Session& session, const nlohmann::json& params);

// Quick fixes of the findings (code_actions.cc).
nlohmann::json answer_code_action(Session& session, const nlohmann::json& params);

// Links, folding ranges and semantic tokens (presentation.cc).
nlohmann::json answer_document_links(Session& session, const nlohmann::json& params);
nlohmann::json answer_folding_ranges(Session& session, const nlohmann::json& params);
nlohmann::json answer_semantic_tokens(Session& session, const nlohmann::json& params);
nlohmann::json answer_semantic_tokens_range(Session& session, const nlohmann::json& params);
