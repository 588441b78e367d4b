// Cursor requests.
#include "server/cursor_request.h"

#include "server/answers.h"

// Resolves a request in two steps: document and offset first, then the analysis and the name
// there. The second step reads what the first stored, so the order is fixed.
CursorRequest cursor_place(Session& session, const nlohmann::json& params) {
  CursorRequest request;
  request.document = &named_document(session, params, request.uri);
  request.offset = offset_param(session, *request.document, params);
  return request;
}

void analyse_cursor(Session& session, CursorRequest& request) {
  // Called for its effect on the document, whose model is read next.
  model_of(session, *request.document, request.uri);
  request.model = request.document->model;
  request.name = name_at(*request.model, request.offset);
}

CursorRequest cursor_request(Session& session, const nlohmann::json& params) {
  CursorRequest request = cursor_place(session, params);
  analyse_cursor(session, request);
  return request;
}
