// Tests of the analysis after an edit: reading again only the lines an edit touched must give
// exactly the model and the diagnostics that an analysis of the whole new text gives.
#include "server/reanalysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "server/diagnostics.h"
#include "server/server_harness.h"

namespace {

using nlohmann::json;

const char* const kUri = "untitled:EDITED.PRJ";

std::string span_text(const Span& span) {
  return std::to_string(span.begin) + "-" + std::to_string(span.end);
}

// Every record of a model, one per line, so that a difference shows where it is.
std::string described(const DocumentModel& model) {
  std::ostringstream out;
  const CheckedFile& checked = model.checked;
  out << "bom " << checked.byte_order_mark << " bytes " << model.text_bytes << " editor lines "
      << model.editor_lines << " ctrl-z " << model.ends_at_control_z << "\n";
  for (std::size_t i = 0; i < checked.log.events.size(); ++i) {
    const StatementEvent& event = checked.log.events[i];
    out << "event " << i << ": line " << event.line << " '" << event_name(checked.log, event)
        << "' at " << event.name_start << " column " << event.column << " keyword "
        << static_cast<int>(event.keyword) << " named " << event.named << " place "
        << checked.columns[i] << " span " << span_text(model.spans[i]) << " keyword span "
        << span_text(model.keyword_spans[i]) << " name " << model.event_names[i] << "\n";
  }
  out << "names '" << checked.log.names << "'\n";
  for (const auto& [event, written] : checked.written_names) {
    out << "written " << event << " '" << written << "'\n";
  }
  for (const Suppression& entry : checked.suppressions) {
    out << "suppression '" << entry.code << "' " << entry.line << ":" << entry.column << " for "
        << entry.target_line << " whole " << entry.whole_file << "\n";
  }
  for (std::size_t i : checked.waiting_suppressions) out << "waiting " << i << "\n";
  for (std::uint32_t start : model.feed_lines) out << "feed line " << start << "\n";
  for (std::int64_t line : model.comment_lines) out << "remark " << line << "\n";
  for (const NameEntry& entry : model.names) {
    out << "name '" << entry.text << "' from " << entry.first << " count " << entry.count;
    if (entry.node != nullptr) {
      out << " kind " << static_cast<int>(entry.node->kind) << " occurrences "
          << entry.node->occurrences << " declared " << entry.node->declared_line;
    }
    out << "\n";
  }
  for (std::uint32_t event : model.by_name) out << "by name " << event << "\n";
  for (std::uint32_t event : model.by_place) out << "by place " << event << "\n";
  return out.str();
}

// One didChange of one edit: the range from line:character to line:character (of a text of
// single bytes, so that the positions are bytes) replaced by `text`.
struct Edit {
  int start_line;
  int start_character;
  int end_line;
  int end_character;
  std::string text;
};

json change_of(const Edit& edit) {
  return {
      {"range", range(edit.start_line, edit.start_character, edit.end_line, edit.end_character)},
      {"text", edit.text}};
}

json diagnostics_of_text(const std::string& text) {
  TestSession fresh;
  fresh.initialize();
  fresh.open(kUri, text);
  return diagnostics_of(fresh.session, fresh.session.documents.at(kUri), kUri);
}

TEST(Reanalysis, GivesWhatAFreshAnalysisOfTheNewTextGives) {
  const std::string long_line = "   $A = $B " + std::string(300, 'X') + " CALL P $C\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<Edit>> changes;  // each a didChange, analysed after it
  } cases[] = {
      {"lines inserted and deleted",
       "LABEL A\nJUMP A\nCALL P\nPROCEDURE P\n' a remark\n",
       {{{1, 0, 1, 0, "JUMP B\nLABEL B\n"}}, {{1, 0, 3, 0, ""}}, {{0, 0, 4, 0, ""}}}},
      {"a name changed by one byte",
       "LABEL L5\nJUMP L5\nJUMP L5\n",
       {{{0, 7, 0, 8, ""}}, {{0, 7, 0, 7, "5"}}, {{2, 7, 2, 7, "6"}}}},
      {"a last line that becomes a remark and then no longer is",
       "LABEL A\nJUMP A\nCOMMEN",
       {{{2, 6, 2, 6, "T"}}, {{2, 7, 2, 7, "\n"}}, {{3, 0, 3, 0, "COMMENT"}}, {{2, 0, 3, 0, ""}}}},
      {"a suppression's statement line moved, removed and given back",
       "' tessavor disable=TSV102\nJUMP NOWHERE\nJUMP ELSEWHERE\n",
       {{{1, 0, 1, 0, "\n' a remark\n"}},
        {{1, 0, 4, 0, ""}},
        {{0, 0, 0, 0, "JUMP FIRST\n"}},
        {{2, 0, 3, 0, ""}},
        {{2, 0, 2, 0, "JUMP BACK\n"}}}},
      {"a suppression that waits to the end of the text",
       "JUMP A\n' tessavor disable=TSV102\n' tessavor disable=TSV301\n",
       {{{3, 0, 3, 0, "JUMP B\n"}}, {{1, 0, 2, 0, ""}}, {{2, 0, 3, 0, ""}}}},
      {"a file-wide suppression added and removed",
       "JUMP A\nJUMP B\n",
       {{{1, 0, 1, 0, "' tessavor disable-file=TSV102\n"}}, {{1, 0, 2, 0, ""}}}},
      {"an edit inside a line longer than 254 bytes",
       "LABEL A\n" + long_line + "JUMP A\n",
       {{{1, 100, 1, 100, "CALL Q "}},
        {{1, 250, 1, 260, ""}},
        {{1, 252, 1, 252, "$D $E"}},
        {{1, 2, 1, 300, ""}}}},
      {"carriage returns",
       "LABEL A\r\nJUMP A\r\nCALL\rP\r\n' a remark\r\n",
       {{{1, 4, 1, 4, "\r"}},
        {{0, 7, 0, 8, ""}},
        {{0, 7, 0, 7, "\r\n\r"}},
        {{2, 0, 2, 0, "JUMP B\r"}}}},
      {"edits at the first and the last line",
       "JUMP A\nLABEL A",
       {{{0, 0, 0, 0, "\xEF\xBB\xBF"}},
        {{0, 0, 0, 3, ""}},
        {{1, 7, 1, 7, "\nJUMP B"}},
        {{2, 6, 2, 6, "\n"}},
        {{0, 0, 0, 0, "LABEL B\n"}}}},
      {"an edit that joins two lines and one that splits them",
       "CALL P\nPROCEDURE P\nJUMP X\n",
       {{{0, 6, 1, 0, " "}}, {{0, 6, 0, 7, "\n"}}, {{1, 11, 2, 0, ""}}}},
      {"a Ctrl-Z put in and taken out",
       "LABEL A\nJUMP A\nJUMP B\n",
       {{{1, 0, 1, 0, "\x1A"}}, {{1, 0, 1, 1, ""}}, {{2, 5, 2, 5, "C"}}}},
      {"several edits in one change",
       "LABEL A\nJUMP A\nCALL P\nPROCEDURE Q\n",
       {{{3, 10, 3, 11, "P"}, {0, 0, 0, 0, "JUMP Z\n"}, {2, 0, 2, 4, "LABEL"}}}},
      {"the whole text deleted and written again",
       "LABEL A\nJUMP A\n",
       {{{0, 0, 2, 0, ""}}, {{0, 0, 0, 0, "PROCEDURE P\nCALL P\n"}}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    TestSession edited;
    edited.initialize();
    edited.open(kUri, row.text);
    Document& document = edited.session.documents.at(kUri);
    diagnostics_of(edited.session, document, kUri);
    int version = 1;
    for (const std::vector<Edit>& change : row.changes) {
      // The model is changed in place, not made anew, unless a Ctrl-Z ends the data.
      // (A weak pointer holds its storage, so that a new model cannot take the old one's address.)
      std::weak_ptr<DocumentModel> before = document.model;
      bool had_control_z = document.text.find('\x1A') != std::string::npos;
      json entries = json::array();
      for (const Edit& edit : change) entries.push_back(change_of(edit));
      edited.notify(
          "textDocument/didChange",
          {{"textDocument", {{"uri", kUri}, {"version", ++version}}}, {"contentChanges", entries}});
      SCOPED_TRACE(json(document.text).dump());
      json diagnostics = diagnostics_of(edited.session, document, kUri);
      ASSERT_NE(document.model, nullptr);
      bool has_control_z = document.text.find('\x1A') != std::string::npos;
      EXPECT_EQ(document.model == before.lock(), !had_control_z && !has_control_z);
      EXPECT_EQ(described(*document.model),
                described(*analyse_document(document.text, index_lines(document.text),
                                            document.model->checked.path, {})));
      EXPECT_EQ(diagnostics.dump(), diagnostics_of_text(document.text).dump());
    }
  }
}

}  // namespace
