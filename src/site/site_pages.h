// The pages of a static site: one for each file of the program, one for each name, and the
// index with the totals, the graphs and the search box. Every text of the program goes through
// html_text's escapes, and no page holds a script of its own: the one the pages may run is
// site.js, which the Content-Security-Policy of each page names as the only one.
#pragma once

#include <cstddef>
#include <string>

#include "site/site_program.h"

// The page of the file at `file`: every line under its number (id="L120"), the keywords and the
// remarks marked as the analysis reads them, and each name a link to its declaration, in
// whichever file, or else to its page, with its uses as the link's title.
std::string file_page(const SiteProgram& program, std::size_t file);

// The page of the name at `name`: its kind, its count, and each of its references as a link
// FILE:LINE to the line, the declaration first.
std::string name_page(const SiteProgram& program, std::size_t name);

// A graph as the index shows it: the picture that dot drew, or else why there is none.
struct SiteGraph {
  std::string title;
  std::string svg;   // the <svg> element that dot drew; empty when it drew none
  std::string note;  // why there is no picture (plain text), or what was left out
  std::string dot;   // the DOT file's name inside the site
};

// The index: the files with their totals, the two graphs, the search box and every name with
// its kind and count, each linked to its page.
std::string index_page(const SiteProgram& program, const SiteGraph& calls, const SiteGraph& files);

// The search box's data, names.js: the script assigns every name, its page and its kind.
std::string names_script(const SiteProgram& program);

// The site's own script and style sheet, the same for every site.
extern const char* const kSiteScript;
extern const char* const kSiteStyle;
inline constexpr const char* kSiteScriptName = "site.js";
inline constexpr const char* kNamesScriptName = "names.js";
inline constexpr const char* kSiteStyleName = "site.css";
inline constexpr const char* kIndexName = "index.html";
