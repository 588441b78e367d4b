// The page of each finding's code: its severity and title, what it means, a project file that
// gives it, and how to mend it. The one source of these texts: --explain prints them, the SARIF
// rules carry them, and the manual page's CODES section is tested against them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "checks/findings.h"

struct CodePage {
  const char* code;  // such as TSV102; a code is never reused for another finding
  Severity severity;
  const char* title;    // one line, as the manual page lists the code
  const char* meaning;  // one paragraph
  const char* example;  // the lines of a project file that gives the finding, each with its \n
  const char* fix;      // one paragraph
};

// Every page, in the order of Problem.
std::span<const CodePage> code_pages();

// The page of `problem`.
const CodePage& code_page(Problem problem);

// The page of `code`, written in capitals, or nothing when no finding has that code.
const CodePage* code_page_of(std::string_view code);
