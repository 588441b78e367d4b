// The forms in which --check prints its findings: gcc's lines, one JSON document, or a SARIF log.
// Each is written as the findings come, so a long check holds no more than a block of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checks/findings.h"
#include "checks/suppressions.h"

enum class FindingFormat { gcc, json, sarif };

// The format that `name` (gcc, json or sarif) names, or nothing.
std::optional<FindingFormat> finding_format_named(std::string_view name);

// The findings printed so far, and what is yet to be printed.
struct FindingOutput {
  FindingFormat format = FindingFormat::gcc;
  std::string base_uri;  // for SARIF: the current folder's file: URI, or empty when unknown
  bool any = false;      // a finding has been written: the next one needs a separator
  std::string text;      // written, not yet printed
};

// True when the format lists the findings that suppressions silenced (SARIF keeps them, marked).
bool lists_silenced(FindingFormat format);

// Appends what comes before the first finding: nothing for gcc.
void begin_findings(FindingOutput& output);

// Appends a finding that was told, and one that was silenced (which only SARIF lists).
void append_told(FindingOutput& output, const Finding& finding);
void append_silenced(FindingOutput& output, const SilencedFinding& silenced);

// Appends what comes after the last finding, with the final line feed: nothing for gcc.
void end_findings(FindingOutput& output);
