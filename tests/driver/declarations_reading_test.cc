// Reading a folder's declarations file in the process, with its reads counted: each library is
// read once however often it is named.
#include "driver/declarations_reading.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "checks/declarations.h"
#include "platform/descriptor_io.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

int files_read_to_their_end = 0;

ssize_t counting_read(int fd, void* data, std::size_t size) {
  ssize_t got = read_descriptor(fd, data, size);
  if (got == 0) ++files_read_to_their_end;
  return got;
}

TEST(DeclarationsReading, ALibraryNamedOftenIsReadOnce) {
  TempDir dir;
  write_file(dir.file("L.PRJ"), "LABEL HOST\nPROCEDURE PRINT\n");
  write_file(dir.file("M.PRJ"), "LABEL OTHER\n");
  write_file(dir.file("tessavor.decl"), "library L.PRJ L.PRJ M.PRJ\nlibrary L.PRJ\n");
  RunEnvironment environment;
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  environment.err = err;
  environment.test_seams.read_bytes = counting_read;
  files_read_to_their_end = 0;
  FolderState state = read_folder_declarations(dir.path() + "/", environment);
  long told = std::ftell(err);
  std::fclose(err);
  EXPECT_EQ(told, 0);
  ASSERT_FALSE(state.broken);
  ASSERT_NE(state.declarations, nullptr);
  EXPECT_EQ(state.declarations->labels.count("HOST"), 1u);
  EXPECT_EQ(state.declarations->labels.count("OTHER"), 1u);
  EXPECT_EQ(state.declarations->procedures.count("PRINT"), 1u);
  EXPECT_EQ(files_read_to_their_end, 3);  // the declarations file, L.PRJ and M.PRJ
}

}  // namespace
