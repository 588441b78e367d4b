// Tests of reading a folder's declarations file: what comes back when the file is missing, fine,
// wrong or unreadable, that its libraries are read with the same read function, and each of them
// once however often it is named.
#include "reading/declarations_reading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "checks/declarations.h"
#include "platform/descriptor_io.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

int reads_left = 0;  // reads that go through before read_then_fail fails

ssize_t read_then_fail(int fd, void* data, std::size_t size) {
  if (reads_left-- <= 0) {
    errno = EIO;
    return -1;
  }
  return read_descriptor(fd, data, size);
}

int files_read_to_their_end = 0;

ssize_t counting_read(int fd, void* data, std::size_t size) {
  ssize_t got = read_descriptor(fd, data, size);
  if (got == 0) ++files_read_to_their_end;
  return got;
}

}  // namespace

TEST(DeclarationsReading, ALibraryNamedOftenIsReadOnce) {
  TempDir dir;
  write_file(dir.file("L.PRJ"), "LABEL HOST\nPROCEDURE PRINT\n");
  write_file(dir.file("M.PRJ"), "LABEL OTHER\n");
  write_file(dir.file("tessavor.decl"), "library L.PRJ L.PRJ M.PRJ\nlibrary L.PRJ\n");
  files_read_to_their_end = 0;
  FolderState state = read_folder_declarations(dir.path() + "/", counting_read);
  EXPECT_EQ(state.error, "");
  ASSERT_FALSE(state.broken);
  ASSERT_NE(state.declarations, nullptr);
  EXPECT_EQ(state.declarations->labels.count("HOST"), 1u);
  EXPECT_EQ(state.declarations->labels.count("OTHER"), 1u);
  EXPECT_EQ(state.declarations->procedures.count("PRINT"), 1u);
  EXPECT_EQ(files_read_to_their_end, 3);  // the declarations file, L.PRJ and M.PRJ
}

TEST(DeclarationsReading, GivesBackWhyAFolderCannotBeUsed) {
  const std::string io_error = std::strerror(EIO);
  struct Case {
    const char* what;
    const char* declarations;  // null: the folder has no declarations file
    int reads;                 // reads before the read function fails; -1: it never does
    bool declared;
    std::string error;  // `@` stands for the folder; empty when the folder can be used
  } cases[] = {
      {"no file", nullptr, -1, false, ""},
      {"a fine file", "label HOST\nlibrary A.PRJ\n", -1, true, ""},
      {"a wrong file", "procedure\n", -1, false,
       "@TESSAVOR.DECL:1:1: error: procedure names nothing\n"},
      {"the file's read fails", "label HOST\n", 0, false,
       "tessavor: @TESSAVOR.DECL: cannot read: " + io_error + "\n"},
      // The declarations file's two reads, its text and its end, go through; the library's fails.
      {"a library's read fails", "library A.PRJ\n", 2, false,
       "@TESSAVOR.DECL:1:9: error: library A.PRJ: cannot read: " + io_error + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), "PROCEDURE P\n");
    // Upper-case, the name that is tried first, so that it is the path told on every platform.
    if (c.declarations != nullptr) write_file(dir.file("TESSAVOR.DECL"), c.declarations);
    reads_left = c.reads;
    std::string folder = dir.path() + "/";
    FolderState state = read_folder_declarations(folder, c.reads < 0 ? nullptr : read_then_fail);
    EXPECT_EQ(state.declarations != nullptr, c.declared);
    EXPECT_EQ(state.broken, !c.error.empty());
    std::string expected = c.error;
    if (std::size_t at = expected.find('@'); at != std::string::npos) {
      expected.replace(at, 1, folder);
    }
    EXPECT_EQ(state.error, expected);
  }
}
