// What a client with full-text sync believes of the language server's open documents, kept
// apart from the server's own code: the fuzzed session's documents must always equal it. A
// notification that is invalid anywhere, a change with any invalid entry among them, changes
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ModelSession {
  bool running = false;  // between initialize and shutdown: only then do notifications count
  bool utf8 = false;     // positions count UTF-8 bytes, not UTF-16 code units
  std::map<std::string, std::string> documents;  // by URI
};

// Where each line of `text` begins: behind a line feed, and behind a carriage return that no
// line feed follows.
std::vector<std::uint32_t> model_line_starts(std::string_view text);

// A uinteger of the protocol: an integer from 0 to 2^31 - 1.
bool is_uinteger(const nlohmann::json& value);

// The byte offset that a Position object names in `text`, or nothing when it is no valid
// Position. A character past its line's end means the end; a line past the last, the text's end;
// a character inside a multi-unit character, that character's start.
std::optional<std::size_t> model_offset(const std::string& text, const nlohmann::json& position,
                                        bool utf8);

// Applies a didOpen, didChange or didClose notification's `params` as the client meant it, all or
// nothing; any other method changes nothing.
void model_notification(ModelSession& model, const std::string& method,
                        const nlohmann::json& params);
