// Hover: the name's entry of the report, in words: its kind, its occurrences, the line that
// declares it and the lines it stands on, the list cut after a few.
#include <nlohmann/json.hpp>
#include <string>

#include "server/answer_json.h"
#include "server/answers.h"
#include "server/cursor_request.h"
#include "server/kind_table.h"
#include "server/requests.h"

using nlohmann::json;

namespace {

// Answers a hover with Markdown about the name under the cursor. The request's place becomes a
// byte offset, the document's model gives the event there, and that event leads to the name and
// its symbol node. The text is put together from the node's kind, count and declaration and from
// the places of the name's events, while the range sent back covers just the event under the
// cursor.
constexpr std::size_t kLinesShown = 10;

// The lines (from 1) that the name's recordings stand on, each once.
std::vector<std::int64_t> lines_of(const Document& document, const DocumentModel& model,
                                   std::uint32_t name) {
  std::vector<std::int64_t> lines;
  for (std::uint32_t i : events_of(model, name)) {
    std::int64_t line = line_of_offset(document.lines, model.spans[i].begin) + 1;
    // The events come in document order, so comparing with the last line is enough to drop
    // repeats: 3, 3, 7 gives 3, 7.
    if (lines.empty() || lines.back() != line) lines.push_back(line);
  }
  return lines;
}

std::string hover_text(const Document& document, const DocumentModel& model, std::uint32_t name) {
  const SymbolNode& node = *model.names[name].node;
  std::string text = "**";
  for (char c : model.names[name].text) {
    if (c == '*' || c == '_' || c == '`' || c == '\\' || c == '[' || c == ']') text += '\\';
    text += c;
  }
  text += "**: ";
  text += facts_of(node.kind).hover_words;
  text += ", " + std::to_string(node.occurrences) +
          (node.occurrences == 1 ? " occurrence" : " occurrences");
  if (node.declared_line != 0) {
    text += "\n\ndeclared on line " +
            std::to_string(editor_line_of_feed_line(model, document.lines, node.declared_line) + 1);
  }
  std::vector<std::int64_t> lines = lines_of(document, model, name);
  text += lines.size() == 1 ? "\n\non line " : "\n\non lines ";
  for (std::size_t i = 0; i < lines.size() && i < kLinesShown; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(lines[i]);
  }
  if (lines.size() > kLinesShown) {
    text += " and " + std::to_string(lines.size() - kLinesShown) + " more";
  }
  return text;
}

// The hover of the name at the cursor; nothing where no name of the table stands.
std::optional<HoverText> hover_of(const Session& session, const CursorRequest& request) {
  const DocumentModel& model = *request.model;
  if (!request.name || model.names[request.name->name].node == nullptr) return std::nullopt;
  return HoverText{hover_text(*request.document, model, request.name->name),
                   range_of(session, *request.document, model.spans[request.name->event])};
}

}  // namespace

json answer_hover(Session& session, const json& params) {
  return hover_json(hover_of(session, cursor_request(session, params)));
}
