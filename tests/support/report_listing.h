// A report's listing of all elements read back, for the tests that hold other outputs against
// the report's line lists.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

// One entry of a report's listing of all elements: its name, its count, the line marked with >
// (0 when none) and its occurrences, a * standing for the line before it.
struct ListedName {
  std::string name;
  int count = 0;
  int declaration = 0;
  std::vector<int> lines;
  std::string kind;  // as the listing writes it: PROCEDURE & CALLS, LABEL & JUMPS, ...
};

inline void read_row(const std::string& row, ListedName& entry) {
  std::istringstream words(std::regex_replace(row, std::regex(">"), " > "));
  for (std::string word; words >> word;) {
    if (word == ">") {
      words >> entry.declaration;
    } else if (word == "*") {
      entry.lines.push_back(entry.lines.back());
    } else {
      entry.lines.push_back(std::stoi(word));
    }
  }
}

// The entries of the listing of all elements of `report`.
inline std::vector<ListedName> listed_names(const std::string& report) {
  static const std::regex kEntry(
      "^ *([0-9]+): (.*?) *: (VARIABLE|PARAMETER|PROCEDURE & CALLS|EXECUTE OR TRANSFER|"
      "LABEL & JUMPS|SMART APPLICATION JUMP|COMMAND CALLS)$");
  std::vector<ListedName> entries;
  std::istringstream lines(report);
  bool listing = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "ALPHA LISTING OF ALL ELEMENTS") {
      listing = true;
      continue;
    }
    if (!listing || line.empty() || line.find("##") != std::string::npos) continue;
    std::smatch parts;
    if (std::regex_match(line, parts, kEntry)) {
      entries.push_back({parts[2], std::stoi(parts[1]), 0, {}, parts[3]});
    } else if (line.front() != ' ') {
      break;  // the next listing
    } else {
      read_row(line, entries.back());
    }
  }
  return entries;
}
