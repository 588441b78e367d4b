// Tests of the file-name rules on Windows: either slash and a drive colon end a folder.
#include <gtest/gtest.h>

#include "platform/file_names.h"

namespace {

TEST(WindowsFileNames, TheReportStandsBesideTheProjectFile) {
  struct Case {
    std::string opened;
    std::optional<std::string> report;
  } cases[] = {
      {"C:X.PRJ", "C:X.XRJ"},                  // the current folder of drive C
      {"C:\\WORK\\X.PRJ", "C:\\WORK\\X.XRJ"},  //
      {"C:/work/menu.prj", "C:/work/MENU.XRJ"},
      {"work\\sub/menu.prj", "work\\sub/MENU.XRJ"},  // both separators in one name
      {"work/sub\\menu.prj", "work/sub\\MENU.XRJ"},
      {"\\\\server\\share\\X.PRJ", "\\\\server\\share\\X.XRJ"},  // UNC
      {".\\menu.prj", ".\\MENU.XRJ"},
      // The short-name refusal looks at the last component only.
      {"C:ab", std::nullopt},
      {"C:\\WORK\\ab", std::nullopt},
      {"work/ab", std::nullopt},
      {"\\\\server\\share\\ab", std::nullopt},
      {"C:abc", "C:XRC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    EXPECT_EQ(derive_report_name(c.opened), c.report);
  }
}

// An EXECUTE target that names its own place is looked up there, not in the checked file's folder.
TEST(WindowsFileNames, RootedPathsNameTheirOwnPlace) {
  struct Case {
    const char* path;
    bool rooted;
  } cases[] = {
      {"C:\\MENUS\\X.PRJ", true},
      {"C:X.PRJ", true},
      {"\\MENUS\\X.PRJ", true},
      {"/menus/x.prj", true},
      {"\\\\server\\share\\X.PRJ", true},
      {"MENUS\\X.PRJ", false},
      {"X.PRJ", false},
      {".\\X.PRJ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_rooted_path(c.path), c.rooted);
  }
}

}  // namespace
