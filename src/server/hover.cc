// Hover: the name's entry of the report, in words: its kind, its occurrences, the line that
// declares it and the lines it stands on, the list cut after a few.
#include <nlohmann/json.hpp>
#include <string>

#include "server/answers.h"
#include "server/cursor_name.h"
#include "server/requests.h"

using nlohmann::json;

namespace {

constexpr std::size_t kLinesShown = 10;

const char* kind_words(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::procedure:
      return "procedure";
    case SymbolKind::call:
      return "procedure, called but never declared";
    case SymbolKind::label:
      return "label";
    case SymbolKind::jump:
      return "label, jumped to but never declared";
    case SymbolKind::execute:
      return "project file, named by EXECUTE or TRANSFER";
    case SymbolKind::dos_command:
      return "DOS command";
    case SymbolKind::variable:
      return "variable";
    case SymbolKind::parameter:
      return "parameter";
  }
  return "";
}

// The lines (from 1) that the name's recordings stand on, each once.
std::vector<std::int64_t> lines_of(const Document& document, const DocumentModel& model,
                                   std::uint32_t name) {
  std::vector<std::int64_t> lines;
  for (std::uint32_t i : events_of(model, name)) {
    std::int64_t line = line_of_offset(document.lines, model.spans[i].begin) + 1;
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
  text += kind_words(node.kind);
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

}  // namespace

json answer_hover(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  std::size_t offset = offset_param(session, document, params);
  const DocumentModel& model = model_of(session, document, uri);
  std::optional<NameAtCursor> at = name_at(model, offset);
  if (!at || model.names[at->name].node == nullptr) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", hover_text(document, model, at->name)}}},
          {"range", range_json(session, document, model.spans[at->event])}};
}
