// The findings' forms: gcc's lines as the check always printed them, and the JSON ones, whose
// documents get one finding a line between a head and a tail.
#include "driver/finding_output.h"

#include "driver/finding_json.h"

// Writes findings into output.text in the form that output.format selects. The JSON forms need
// begin_findings first, then one append call for each finding, then end_findings. The any flag
// links those calls by telling whether a comma is due. Format names must match exactly, in lower
// case.
std::optional<FindingFormat> finding_format_named(std::string_view name) {
  if (name == "gcc") return FindingFormat::gcc;
  if (name == "json") return FindingFormat::json;
  if (name == "sarif") return FindingFormat::sarif;
  return std::nullopt;
}

bool lists_silenced(FindingFormat format) { return format == FindingFormat::sarif; }

void begin_findings(FindingOutput& output) {
  if (output.format == FindingFormat::json) append_json_head(output.text);
  if (output.format == FindingFormat::sarif) append_sarif_head(output.text, output.base_uri);
}

namespace {

void separate(FindingOutput& output) {
  // The flag decides, not the text, which already holds the head: the first finding gets a line
  // feed, the second a comma and a line feed.
  if (output.any) output.text += ',';
  output.text += '\n';
  output.any = true;
}

}  // namespace

void append_told(FindingOutput& output, const Finding& finding) {
  switch (output.format) {
    case FindingFormat::gcc:
      append_finding_line(output.text, finding);
      return;
    case FindingFormat::json:
      separate(output);
      append_json_finding(output.text, finding);
      return;
    case FindingFormat::sarif:
      separate(output);
      append_sarif_result(output.text, finding, nullptr);
      return;
  }
}

void append_silenced(FindingOutput& output, const SilencedFinding& silenced) {
  // Returns before separate, which would otherwise leave a comma with no finding behind it.
  if (!lists_silenced(output.format)) return;
  separate(output);
  append_sarif_result(output.text, silenced.finding, &silenced);
}

void end_findings(FindingOutput& output) {
  if (output.format == FindingFormat::gcc) return;
  output.text += '\n';
  if (output.format == FindingFormat::json) append_json_tail(output.text);
  if (output.format == FindingFormat::sarif) append_sarif_tail(output.text);
}
