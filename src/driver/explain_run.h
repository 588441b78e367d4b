// --explain CODE: the page of a finding's code, from the code pages of src/checks.
#pragma once

#include <string>
#include <string_view>

#include "checks/code_pages.h"
#include "driver/run.h"

// The page as --explain prints it: the code, title and severity, what it means, the example,
// how to fix it and how to suppress it, the paragraphs wrapped to the help's width.
std::string code_page_text(const CodePage& page);

// Prints the page of `code`, in any letter case. Returns 0, or 2 when no finding has the code,
// which has been told on standard error with the codes there are.
int explain_code(std::string_view code, const RunEnvironment& environment);
