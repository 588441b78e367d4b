// The name under the cursor and where the analysis recorded it: the place of each recording,
// which of them declare it, and the request groups that ask about it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "server/document_model.h"

// The name a request is about: a recording at the cursor and the log's index of its name.
struct NameAtCursor {
  std::uint32_t occurrence;
  std::uint32_t name;
};

std::optional<NameAtCursor> name_at(const DocumentModel& model, std::size_t offset);

// True when the recording declared its name: a LABEL or a PROCEDURE.
bool declares(const Occurrence& occurrence);

// The recording that the symbol table took the name's declaration line from, or nothing for a
// name never declared.
std::optional<std::uint32_t> declaration_of(const DocumentModel& model, std::uint32_t name);

// The places of every recording of `name` in document order, each place once (LABEL $L1
// records its name twice on one place); without the places of declarations unless asked.
std::vector<Place> places_of(const DocumentModel& model, std::uint32_t name,
                             bool with_declarations);
