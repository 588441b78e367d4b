// Diagnostics: the findings of --check, with the same texts and severities, each on the name it
// is about and with a code; a second declaration or a second sort of use points at the first.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "server/answers.h"
#include "server/session.h"

// The diagnostics of `document` (at `uri`), as the items of a publishDiagnostics or of a pull,
// at most the session's most_diagnostics of them. Throws GaveWay when `give_way` says so on one
// of its looks, which come between its steps and every few hundred items.
nlohmann::json diagnostics_of(Session& session, Document& document, const std::string& uri,
                              const GiveWay& give_way = {});
