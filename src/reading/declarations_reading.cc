// The declarations file is small and read whole, up to kMostDeclarationBytes; a missing one is no
// error, anything else that keeps it from being read is, so that a check never runs without what
// the file says. Each library is read once, however often it is named.
#include "reading/declarations_reading.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include "checks/check_texts.h"
#include "checks/declarations.h"
#include "checks/file_name_text.h"
#include "platform/descriptor_io.h"
#include "platform/descriptor_io_all.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "reading/checked_reading.h"
#include "reading/reading_texts.h"

namespace {

// Breaks `state` with the complaint line of a file that cannot be used.
void complain(FolderState& state, const std::string& path, const char* problem,
              const char* reason) {
  state.broken = true;
  state.error = std::string(kProgramPrefix) + path + problem + reason + "\n";
}

// The declarations file to open: its name inside its folder, and whether it must be there.
struct DeclarationsFile {
  std::string folder;
  std::string name = kDeclarationsFileName;
  bool named = false;  // named on the command line: missing is an error
};

// Opens and reads the file; false when it is missing (`state` untouched but when it is named) or
// cannot be read (`state` broken).
bool read_text(const DeclarationsFile& wanted, std::string& path, std::string& text,
               FolderState& state, FileRead read_bytes) {
  errno = 0;
  ProjectFileRefusal refusal = ProjectFileRefusal::not_found;
  std::optional<ProjectFile> file = open_project_file(wanted.name, wanted.folder, &refusal);
  if (!file) {
    bool missing = refusal == ProjectFileRefusal::not_found && errno == ENOENT;
    if (missing && !wanted.named) return false;
    bool regular = refusal != ProjectFileRefusal::not_regular;
    complain(state, wanted.folder + wanted.name, kCannotOpen,
             regular ? std::strerror(errno) : kNotRegular);
    return false;
  }
  path = file->opened_path;
  // A file that grows, or says nothing of its size, is bounded too.
  WholeRead read = read_all(file->fd, text, kMostDeclarationBytes, read_bytes);
  int read_errno = errno;
  close_descriptor(file->fd);
  if (read == WholeRead::too_large) complain(state, path, kTooLarge, kOverSixteenMiB);
  if (read == WholeRead::error) complain(state, path, kCannotRead, std::strerror(read_errno));
  return read == WholeRead::whole;
}

DeclarationError library_error(const LibraryEntry& library, const char* problem,
                               const std::string& reason) {
  std::string text = kLibrary;
  append_excerpt(text, library.name);
  return {library.place, text + problem + reason};
}

// Reads each library beside the declarations file, once for each name; the first that cannot be
// read is an error at its entry. A zero byte would cut the name short at the system's call, and
// open another file than the one named.
std::optional<DeclarationError> read_libraries(const std::vector<LibraryEntry>& libraries,
                                               const std::string& folder,
                                               FolderDeclarations& declarations,
                                               FileRead read_bytes) {
  std::unordered_set<std::string> read;
  for (const LibraryEntry& library : libraries) {
    if (library.name.find('\0') != std::string::npos) {
      return library_error(library, kCannotOpen, kZeroByteInName);
    }
    if (!read.insert(library.name).second) continue;
    CheckedFile file;
    ReadFailure failure;
    std::string place = is_rooted_path(library.name) ? std::string() : folder;
    if (!read_checked_file(library.name, place, false, read_bytes, file, failure,
                           kMostDeclarationBytes)) {
      return library_error(library, failure.problem, failure.reason);
    }
    declare_library(declarations, file.log);
  }
  return std::nullopt;
}

}  // namespace

// Reads the declarations file `wanted` and the libraries it names from its folder.
FolderState read_declarations_file(const DeclarationsFile& wanted, FileRead read_bytes) {
  const std::string& folder = wanted.folder;
  FolderState state;
  state.folder = folder;
  auto declarations = std::make_unique<FolderDeclarations>();
  std::string text;
  if (!read_text(wanted, declarations->path, text, state, read_bytes)) return state;
  std::vector<LibraryEntry> libraries;
  std::optional<DeclarationError> error = read_declarations(text, *declarations, libraries);
  if (!error) error = read_libraries(libraries, folder, *declarations, read_bytes);
  if (error) {
    append_error_line(state.error, *error);
    state.broken = true;
    return state;
  }
  state.declarations = std::move(declarations);
  return state;
}

FolderState read_folder_declarations(const std::string& folder, FileRead read_bytes) {
  return read_declarations_file({folder}, read_bytes);
}

FolderState read_governing_declarations(const std::string& folder, FileRead read_bytes) {
  std::optional<std::string> governing = find_declarations_folder(folder);
  if (!governing) {
    FolderState none;
    none.folder = folder;
    return none;
  }
  return read_folder_declarations(*governing, read_bytes);
}

FolderState read_named_declarations(const std::string& path, FileRead read_bytes) {
  std::size_t start = final_component_start(path);
  return read_declarations_file({path.substr(0, start), path.substr(start), true}, read_bytes);
}
