// A file's page: its lines by line feeds, as the reports number them, with the analysis's
// places marked. Marks are taken in the order of the text; one that begins inside the one before
// it (a variable inside a COMMAND line) is left out, so that no link holds another.
#include <algorithm>
#include <unordered_map>

#include "site/html_text.h"
#include "site/page_parts.h"
#include "site/site_pages.h"

namespace {

struct Mark {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  const char* kind = nullptr;  // the class: kw, rem or the name's kind
  std::string href;            // empty for a keyword or a remark
  const SiteName* name = nullptr;
};

const char* name_class(StatementKeyword keyword) {
  switch (keyword) {
    case StatementKeyword::label:
    case StatementKeyword::jump:
      return "label";
    case StatementKeyword::procedure:
    case StatementKeyword::call:
      return "proc";
    case StatementKeyword::execute:
    case StatementKeyword::transfer:
      return "file";
    case StatementKeyword::command:
      return "cmd";
    case StatementKeyword::variable:
      return "var";
    case StatementKeyword::parameter:
      return "param";
  }
  return "var";
}

// The line at which the file at `file` declares `name` as a label or a procedure; 0 when none.
std::int64_t declared_line(const SiteProgram& program, std::uint32_t file, std::string_view name) {
  const SiteFile& site_file = program.files[file];
  auto found = site_file.names.find(name);
  if (found == site_file.names.end()) return 0;
  const SymbolNode* node = site_file.document->names[found->second].node;
  return node == nullptr ? 0 : node->declared_line;
}

std::string line_link(std::uint32_t file, std::int64_t line) {
  return file_page_name(file) + "#L" + std::to_string(line);
}

// Where the name of event `event` of the file at `file` leads: a jump to its label, a CALL to
// its PROCEDURE in whichever file, an EXECUTE or TRANSFER to its file's page; anything else, and
// what nothing declares, to the name's page.
std::string link_of(const SiteProgram& program, std::uint32_t file, std::size_t event,
                    const std::unordered_map<std::size_t, const CallLink*>& calls,
                    const std::unordered_map<std::size_t, const FileEdge*>& edges) {
  const StatementLog& log = program.files[file].document->checked.log;
  std::string_view name = event_name(log, log.events[event]);
  StatementKeyword keyword = log.events[event].keyword;
  std::int64_t line = 0;
  std::uint32_t target = file;
  if (keyword == StatementKeyword::jump) line = declared_line(program, file, name);
  if (auto call = calls.find(event); call != calls.end()) {
    const CallTarget& reached = call->second->target;
    if (reached.reach == Reach::program_file) target = reached.file;
    if (reached.reach == Reach::this_file || reached.reach == Reach::program_file)
      line = declared_line(program, target, name);
  }
  if (auto edge = edges.find(event); edge != edges.end() && edge->second->target != kNotInProgram)
    return file_page_name(edge->second->target);
  if (line > 0) return line_link(target, line);
  auto found = program.by_name.find(name);
  return found == program.by_name.end() ? std::string() : name_page_name(found->second);
}

std::vector<Mark> marks_of(const SiteProgram& program, std::uint32_t file) {
  const DocumentModel& document = *program.files[file].document;
  const ModelFile& model_file = program.model.files[file];
  std::unordered_map<std::size_t, const CallLink*> calls;
  for (const CallLink& call : model_file.calls) calls.emplace(call.event, &call);
  std::unordered_map<std::size_t, const FileEdge*> edges;
  for (const FileEdge& edge : model_file.edges) edges.emplace(edge.event, &edge);
  std::vector<Mark> marks;
  for (const Span& span : document.keyword_spans) {
    if (span.end > span.begin) marks.push_back({span.begin, span.end, "kw", {}, nullptr});
  }
  const StatementLog& log = document.checked.log;
  for (std::uint32_t i : document.by_place) {
    const Span& span = document.spans[i];
    auto found = program.by_name.find(event_name(log, log.events[i]));
    const SiteName* name = found == program.by_name.end() ? nullptr : &program.names[found->second];
    marks.push_back({span.begin, span.end, name_class(log.events[i].keyword),
                     link_of(program, file, i, calls, edges), name});
  }
  const SiteFile& site_file = program.files[file];
  LineIndex lines = index_lines(site_file.text);
  for (std::int64_t line : document.comment_lines) {
    auto begin = lines.starts[static_cast<std::size_t>(line)];
    auto end = static_cast<std::uint32_t>(line_content_end(site_file.text, lines, line));
    marks.push_back({begin, end, "rem", {}, nullptr});
  }
  std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  std::vector<Mark> kept;
  for (Mark& mark : marks) {
    if (mark.end <= mark.begin || (!kept.empty() && mark.begin < kept.back().end)) continue;
    kept.push_back(std::move(mark));
  }
  return kept;
}

void append_mark(std::string& html, const Mark& mark, std::string_view text) {
  bool link = !mark.href.empty();
  html += link ? "<a class=\"" : "<span class=\"";
  html += mark.kind;
  html += '"';
  if (link) {
    html += " href=\"";
    append_html(html, mark.href);
    html += '"';
  }
  if (mark.name != nullptr) {
    html += " title=\"";
    append_html(html, mark.name->name);
    html += ": ";
    append_kind(html, mark.name->kind);
    html += "; ";
    append_html(html, mark.name->uses);
    html += '"';
  }
  html += '>';
  append_html(html, text);
  html += link ? "</a>" : "</span>";
}

// Appends the text from `from` to before `to`, its carriage returns left out (the analysis
// drops them too), the marks that begin in it marked and cut at `to`.
void append_line_text(std::string& html, std::string_view text, std::size_t from, std::size_t to,
                      const std::vector<Mark>& marks, std::size_t& next_mark) {
  auto plain = [&](std::size_t begin, std::size_t end) {
    std::string_view part = text.substr(begin, end - begin);
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    append_html(html, part);
  };
  std::size_t at = from;
  while (next_mark < marks.size() && marks[next_mark].begin < to) {
    const Mark& mark = marks[next_mark];
    std::size_t begin = std::max<std::size_t>(mark.begin, at);
    std::size_t end = std::min<std::size_t>(mark.end, to);
    plain(at, begin);
    if (end > begin) append_mark(html, mark, text.substr(begin, end - begin));
    at = std::max(at, end);
    if (mark.end > to) break;  // goes on in the next line
    ++next_mark;
  }
  if (at < to) plain(at, to);
}

}  // namespace

std::string file_page(const SiteProgram& program, std::size_t file) {
  const SiteFile& site_file = program.files[file];
  const DocumentModel& document = *site_file.document;
  std::vector<Mark> marks = marks_of(program, static_cast<std::uint32_t>(file));
  std::string html;
  html.reserve(site_file.text.size() * 3);
  append_page_head(html, site_file.path);
  html += "<h1>";
  append_html(html, site_file.path);
  html += "</h1>\n<pre class=\"source\">";
  std::string_view text = site_file.text;
  std::size_t next_mark = 0;
  const std::vector<std::uint32_t>& starts = document.feed_lines;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    std::size_t begin = starts[i];
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size();
    if (begin == text.size() && i > 0) break;  // the file ends with its last line feed
    std::string number = std::to_string(i + 1);
    html +=
        "<span id=\"L" + number + "\"><a class=\"n\" href=\"#L" + number + "\">" + number + "</a> ";
    append_line_text(html, text, begin, end, marks, next_mark);
    html += "</span>\n";
  }
  html += "</pre>\n";
  append_page_end(html, false);
  return html;
}
