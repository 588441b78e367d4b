// The index, the names' pages and the search box's data.
#include "checks/check_texts.h"
#include "report/section_listing.h"
#include "site/html_text.h"
#include "site/page_parts.h"
#include "site/site_pages.h"

namespace {

// The report's totals, in the order its header prints them.
struct Total {
  const char* heading;
  // A pointer to member, so that one table serves each file's own counters.
  std::int64_t RunCounters::*counter;
};
// The heading row and each file's row both loop over this table, so a line added here gives a
// heading and its cells together, in the same column.
constexpr Total kTotals[] = {
    {"Lines", &RunCounters::lines_read},
    {"Variables", &RunCounters::variables_used},
    {"Variable references", &RunCounters::variable_refs},
    {"Parameters", &RunCounters::parameters_used},
    {"Parameter references", &RunCounters::parameter_refs},
    {"Procedures", &RunCounters::procedures_named},
    {"Calls", &RunCounters::procedure_calls},
    {"Executes and transfers", &RunCounters::exec_transfers},
    {"Labels", &RunCounters::labels_named},
    {"Jumps", &RunCounters::label_jumps},
    {"Commands", &RunCounters::dos_commands},
};

void append_cell(std::string& html, std::int64_t value) {
  html += "<td>" + std::to_string(value) + "</td>";
}

// The file's place in program.files gives its page name, the same number that file_page is built
// from; the order of the files must not change between writing the pages and linking to them.
void append_files_table(std::string& html, const SiteProgram& program) {
  html += "<h2>Files</h2>\n<table class=\"totals\">\n<tr><th>File</th>";
  for (const Total& total : kTotals) html += std::string("<th>") + total.heading + "</th>";
  html += "</tr>\n";
  for (std::size_t f = 0; f < program.files.size(); ++f) {
    html += "<tr><td><a href=\"" + file_page_name(f) + "\">";
    append_html(html, program.files[f].path);
    html += "</a></td>";
    for (const Total& total : kTotals)
      append_cell(html, program.files[f].document->counters.*total.counter);
    html += "</tr>\n";
  }
  html += "</table>\n";
}

// The title, the note and the DOT file's name are escaped as text. The SVG is inserted as it
// stands, since escaping it would show its tags as text, so it must arrive as finished markup.
void append_graph(std::string& html, const SiteGraph& graph) {
  html += "<h2>";
  append_html(html, graph.title);
  html += "</h2>\n";
  if (!graph.note.empty()) {
    html += "<p class=\"note\">";
    append_html(html, graph.note);
    html += "</p>\n";
  }
  // A graph without a drawing still gets its heading and its DOT link.
  if (!graph.svg.empty()) html += "<div class=\"graph\">" + graph.svg + "</div>\n";
  html += "<p><a href=\"";
  append_html(html, graph.dot);
  html += "\">The graph as DOT</a></p>\n";
}

void append_names_table(std::string& html, const SiteProgram& program) {
  html +=
      "<h2>Names</h2>\n<table class=\"names\">\n<tr><th>Name</th><th>Type</th><th>Count</th>"
      "</tr>\n";
  // As with the files, a name's place in program.names decides its page, and names_script numbers
  // its links the same way.
  for (std::size_t n = 0; n < program.names.size(); ++n) {
    const SiteName& name = program.names[n];
    html += "<tr><td><a href=\"" + name_page_name(n) + "\">";
    append_html(html, name.name);
    html += "</a></td><td>";
    append_kind(html, name.kind);
    html += "</td>";
    append_cell(html, name.count);
    html += "</tr>\n";
  }
  html += "</table>\n";
}

// The keyword's numeric value is the index, so kReferenceKinds must keep the order of the
// StatementKeyword enumerators and have an entry for each one used in a reference.
const char* reference_kind(StatementKeyword keyword) {
  return kReferenceKinds[static_cast<std::size_t>(keyword)];
}

}  // namespace

// The graph of the files is shown before that of the calls, the reverse of the parameters' order.
// The results list is written empty.
std::string index_page(const SiteProgram& program, const SiteGraph& calls, const SiteGraph& files) {
  std::string html;
  append_page_head(html, "Program index");
  html +=
      "<h1>Program index</h1>\n<p><label for=\"search\">Search names</label> <input "
      "id=\"search\" type=\"search\" autocomplete=\"off\"></p>\n<ul id=\"results\"></ul>\n";
  append_files_table(html, program);
  append_graph(html, files);
  append_graph(html, calls);
  append_names_table(html, program);
  append_page_end(html, true);
  return html;
}

// `index` is the name's place in program.names and must be within it. References are listed in the
// order in which they are stored.
std::string name_page(const SiteProgram& program, std::size_t index) {
  const SiteName& name = program.names[index];
  std::string html;
  append_page_head(html, name.name);
  html += "<h1>";
  append_html(html, name.name);
  html += "</h1>\n<p>Type: <span class=\"kind\">";
  append_kind(html, name.kind);
  html += "</span>. Count: <span class=\"count\">" + std::to_string(name.count) +
          "</span>.</p>\n<ol class=\"refs\">\n";
  for (const Reference& reference : name.references) {
    std::uint32_t file = model_file_index(program.model, std::string(reference.place.file));
    std::string line = std::to_string(reference.place.line);
    html += "<li><a href=\"" + file_page_name(file) + "#L" + line + "\">";
    append_html(html, reference.place.file);
    html += ":" + line + "</a> <span class=\"kind\">" + reference_kind(reference.keyword) +
            "</span></li>\n";
  }
  html += "</ol>\n";
  append_page_end(html, false);
  return html;
}

// Writes one array per name: the name, its page and the label of its kind. The name and the label
// go through append_script_string, so a quote or a < in them cannot end the string or the script.
std::string names_script(const SiteProgram& program) {
  std::string script = "// The names of the site, for its search box.\nvar tessavorNames = [\n";
  for (std::size_t n = 0; n < program.names.size(); ++n) {
    const SiteName& name = program.names[n];
    script += '[';
    append_script_string(script, name.name);
    script += ",\"" + name_page_name(n) + "\",";
    append_script_string(script, kind_label(name.kind));
    // The comma after the last row does no harm: JavaScript adds no element for a trailing comma
    // in an array. With no names the array is empty.
    script += "],\n";
  }
  script += "];\n";
  return script;
}
