// The call hierarchy of a program: a procedure's callers and callees, counted as --graph counts
// them (a CALL belongs to the last PROCEDURE above it, or to its file's top level), and a file's
// EXECUTE and TRANSFER lines, to it and from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/answer_records.h"
#include "server/cursor_request.h"
#include "server/session.h"

// The item at the cursor: the procedure a CALL or PROCEDURE names, the file an EXECUTE or
// TRANSFER reaches, else the document's file; nothing outside a program.
std::optional<HierarchyItem> prepare_hierarchy(Session& session, const CursorRequest& request);

// The callers, or the callees (`outgoing`), of the item of `key`, found in the program of the
// document at `uri`; none for an item the program does not know.
std::vector<HierarchyCall> hierarchy_calls(Session& session, const std::string& uri,
                                           const HierarchyKey& key, bool outgoing);
