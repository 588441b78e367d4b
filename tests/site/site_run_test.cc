// End-to-end tests of --html: the site of the bundled example and of a hostile file, every link
// followed to its file and anchor, the names' pages against --refs --project, the refusal of a
// folder that is not a site.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "checks/check_fixture.h"
#include "support/child_process.h"
#include "support/report_listing.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the program as a child process with --html and checks the folder it writes, or the status
// and message it ends with. site_arguments builds the command line, pages_of loads the HTML pages
// into a map, and expect_links_reach follows the links found in that map. Where the site is
// compared with the reports, with --refs or with --check, the program is run a second time in that
// mode on the same files.
const std::string kProgram = std::string(TESSAVOR_SOURCE_DIR) + "/examples/program/";
// The order matters: the first test expects MAIN.PRJ, at index 0, on f0.html and STOCKLIB.PRJ, at
// index 1, on f1.html.
const std::vector<std::string> kFiles = {"MAIN.PRJ", "STOCKLIB.PRJ", "COUNT.PRJ", "REORDER.PRJ",
                                         "CLOSEDAY.PRJ"};

std::vector<std::string> site_arguments(const std::string& folder,
                                        const std::vector<std::string>& files) {
  std::vector<std::string> arguments{"--html", folder};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return arguments;
}

// Every page of the site, by its name.
std::map<std::string, std::string> pages_of(const std::string& folder) {
  std::map<std::string, std::string> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Other files of the folder, such as names.js, are left out; a test that wants one adds it to
    // the map itself.
    if (entry.path().extension() == ".html") pages[name] = read_file(entry.path().string());
  }
  return pages;
}

std::string unescaped(std::string text) {
  // &amp; must come last: &amp;lt; then ends as &lt;, where an earlier turn would let it be
  // decoded again into <. Any reference not in this table, such as &#x2028;, stays as it is.
  static const std::pair<const char*, const char*> kReferences[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : kReferences) {
    // Each reference shrinks to one character, so at + 1 is just behind it. That keeps &amp;amp;
    // at &amp; instead of decoding its result once more.
    for (std::size_t at = text.find(reference); at != std::string::npos;
         at = text.find(reference, at + 1)) {
      text.replace(at, std::strlen(reference), character);
    }
  }
  return text;
}

// Fails on each link or source of `pages` that leaves the folder or misses its file or anchor.
void expect_links_reach(const std::map<std::string, std::string>& pages,
                        const std::string& folder) {
  // Captures the value between double quotes. Nothing anchors the front, so a prefixed attribute
  // such as xlink:href matches too.
  static const std::regex kLink("(?:href|src)=\"([^\"]*)\"");
  std::size_t links = 0;
  for (const auto& [name, html] : pages) {
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kLink);
         it != std::sregex_iterator(); ++it) {
      std::string target = unescaped((*it)[1]);
      SCOPED_TRACE(name + " -> " + target);
      ++links;
      EXPECT_EQ(target.find(':'), std::string::npos);  // no scheme: nothing outside the folder
      EXPECT_EQ(target.find('/'), std::string::npos);
      std::size_t hash = target.find('#');
      // Without a '#', hash is npos and substr takes the whole target.
      std::string file = target.substr(0, hash);
      // A target such as #L5 has no file part and points into the page that holds it.
      if (file.empty()) file = name;
      EXPECT_TRUE(file_exists(folder + "/" + file));
      if (hash == std::string::npos) continue;
      auto page = pages.find(file);
      // An anchor can be checked only in a page of the map. A failure here leaves this function,
      // not the test that called it.
      ASSERT_NE(page, pages.end());
      // The closing quote is part of the search, so an anchor L1 is not satisfied by id="L12".
      EXPECT_NE(page->second.find("id=\"" + target.substr(hash + 1) + "\""), std::string::npos);
    }
  }
  // Keeps the loop from passing because the pattern matched nothing: there must be more links than
  // pages.
  EXPECT_GT(links, pages.size());
}

