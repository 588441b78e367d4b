// The site's escapes: what a project file holds shows as text in a page and in the script's data.
#include "site/html_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(HtmlText, EscapesMarkupAndBadBytes) {
  struct Row {
    std::string input;
    std::string html;
    std::string script;
  } rows[] = {
      {"PLAIN", "PLAIN", "\"PLAIN\""},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
       "\"\\u003cscript>alert(1)\\u003c/script>\""},
      {"A&B", "A&amp;B", "\"A&B\""},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;",
       "\"\\u0022quoted\\u0022 'single'\""},
      {"back\\slash", "back\\slash", "\"back\\u005cslash\""},
      {"tab\there", "tab\there", "\"tab\\u0009here\""},
      {"bell\x07", "bell\xEF\xBF\xBD", "\"bell\\u0007\""},
      {"CAF\xC9", "CAF\xEF\xBF\xBD", "\"CAF\xEF\xBF\xBD\""},  // Latin-1, not UTF-8
      {"A\xE2\x82", "A\xEF\xBF\xBD\xEF\xBF\xBD", "\"A\xEF\xBF\xBD\xEF\xBF\xBD\""},  // cut short
      {"caf\xC3\xA9", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"line\xE2\x80\xA8sep", "line&#x2028;sep", "\"line\\u2028sep\""},
      {std::string("nul\0byte", 8),
       "nul\xEF\xBF\xBD"
       "byte",
       "\"nul\\u0000byte\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(html_text(row.input), row.html);
    std::string script;
    // The function appends, so each row needs a string that starts empty.
    append_script_string(script, row.input);
    EXPECT_EQ(script, row.script);
  }
}
