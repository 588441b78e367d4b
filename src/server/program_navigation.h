// Navigation across the files of a program: a procedure is the program's, so its CALLs and its
// PROCEDUREs are looked for in every file; labels and variables stay each file's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/answer_records.h"
#include "server/cursor_request.h"
#include "server/session.h"

// One PROCEDURE or CALL of a procedure in a file of a program.
struct ProgramPlace {
  std::uint32_t file = 0;   // in the program
  std::uint32_t event = 0;  // in that file's log
};

// The index in model.names of `name`, or kUnnamed when the document records no such name.
std::uint32_t name_in(const DocumentModel& model, std::string_view name);

// True when the name at the cursor is a procedure's: a CALL or a PROCEDURE names it there.
bool names_procedure(const CursorRequest& request);

// The PROCEDUREs (with `with_declarations`) and CALLs of `name` in every file of `program`, by
// file and in each file in order.
std::vector<ProgramPlace> procedure_places(const ServerProgram& program, std::string_view name,
                                           bool with_declarations);

// The place of one of them as the protocol gives it.
Location location_of(const Session& session, const ServerProgram& program, ProgramPlace place);

// The PROCEDURE that the CALL at the cursor reaches in another file of the document's program,
// as the check finds it; nothing when the document is of no program or the call reaches none.
std::optional<Location> definition_elsewhere(Session& session, const CursorRequest& request);

// The procedure's places in the document's program, or nothing when it is of no program.
std::optional<std::vector<Location>> references_across(Session& session,
                                                       const CursorRequest& request,
                                                       bool with_declarations);