TEST(SiteRun, EveryLinkReachesItsFileAndLine) {
  TempDir dir;
  std::string folder = dir.file("site");
  ChildResult result = run_child(site_arguments(folder, kFiles), in_directory(kProgram));
  ASSERT_EQ(result.status, 0) << result.errors;
  // The summary goes to standard error, so standard output stays empty.
  EXPECT_EQ(result.output, "");
  EXPECT_NE(result.errors.find("site written to " + folder + ": 5 files"), std::string::npos);
  std::map<std::string, std::string> pages = pages_of(folder);
  expect_links_reach(pages, folder);
  // A CALL in MAIN.PRJ (f0) leads to its PROCEDURE in STOCKLIB.PRJ (f1).
  EXPECT_NE(
      pages["f0.html"].find("<span class=\"kw\">CALL</span> <a class=\"proc\" href=\"f1.html#L"),
      std::string::npos);
}

// The index's totals are each file's report header figures, and its names the reports' names with
// their counts added up over the files.
TEST(SiteRun, IndexHoldsTheReportsFigures) {
  TempDir dir;
  // The plain runs below leave their reports in the working directory, so they work on copies and
  // the example folder stays as it was.
  for (const std::string& file : kFiles) write_file(dir.file(file), read_file(kProgram + file));
  write_file(dir.file("tessavor.decl"), read_file(kProgram + "tessavor.decl"));
  std::string folder = dir.file("site");
  ASSERT_EQ(run_child(site_arguments(folder, kFiles), in_directory(dir.path())).status, 0);
  std::string index = read_file(folder + "/index.html");
  static const std::regex kNumber("[0-9]+");
  std::map<std::string, int> counts;
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file);
    ASSERT_EQ(run_child({file}, in_directory(dir.path())).status, 0);
    // The last three letters are swapped: MAIN.PRJ has its report in MAIN.XRJ.
    std::string report = read_file(dir.file(file.substr(0, file.size() - 3) + "XRJ"));
    std::size_t from = report.find("Total Lines Read");
    // Cuts out the stretch of the report header that holds the figures. Each run of digits in it
    // becomes one cell, in order, so figures 12 and 7 give <td>12</td><td>7</td>.
    std::string totals = report.substr(from, report.find("Total # of Symbols") - from);
    std::string expected;
    for (auto it = std::sregex_iterator(totals.begin(), totals.end(), kNumber);
         it != std::sregex_iterator(); ++it) {
      expected += "<td>" + it->str() + "</td>";
    }
    std::size_t row = index.find(">" + file + "</a></td>");
    ASSERT_NE(row, std::string::npos);
    // Moves behind the matched text: one character for '>', the file's name, and nine for
    // </a></td>. For MAIN.PRJ that is 8 + 10 = 18. What is left up to </tr> must be exactly the
    // expected cells.
    row += file.size() + 10;
    EXPECT_EQ(index.substr(row, index.find("</tr>", row) - row), expected);
    // A name used in several files adds up here, as the index shows one total for the whole site.
    for (const ListedName& entry : listed_names(report)) counts[entry.name] += entry.count;
  }
  for (const auto& [name, count] : counts) {
    SCOPED_TRACE(name);
    std::string escaped = name;
    // Names with '&' or '<' stand escaped in the index and would not be found by their plain text,
    // so they are passed over.
    if (escaped.find('&') == std::string::npos && escaped.find('<') == std::string::npos) {
      static const std::regex kCount("<td>([0-9]+)</td></tr>");
      // The search starts at the heading of the names, so an equal text in the files' table above
      // it is not taken. The markup on both sides makes the whole link text match, not just a part
      // of a longer name.
      std::size_t at = index.find("\">" + escaped + "</a></td><td>", index.find("<h2>Names"));
      ASSERT_NE(at, std::string::npos);
      std::smatch cell;
      // The 5 is the length of </tr>, which has to stay in the text because kCount uses it to pick
      // the last cell: from <td>3</td><td>12</td></tr> it takes 12.
      std::string rest = index.substr(at, index.find("</tr>", at) + 5 - at);
      ASSERT_TRUE(std::regex_search(rest, cell, kCount));
      EXPECT_EQ(std::stoi(cell[1]), count);
    }
  }
  EXPECT_GT(counts.size(), 20u);
}

