// A message's body read as JSON. A value nested past a sane depth is refused before it is parsed,
// so that no message can make the server's recursive walks (a dump, a comparison) exhaust the
// stack.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The deepest nesting of arrays and objects a message may have; the protocol's own messages
// stay below ten.
inline constexpr std::size_t kDeepestNesting = 512;

struct ParsedBody {
  nlohmann::json message;  // discarded when `problem` is set
  std::string problem;     // for the log and the ParseError's message; empty when parsed
};

// True when `body` opens more than `deepest` arrays and objects inside one another, strings
// passed over.
bool nested_deeper_than(std::string_view body, std::size_t deepest);

// Parses `body`, refusing one that is no JSON or is nested deeper than kDeepestNesting.
ParsedBody parse_body(std::string_view body);
