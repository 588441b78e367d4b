// The workspace index: each project file read whole and analysed as an open document is, its
// declarations kept with their positions.
#include "server/workspace_index.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/descriptor_io.h"
#include "platform/descriptor_io_all.h"
#include "reading/document_model.h"

namespace {

constexpr std::int64_t kLargestFile = 256 << 20;  // nobody's project file; not indexed

}  // namespace

bool is_project_file_name(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return end == ".PRJ";
}

bool walk_left(const FolderWalk& walk) { return !walk.folders.empty() || !walk.open.empty(); }

bool walk_folders(FolderWalk& walk, std::size_t entries, std::vector<std::string>& found) {
  namespace fs = std::filesystem;
  constexpr auto kOptions = fs::directory_options::skip_permission_denied;
  for (std::size_t looked = 0; looked < entries && walk_left(walk);) {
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
    fs::directory_entry entry = *at;
    at.increment(error);
    if (error) walk.open.pop_back();  // the rest of this folder cannot be read
    std::error_code type_error;
    if (entry.is_directory(type_error) && !entry.is_symlink(type_error)) {
      fs::directory_iterator inner(entry.path(), kOptions, type_error);
      if (!type_error) walk.open.push_back(std::move(inner));
    } else if (entry.is_regular_file(type_error) && is_project_file_name(entry.path().string())) {
      found.push_back(entry.path().string());
    }
  }
  return walk_left(walk);
}

bool read_whole_file(const std::string& path, std::string& text) {
  int fd = open_descriptor_for_reading(path);
  if (fd < 0) return false;
  text.clear();
  WholeRead read = read_all(fd, text, kLargestFile);
  close_descriptor(fd);
  return read == WholeRead::whole;
}

std::vector<Declaration> declarations_of(std::string_view text, PositionEncoding encoding) {
  LineIndex lines = index_lines(text);
  std::shared_ptr<const DocumentModel> model = analyse_document(text, lines, {}, {});
  std::vector<Declaration> declarations;
  if (model == nullptr) return declarations;
  const StatementLog& log = model->checked.log;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    bool declaring =
        event.keyword == StatementKeyword::label || event.keyword == StatementKeyword::procedure;
    if (!declaring || !event.named) continue;
    const Span& place = model->spans[i];
    declarations.push_back({std::string(event_name(log, event)), event.keyword,
                            position_at(text, lines, place.begin, encoding),
                            position_at(text, lines, place.end, encoding)});
  }
  return declarations;
}
