// The site's pictures: the DOT of --graph, with each node a link to its page, drawn by
// Graphviz's dot into SVG for the index page.
#pragma once

#include <cstddef>
#include <string>

#include "site/site_pages.h"

// A graph of more nodes than this is not drawn: dot takes minutes over it and the picture is
// too dense to read. Its DOT is still written.
inline constexpr std::size_t kMostDrawnNodes = 400;

// Writes `dot` to `dot_name` inside `folder` and, when it has at most kMostDrawnNodes nodes, has
// dot draw it; the SVG element comes back in the graph, or a note says why there is none. False,
// with `error` set, only when the DOT file cannot be written.
bool draw_site_graph(const std::string& folder, const std::string& dot_name, const std::string& dot,
                     std::size_t nodes, SiteGraph& graph, std::string* error);

// The call graph's and the file graph's DOT, their nodes linked to the site's pages.
std::string linked_call_graph(const SiteProgram& program);
std::string linked_file_graph(const SiteProgram& program);

// The number of nodes that a DOT text of --graph has.
std::size_t dot_node_count(const std::string& dot);
