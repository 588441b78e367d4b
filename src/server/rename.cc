// Rename of a label, a procedure or a variable. The edit touches exactly the places where the
// analysis recorded the name, so never a remark or text behind a guard keyword; and before it is
// given, the renamed document is analysed again: it must record the new name at exactly those
// places and every other name as before, or the rename is refused, since the new name would be
// read otherwise (cut short, glued to a keyword, or changing how its line reads).
#include <algorithm>
#include <nlohmann/json.hpp>

#include "analysis/text_search.h"
#include "platform/file_names.h"
#include "server/answer_json.h"
#include "server/answers.h"
#include "server/cursor_request.h"
#include "server/kind_table.h"
#include "server/params.h"
#include "server/program_navigation.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/server_program.h"

using nlohmann::json;

namespace {

[[noreturn]] void refuse(const std::string& why) {
  throw ProtocolError{error_code::kRequestFailed, why};
}

// The name under the cursor, when it may be renamed; refuses otherwise.
NameAtCursor renamable_name(const CursorRequest& request) {
  if (!request.name) refuse("there is no name here to rename");
  const SymbolNode* node = request.model->names[request.name->name].node;
  if (node == nullptr || !facts_of(node->kind).renamable) {
    refuse(std::string("only a label, a procedure or a variable can be renamed; this is ") +
           (node == nullptr ? "nothing" : facts_of(node->kind).noun));
  }
  return *request.name;
}

std::string upper_cased(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return text;
}

// What the new name must be to be read as one word of its kind.
void check_new_name(const std::string& name, SymbolKind kind) {
  if (name.empty()) refuse("the new name is empty");
  if (name.size() > 254) refuse("the new name is longer than a line can hold");
  for (char c : name) {
    if (c == '\0' || c == '\x1a' || is_white_space(static_cast<unsigned char>(c))) {
      refuse("the new name would not be read as one word: it holds white space or a control byte");
    }
  }
  if (kind == SymbolKind::variable && name[0] != '$') refuse("a variable's name begins with $");
}

// The renamed text, and where each renamed place stands in it.
struct Renamed {
  std::string text;
  std::vector<Span> places;
};

Renamed renamed_text(const std::string& text, const std::vector<Span>& places,
                     const std::string& name) {
  Renamed renamed;
  std::size_t from = 0;
  for (const Span& place : places) {
    renamed.text.append(text, from, place.begin - from);
    auto begin = static_cast<std::uint32_t>(renamed.text.size());
    renamed.text += name;
    renamed.places.push_back({begin, static_cast<std::uint32_t>(renamed.text.size())});
    from = place.end;
  }
  renamed.text.append(text, from, std::string::npos);
  return renamed;
}

// Where offsets of the old text stand in the renamed one.
struct Shifts {
  const std::vector<Span>& old_places;  // sorted, apart
  const std::vector<Span>& new_places;
  std::vector<std::int64_t> after;  // the shift behind each renamed place
};

Shifts shifts_of(const std::vector<Span>& old_places, const std::vector<Span>& new_places) {
  Shifts shifts{old_places, new_places, {}};
  std::int64_t shift = 0;
  for (std::size_t i = 0; i < old_places.size(); ++i) {
    shift += static_cast<std::int64_t>(new_places[i].end - new_places[i].begin) -
             static_cast<std::int64_t>(old_places[i].end - old_places[i].begin);
    shifts.after.push_back(shift);
  }
  return shifts;
}

// The place in the renamed text of a place of the old one: a renamed place becomes its new
// place, any other moves by the renamed places before it.
Span moved(const Shifts& shifts, Span place) {
  auto by_begin = [](const Span& a, const Span& b) { return a.begin < b.begin; };
  auto at = std::lower_bound(shifts.old_places.begin(), shifts.old_places.end(), place, by_begin);
  if (at != shifts.old_places.end() && at->begin == place.begin && at->end == place.end) {
    return shifts.new_places[static_cast<std::size_t>(at - shifts.old_places.begin())];
  }
  auto move = [&](std::uint32_t offset) {
    auto behind = std::upper_bound(shifts.old_places.begin(), shifts.old_places.end(), offset,
                                   [](std::uint32_t o, const Span& p) { return o < p.end; });
    std::size_t count = static_cast<std::size_t>(behind - shifts.old_places.begin());
    std::int64_t shift = count == 0 ? 0 : shifts.after[count - 1];
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(offset) + shift);
  };
  return {move(place.begin), move(place.end)};
}

