// Reading message bodies.
#include "server/message_body.h"

namespace {

constexpr const char* kNotJson = "a message that is not JSON";
constexpr const char* kTooDeep = "a message nested more than ";

}  // namespace

// One pass with a counter and no recursion, so the check itself cannot run out of stack. Kinds of
// bracket are not matched against each other; that is left to the parser.
bool nested_deeper_than(std::string_view body, std::size_t deepest) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // an escaped quote does not end the string
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With `deepest` 512 the 513th open bracket answers at once and the rest is not scanned.
      if (++depth > deepest) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket at depth 0 is skipped, since the unsigned count would wrap.
      --depth;
    }
  }
  return false;
}

ParsedBody parse_body(std::string_view body) {
  ParsedBody parsed;
  if (nested_deeper_than(body, kDeepestNesting)) {
    parsed.message = nlohmann::json(nlohmann::json::value_t::discarded);
    parsed.problem = kTooDeep + std::to_string(kDeepestNesting) + " deep";
    return parsed;
  }
  // With exceptions turned off, malformed text comes back as a discarded value instead of a throw.
  parsed.message = nlohmann::json::parse(body, nullptr, false);
  if (parsed.message.is_discarded()) parsed.problem = kNotJson;
  return parsed;
}
