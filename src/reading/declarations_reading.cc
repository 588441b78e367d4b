// The declarations file is small and read whole; a missing one is no error, anything else that
// keeps it from being read is, so that a check never runs without what the file says.
#include "reading/declarations_reading.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "checks/check_texts.h"
#include "checks/declarations.h"
#include "platform/descriptor_io.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "reading/checked_reading.h"
#include "reading/reading_texts.h"

namespace {

// Reads all of `fd` into `text`; false with errno set on a read error.
bool read_all(int fd, std::string& text, FileRead read_bytes) {
  FileRead read = read_bytes != nullptr ? read_bytes : read_descriptor;
  char block[16 * 1024];
  for (;;) {
    ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(block, static_cast<std::size_t>(got));
  }
}

// Breaks `state` with the complaint line of a file that cannot be used.
void complain(FolderState& state, const std::string& path, const char* problem,
              const char* reason) {
  state.broken = true;
  state.error = std::string(kProgramPrefix) + path + problem + reason + "\n";
}

// Opens and reads the file; false when it is missing (`state` untouched) or cannot be read
// (`state` broken).
bool read_text(const std::string& folder, std::string& path, std::string& text, FolderState& state,
               FileRead read_bytes) {
  errno = 0;
  ProjectFileRefusal refusal = ProjectFileRefusal::not_found;
  std::optional<ProjectFile> file = open_project_file(kDeclarationsFileName, folder, &refusal);
  if (!file) {
    if (refusal == ProjectFileRefusal::not_found && errno == ENOENT) return false;
    bool regular = refusal != ProjectFileRefusal::not_regular;
    complain(state, folder + kDeclarationsFileName, kCannotOpen,
             regular ? std::strerror(errno) : kNotRegular);
    return false;
  }
  path = file->opened_path;
  bool read = read_all(file->fd, text, read_bytes);
  int read_errno = errno;
  close_descriptor(file->fd);
  if (!read) complain(state, path, kCannotRead, std::strerror(read_errno));
  return read;
}

// Reads each library beside the declarations file; the first that cannot be read is an error at
// its entry.
std::optional<DeclarationError> read_libraries(const std::vector<LibraryEntry>& libraries,
                                               const std::string& folder,
                                               FolderDeclarations& declarations,
                                               FileRead read_bytes) {
  for (const LibraryEntry& library : libraries) {
    CheckedFile file;
    ReadFailure failure;
    std::string place = is_rooted_path(library.name) ? std::string() : folder;
    if (!read_checked_file(library.name, place, false, read_bytes, file, failure)) {
      return DeclarationError{library.place,
                              kLibrary + library.name + failure.problem + failure.reason};
    }
    declare_library(declarations, file.log);
  }
  return std::nullopt;
}

}  // namespace

FolderState read_folder_declarations(const std::string& folder, FileRead read_bytes) {
  FolderState state;
  auto declarations = std::make_unique<FolderDeclarations>();
  std::string text;
  if (!read_text(folder, declarations->path, text, state, read_bytes)) return state;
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