// Each name's page lists, in order, the FILE:LINE and kind of each line --refs --project prints.
TEST(SiteRun, NamePagesListTheRefsLines) {
  TempDir dir;
  std::string folder = dir.file("site");
  ASSERT_EQ(run_child(site_arguments(folder, kFiles), in_directory(kProgram)).status, 0);
  static const std::regex kHeading("<h1>([^<]*)</h1>");
  static const std::regex kItem("<li><a href=\"[^\"]*\">([^<]*)</a> <span class=\"kind\">([a-z]+)");
  // Drops the second number, which the page does not show: MAIN.PRJ:12:5: call gives MAIN.PRJ:12
  // and call.
  static const std::regex kRef("^(.*:[0-9]+):[0-9]+: ([a-z]+)$");
  std::size_t names = 0;
  for (const auto& [page, html] : pages_of(folder)) {
    // Only the names' pages begin with n; index.html and the files' pages, f0.html and on, are
    // skipped.
    if (page[0] != 'n') continue;
    std::smatch heading;
    ASSERT_TRUE(std::regex_search(html, heading, kHeading)) << page;
    // The heading is the only source of the name here, and --refs needs it as the project file
    // spells it, so the references are decoded first.
    std::string name = unescaped(heading[1]);
    SCOPED_TRACE(name);
    ++names;
    std::vector<std::string> listed;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kItem);
         it != std::sregex_iterator(); ++it) {
      listed.push_back(unescaped((*it)[1]) + " " + std::string((*it)[2]));
    }
    std::vector<std::string> expected;
    std::vector<std::string> arguments{"--refs", name, "--project"};
    // The files go in the same order as for the site, since the two lists are compared element by
    // element.
    arguments.insert(arguments.end(), kFiles.begin(), kFiles.end());
    for (const std::string& line : lines_of(run_child(arguments, in_directory(kProgram)).output)) {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(line, parts, kRef)) << line;
      expected.push_back(std::string(parts[1]) + " " + std::string(parts[2]));
    }
    // Two empty lists would be equal, so a name without any reference has to fail here.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(listed, expected);
  }
  EXPECT_GT(names, 20u);
}

