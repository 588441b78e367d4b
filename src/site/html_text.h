// Text made safe for the site's pages and its script's data: whatever bytes a project file
// holds, a page shows them as text and never as markup or code.
#pragma once

#include <string>
#include <string_view>

// Appends `text` as HTML text or a quoted attribute's value: & < > " and ' as character
// references, and each byte that is no part of valid UTF-8, and each control character but the
// tab, as U+FFFD, since a page is UTF-8 and the HTML checker refuses control characters.
void append_html(std::string& html, std::string_view text);

// `text` as append_html appends it.
std::string html_text(std::string_view text);

// Appends `text` as a JavaScript string literal in double quotes: a quote, a backslash, a
// control character, < (so that no </script> can close anything) and U+2028 and U+2029 (line
// ends to older engines) as \u escapes, a byte that is no part of valid UTF-8 as U+FFFD.
void append_script_string(std::string& script, std::string_view text);
