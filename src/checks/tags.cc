// Tags file contents.
#include "checks/tags.h"

#include <algorithm>

#include "checks/check_texts.h"

namespace {

// Keeps the tag lines of the file's declarations, and those it cannot tag in `left_out`.
void add_declarations(const std::vector<TaggedFile>& files, std::size_t index,
                      std::vector<std::string>& lines, std::vector<UntaggedName>& left_out) {
  const TaggedFile& file = files[index];
  for (const StatementEvent& event : file.log->events) {
    bool label = event.keyword == StatementKeyword::label;
    if (!event.named || (!label && event.keyword != StatementKeyword::procedure)) continue;
    std::string_view name = event_name(*file.log, event);
    if (name.starts_with(kHeaderMark)) {
      UntaggedName untagged{index, event.line, event.keyword, name};
      // A declaration met twice on one line (a long line read in pieces) is told once.
      const UntaggedName* last = left_out.empty() ? nullptr : &left_out.back();
      if (last == nullptr || last->file != index || last->line != event.line ||
          last->keyword != event.keyword || last->name != name) {
        left_out.push_back(untagged);
      }
      continue;
    }
    std::string line(name);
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

std::string_view name_of(const std::string& line) {
  return std::string_view(line.data(), line.find('\t'));
}

}  // namespace

TagsText format_tags(const std::vector<TaggedFile>& files) {
  TagsText tags;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < files.size(); ++i) add_declarations(files, i, lines, tags.left_out);
  // By name first, as readtags searches: a whole-line order would put a name's control-byte
  // extensions (AB followed by byte 1) before the name itself, since they sort below the tab.
  // std::string compares bytes as unsigned char. A declaration met twice on one line (a long
  // line read in pieces) is kept once.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    std::string_view name_a = name_of(a);
    std::string_view name_b = name_of(b);
    return name_a != name_b ? name_a < name_b : a < b;
  });
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  // With the !_ names left out, every other name sorts either below all the header lines or
  // above them all. One below (a control byte, or ! and a byte below _) must still follow the
  // header, so the file is not sorted, and readers that are told so search it line by line.
  bool sorted = lines.empty() || name_of(lines.front()) > kHeaderMark;
  tags.text = kTagsFormatLine;
  tags.text += sorted ? kTagsSortedLine : kTagsUnsortedLine;
  tags.text += kTagsProgramLines;
  for (const std::string& line : lines) tags.text += line;
  return tags;
}
