// The diagnostics of a document as plain records, and the publishDiagnostics notification of
// them written straight as JSON text: a tree of json values for thousands of items cost more to
// build, copy and free than the check that found them.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/answer_records.h"

// One diagnostic; `code` is empty for the error of a declarations file, which has none.
struct DiagnosticItem {
  Range range;
  int severity = 0;
  std::string_view code;
  std::string message;
  bool has_related = false;  // an earlier place, in the same document unless `related_uri` says
  Range related_range;
  std::string related_uri;  // of another file of the document's program; empty for the document
  std::string_view related_message;
};

// The items as the protocol's array of Diagnostic objects.
nlohmann::json diagnostics_json(const std::vector<DiagnosticItem>& items, const std::string& uri);

// The whole publishDiagnostics notification of `items` for the document `uri` at `version`: the
// very bytes that nlohmann-json's dump of the same message gives, a name cut inside a UTF-8
// character sent with the replacement character as send_message sends it.
std::string publish_diagnostics_text(const std::vector<DiagnosticItem>& items,
                                     const std::string& uri, std::int64_t version);
