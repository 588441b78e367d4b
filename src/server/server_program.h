// The workspace's programs: for a folder whose declarations file says `project`, one program
// model of its project files, the open documents as the client has them and the others as the
// disk holds them, kept current one file at a time.
#pragma once

#include <cstdint>
#include <string>

#include "server/answers.h"
#include "server/session.h"

// The program of `folder` (with its final separator), brought up to date with the open
// documents; null when the folder's declarations file does not say `project`. Throws as
// model_of does.
ServerProgram* program_of_folder(Session& session, const std::string& folder,
                                 const GiveWay& give_way = {});

// The program of the document at `uri` and its place there; null for a document of no program.
ServerProgram* program_of_document(Session& session, const std::string& uri, std::uint32_t& index,
                                   const GiveWay& give_way = {});

// The text of a file of the program, as its model read it.
const Document& source_document(const Session& session, const ProgramSource& source);

// Takes note that the file at `path` changed on disk, was made or removed: a file that no open
// document holds is read again and replaced in its program, and a program that gains or loses
// a file is built again.
void program_file_changed(Session& session, const std::string& path);

// Forgets every folder's declarations file, to be read again when next needed: one may have
// been saved or changed on disk. The programs that point into them are built again.
void forget_folder_declarations(Session& session);

// Takes note that the document at `uri` was opened or closed: its program is built again.
void program_document_came_or_went(Session& session, const std::string& uri);

// Asks the client for the code lenses again, when it lets the server ask: their counts read
// the whole program.
void refresh_code_lenses(Session& session);

// Makes the diagnostics of the open documents of the program of `uri` due at `due_at`, the
// document itself left as it is, and the code lenses refreshed.
void diagnose_program_again(Session& session, const std::string& uri,
                            std::chrono::steady_clock::time_point due_at);
