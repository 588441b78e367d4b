// The pictures: the DOT file beside the pages, dot run on it as a child process, and its SVG
// read back whole but bounded.
#include "site/site_graph.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/child_process.h"
#include "program/program_graph.h"
#include "site/site_folder.h"

namespace {

constexpr std::uintmax_t kLargestPicture = std::uintmax_t{64} << 20;
constexpr const char* kDotProgram = "dot";

std::string no_picture(const char* why) {
  return std::string("No picture: ") + why + "; the DOT file below holds the graph.";
}

// dot numbers the elements of every picture alike (graph0, node1, ...): two pictures in one page
// would repeat the ids. A label's quote comes escaped, so only dot's own attributes match.
std::string with_prefixed_ids(std::string svg, const std::string& prefix) {
  const std::string id = " id=\"";
  for (std::size_t at = svg.find(id); at != std::string::npos; at = svg.find(id, at + 1)) {
    svg.insert(at + id.size(), prefix + "-");
  }
  return svg;
}

}  // namespace

std::size_t dot_node_count(const std::string& dot) {
  std::size_t nodes = 0;
  std::size_t line = 0;
  while (line < dot.size()) {
    std::size_t end = dot.find('\n', line);
    if (end == std::string::npos) end = dot.size();
    std::string_view text(dot.data() + line, end - line);
    // A node's line is its name and its label; an edge's has an arrow before its label.
    std::size_t label = text.find(" [label=");
    if (label != std::string_view::npos &&
        text.substr(0, label).find("->") == std::string_view::npos)
      ++nodes;
    line = end + 1;
  }
  return nodes;
}

bool draw_site_graph(const std::string& folder, const std::string& dot_name, const std::string& dot,
                     std::size_t nodes, SiteGraph& graph, std::string* error) {
  graph.dot = dot_name;
  if (!write_site_file(folder, dot_name, dot, error)) return false;
  if (nodes > kMostDrawnNodes) {
    graph.note = "The graph's " + std::to_string(nodes) + " nodes are more than " +
                 std::to_string(kMostDrawnNodes) +
                 " and are not drawn; the DOT file below holds the graph.";
    return true;
  }
  namespace fs = std::filesystem;
  fs::path dot_path = fs::path(folder) / dot_name;
  fs::path svg_path = dot_path;
  svg_path.replace_extension(".svg");
  ChildEnd end =
      run_child_process({kDotProgram, "-Tsvg", "-o" + svg_path.string(), dot_path.string()});
  std::error_code code;
  if (!end.started) {
    graph.note = no_picture("Graphviz's dot cannot be run");
  } else if (end.status != 0) {
    graph.note = no_picture("Graphviz's dot failed");
  } else if (fs::file_size(svg_path, code) > kLargestPicture || code) {
    graph.note = no_picture("Graphviz's picture is too large");
  } else {
    std::ifstream in(svg_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    // The XML declaration, doctype and comments before the element have no place inside HTML.
    std::size_t start = svg.find("<svg");
    if (start == std::string::npos) {
      graph.note = no_picture("Graphviz's picture holds no SVG");
    } else {
      graph.svg = with_prefixed_ids(svg.substr(start), dot_path.stem().string());
    }
  }
  fs::remove(svg_path, code);
  return true;
}

std::string linked_call_graph(const SiteProgram& program) {
  GraphLinks links;
  links.procedure = [&program](std::uint32_t file, std::string_view procedure) {
    if (procedure.empty()) return file_page_name(file);
    auto found = program.by_name.find(procedure);
    return found == program.by_name.end() ? std::string() : name_page_name(found->second);
  };
  return call_graph_dot(program.model, links);
}

std::string linked_file_graph(const SiteProgram& program) {
  GraphLinks links;
  links.file = [](std::uint32_t file) { return file_page_name(file); };
  return file_graph_dot(program.model, links);
}
