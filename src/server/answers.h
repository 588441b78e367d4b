// What the answers share: the document a request names, its analysis, and the protocol's
// ranges and locations of places in it.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "reading/document_model.h"
#include "server/answer_records.h"
#include "server/session.h"

// The open document that params.textDocument names; throws RequestFailed when it is not open.
Document& named_document(Session& session, const nlohmann::json& params, std::string& uri);

// Thrown by work that is no answer (pushed diagnostics) when it stops to let a message that has
// come be answered first; the work is done again later.
struct GaveWay {};

// Tells work that is no answer whether to stop for a message; empty for an answer.
using GiveWay = std::function<bool()>;

// The analysis of `document`, made now when a change came since the last. Throws
// ContentModified when a newer change of it waits to be applied, RequestCancelled when the
// request was cancelled meanwhile (the answer would be stale or unwanted), and GaveWay when
// `give_way` said so.
const DocumentModel& model_of(Session& session, Document& document, const std::string& uri,
                              const GiveWay& give_way = {});

// The byte offset of params.position in `document`.
std::size_t offset_param(const Session& session, const Document& document,
                         const nlohmann::json& params);

// The positions of `place` in `document`.
Range range_of(const Session& session, const Document& document, Span place);

// A Position, a Range and a Location of the protocol.
nlohmann::json position_json(Position position);
nlohmann::json range_json(const Session& session, const Document& document, Span place);
nlohmann::json location_json(const std::string& uri, const nlohmann::json& range);

// The document text of `place`, as the user wrote it.
std::string_view text_of(const Document& document, Span place);

// Throws RequestCancelled when the request being answered has been cancelled; a long answer
// asks now and then.
void check_cancelled(const Session& session);
