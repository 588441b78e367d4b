// Document edits.
#include "server/document_text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/params.h"

namespace {

// A line begins behind a line feed, and behind a carriage return not followed by a line feed.
bool line_begins_at(std::string_view text, std::size_t at) {
  if (at == 0 || at > text.size()) return false;
  char before = text[at - 1];
  return before == '\n' || (before == '\r' && (at == text.size() || text[at] != '\n'));
}

}  // namespace

void replace_text(Document& document, std::size_t begin, std::size_t end, std::string_view text) {
  end = std::min(end, document.text.size());
  begin = std::min(begin, end);
  document.text.replace(begin, end - begin, text);
  // A start s stays when the bytes before and at it are unchanged: s < begin, or s > end.
  auto& starts = document.lines.starts;
  auto first_gone = std::lower_bound(starts.begin(), starts.end(), begin);
  auto first_kept = std::upper_bound(first_gone, starts.end(), end);
  std::vector<std::uint32_t> found;
  std::size_t new_end = begin + text.size();
  for (std::size_t at = std::max<std::size_t>(begin, 1); at <= new_end; ++at) {
    if (line_begins_at(document.text, at)) found.push_back(static_cast<std::uint32_t>(at));
  }
  auto shift = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(end - begin);
  for (auto it = first_kept; it != starts.end(); ++it) {
    *it = static_cast<std::uint32_t>(static_cast<std::int64_t>(*it) + shift);
  }
  std::size_t gone_at = static_cast<std::size_t>(first_gone - starts.begin());
  starts.erase(first_gone, first_kept);
  starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(gone_at), found.begin(), found.end());
  if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
}

std::vector<ContentChange> read_content_changes(const nlohmann::json& changes) {
  std::vector<ContentChange> read;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::string path = "params.contentChanges[" + std::to_string(i) + "]";
    const nlohmann::json& change = changes[i];
    ContentChange entry;
    entry.text = as_string(member(change, "text", path), path + ".text");
    if (const nlohmann::json* range = optional_member(change, "range")) {
      entry.whole = false;
      entry.start = as_position(member(*range, "start", path + ".range"), path + ".range.start");
      entry.end = as_position(member(*range, "end", path + ".range"), path + ".range.end");
    }
    read.push_back(std::move(entry));
  }
  return read;
}

void apply_content_change(Document& document, const ContentChange& change,
                          PositionEncoding encoding) {
  if (change.whole) {
    document.text = change.text;
    document.lines = index_lines(document.text);
    return;
  }
  std::size_t from = offset_at(document.text, document.lines, change.start, encoding);
  std::size_t to = offset_at(document.text, document.lines, change.end, encoding);
  if (to < from) std::swap(from, to);
  replace_text(document, from, to, change.text);
}
