// The report file is written under a temporary name beside its final one and renamed into place
// only when complete, so a failed run never leaves half a report or loses an earlier one. Only a
// folder that refuses the temporary file, but not the earlier report, has it rewritten in place.
#pragma once

#include <optional>
#include <string>

struct ReportFile {
  std::string final_path;
  std::string temp_path;  // the temporary file: `temp_name` in the folder of `final_path`
  int fd = -1;            // the temporary file, open for writing
  std::string temp_name;  // ".NAME.tessavor-" and six random letters, NAME the report's name
  int folder_fd = -1;     // the report's folder, where the system names files relative to one
  bool replaces_earlier = false;  // a file of the final name existed when this one was created
  // The earlier report itself, emptied and written where it stands: the folder refused a new
  // file. There is no temporary file, and a run that fails or is killed leaves it part-written.
  bool in_place = false;
};

// Creates the temporary file in the directory of `final_path`, with the permissions (read,
// write and execute bits only) and, where the process may, the owner and group of an earlier
// report of that name when it is a regular file; a symbolic link (which the rename replaces,
// leaving its target alone) or a new name gives the permissions the umask allows. Empty when it
// cannot be created or when `final_path` names a directory.
// Until it is committed or discarded, a signal that would end the process removes it first.
// When the folder denies the process a new file (no write permission), an earlier report that
// is a regular file of one name, not marked read-only and open to the process for writing, is
// emptied and given instead, `in_place`; a full disk or any other failure never takes it.
std::optional<ReportFile> create_report_file(const std::string& final_path);

// True when a regular file stands at `path` itself (not through a link) that its owner marked
// read-only: no write permission bit on POSIX, the read-only attribute on Windows.
bool is_marked_read_only(const std::string& path);

// Closes the file and renames it to its final name (an `in_place` report is only closed). On
// failure the temporary file is removed and false is returned.
bool commit_report_file(ReportFile& report);

// Closes and removes the temporary file; an `in_place` report is closed as far as it was written.
void discard_report_file(ReportFile& report);
