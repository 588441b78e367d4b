// The escapes of the site's text, byte by byte over UTF-8 sequences.
#include "site/html_text.h"

#include <cstdio>

#include "checks/file_name_text.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

const char* html_reference(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return nullptr;
  }
}

void append_unicode_escape(std::string& script, unsigned code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  script += escape;
}

}  // namespace

void append_html(std::string& html, std::string_view text) {
  while (!text.empty()) {
    // A tab counts as one shown byte without asking shown_utf8_sequence, whose 0 would turn it
    // into U+FFFD.
    std::size_t shown = text.front() == '\t' ? 1 : shown_utf8_sequence(text);
    // The line and paragraph separators are text in HTML; only a script takes them for line ends.
    if (text.substr(0, 3) == "\xE2\x80\xA8" || text.substr(0, 3) == "\xE2\x80\xA9") {
      html += text[2] == '\xA8' ? "&#x2028;" : "&#x2029;";
      text.remove_prefix(3);
      continue;
    }
    if (shown == 0) {
      // Only one byte is dropped, so a valid sequence right after a bad byte is still read from
      // its own start.
      html += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    // The characters that need a reference are all single bytes, so longer sequences skip the
    // lookup.
    const char* reference = shown == 1 ? html_reference(text.front()) : nullptr;
    if (reference != nullptr) {
      html += reference;
    } else {
      html += text.substr(0, shown);
    }
    text.remove_prefix(shown);
  }
}

std::string html_text(std::string_view text) {
  std::string html;
  append_html(html, text);
  return html;
}

void append_script_string(std::string& script, std::string_view text) {
  script += '"';
  while (!text.empty()) {
    // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative and
    // pass for control characters below 0x20.
    auto first = static_cast<unsigned char>(text.front());
    if (first < 0x20 || first == 0x7F || first == '"' || first == '\\' || first == '<') {
      append_unicode_escape(script, first);
      text.remove_prefix(1);
      continue;
    }
    // These two are valid UTF-8 and would otherwise be copied as they are, so they are caught
    // before the general case. Their third byte tells them apart.
    if (text.substr(0, 3) == "\xE2\x80\xA8" || text.substr(0, 3) == "\xE2\x80\xA9") {
      append_unicode_escape(script, text[2] == '\xA8' ? 0x2028 : 0x2029);
      text.remove_prefix(3);
      continue;
    }
    std::size_t shown = shown_utf8_sequence(text);
    if (shown == 0) {
      script += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    script += text.substr(0, shown);
    text.remove_prefix(shown);
  }
  script += '"';
}
