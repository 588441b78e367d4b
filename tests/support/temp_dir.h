// A temporary directory for a test, removed with everything in it when the test ends.
#pragma once

#include <cstdio>
#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes `bytes` to `path`, replacing what was there.
void write_file(const std::string& path, const std::string& bytes);
// The whole content of `path`; empty if it cannot be read.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// True where names that differ only in letter case name the same file (Windows).
bool file_names_ignore_case();
// True where a file name may hold a tab or a line feed (not on Windows).
bool file_names_may_hold_control_bytes();
// A new read-write stream on an unnamed or self-removing temporary file, for a console's output.
// On Windows std::tmpfile() picks names that tests running at once in other processes may pick
// too; this one is made with a name of the process's own.
std::FILE* scratch_stream();
// The names in directory `path`, sorted.
std::string list_directory(const std::string& path);
// A descriptor reading `path` byte for byte, to stand in for a run's keyboard; -1 when it cannot
// be opened. Closed with close_descriptor() (driver/descriptor_io.h).
int open_for_reading(const std::string& path);
// Removes the variable `name` from the environment, which child processes then start without.
void clear_environment_variable(const char* name);
