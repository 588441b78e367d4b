// Tags file contents.
#include "checks/tags.h"

#include <algorithm>
#include <string_view>

#include "checks/check_texts.h"

namespace {

void add_declarations(const TaggedFile& file, std::vector<std::string>& lines) {
  for (const StatementEvent& event : file.log->events) {
    bool label = event.keyword == StatementKeyword::label;
    if (!event.named || (!label && event.keyword != StatementKeyword::procedure)) continue;
    std::string line(event_name(*file.log, event));
    line += '\t';
    line += file.path;
    line += '\t';
    line += std::to_string(event.line);
    line += ";\"\t";
    line += label ? kLabelKind : kProcedureKind;
    line += '\n';
    lines.push_back(std::move(line));
  }
}

}  // namespace

std::string format_tags(const std::vector<TaggedFile>& files) {
  std::vector<std::string> lines;
  for (const TaggedFile& file : files) add_declarations(file, lines);
  // By name first, as readtags searches: a whole-line order would put a name's control-byte
  // extensions (AB followed by byte 1) before the name itself, since they sort below the tab.
  // std::string compares bytes as unsigned char. A declaration met twice on one line (a long
  // line read in pieces) is kept once.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    std::string_view name_a(a.data(), a.find('\t'));
    std::string_view name_b(b.data(), b.find('\t'));
    return name_a != name_b ? name_a < name_b : a < b;
  });
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string text = kTagsHeader;
  for (const std::string& line : lines) text += line;
  return text;
}
