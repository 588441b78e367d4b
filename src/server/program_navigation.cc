// Definition and references of a procedure across the files of its program, read from the
// program model's links and each file's name index.
#include "server/program_navigation.h"

#include "server/answers.h"
#include "server/server_program.h"

// A linear scan with an exact, case-sensitive comparison. The index it returns holds only for this
// model, as each file numbers its own names.
std::uint32_t name_in(const DocumentModel& model, std::string_view name) {
  for (std::uint32_t i = 0; i < model.names.size(); ++i) {
    if (model.names[i].text == name) return i;
  }
  return kUnnamed;
}

bool names_procedure(const CursorRequest& request) {
  if (!request.name) return false;
  StatementKeyword keyword = request.model->checked.log.events[request.name->event].keyword;
  return keyword == StatementKeyword::call || keyword == StatementKeyword::procedure;
}

// The name is passed as text and looked up afresh in each file, because its index differs from one
// model to the next.
std::vector<ProgramPlace> procedure_places(const ServerProgram& program, std::string_view name,
                                           bool with_declarations) {
  std::vector<ProgramPlace> places;
  for (std::uint32_t f = 0; f < program.sources.size(); ++f) {
    const DocumentModel& model = *program.sources[f].model;
    std::uint32_t found = name_in(model, name);
    if (found == kUnnamed) continue;
    for (std::uint32_t event : events_of(model, found)) {
      // A name's events can be of other keywords as well, so each one is tested and only CALLs,
      // and PROCEDUREs when asked for, are kept.
      StatementKeyword keyword = model.checked.log.events[event].keyword;
      bool wanted = keyword == StatementKeyword::call ||
                    (with_declarations && keyword == StatementKeyword::procedure);
      if (wanted) places.push_back({f, event});
    }
  }
  return places;
}

// `place` must come from this same program: its file indexes sources, and its event indexes the
// spans of that file's model.
Location location_of(const Session& session, const ServerProgram& program, ProgramPlace place) {
  const ProgramSource& source = program.sources[place.file];
  const Document& document = source_document(session, source);
  return {source.uri, range_of(session, document, source.model->spans[place.event])};
}

// Only a CALL is followed; with the cursor on a PROCEDURE or any other statement the result is
// nothing.
std::optional<Location> definition_elsewhere(Session& session, const CursorRequest& request) {
  if (!request.name) return std::nullopt;
  const StatementLog& log = request.model->checked.log;
  const StatementEvent& event = log.events[request.name->event];
  if (event.keyword != StatementKeyword::call) return std::nullopt;
  std::uint32_t index = kNotInProgram;
  ServerProgram* program = program_of_document(session, request.uri, index);
  if (program == nullptr) return std::nullopt;
  CallTarget target = call_target(model_outside(program->model, index), event_name(log, event));
  // Both tests come before target.file is used as an index into sources, where kNotInProgram would
  // name no file.
  if (target.reach != Reach::program_file || target.file == kNotInProgram) return std::nullopt;
  return location_of(session, *program, {target.file, static_cast<std::uint32_t>(target.event)});
}

// request.name must be set, as it is whenever names_procedure returned true. Nothing means the
// document has no program, while an empty vector means its program holds no matching place.
std::optional<std::vector<Location>> references_across(Session& session,
                                                       const CursorRequest& request,
                                                       bool with_declarations) {
  std::uint32_t index = kNotInProgram;
  ServerProgram* program = program_of_document(session, request.uri, index);
  if (program == nullptr) return std::nullopt;
  std::string_view name = request.model->names[request.name->name].text;
  std::vector<Location> locations;
  std::size_t count = 0;
  for (ProgramPlace place : procedure_places(*program, name, with_declarations)) {
    // Cancellation is polled at every 4096th place, so a long list can be interrupted without a
    // check for each one: 10000 places give two checks, at 4096 and 8192.
    if (++count % 4096 == 0) check_cancelled(session);
    locations.push_back(location_of(session, *program, place));
  }
  return locations;
}
