// A request about the place of a cursor in an open document, read from its params once: the
// document, the byte offset of params.position, the document's analysis and the name there.
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "reading/document_model.h"
#include "server/cursor_name.h"
#include "server/session.h"

struct CursorRequest {
  std::string uri;
  Document* document = nullptr;
  std::size_t offset = 0;
  std::shared_ptr<const DocumentModel> model;  // held for the whole answer, even past a change
  std::optional<NameAtCursor> name;            // nothing where no recorded name stands
};

// Reads params.textDocument and params.position, and nothing more: a request with params of
// its own reads them next, so that a wrong one is refused before the document is analysed.
// Throws as named_document and offset_param do.
CursorRequest cursor_place(Session& session, const nlohmann::json& params);

// Fills in the analysis of the request's document (as model_of makes it, and throws) and the
// name at its cursor.
void analyse_cursor(Session& session, CursorRequest& request);

// cursor_place and analyse_cursor, for a request whose params hold nothing else.
CursorRequest cursor_request(Session& session, const nlohmann::json& params);
