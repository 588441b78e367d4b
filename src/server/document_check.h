// The check of an open document as --check makes it: the declarations file of its folder, a
// program of the one file when the folder says its files are one, and its targets looked up
// beside it. Diagnostics show what it finds; code actions check their edits with it.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checks/findings.h"
#include "checks/program.h"
#include "reading/document_model.h"
#include "server/answers.h"
#include "server/diagnostic_text.h"
#include "server/session.h"

// What a document's check looks at beyond its text.
struct CheckSurroundings {
  std::optional<std::string> folder;  // with its final separator; none for an untitled document
  const FolderDeclarations* declarations = nullptr;  // null when the folder has no such file
  const std::string* broken = nullptr;     // the error of a declarations file that cannot be used
  const ServerProgram* program = nullptr;  // of the folder, when its declarations say `project`
  std::uint32_t index = kNotInProgram;     // the document's place in `program`
};

// The surroundings of the document at `uri`, its folder's declarations file read unless known
// and its program brought up to date. Throws as model_of does.
CheckSurroundings surroundings_of(Session& session, const std::string& uri,
                                  const GiveWay& give_way = {});

// The findings of `model` as --check tells them with `declarations` in place of the folder's;
// in a program, as --check --project tells them of the program's files.
std::vector<Finding> check_model(const DocumentModel& model, const CheckSurroundings& around,
                                 const FolderDeclarations* declarations);

// Where each keyword with no name stands, by the place a finding gives it: its line and column.
using UnnamedSpans = std::map<std::pair<std::int64_t, std::int64_t>, Span>;

UnnamedSpans unnamed_spans(const DocumentModel& model);

// The span of a finding's name, or of its related place: the place and the name's length; a
// keyword with no name is shown on the keyword.
Span finding_span(const DocumentModel& model, const Document& document, const UnnamedSpans& unnamed,
                  const Finding& finding, bool related = false);

// The finding as a diagnostic, with the earlier place that it refers to, in the document or in
// another file of `around.program`.
DiagnosticItem finding_item(const Session& session, const Document& document,
                            const DocumentModel& model, const UnnamedSpans& unnamed,
                            const Finding& finding, const CheckSurroundings& around = {});

// The same as a Diagnostic of the protocol.
nlohmann::json finding_diagnostic(const Session& session, const Document& document,
                                  const DocumentModel& model, const UnnamedSpans& unnamed,
                                  const Finding& finding, const std::string& uri);
