// The client's model of the open documents, written from the protocol's rules alone.
#include "session_model.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using nlohmann::json;

namespace {

// The bytes of the UTF-8 character whose lead byte is `lead`; one for a byte that leads none.
std::size_t character_bytes(unsigned char lead) {
  // Continuation bytes (0x80 to 0xbf) and bytes from 0xf8 up fall through to one, so a walk over
  // malformed text still moves forward.
  if (lead >= 0xf0 && lead < 0xf8) return 4;
  if (lead >= 0xe0 && lead < 0xf0) return 3;
  if (lead >= 0xc0 && lead < 0xe0) return 2;
  return 1;
}

// The pointer leads into `object` and holds only as long as that does. A key present with a JSON
// null gives a non-null pointer, which entry_range() relies on.
const json* field(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const std::string* string_field(const json& object, const char* key) {
  const json* value = field(object, key);
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// The range of a change entry, or nothing when the entry has none (a null one counts as none).
struct EntryRange {
  // While this is true, `from` and `to` carry no meaning.
  bool whole = true;
  std::size_t from = 0;
  std::size_t to = 0;
};

// Two kinds of "nothing" are kept apart: an empty optional marks an invalid entry, which makes
// change() drop the whole notification, while a default EntryRange asks for the full text to be
// replaced.
std::optional<EntryRange> entry_range(const std::string& text, const json& entry, bool utf8) {
  const json* range = field(entry, "range");
  if (range == nullptr || range->is_null()) return EntryRange{};
  if (!range->is_object()) return std::nullopt;
  const json* start = field(*range, "start");
  const json* end = field(*range, "end");
  if (start == nullptr || end == nullptr) return std::nullopt;
  std::optional<std::size_t> from = model_offset(text, *start, utf8);
  std::optional<std::size_t> to = model_offset(text, *end, utf8);
  if (!from || !to) return std::nullopt;
  // A range given backwards is taken as the same range forwards.
  return EntryRange{false, std::min(*from, *to), std::max(*from, *to)};
}

void change(ModelSession& model, const json& params) {
  const json* document = field(params, "textDocument");
  const std::string* uri = document != nullptr ? string_field(*document, "uri") : nullptr;
  if (uri == nullptr) return;
  auto open = model.documents.find(*uri);
  const json* entries = field(params, "contentChanges");
  if (open == model.documents.end() || entries == nullptr || !entries->is_array()) return;
  // The edits go to a copy, so a return at a bad entry leaves the stored document untouched.
  std::string text = open->second;
  // Each range is resolved against the text the entries before it left: once "abc" has lost its
  // first character, character 1 is the "c".
  for (const json& entry : *entries) {
    const std::string* replacement = string_field(entry, "text");
    if (!entry.is_object() || replacement == nullptr) return;
    std::optional<EntryRange> range = entry_range(text, entry, model.utf8);
    if (!range) return;
    if (range->whole) {
      text = *replacement;
    } else {
      // Both offsets lie within the text and are in order, so replace() cannot throw; equal ones
      // insert.
      text.replace(range->from, range->to - range->from, *replacement);
    }
  }
  open->second = std::move(text);
}

}  // namespace

std::vector<std::uint32_t> model_line_starts(std::string_view text) {
  // Even an empty text has one line, at 0.
  std::vector<std::uint32_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair counts once, at its line feed: "a\r\nb\r" gives 0, 3 and 5.
    bool line_end =
        text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    if (line_end) starts.push_back(static_cast<std::uint32_t>(i + 1));
  }
  return starts;
}

bool is_uinteger(const json& value) {
  // Unsigned values are compared as such first, since one above the signed 64-bit range would turn
  // negative in the branch below. Floating-point numbers are refused, even whole ones.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= INT32_MAX;
  if (value.is_number_integer()) {
    return value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= INT32_MAX;
  }
  return false;
}

std::optional<std::size_t> model_offset(const std::string& text, const json& position, bool utf8) {
  const json* line = field(position, "line");
  const json* character = field(position, "character");
  if (line == nullptr || character == nullptr || !is_uinteger(*line) || !is_uinteger(*character)) {
    return std::nullopt;
  }
  std::vector<std::uint32_t> starts = model_line_starts(text);
  auto line_number = line->get<std::size_t>();
  if (line_number >= starts.size()) return text.size();
  std::size_t at = starts[line_number];
  std::size_t end = text.size();
  // The line's terminator is cut off, be it LF, CR LF or CR, so no character lands behind it. The
  // test against `at` keeps an empty first line from reading before the text.
  if (line_number + 1 < starts.size()) {
    end = starts[line_number + 1];
    if (text[end - 1] == '\n') --end;
    if (end > at && text[end - 1] == '\r') --end;
  }
  auto wanted = character->get<std::size_t>();
  for (std::size_t units = 0; at < end && units < wanted;) {
    // A character cut short by the line's end counts only the bytes that are there, so `at` never
    // passes `end`.
    std::size_t bytes = std::min(character_bytes(static_cast<unsigned char>(text[at])), end - at);
    std::size_t width = utf8 ? bytes : bytes == 4 ? 2 : 1;
    // In UTF-16, with "a", a four-byte character and "b", character 2 would split the pair (1 + 2
    // > 2), so the offset stays 1; character 3 gives 5.
    if (units + width > wanted) break;
    units += width;
    at += bytes;
  }
  return at;
}

void model_notification(ModelSession& model, const std::string& method, const json& params) {
  if (!model.running) return;
  if (method == "textDocument/didChange") {
    change(model, params);
    return;
  }
  const json* document = field(params, "textDocument");
  const std::string* uri = document != nullptr ? string_field(*document, "uri") : nullptr;
  if (uri == nullptr) return;
  if (method == "textDocument/didOpen") {
    // Opening a URI that is already open replaces its text.
    if (const std::string* text = string_field(*document, "text")) model.documents[*uri] = *text;
  } else if (method == "textDocument/didClose") {
    model.documents.erase(*uri);
  }
}
