// The conformance corpus, cases.jsonl: one case a line, each what a run of the program is given
// (arguments, standard input, the working folder) and what it must leave behind.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A file or folder of the working folder after a run.
struct ExpectedEntry {
  bool folder = false;
  std::string bytes;
  bool masked = false;  // a file the run created or changed: compared after mask_report()
};

struct ConformanceCase {
  std::string id;
  std::string note;
  std::vector<std::string> arguments;  // after the program's name
  std::string input;                   // all of standard input
  // The working folder before the run, by relative path; empty for a folder.
  std::vector<std::pair<std::string, std::optional<std::string>>> files;
  int status = 0;
  std::string console;  // the console text, masked by mask_console()
  std::map<std::string, ExpectedEntry> after;
};

// Where one case stands in the corpus file, found without decoding the case.
struct CaseLine {
  std::string id;
  std::size_t offset = 0;
  std::size_t size = 0;
};

// Every case of the corpus at `path`, in file order. Only the ids are decoded, so that each test
// process, which needs every test's name, pays little for the other cases. Throws
// std::runtime_error when the file cannot be read or a line holds no id.
std::vector<CaseLine> index_cases(const std::string& path);

// The case at `line` of the corpus at `path`, its byte strings decoded. Throws on a malformed case.
ConformanceCase load_case(const std::string& path, const CaseLine& line);

// `id` as a test name: letters, digits and underscores only.
std::string test_name_of(const std::string& id);