// What a hostile file holds shows as text: no element of its own, no script, no attribute, and
// every page valid UTF-8.
TEST(SiteRun, HostileFileShowsAsText) {
  TempDir dir;
  // Puts markup, quotes and bad bytes into different kinds of statement, a file name included.
  // Copied unescaped into an attribute, the "> in $V"><IMG would end it and open an element.
  write_file(dir.file("EVIL.PRJ"),
             "' <script>alert(1)</script> & \"quotes\"\n"
             "LABEL <SCRIPT>\n"
             "JUMP <SCRIPT>\n"
             "$V\"><IMG=X = 1\n"
             "COMMAND <B>&AMP;\xC9\xFF</B>\n"
             "PROCEDURE P'\"<\n"
             "CALL P'\"<\n"
             "EXECUTE <X>&.PRJ\n");
  std::string folder = dir.file("site");
  ChildResult result = run_child(site_arguments(folder, {"EVIL.PRJ"}), in_directory(dir.path()));
  ASSERT_EQ(result.status, 1) << result.errors;  // its jump and its EXECUTE reach nothing
  std::map<std::string, std::string> pages = pages_of(folder);
  // The script's data has to pass the same checks, but pages_of loads only .html files.
  pages["names.js"] = read_file(folder + "/names.js");
  // Finds opening tags only, as a letter must follow the '<'. Upper case matches as well and then
  // fails, because kOurs holds lower-case names.
  static const std::regex kElement("<([a-zA-Z][a-zA-Z0-9]*)");
  static const std::set<std::string> kOurs = {
      "html", "head", "meta",    "title", "link", "body",   "nav",     "a",
      "h1",   "h2",   "pre",     "span",  "p",    "table",  "tr",      "th",
      "td",   "ol",   "li",      "ul",    "div",  "script", "label",   "input",
      "svg",  "g",    "polygon", "text",  "path", "title",  "ellipse", "polyline"};
  for (const auto& [name, text] : pages) {
    SCOPED_TRACE(name);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kElement);
         it != std::sregex_iterator(); ++it) {
      EXPECT_EQ(kOurs.count((*it)[1]), 1u) << (*it)[0];
    }
    std::size_t scripts = 0;
    for (std::size_t at = text.find("<script"); at != std::string::npos;
         at = text.find("<script", at + 1)) {
      ++scripts;
      bool ours = false;
      // The whole tag has to stand at this place, so a script with inline code or another source
      // does not count as ours.
      for (std::string tag :
           {"<script src=\"names.js\"></script>", "<script src=\"site.js\"></script>"})
        ours = ours || text.compare(at, tag.size(), tag) == 0;
      EXPECT_TRUE(ours) << text.substr(at, 40);
    }
    // Only the index loads the two scripts. names.js itself must not hold the text <script either,
    // so its count is 0 too.
    EXPECT_EQ(scripts, name == "index.html" ? 2u : 0u);
    EXPECT_EQ(text.find("<SCRIPT"), std::string::npos);
    EXPECT_EQ(text.find("<IMG"), std::string::npos);
    EXPECT_EQ(text.find("<B>"), std::string::npos);
    // 0xFF occurs nowhere in UTF-8, and 0xC9 only as the first byte of U+0240 to U+027F, which the
    // site has no cause to use. Finding either means that a byte of the file was copied through.
    EXPECT_EQ(text.find('\xC9'), std::string::npos);
    EXPECT_EQ(text.find('\xFF'), std::string::npos);
  }
  EXPECT_NE(pages["f0.html"].find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  expect_links_reach(pages, folder);
}

// Checks that a refusal ends with status 2 and exactly one message, and that it comes before any
// page is written: index.html keeps its text and no f0.html appears beside it.
TEST(SiteRun, RefusesAFolderItDidNotWrite) {
  TempDir dir;
  fs::create_directories(dir.file("mine"));
  write_file(dir.file("mine/index.html"), "my own page\n");
  write_file(dir.file("plain"), "a file\n");
  struct Row {
    std::string folder;
    std::string message;
  } rows[] = {
      {"mine",
       ": is a folder that tessavor did not write (no .tessavor-site in it); not written into\n"},
      {"plain", ": exists and is not a folder\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    ChildResult result =
        run_child(site_arguments(dir.file(row.folder), kFiles), in_directory(kProgram));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "tessavor: " + dir.file(row.folder) + row.message);
  }
  EXPECT_EQ(read_file(dir.file("mine/index.html")), "my own page\n");
  EXPECT_FALSE(file_exists(dir.file("mine/f0.html")));
  // A site of ours is written again.
  ASSERT_EQ(run_child(site_arguments(dir.file("ours"), kFiles), in_directory(kProgram)).status, 0);
  // The first run left its marker in the folder, and that is what lets this one write there again.
  EXPECT_EQ(run_child(site_arguments(dir.file("ours"), kFiles), in_directory(kProgram)).status, 0);
}

// A large program tells how far the pages are; without dot on the search path, the graphs are
// left as DOT and the index and the summary say so.
TEST(SiteRun, ProgressAndWhatWasLeftOut) {
  TempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 120; ++i) {
    files.push_back("F" + std::to_string(i) + ".PRJ");
    // Each file declares a procedure of its own, which makes 120 names, and calls P0 from F0.PRJ,
    // so every call has a target and the run ends with 0.
    write_file(dir.file(files.back()), "PROCEDURE P" + std::to_string(i) + "\nCALL P0\n");
  }
  std::string folder = dir.file("site");
  ChildOptions options = in_directory(dir.path());
