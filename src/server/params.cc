// Params of requests.
#include "server/params.h"

#include <nlohmann/json.hpp>

#include "server/protocol.h"

namespace {

// Throws and never returns, so a checker can call it on the failing branch and go straight on to
// use the value. The message joins path and type, as in "params.position.line must be an unsigned
// integer".
[[noreturn]] void refuse(const std::string& path, const char* wanted) {
  throw ProtocolError{error_code::kInvalidParams, path + " must be " + wanted};
}

}  // namespace

// The container is checked first, so a non-object is reported under its own path and a missing key
// under path.key. A key that holds null counts as present here. The reference points into
// `object`, which must outlive it.
const nlohmann::json& member(const nlohmann::json& object, const char* key,
                             const std::string& path) {
  as_object(object, path);
  auto it = object.find(key);
  if (it == object.end()) {
    throw ProtocolError{error_code::kInvalidParams, path + "." + key + " is missing"};
  }
  return *it;
}

// Unlike member, this never throws for a wrong shape: a non-object, an absent key and an explicit
// null all give nullptr.
const nlohmann::json* optional_member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const nlohmann::json& as_object(const nlohmann::json& value, const std::string& path) {
  if (!value.is_object()) refuse(path, "an object");
  return value;
}

const nlohmann::json& as_array(const nlohmann::json& value, const std::string& path) {
  if (!value.is_array()) refuse(path, "an array");
  return value;
}

std::string as_string(const nlohmann::json& value, const std::string& path) {
  if (!value.is_string()) refuse(path, "a string");
  return value.get<std::string>();
}

std::int64_t as_unsigned(const nlohmann::json& value, const std::string& path) {
  // A uinteger of the protocol: 0 to 2^31 - 1.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT32_MAX) {
    return value.get<std::int64_t>();
  }
  // Json keeps signed and unsigned integers as separate types, so a non-negative value stored as
  // signed is accepted here. An unsigned value too big for the first test fails here too, and 3.0
  // is refused because it is a float.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
      value.get<std::int64_t>() <= INT32_MAX) {
    return value.get<std::int64_t>();
  }
  refuse(path, "an unsigned integer");
}

bool as_bool(const nlohmann::json& value, const std::string& path) {
  if (!value.is_boolean()) refuse(path, "a boolean");
  return value.get<bool>();
}

std::string document_uri(const nlohmann::json& params) {
  const nlohmann::json& document = member(params, "textDocument", "params");
  return as_string(member(document, "uri", "params.textDocument"), "params.textDocument.uri");
}

// The line is read before the character, so when both are bad the error names only the line.
Position as_position(const nlohmann::json& value, const std::string& path) {
  Position position;
  position.line = as_unsigned(member(value, "line", path), path + ".line");
  position.character = as_unsigned(member(value, "character", path), path + ".character");
  return position;
}

Position position_param(const nlohmann::json& params) {
  return as_position(member(params, "position", "params"), "params.position");
}

bool is_text(const nlohmann::json& value, std::string_view text) {
  // The type test must come first, since get_ref throws on a value that is not a string.
  return value.is_string() && value.get_ref<const std::string&>() == text;
}
