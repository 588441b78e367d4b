// Diagnostics: the findings of --check, with the same texts and severities, each on the name it
// is about and with a code; a second declaration or a second sort of use points at the first.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "server/answers.h"
#include "server/diagnostic_text.h"
#include "server/session.h"

// The diagnostics of `document` (at `uri`), at most the session's most_diagnostics of them.
// Throws GaveWay when `give_way` says so on one of its looks, which come between its steps and
// every few hundred items.
std::vector<DiagnosticItem> diagnostic_items(Session& session, Document& document,
                                             const std::string& uri, const GiveWay& give_way = {});

// The same as the items of a publishDiagnostics or of a pull.
nlohmann::json diagnostics_of(Session& session, Document& document, const std::string& uri,
                              const GiveWay& give_way = {});
