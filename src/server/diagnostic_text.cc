// The diagnostics' JSON. A json object keeps its members in the order of their names, so the
// text is written in that order too.
#include "server/diagnostic_text.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/answer_json.h"
#include "server/answers.h"

using nlohmann::json;

namespace {

constexpr const char* kSource = "tessavor";

void put_number(std::string& out, std::int64_t value) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// Printable ASCII but for the quote and the backslash stands as it is; anything else is left to
// the library, which escapes it and replaces what is no UTF-8 exactly as the rest of the
// server's messages are written.
void put_string(std::string& out, std::string_view text) {
  bool plain = true;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (!plain) {
    out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void put_position(std::string& out, Position position) {
  out += "{\"character\":";
  put_number(out, position.character);
  out += ",\"line\":";
  put_number(out, position.line);
  out += '}';
}

void put_range(std::string& out, const Range& range) {
  out += "{\"end\":";
  put_position(out, range.end);
  out += ",\"start\":";
  put_position(out, range.start);
  out += '}';
}

void put_item(std::string& out, const DiagnosticItem& item, const std::string& uri) {
  out += '{';
  if (!item.code.empty()) {
    out += "\"code\":";
    put_string(out, item.code);
    out += ',';
  }
  out += "\"message\":";
  put_string(out, item.message);
  out += ",\"range\":";
  put_range(out, item.range);
  if (item.has_related) {
    out += ",\"relatedInformation\":[{\"location\":{\"range\":";
    put_range(out, item.related_range);
    out += ",\"uri\":";
    put_string(out, item.related_uri.empty() ? uri : item.related_uri);
    out += "},\"message\":";
    put_string(out, item.related_message);
    out += "}]";
  }
  out += ",\"severity\":";
  put_number(out, item.severity);
  out += ",\"source\":\"";
  out += kSource;
  out += "\"}";
}

}  // namespace

json diagnostics_json(const std::vector<DiagnosticItem>& items, const std::string& uri) {
  json array = json::array();
  for (const DiagnosticItem& item : items) {
    json entry = {{"range", range_json(item.range)},
                  {"severity", item.severity},
                  {"source", kSource},
                  {"message", item.message}};
    if (!item.code.empty()) entry["code"] = item.code;
    if (item.has_related) {
      entry["relatedInformation"] = {
          {{"location", location_json(item.related_uri.empty() ? uri : item.related_uri,
                                      range_json(item.related_range))},
           {"message", item.related_message}}};
    }
    array.push_back(std::move(entry));
  }
  return array;
}

std::string publish_diagnostics_text(const std::vector<DiagnosticItem>& items,
                                     const std::string& uri, std::int64_t version) {
  std::string out = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",";
  out += "\"params\":{\"diagnostics\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    put_item(out, items[i], uri);
  }
  out += "],\"uri\":";
  put_string(out, uri);
  out += ",\"version\":";
  put_number(out, version);
  out += "}}";
  return out;
}