#ifndef _WIN32
  // Changes the search path in the child only. before_exec works on POSIX alone, so the
  // expectations about the missing picture stand under the same condition.
  options.before_exec = [] { setenv("PATH", "/nonexistent", 1); };
#endif
  ChildResult result = run_child(site_arguments(folder, files), options);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.errors.find("tessavor: pages written: 100 of 120 files\n"), std::string::npos);
  EXPECT_NE(result.errors.find("tessavor: pages written: 120 of 120 files\n"), std::string::npos);
  // 241 is 120 pages for files, 120 for names and the index.
  EXPECT_NE(result.errors.find("120 files, 120 names, 241 pages"), std::string::npos)
      << result.errors;
  std::string index = read_file(folder + "/index.html");
  EXPECT_TRUE(file_exists(folder + "/calls.dot"));
  EXPECT_TRUE(file_exists(folder + "/files.dot"));
  EXPECT_EQ(index.find("<svg"), std::string::npos);
#ifndef _WIN32
  EXPECT_NE(result.errors.find("tessavor: left out: Call graph: No picture: Graphviz's dot cannot "
                               "be run; the DOT file below holds the graph.\n"),
            std::string::npos)
      << result.errors;
  // The same sentence as on standard error, but in a page the apostrophe is escaped.
  EXPECT_NE(index.find("No picture: Graphviz&#39;s dot cannot be run"), std::string::npos);
#endif
}

// The run ends as --check --project ends on the same files: 0 without a warning, 1 with one.
TEST(SiteRun, EndsAsTheCheckEnds) {
  TempDir dir;
  write_file(dir.file("CLEAN.PRJ"), "PROCEDURE P\nCALL P\nLABEL L\nJUMP L\n");
  write_file(dir.file("JUMPS.PRJ"), "JUMP NOWHERE\n");
  write_file(dir.file("CALLS.PRJ"), "CALL P\n");
  struct Row {
    std::vector<std::string> files;
    int status;
  } rows[] = {
      {{"CLEAN.PRJ"}, 0},
      {{"JUMPS.PRJ"}, 1},
      {{"CALLS.PRJ"}, 1},               // P is declared nowhere
      {{"CALLS.PRJ", "CLEAN.PRJ"}, 0},  // the program declares it
  };
  for (const Row& row : rows) {
    // CLEAN.PRJ is last in two rows; the number of files tells them apart.
    SCOPED_TRACE(row.files.back() + " of " + std::to_string(row.files.size()));
    std::vector<std::string> check{"--check", "--project"};
    check.insert(check.end(), row.files.begin(), row.files.end());
    EXPECT_EQ(run_child(check, in_directory(dir.path())).status, row.status);
    // All rows write into the same folder, so from the second one on the run also replaces an
    // existing site.
    ChildResult result =
        run_child(site_arguments(dir.file("site"), row.files), in_directory(dir.path()));
    EXPECT_EQ(result.status, row.status) << result.errors;
  }
}

// Each row is refused with status 2 from its arguments alone: neither x nor A.PRJ is created here,
// and the messages speak only of the options. The last row also shows that --html=x is taken as an
// option with its folder, since what is missing then is a project file.
TEST(SiteRun, OptionsThatDoNotGoWithIt) {
  struct Row {
    std::vector<std::string> arguments;
    std::string errors;
  } rows[] = {
      {{"--html"}, "tessavor: option '--html' needs a folder (see tessavor --help)\n"},
      {{"--html", "x", "--check", "A.PRJ"},
       "tessavor: --html cannot be combined with --check, --tags, --refs or --graph (see tessavor "
       "--help)\n"},
      {{"--html=x"}, "tessavor: no project file named (see tessavor --help)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.front());
    ChildResult result = run_child(row.arguments);
    EXPECT_EQ(result.errors, row.errors);
    EXPECT_EQ(result.status, 2);
  }
}

}  // namespace
