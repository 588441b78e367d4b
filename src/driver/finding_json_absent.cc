// The JSON and SARIF forms in a build made without nlohmann-json: --format refuses them before
// any check begins, so these are never asked for.
#include "driver/finding_json.h"

bool have_json_formats() { return false; }

std::string current_folder_uri() { return {}; }

void append_json_head(std::string&) {}
void append_json_finding(std::string&, const Finding&) {}
void append_json_tail(std::string&) {}
void append_sarif_head(std::string&, const std::string&) {}
void append_sarif_result(std::string&, const Finding&, const SilencedFinding*) {}
void append_sarif_tail(std::string&) {}
