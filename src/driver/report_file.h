// The report file is written under a temporary name beside its final one and renamed into place
// only when complete, so a failed run never leaves half a report or loses an earlier one.
#pragma once

#include <optional>
#include <string>

struct ReportFile {
  std::string final_path;
  std::string temp_path;
  int fd = -1;
};

// Creates the temporary file in the directory of `final_path`. Empty when it cannot be created
// or when `final_path` names a directory.
std::optional<ReportFile> create_report_file(const std::string& final_path);

// Closes the file and renames it to its final name. On failure the temporary file is removed
// and false is returned.
bool commit_report_file(ReportFile& report);

// Closes and removes the temporary file.
void discard_report_file(ReportFile& report);