// Refuses unless every place spells `name` in the text the edits apply to: a model of an older
// text would put them over other words. The line reader drops carriage returns, so a name may
// stand across one.
void check_places_spell(const Document& document, const std::vector<Span>& places,
                        std::string_view name) {
  for (const Span& place : places) {
    std::string spelled;
    if (place.end <= document.text.size()) {
      for (char c : text_of(document, place)) {
        if (c != '\r') spelled += c;
      }
    }
    if (upper_cased(spelled) != name) {
      throw ProtocolError{error_code::kContentModified, "the document changed"};
    }
  }
}

// Refuses unless `after` records what `before` did, the renamed name as the new one.
void check_same_reading(const DocumentModel& before, const DocumentModel& after,
                        std::uint32_t old_name, const std::string& new_name, const Shifts& shifts) {
  const char* changed = "the new name would change how the lines that hold it are read";
  const auto& was_events = before.checked.log.events;
  const auto& is_events = after.checked.log.events;
  if (was_events.size() != is_events.size()) refuse(changed);
  for (std::size_t i = 0; i < was_events.size(); ++i) {
    const StatementEvent& was = was_events[i];
    const StatementEvent& is = is_events[i];
    if (is.keyword != was.keyword || is.named != was.named) refuse(changed);
    if (was.named) {
      bool renamed = before.event_names[i] == old_name;
      std::string_view expected =
          renamed ? std::string_view(new_name) : event_name(before.checked.log, was);
      if (event_name(after.checked.log, is) != expected) {
        if (!renamed) refuse("the new name would also change " + std::string(expected));
        refuse(changed);
      }
    }
    Span want = moved(shifts, before.spans[i]);
    if (after.spans[i].begin != want.begin || after.spans[i].end != want.end) refuse(changed);
  }
}

RenamePlace rename_place_of(const Session& session, const CursorRequest& request) {
  Span place = request.model->spans[renamable_name(request).event];
  return {range_of(session, *request.document, place),
          std::string(text_of(*request.document, place))};
}

