// The site's folder: made when absent, reused when Tessavor wrote it, refused when it is not.
#include "site/site_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

// Calls prepare_site_folder on five paths and checks the verdict, the error text and whether the
// .tessavor-site marker is there afterwards. A folder that is absent, empty or already marked is
// accepted and ends up marked; a folder with other content and a plain file are refused, and both
// keep what they held.
TEST(SiteFolder, WritesOnlyIntoItsOwnFolders) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("empty"));
  std::filesystem::create_directories(dir.file("theirs"));
  // Without this file the folder would be empty, and an empty folder is accepted.
  write_file(dir.file("theirs/notes.txt"), "mine\n");
  std::filesystem::create_directories(dir.file("ours"));
  write_file(dir.file("ours/.tessavor-site"), "");
  write_file(dir.file("ours/index.html"), "old\n");
  write_file(dir.file("plain"), "a file\n");
  struct Row {
    std::string folder;
    bool accepted;
    std::string error;  // behind the folder's path
  } rows[] = {
      {"new/site", true, ""},
      {"empty", true, ""},
      {"ours", true, ""},
      {"theirs", false,
       ": is a folder that tessavor did not write (no .tessavor-site in it); not written into"},
      {"plain", false, ": exists and is not a folder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    std::string error;
    std::string path = dir.file(row.folder);
    EXPECT_EQ(prepare_site_folder(path, &error), row.accepted);
    EXPECT_EQ(error, row.accepted ? "" : path + row.error);
    EXPECT_EQ(file_exists(path + "/.tessavor-site"), row.accepted);
  }
  EXPECT_EQ(read_file(dir.file("theirs/notes.txt")), "mine\n");
  EXPECT_EQ(read_file(dir.file("plain")), "a file\n");
}
