// The JSON and SARIF forms of the findings, built with nlohmann-json: finding_json.cc, or
// finding_json_absent.cc in a build without it, where --format refuses them before a check.
#pragma once

#include <string>

#include "checks/findings.h"
#include "checks/suppressions.h"

// False in a build made without nlohmann-json.
bool have_json_formats();

// The file: URI of the current folder, with its final slash: the base of SARIF's relative URIs.
// Empty when the folder cannot be told.
std::string current_folder_uri();

// The JSON document's head, one finding (its own line, without a separator), and its tail.
void append_json_head(std::string& text);
void append_json_finding(std::string& text, const Finding& finding);
void append_json_tail(std::string& text);

// The SARIF log's head, with the rules of every code and the base of the relative URIs
// (`base_uri`, left out when empty), one result, told or silenced (`silenced` null when told),
// and its tail.
void append_sarif_head(std::string& text, const std::string& base_uri);
void append_sarif_result(std::string& text, const Finding& finding,
                         const SilencedFinding* silenced);
void append_sarif_tail(std::string& text);