// The places of the renamed name in document order; refuses where two of them overlap.
std::vector<Span> places_to_rename(const DocumentModel& model, std::uint32_t name) {
  std::vector<Span> places = spans_of(model, name, true);
  std::sort(places.begin(), places.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (std::size_t i = 1; i < places.size(); ++i) {
    if (places[i].begin < places[i - 1].end) refuse("the name overlaps itself");
  }
  return places;
}

// One file a rename edits: its document, its analysis and the name's index there.
struct RenamedFile {
  std::string uri;
  const Document* document = nullptr;
  const DocumentModel* model = nullptr;
  std::uint32_t name = 0;
  std::optional<std::int64_t> version;  // of an open document
};

// Refuses unless the renamed text reads as the old one, the name renamed.
void check_renamed_reading(Session& session, const RenamedFile& file,
                           const std::vector<Span>& places, const std::string& new_name,
                           const std::string& recorded) {
  Renamed renamed = renamed_text(file.document->text, places, new_name);
  LineIndex lines = index_lines(renamed.text);
  std::shared_ptr<const DocumentModel> after = analyse_document(
      renamed.text, lines, file.model->checked.path,
      [&] { return session.hooks.superseded && session.hooks.superseded(file.uri); });
  if (after == nullptr) throw ProtocolError{error_code::kContentModified, "the document changed"};
  check_same_reading(*file.model, *after, file.name, recorded, shifts_of(places, renamed.places));
}

// The edits of one file, once its renamed text is known to read as the old one.
DocumentEdits renamed_file_edits(Session& session, const RenamedFile& file,
                                 const std::string& new_name, const std::string& recorded) {
  std::vector<Span> places = places_to_rename(*file.model, file.name);
  check_places_spell(*file.document, places, file.model->names[file.name].text);
  check_renamed_reading(session, file, places, new_name, recorded);
  DocumentEdits edits{file.uri, {}, file.version};
  for (const Span& place : places) {
    edits.edits.push_back({range_of(session, *file.document, place), new_name});
  }
  return edits;
}

// True when a CALL or a PROCEDURE records the name in the file: a file that has it only as a
// label or a variable keeps its own.
bool calls_or_declares(const DocumentModel& model, std::uint32_t name) {
  for (std::uint32_t event : events_of(model, name)) {
    StatementKeyword keyword = model.checked.log.events[event].keyword;
    if (keyword == StatementKeyword::call || keyword == StatementKeyword::procedure) return true;
  }
  return false;
}

// The files of the program that hold the procedure's name; refuses when the new name is
// recorded in any of them already.
std::vector<RenamedFile> program_files_to_rename(const Session& session,
                                                 const ServerProgram& program,
                                                 std::string_view old_name,
                                                 const std::string& recorded) {
  std::vector<RenamedFile> files;
  for (const ProgramSource& source : program.sources) {
    const DocumentModel& model = *source.model;
    std::uint32_t clash = name_in(model, recorded);
    if (clash != kUnnamed) {
      refuse(recorded + " is already " + facts_of(model.names[clash].node->kind).noun + " in " +
             source.path.substr(final_component_start(source.path)));
    }
    std::uint32_t found = name_in(model, old_name);
    if (found == kUnnamed || !calls_or_declares(model, found)) continue;
    const Document& document = source_document(session, source);
    std::optional<std::int64_t> version;
    if (source.open) version = document.version;
    files.push_back({source.uri, &document, &model, found, version});
  }
  return files;
}

WorkspaceEdit rename_of(Session& session, const CursorRequest& request,
                        const std::string& new_name) {
  const DocumentModel& model = *request.model;
  NameAtCursor at = renamable_name(request);
  check_new_name(new_name, model.names[at.name].node->kind);
  std::string recorded = upper_cased(new_name);
  if (recorded == model.names[at.name].text) return {};
  std::uint32_t index = kNotInProgram;
  ServerProgram* program =
      names_procedure(request) ? program_of_document(session, request.uri, index) : nullptr;
  // A procedure is the program's: every file that names it is renamed, or none.
  std::vector<RenamedFile> files;
  if (program != nullptr) {
    files = program_files_to_rename(session, *program, model.names[at.name].text, recorded);
  } else {
    std::uint32_t clash = name_in(model, recorded);
    if (clash != kUnnamed) {
      refuse(recorded + " is already " + facts_of(model.names[clash].node->kind).noun +
             " in this file");
    }
    files.push_back({request.uri, request.document, &model, at.name, request.document->version});
  }
  WorkspaceEdit edit;
  for (const RenamedFile& file : files) {
    edit.push_back(renamed_file_edits(session, file, new_name, recorded));
  }
  return edit;
}

}  // namespace

json answer_prepare_rename(Session& session, const json& params) {
  return rename_place_json(rename_place_of(session, cursor_request(session, params)));
}

json answer_rename(Session& session, const json& params) {
  CursorRequest request = cursor_place(session, params);
  std::string new_name = as_string(member(params, "newName", "params"), "params.newName");
  analyse_cursor(session, request);
  WorkspaceEdit edit = rename_of(session, request, new_name);
  // Versions only for an edit of several files: one of the document alone stays as editors
  // have always taken it (eglot checks a version against edits it has not sent yet).
  bool several = std::any_of(edit.begin(), edit.end(),
                             [&](const DocumentEdits& file) { return file.uri != request.uri; });
  return workspace_edit_json(edit, session.client_edits_versions && several);
}
