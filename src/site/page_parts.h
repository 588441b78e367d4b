// The parts every page of the site shares: its head, with the policy that lets it load only the
// site's own files, and its end.
#pragma once

#include <string>
#include <string_view>

#include "symbols/symbol_node.h"

// Appends the doctype, the head titled `title` (escaped here) and the opening of the body.
void append_page_head(std::string& html, std::string_view title);

// Appends the end of the body, the site's script tags first when `scripts` is set.
void append_page_end(std::string& html, bool scripts);

// Appends the kind's TYPE text as the reports print it.
void append_kind(std::string& html, SymbolKind kind);
