// The shared parts of the pages.
#include "site/page_parts.h"

#include "report/section_listing.h"
#include "site/html_text.h"
#include "site/site_pages.h"

namespace {

// Nothing but the site's own files: no inline script or style, nothing from the network.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'";

}  // namespace

void append_page_head(std::string& html, std::string_view title) {
  html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  html += kPolicy;
  html += "\">\n<title>";
  append_html(html, title);
  html += "</title>\n<link rel=\"stylesheet\" href=\"";
  html += kSiteStyleName;
  html += "\">\n</head>\n<body>\n<nav><a href=\"";
  html += kIndexName;
  html += "\">Index</a></nav>\n";
}

void append_page_end(std::string& html, bool scripts) {
  if (scripts) {
    html += "<script src=\"";
    html += kNamesScriptName;
    html += "\"></script>\n<script src=\"";
    html += kSiteScriptName;
    html += "\"></script>\n";
  }
  html += "</body>\n</html>\n";
}

void append_kind(std::string& html, SymbolKind kind) { append_html(html, kind_label(kind)); }
