// The name under the cursor and where the analysis recorded it: the span of each recording,
// which of them declare it, and the request groups that ask about it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "reading/document_model.h"

// The name a request is about: the event at the cursor and the index of its name.
struct NameAtCursor {
  std::uint32_t event;
  std::uint32_t name;
};

std::optional<NameAtCursor> name_at(const DocumentModel& model, std::size_t offset);

// True when the event declared its name: a LABEL or a PROCEDURE.
bool declares(const StatementEvent& event);

// The event that the symbol table took the name's declaration line from, or nothing for a name
// never declared.
std::optional<std::uint32_t> declaration_of(const DocumentModel& model, std::uint32_t name);

// The spans of every recording of `name` in document order, each span once (LABEL $L1 records
// its name twice on one span); without the spans of declarations unless asked.
std::vector<Span> spans_of(const DocumentModel& model, std::uint32_t name, bool with_declarations);
