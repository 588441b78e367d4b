// What the answers share.
#include "server/answers.h"

#include <nlohmann/json.hpp>

#include "server/answer_json.h"
#include "server/file_uri.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/reanalysis.h"

using nlohmann::json;

// Sets `uri` before the lookup, so the caller has it even when the document is not open and this
// throws. The returned reference is to the entry in `session.documents`, not to a copy.
Document& named_document(Session& session, const json& params, std::string& uri) {
  uri = document_uri(params);
  auto it = session.documents.find(uri);
  if (it == session.documents.end()) {
    throw ProtocolError{error_code::kRequestFailed, "the document " + uri + " is not open"};
  }
  return it->second;
}

void check_cancelled(const Session& session) {
  // An empty `current_request` means that no request is being answered, so nothing can be
  // cancelled; the hook is optional and is tested before it is called.
  if (!session.current_request.empty() && session.hooks.cancelled &&
      session.hooks.cancelled(session.current_request)) {
    throw ProtocolError{error_code::kRequestCancelled, "the request was cancelled"};
  }
}

const DocumentModel& model_of(Session& session, Document& document, const std::string& uri,
                              const GiveWay& give_way) {
  if (document.model == nullptr) {
    bool superseded = false;
    bool gave_way = false;
    // Asked while the analysis runs, and leaves behind why it stopped. A newer change is tested
    // first and excludes giving way, so at most one of the two flags is set; cancellation sets
    // neither.
    auto stop = [&] {
      superseded = session.hooks.superseded && session.hooks.superseded(uri);
      gave_way = !superseded && give_way && give_way();
      return superseded || gave_way ||
             (!session.current_request.empty() && session.hooks.cancelled &&
              session.hooks.cancelled(session.current_request));
    };
    std::string path = path_of_uri(uri).value_or(uri);
    document.model = reanalyse_document(document.stale, document.text, document.lines, path, stop);
    // No model means that the analysis stopped or could not be made. The reasons are tried in the
    // order `stop` tests them, with cancellation asked for again; only when none holds is the size
    // of the document blamed.
    if (document.model == nullptr) {
      if (superseded) {
        throw ProtocolError{error_code::kContentModified, "the document changed meanwhile"};
      }
      if (gave_way) throw GaveWay{};
      check_cancelled(session);
      throw ProtocolError{error_code::kRequestFailed, "the document is too large"};
    }
  }
  return *document.model;
}

std::size_t offset_param(const Session& session, const Document& document, const json& params) {
  return offset_at(document.text, document.lines, position_param(params), session.encoding);
}

json position_json(Position position) {
  return {{"line", position.line}, {"character", position.character}};
}

Range range_of(const Session& session, const Document& document, Span place) {
  return {position_at(document.text, document.lines, place.begin, session.encoding),
          position_at(document.text, document.lines, place.end, session.encoding)};
}

json range_json(const Session& session, const Document& document, Span place) {
  return range_json(range_of(session, document, place));
}

json location_json(const std::string& uri, const json& range) {
  return {{"uri", uri}, {"range", range}};
}

// The view points into `document.text` and is valid only while that text is unchanged. A
// `place.begin` past the end of the text throws `std::out_of_range`.
std::string_view text_of(const Document& document, Span place) {
  return std::string_view(document.text).substr(place.begin, place.end - place.begin);
}
