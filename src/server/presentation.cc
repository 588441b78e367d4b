// Document links, folding ranges and semantic tokens.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/answer_json.h"
#include "server/answers.h"
#include "server/file_uri.h"
#include "server/kind_table.h"
#include "server/params.h"
#include "server/requests.h"
#include "server/semantic_tokens.h"
#include "server/targets.h"

using nlohmann::json;

namespace {

constexpr const char* kTokenTypes[] = {"keyword",   "function", "namespace", "variable",
                                       "parameter", "string",   "comment",   "macro"};
// Modifiers travel as a bit set in the legend's order; bit 0 is its first and sole entry,
// "declaration".
constexpr int kDeclarationModifier = 1;

// A stretch of the document in bytes, `end` exclusive; it becomes lines and characters only when
// it is encoded for the client.
struct Token {
  std::uint32_t begin;
  std::uint32_t end;
  TokenType type;
  int modifiers;
};

std::vector<Token> tokens_of(const Document& document, const DocumentModel& model) {
  std::vector<Token> tokens;
  for (const Span& place : model.keyword_spans) {
    if (place.end > place.begin) tokens.push_back({place.begin, place.end, kKeywordToken, 0});
  }
  for (std::uint32_t i : model.by_place) {
    SymbolKind recorded = recorded_kind(model.checked.log.events[i].keyword);
    const Span& place = model.spans[i];
    bool declaring = recorded == SymbolKind::label || recorded == SymbolKind::procedure;
    // A name is shown as what the table holds it for: a called name that a PROCEDURE declares
    // is a procedure.
    const SymbolNode* node = model.names[model.event_names[i]].node;
    SymbolKind kind =
        node != nullptr && recorded != SymbolKind::variable && recorded != SymbolKind::parameter
            ? node->kind
            : recorded;
    tokens.push_back(
        {place.begin, place.end, facts_of(kind).token, declaring ? kDeclarationModifier : 0});
  }
  for (std::int64_t line : model.comment_lines) {
    auto begin = document.lines.starts[line];
    auto end = static_cast<std::uint32_t>(line_content_end(document.text, document.lines, line));
    tokens.push_back({begin, end, kCommentToken, 0});
  }
  // In the order of the text; of tokens that overlap, the one that begins first stays, and a
  // shorter one inside a longer one (a variable in a DOS command) splits nothing: the longer
  // one is cut short before it.
  std::sort(tokens.begin(), tokens.end(), [](const Token& a, const Token& b) {
    if (a.begin != b.begin) return a.begin < b.begin;
    return a.end != b.end ? a.end < b.end : a.modifiers > b.modifiers;
  });
  std::vector<Token> kept;
  for (const Token& token : tokens) {
    if (!kept.empty() && token.begin < kept.back().end) {
      if (token.begin == kept.back().begin) continue;
      kept.back().end = token.begin;
    }
    kept.push_back(token);
  }
  return kept;
}

// Each run of two or more remark lines.
std::vector<FoldingRange> remark_folds(const DocumentModel& model) {
  std::vector<FoldingRange> ranges;
  const std::vector<std::int64_t>& lines = model.comment_lines;
  for (std::size_t first = 0; first < lines.size();) {
    std::size_t last = first;
    while (last + 1 < lines.size() && lines[last + 1] == lines[last] + 1) ++last;
    if (last > first) ranges.push_back({lines[first], lines[last]});
    first = last + 1;
  }
  return ranges;
}

// The names of EXECUTE and TRANSFER that name a project file of the document's folder.
std::vector<DocumentLink> links_of(const Session& session, const Document& document,
                                   const DocumentModel& model, const std::string& uri) {
  std::vector<DocumentLink> links;
  std::optional<std::string> folder = folder_of_document(uri);
  if (!folder) return links;
  for (std::uint32_t i : model.by_place) {
    if (recorded_kind(model.checked.log.events[i].keyword) != SymbolKind::execute) continue;
    std::string as_written(text_of(document, model.spans[i]));
    std::erase(as_written, '\r');
    // A name made of a variable or a parameter is known only when the host runs the line.
    if (as_written.find_first_of("$%") != std::string::npos) continue;
    std::optional<std::string> path = locate_target(*folder, as_written);
    if (!path) continue;
    links.push_back({range_of(session, document, model.spans[i]), uri_of_path(*path)});
  }
  return links;
}

}  // namespace

json semantic_tokens_legend() {
  return {{"tokenTypes", kTokenTypes}, {"tokenModifiers", {"declaration"}}};
}

std::vector<std::int64_t> semantic_tokens(const Session& session, const Document& document,
                                          const DocumentModel& model, std::size_t begin,
                                          std::size_t end) {
  std::vector<std::int64_t> data;
  Position last;
  for (const Token& token : tokens_of(document, model)) {
    // A token that only touches the asked range is left out, while one that lies partly inside is
    // sent whole.
    if (token.end <= begin || token.begin >= end || token.end <= token.begin) continue;
    // A token ends with its line: a name that a lone carriage return splits shows on its first.
    std::int64_t line = line_of_offset(document.lines, token.begin);
    std::size_t line_end = line_content_end(document.text, document.lines, line);
    std::size_t token_end = std::min<std::size_t>(token.end, line_end);
    if (token_end <= token.begin) continue;
    Position start = position_at(document.text, document.lines, token.begin, session.encoding);
    Position stop = position_at(document.text, document.lines, token_end, session.encoding);
    data.push_back(start.line - last.line);
    data.push_back(start.line == last.line ? start.character - last.character : start.character);
    // Both ends stand on one line, so the difference is the length in the session's units: a
    // four-byte character counts 2 in UTF-16 and 4 in UTF-8.
    data.push_back(stop.character - start.character);
    data.push_back(token.type);
    data.push_back(token.modifiers);
    // Updated only for a token that was sent; a skipped one must not move the base, or the client
    // would misplace all that follow.
    last = start;
  }
  return data;
}

json answer_semantic_tokens(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  const DocumentModel& model = model_of(session, document, uri);
  return semantic_tokens_json(semantic_tokens(session, document, model, 0, document.text.size()));
}

json answer_semantic_tokens_range(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  const json& range = member(params, "range", "params");
  Position start = as_position(member(range, "start", "params.range"), "params.range.start");
  Position end = as_position(member(range, "end", "params.range"), "params.range.end");
  const DocumentModel& model = model_of(session, document, uri);
  std::size_t from = offset_at(document.text, document.lines, start, session.encoding);
  std::size_t to = offset_at(document.text, document.lines, end, session.encoding);
  return semantic_tokens_json(semantic_tokens(session, document, model, from, to));
}

json answer_folding_ranges(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  return folding_ranges_json(remark_folds(model_of(session, document, uri)));
}

json answer_document_links(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  const DocumentModel& model = model_of(session, document, uri);
  return document_links_json(links_of(session, document, model, uri));
}
