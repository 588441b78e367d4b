// Document edits.
#include "server/document_text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/params.h"

namespace {

// A line begins behind a line feed, and behind a carriage return not followed by a line feed;
// `byte_at` gives the bytes of a text of `size` bytes.
template <typename ByteAt>
bool line_begins_at(ByteAt byte_at, std::size_t size, std::size_t at) {
  if (at == 0 || at > size) return false;
  char before = byte_at(at - 1);
  return before == '\n' || (before == '\r' && (at == size || byte_at(at) != '\n'));
}

}  // namespace

void replace_text(Document& document, std::size_t begin, std::size_t end, std::string_view text) {
  const std::string& old = document.text;
  end = std::min(end, old.size());
  begin = std::min(begin, end);
  const std::size_t new_size = old.size() - (end - begin) + text.size();
  const std::size_t new_end = begin + text.size();
  // The text as it will be, read before it is: whatever needs storage is had before the document
  // is touched, so that storage running out leaves it as it was.
  auto byte_at = [&](std::size_t at) {
    return at < begin ? old[at] : at < new_end ? text[at - begin] : old[at - new_end + end];
  };
  std::vector<std::uint32_t> found;
  for (std::size_t at = std::max<std::size_t>(begin, 1); at <= new_end; ++at) {
    if (line_begins_at(byte_at, new_size, at)) found.push_back(static_cast<std::uint32_t>(at));
  }
  auto& starts = document.lines.starts;
  starts.reserve(starts.size() + found.size() + 1);
  document.text.reserve(new_size);
  // From here on nothing allocates.
  if (document.model != nullptr) {
    document.stale = {std::move(document.model), old.size(), old.size()};
  }
  note_edit(document.stale, begin, end, old.size());
  document.text.replace(begin, end - begin, text);
  // A start s stays when the bytes before and at it are unchanged: s < begin, or s > end.
  auto first_gone = std::lower_bound(starts.begin(), starts.end(), begin);
  auto first_kept = std::upper_bound(first_gone, starts.end(), end);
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
    // Both made before either takes its place, so that storage running out leaves the document
    // as it was.
    std::string text = change.text;
    LineIndex lines = index_lines(text);
    document.text = std::move(text);
    document.lines = std::move(lines);
    document.model = nullptr;
    document.stale = {};  // nothing of the old text need stay
    return;
  }
  std::size_t from = offset_at(document.text, document.lines, change.start, encoding);
  std::size_t to = offset_at(document.text, document.lines, change.end, encoding);
  if (to < from) std::swap(from, to);
  replace_text(document, from, to, change.text);
}
