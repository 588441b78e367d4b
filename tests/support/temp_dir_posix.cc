// Temporary directories for tests on POSIX.
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

// Creates a uniquely named directory under TMPDIR, or under /tmp when that is unset or empty, and
// removes it with its contents in the destructor; the other functions are the POSIX answers to the
// platform questions tests ask.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessavor-test-XXXXXX";
  // mkdtemp replaces the six X in place, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only directories behind; give them back their write bit first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // The iterator enters a directory only when it advances, so the permissions are restored
    // before that.
    if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ignored);
}

bool file_exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &status) == 0;
}

bool file_names_ignore_case() { return false; }

bool file_names_may_hold_control_bytes() { return true; }

std::FILE* scratch_stream() { return std::tmpfile(); }

int open_for_reading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

void clear_environment_variable(const char* name) { ::unsetenv(name); }
