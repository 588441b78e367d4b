// The --explain run.
#include "driver/explain_run.h"

#include <algorithm>
#include <vector>

#include "driver/help_text.h"
#include "driver/option_output.h"
#include "driver/option_texts.h"
#include "platform/exit_status.h"
#include "platform/file_names.h"

namespace {

// Prints the page of one finding code, or the list of known codes when there is no such page. The
// helpers all append to one string, so the order of their calls is the order of the page. Only
// explain_code prints, and it does so once the page is complete.
constexpr const char* kExampleIndent = "    ";

void append_paragraph(std::string& text, std::string_view paragraph) {
  append_wrapped(text, paragraph, 0, kHelpWidth);
  text += '\n';
}

// Each line of `lines` indented, and a blank line.
void append_indented(std::string& text, std::string_view lines) {
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    text += kExampleIndent;
    text += lines.substr(0, end);
    text += '\n';
    // Without a line feed the rest is the last line and is dropped whole; npos + 1 would wrap to 0
    // and the loop would never end. "a\nb" drops 2 characters, then 1.
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
  text += '\n';
}

void append_suppressions(std::string& text, const std::string& code) {
  append_paragraph(text, kSuppressLineBefore);
  append_indented(text, kSuppressLine + code + kReason);
  append_paragraph(text, kSuppressLineAfter);
  append_indented(text, kSuppressFile + code + kReason);
  append_paragraph(text, kSuppressFileAfter);
  append_indented(text, kDisableEntry + code);
  // The page ends here, so this skips the extra line feed that append_paragraph adds.
  append_wrapped(text, kDisableEntryAfter, 0, kHelpWidth);
}

// TSV101, TSV102, ... in the order of their numbers.
std::string code_list() {
  std::vector<std::string> codes;
  for (const CodePage& page : code_pages()) codes.emplace_back(page.code);
  // Sorted as text, which is number order only while the codes have equally many digits: TSV1000
  // would come before TSV101.
  std::sort(codes.begin(), codes.end());
  std::string list;
  for (const std::string& code : codes) {
    if (!list.empty()) list += ", ";
    list += code;
  }
  return list;
}

}  // namespace

std::string code_page_text(const CodePage& page) {
  std::string text = page.code;
  text += ": ";
  text += page.title;
  text += page.severity == Severity::warning ? " (warning)" : " (note)";
  text += "\n\n";
  append_paragraph(text, page.meaning);
  text += kExampleHeading;
  text += "\n\n";
  append_indented(text, page.example);
  // Joined before wrapping, so that the heading and the fix flow as one paragraph.
  append_paragraph(text, std::string(kFixHeading) + page.fix);
  append_suppressions(text, page.code);
  return text;
}

int explain_code(std::string_view code, const RunEnvironment& environment) {
  const CodePage* page = code_page_of(upper_case_ascii(std::string(code)));
  if (page == nullptr) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kNoSuchCode);
    print(environment.err, code);
    print(environment.err, kCodesAre);
    print(environment.err, code_list());
    print(environment.err, "\n");
    return kExitTrouble;
  }
  print(environment.out, code_page_text(*page));
  return kExitSuccess;
}
