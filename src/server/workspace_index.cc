// The workspace index: each project file read whole and analysed as an open document is, its
// declarations kept with their positions.
#include "server/workspace_index.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "server/document_model.h"

namespace {

constexpr std::uintmax_t kLargestFile = 256 << 20;  // nobody's project file; not indexed

}  // namespace

bool is_project_file_name(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return end == ".PRJ";
}

bool walk_left(const FolderWalk& walk) {
  return !walk.folders.empty() || walk.at != std::filesystem::recursive_directory_iterator();
}

bool walk_folders(FolderWalk& walk, std::size_t entries, std::vector<std::string>& found) {
  namespace fs = std::filesystem;
  const fs::recursive_directory_iterator end;
  for (std::size_t looked = 0; looked < entries && walk_left(walk);) {
    if (walk.looked_at >= kMostWalkedEntries) {
      walk.cut_short = true;
      walk.folders.clear();
      walk.at = end;
      break;
    }
    std::error_code error;
    if (walk.at == end) {
      walk.at = fs::recursive_directory_iterator(
          walk.folders.back(), fs::directory_options::skip_permission_denied, error);
      walk.folders.pop_back();
      if (error) walk.at = end;
      continue;
    }
    ++looked;
    ++walk.looked_at;
    std::error_code type_error;
    if (walk.at->is_regular_file(type_error)) {
      std::string path = walk.at->path().string();
      if (is_project_file_name(path)) found.push_back(std::move(path));
    }
    walk.at.increment(error);
    if (error) walk.at = end;  // the rest of this folder cannot be read
  }
  return walk_left(walk);
}

bool read_whole_file(const std::string& path, std::string& text) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargestFile) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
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
