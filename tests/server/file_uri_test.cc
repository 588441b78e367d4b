// Tests of file: URIs: the path each names, escapes decoded, and the URI of a path, escaped.
#include "server/file_uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(FileUri, NamesAPathOnlyForTheFileScheme) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;  // as a URI's path, before the platform's half
  } cases[] = {
      {"file:///work/MENU.PRJ", "/work/MENU.PRJ"},
      {"FILE:///work/MENU.PRJ", "/work/MENU.PRJ"},
      {"file://localhost/work/MENU.PRJ", "/work/MENU.PRJ"},
      {"file:///a%20b/c%25d.prj", "/a b/c%d.prj"},
      {"file:///a%2", "/a%2"},  // an escape cut short stays as it is
      {"file:///x.prj?query#part", "/x.prj"},
      {"file://server/share/x.prj", std::nullopt},  // a remote host
      {"file:///a%00b", std::nullopt},              // no file name holds a zero byte
      {"untitled:Untitled-1", std::nullopt},
      {"https://example.com/x.prj", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    std::optional<std::string> path = path_of_uri(c.uri);
    std::optional<std::string> expected;
    if (c.path) expected = file_name_of_uri_path(*c.path);
    EXPECT_EQ(path, expected);
  }
}

TEST(FileUri, EscapesAPathsBytes) {
  std::string path = file_name_of_uri_path("/work/my menus/\xC3\xA9t\xC3\xA9#1.PRJ");
  std::string uri = uri_of_path(path);
  EXPECT_EQ(uri, "file:///work/my%20menus/%C3%A9t%C3%A9%231.PRJ");
  EXPECT_EQ(path_of_uri(uri), path);
}

}  // namespace
