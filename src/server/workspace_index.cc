// The workspace index: each project file read whole and analysed as an open document is, its
// declarations kept with their positions.
#include "server/workspace_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/descriptor_io.h"
#include "platform/descriptor_io_all.h"
#include "server/document_model.h"

namespace {

constexpr std::int64_t kLargestFile = 256 << 20;  // nobody's project file; not indexed

}  // namespace

// The length test comes first because size() - 4 would wrap on a shorter path. Only ASCII letters
// are raised, whatever the locale: 'p' is 112 and becomes 80, 'P'.
bool is_project_file_name(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return end == ".PRJ";
}

bool walk_left(const FolderWalk& walk) { return !walk.folders.empty() || !walk.open.empty(); }

// Goes depth first, keeping its whole state in `walk`, so the next call resumes where this one
// stopped. Opening a folder and leaving a finished one do not count towards `entries`.
bool walk_folders(FolderWalk& walk, std::size_t entries, std::vector<std::string>& found) {
  namespace fs = std::filesystem;
  constexpr auto kOptions = fs::directory_options::skip_permission_denied;
  for (std::size_t looked = 0; looked < entries && walk_left(walk);) {
    // The cap holds over all calls together. Emptying both lists makes walk_left false, so callers
    // see the walk as finished.
    if (walk.looked_at >= kMostWalkedEntries) {
      walk.cut_short = true;
      walk.folders.clear();
      walk.open.clear();
      break;
    }
    std::error_code error;
    if (walk.open.empty()) {
      fs::directory_iterator first(walk.folders.back(), kOptions, error);
      walk.folders.pop_back();
      if (!error) walk.open.push_back(std::move(first));
      continue;
    }
    fs::directory_iterator& at = walk.open.back();
    if (at == fs::directory_iterator()) {
      walk.open.pop_back();
      continue;
    }
    ++looked;
    ++walk.looked_at;
    // The entry is copied and the iterator advanced before a folder inside is pushed: the push may
    // move the vector's elements, leaving `at` dangling, and the outer folder must already stand
    // at its next entry when the walk returns to it.
    fs::directory_entry entry = *at;
    at.increment(error);
    if (error) walk.open.pop_back();  // the rest of this folder cannot be read
    std::error_code type_error;
    // is_directory follows links, so the second test is what keeps a link to a parent folder from
    // sending the walk round in circles.
    if (entry.is_directory(type_error) && !entry.is_symlink(type_error)) {
      fs::directory_iterator inner(entry.path(), kOptions, type_error);
      if (!type_error) walk.open.push_back(std::move(inner));
    } else if (entry.is_regular_file(type_error) && is_project_file_name(entry.path().string())) {
      found.push_back(entry.path().string());
    }
  }
  return walk_left(walk);
}

// `text` is emptied only once the file has opened; after a failed open it keeps what it held.
bool read_whole_file(const std::string& path, std::string& text) {
  int fd = open_descriptor_for_reading(path);
  if (fd < 0) return false;
  text.clear();
  WholeRead read = read_all(fd, text, kLargestFile);
  close_descriptor(fd);
  return read == WholeRead::whole;
}

// Needs file.lines to index the whole text and file.done to be a line start. With done 0, bytes 10
// and the next line feed at offset 14, the slice is bytes 0 to 14 and done becomes 15. Even with
// bytes 0 it takes one line, so repeated calls reach the end.
bool index_some_lines(FileInIndexing& file, std::size_t bytes, PositionEncoding encoding) {
  std::string_view text = file.text;
  std::size_t begin = file.done;
  std::size_t end = std::min(text.size(), begin + bytes);
  const void* feed = std::memchr(text.data() + end, '\n', text.size() - end);
  end = feed == nullptr
            ? text.size()
            : static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1;
  std::string_view slice = text.substr(begin, end - begin);
  DocumentModel piece;
  read_document_lines(piece, slice, index_lines(slice), {}, begin == 0);
  const StatementLog& log = piece.checked.log;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    bool declaring =
        event.keyword == StatementKeyword::label || event.keyword == StatementKeyword::procedure;
    if (!declaring || !event.named) continue;
    // Spans run parallel to the log's events and count from the slice's start, so `begin` is added
    // to place them in the whole text.
    const Span& place = piece.spans[i];
    file.found.push_back({std::string(event_name(log, event)), event.keyword,
                          position_at(text, file.lines, begin + place.begin, encoding),
                          position_at(text, file.lines, begin + place.end, encoding)});
  }
  // After a Ctrl-Z the rest is skipped by moving straight to the end, which also stops further
  // calls.
  file.done = piece.ends_at_control_z ? text.size() : end;
  return file.done == text.size();
}

std::vector<Declaration> declarations_of(std::string_view text, PositionEncoding encoding) {
  FileInIndexing file;
  if (text.size() > UINT32_MAX - 1) return {};  // places that do not fit in 32 bits
  file.text = text;
  file.lines = index_lines(text);
  // With the whole size as the step, the first call already reaches the end.
  while (!index_some_lines(file, text.size(), encoding)) {
  }
  return std::move(file.found);
}
