// Completion: what may stand at the cursor, from what stands before it on the line. Label names
// after JUMP, procedure names after CALL, variable names in a "$" word, the project files of the
// folder after EXECUTE and TRANSFER, and the keywords at the start of a line. A keyword behind a
// guard keyword is no keyword, so nothing is offered behind one.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "analysis/text_search.h"
#include "server/answer_json.h"
#include "server/answers.h"
#include "server/cursor_request.h"
#include "server/kind_table.h"
#include "server/requests.h"
#include "server/targets.h"
#include "server/workspace_index.h"

using nlohmann::json;

namespace {

constexpr int kKeywordItem = 14;

// The statement keywords and the host's statements, offered at the start of a line.
constexpr const char* kKeywords[] = {"LABEL",    "JUMP",    "PROCEDURE", "CALL", "EXECUTE",
                                     "TRANSFER", "COMMAND", "COMMENT",   "MENU", "ASK",
                                     "MESSAGE",  "INPUT",   "WAIT",      "BEEP"};

std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return upper;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The name that only the word being typed gives is no name to offer: JUMP T records T.
std::int64_t typed_name(const DocumentModel& model, std::size_t offset) {
  std::int64_t at = event_at(model, offset);
  if (at < 0 || model.spans[at].end != offset) return -1;
  std::uint32_t name = model.event_names[at];
  return model.names[name].count == 1 ? name : -1;
}

void add_names(const DocumentModel& model, std::initializer_list<SymbolKind> kinds,
               std::int64_t typed, const Range& range, std::vector<CompletionItem>& items) {
  for (std::size_t name = 0; name < model.names.size(); ++name) {
    if (static_cast<std::int64_t>(name) == typed) continue;
    const SymbolNode* node = model.names[name].node;
    if (node == nullptr || std::find(kinds.begin(), kinds.end(), node->kind) == kinds.end()) {
      continue;
    }
    items.push_back(
        {std::string(model.names[name].text), facts_of(node->kind).completion_item, range});
  }
}

void add_project_files(const std::string& uri, const Range& range,
                       std::vector<CompletionItem>& items) {
  std::optional<std::string> folder = folder_of_document(uri);
  if (!folder) return;
  std::set<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder->empty() ? "." : *folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    if (is_project_file_name(name)) names.insert(name);
  }
  int kind = facts_of(SymbolKind::execute).completion_item;
  for (const std::string& name : names) items.push_back({name, kind, range});
}

std::vector<CompletionItem> completions_at(const Session& session, const CursorRequest& request) {
  const Document& document = *request.document;
  const DocumentModel& model = *request.model;
  std::size_t offset = request.offset;
  std::int64_t line = line_of_offset(document.lines, offset);
  std::string_view before =
      std::string_view(document.text)
          .substr(document.lines.starts[line], offset - document.lines.starts[line]);
  // The word being typed, replaced by the item chosen.
  std::size_t word = before.size();
  while (word > 0 && !is_white_space(static_cast<unsigned char>(before[word - 1]))) --word;
  Range range = range_of(session, document,
                         {static_cast<std::uint32_t>(document.lines.starts[line] + word),
                          static_cast<std::uint32_t>(offset)});
  std::string head = upper_cased(before.substr(0, word));
  std::size_t start = 0;
  while (start < head.size() && is_white_space(static_cast<unsigned char>(head[start]))) ++start;
  head.erase(0, start);
  std::vector<CompletionItem> items;
  if (!head.empty() && head[0] == '\'') return items;  // a remark
  std::int64_t typed = typed_name(model, offset);
  auto behind = [&](const char* keyword) {
    if (!ends_with(head, keyword)) return false;
    return is_guarded(head.c_str(), static_cast<int>(head.size() - std::strlen(keyword))) == 0;
  };
  if (word < before.size() && before[word] == '$') {
    // The scan leaves a line's variables alone when a guard keyword stands before its first "$".
    std::size_t first = head.find('$');
    int limit = static_cast<int>(first == std::string::npos ? head.size() : first);
    if (is_guarded(head.c_str(), limit) == 0) {
      add_names(model, {SymbolKind::variable}, typed, range, items);
    }
  } else if (head.empty()) {
    for (const char* keyword : kKeywords) items.push_back({keyword, kKeywordItem, range});
  } else if (behind("JUMP ")) {
    add_names(model, {SymbolKind::label, SymbolKind::jump}, typed, range, items);
  } else if (behind("CALL ")) {
    add_names(model, {SymbolKind::procedure, SymbolKind::call}, typed, range, items);
  } else if (behind("EXECUTE ") || behind("TRANSFER ")) {
    add_project_files(request.uri, range, items);
  }
  return items;
}

}  // namespace

json answer_completion(Session& session, const json& params) {
  return completion_items_json(completions_at(session, cursor_request(session, params)));
}
