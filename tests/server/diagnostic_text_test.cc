// Tests of the publishDiagnostics notification written as text: byte for byte what
// nlohmann-json's dump of the same message, as send_message writes it, gives.
#include "server/diagnostic_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Compares the hand-written notification text with a reference built through nlohmann-json. One
// test varies the strings that need escaping or repair, the other the members, numbers and count
// of the items. Both sides get the same items, URI and version, so a change to diagnostics_json
// changes what the text writer has to produce.
std::string dumped(const std::vector<DiagnosticItem>& items, const std::string& uri,
                   std::int64_t version) {
  // json keeps an object's members sorted by name, so the order written here does not matter: the
  // text has diagnostics, uri and version inside params, and the writer must follow that order.
  json message = {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/publishDiagnostics"},
      {"params",
       {{"uri", uri}, {"version", version}, {"diagnostics", diagnostics_json(items, uri)}}}};
  // Compact, with UTF-8 left unescaped. The replace handler puts U+FFFD where bytes are not valid
  // UTF-8; the default handler would throw on the stray bytes below.
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

DiagnosticItem item_saying(std::string message) {
  DiagnosticItem item;
  item.range = {{3, 7}, {3, 12}};
  item.severity = 2;
  item.code = "TSV102";
  item.message = std::move(message);
  return item;
}

TEST(DiagnosticText, IsTheDumpOfTheSameMessage) {
  struct Case {
    const char* what;
    // A string with a zero byte needs its length given, or it would end there: "CALL A\0B" is 8
    // bytes, not 6.
    std::string message;
    std::string uri;
  } cases[] = {
      {"plain text", "JUMP B: no LABEL declares B", "file:///work/A.PRJ"},
      {"quotes and backslashes", "CALL \"A\\B\": no PROCEDURE declares it", "file:///a%20b.PRJ"},
      {"control bytes, a tab and DEL", std::string("JUMP \x01\x1F\t\b\f\r\n\x7F", 13),
       "untitled:1"},
      {"UTF-8", "LABEL \xC3\x84RGER \xE2\x82\xAC \xF0\x9F\x98\x80", "file:///\xC3\xA4.PRJ"},
      {"a character cut short and stray bytes", "JUMP \xC3 and \xFF\xFE, \xE2\x82",
       "untitled:\xC3"},
      {"a zero byte", std::string("CALL A\0B", 8), "untitled:x"},
      {"empty", "", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    std::vector<DiagnosticItem> items{item_saying(row.message)};
    EXPECT_EQ(publish_diagnostics_text(items, row.uri, 7), dumped(items, row.uri, 7));
  }
}

TEST(DiagnosticText, WritesEveryMemberOfEveryKindOfItem) {
  DiagnosticItem related = item_saying("LABEL A: A is already declared on line 1");
  related.code = "TSV104";
  related.has_related = true;
  related.related_range = {{0, 6}, {0, 7}};
  related.related_message = "first declared here";
  DiagnosticItem note = item_saying("LABEL A: no JUMP goes to A");
  note.severity = 3;
  // The end column is 2^31, one more than a signed 32-bit integer holds, so a narrower conversion
  // in the writer would show.
  note.range = {{123456789, 0}, {123456789, 2147483648}};
  DiagnosticItem declarations_error;  // no code, at the start of the document
  declarations_error.severity = 1;
  declarations_error.message = "tessavor.decl:2: unknown entry";
  struct Case {
    const char* what;
    std::vector<DiagnosticItem> items;
    // The last case's 99999999999 needs more than 32 bits.
    std::int64_t version;
  } cases[] = {
      {"no items", {}, 0},
      {"an item with an earlier place", {related}, 12},
      {"a note at large positions, a negative version", {note}, -5},
      {"a declarations file's error", {declarations_error}, 1},
      {"several", {related, note, declarations_error, related}, 99999999999},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(publish_diagnostics_text(row.items, "file:///W/A.PRJ", row.version),
              dumped(row.items, "file:///W/A.PRJ", row.version));
  }
}

}  // namespace
