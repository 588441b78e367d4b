// The option runs. Each named project file goes through the report's own line reader and
// statement analysis, with a statement log attached; the checks read the log.
#include "driver/option_run.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "analysis/statement_classifier.h"
#include "checks/check_texts.h"
#include "checks/findings.h"
#include "checks/tags.h"
#include "driver/line_reader.h"
#include "driver/option_texts.h"
#include "platform/descriptor_io.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "platform/report_file.h"
#include "report/banner.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kWarned = 1;
constexpr int kTrouble = 2;
constexpr std::size_t kOutputBlock = 64 * 1024;  // findings go out in blocks of about this size

void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// One line on standard error: the program's name, what went wrong and why.
void complain(const RunEnvironment& environment, std::string_view what, const char* problem,
              std::string_view reason) {
  print(environment.err, kProgramPrefix);
  print(environment.err, what);
  print(environment.err, problem);
  print(environment.err, reason);
  print(environment.err, "\n");
}

// A project file as the option runs know it once it has been read.
struct ReadFile {
  std::string opened_path;
  CheckedFile checked;
};

// Reads the lines of the open `fd` through the analysis. Each piece is analysed with the number
// of its physical line, counted by line feeds, so a long line's pieces share one number.
bool analyse_file(int fd, CheckedFile& checked, const RunEnvironment& environment) {
  LineReader reader = line_reader_for_fd(fd);
  if (environment.test_seams.read_bytes != nullptr)
    reader.read_bytes = environment.test_seams.read_bytes;
  RunCounters counters;
  Analysis analysis{nullptr, counters};  // the checks read the log: no table is filled
  analysis.log = &checked.log;
  char line[kLineBufferSize];
  char raw[kLineBufferSize];
  std::int64_t physical_line = 1;
  for (;;) {
    // A zero byte within the line hides its line feed from strlen, so the line feed is looked
    // for in the cleared buffer: read_line stops at the first one, so it is there only at the
    // line's end.
    std::memset(line, 0, sizeof line);
    ReadStatus status = read_line(reader, line);
    if (status == ReadStatus::error) return false;
    if (status == ReadStatus::end) return true;
    bool ends_line = std::memchr(line, '\n', sizeof line) != nullptr;
    std::memcpy(raw, line, std::strlen(line) + 1);
    std::size_t first_event = checked.log.events.size();
    classify_line(analysis, line, physical_line);
    if (checked.log.events.size() != first_event) {
      note_written_names(checked, first_event, raw, line);
    }
    if (ends_line) ++physical_line;
  }
}

// Opens and reads the file named `name`; on failure, says why on standard error.
std::optional<ReadFile> read_named_file(const std::string& name,
                                        const RunEnvironment& environment) {
  errno = ENOENT;  // what an empty name, which opens nothing, means
  ProjectFileRefusal refusal = ProjectFileRefusal::not_found;
  std::optional<ProjectFile> project = open_project_file(name, {}, &refusal);
  if (!project) {
    bool regular = refusal != ProjectFileRefusal::not_regular;
    complain(environment, name, kCannotOpen, regular ? std::strerror(errno) : kNotRegular);
    return std::nullopt;
  }
  ReadFile file{project->opened_path, {}};
  bool read = analyse_file(project->fd, file.checked, environment);
  int read_errno = errno;
  close_descriptor(project->fd);
  if (!read) {
    complain(environment, name, kCannotRead, std::strerror(read_errno));
    return std::nullopt;
  }
  return file;
}

// An EXECUTE or TRANSFER target is looked up as the program opens a project file, inside the
// folder of the file that names it unless it names its own place.
bool target_exists(const std::string& folder, const std::string& as_written) {
  std::optional<ProjectFile> target =
      open_project_file(as_written, is_rooted_path(as_written) ? std::string() : folder);
  if (!target) return false;
  close_descriptor(target->fd);
  return true;
}

// Prints the findings of `file`, named `name`; true when one of them is a warning.
bool print_findings(const std::string& name, const ReadFile& file,
                    const RunEnvironment& environment) {
  std::string folder = folder_of(file.opened_path);
  TargetExists exists = [&folder](const std::string& as_written) {
    return target_exists(folder, as_written);
  };
  bool warned = false;
  std::string lines;
  for (const Finding& finding : find_problems(file.checked, exists)) {
    append_finding_line(lines, name, finding);
    warned = warned || severity_of(finding.problem) == Severity::warning;
    if (lines.size() >= kOutputBlock) {
      print(environment.out, lines);
      lines.clear();
    }
  }
  print(environment.out, lines);
  return warned;
}

bool write_bytes_to(int fd, std::string_view bytes, const RunEnvironment& environment) {
  auto write = environment.test_seams.write_bytes != nullptr ? environment.test_seams.write_bytes
                                                             : write_descriptor;
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes the tags file through a temporary file, as the report is written; an earlier tags file
// stays as it was when anything goes wrong.
bool write_tags_file(const std::vector<TaggedFile>& files, const RunEnvironment& environment) {
  std::string text = format_tags(files);
  errno = 0;
  std::optional<ReportFile> tags = create_report_file(kTagsFileName);
  if (!tags) {
    complain(environment, kTagsFileName, kCannotWrite,
             errno != 0 ? std::strerror(errno) : kNotAFile);
    return false;
  }
  if (!write_bytes_to(tags->fd, text, environment)) {
    int write_errno = errno;
    discard_report_file(*tags);
    complain(environment, kTagsFileName, kCannotWrite, std::strerror(write_errno));
    return false;
  }
  if (!commit_report_file(*tags)) {
    complain(environment, kTagsFileName, kCannotWrite, std::strerror(errno));
    return false;
  }
  return true;
}

int check_and_tag(const CommandLine& command_line, const RunEnvironment& environment) {
  if (command_line.files.empty()) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kNoFileNamed);
    return kTrouble;
  }
  bool trouble = false;
  bool warned = false;
  std::vector<ReadFile> read_files;
  for (const std::string& name : command_line.files) {
    std::optional<ReadFile> file = read_named_file(name, environment);
    if (!file) {
      trouble = true;
      continue;
    }
    if (command_line.check) warned = print_findings(name, *file, environment) || warned;
    if (!command_line.tags) continue;  // a check-only run keeps no file after its findings
    // The tags file has no way to write these in a name.
    if (file->opened_path.find_first_of("\t\n") != std::string::npos) {
      complain(environment, name, kCannotTag, kTabInName);
      trouble = true;
      continue;
    }
    read_files.push_back(std::move(*file));
  }
  // With no file read, an earlier tags file is worth more than an empty one.
  if (command_line.tags && !read_files.empty()) {
    std::vector<TaggedFile> tagged;
    for (const ReadFile& file : read_files) tagged.push_back({file.opened_path, &file.checked.log});
    trouble = !write_tags_file(tagged, environment) || trouble;
  }
  if (trouble) return kTrouble;
  return warned ? kWarned : kSuccess;
}

// Output that did not reach standard output (a full disk, a closed pipe) is trouble too: the
// findings or the help are lost.
int after_output(int status, const RunEnvironment& environment) {
  if (std::fflush(environment.out) == 0 && !std::ferror(environment.out)) return status;
  complain(environment, kStandardOutput, kCannotWrite, std::strerror(errno));
  return kTrouble;
}

}  // namespace

int run_option(const CommandLine& command_line, const RunEnvironment& environment) {
  if (!command_line.unknown_option.empty()) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kUnknownOption);
    print(environment.err, command_line.unknown_option);
    print(environment.err, kSeeHelp);
    return kTrouble;
  }
  if (command_line.help) {
    print(environment.out, kHelp);
    return after_output(kSuccess, environment);
  }
  if (command_line.version) {
    print(environment.out, kVersionText);
    print(environment.out, kNoticeLine);
    return after_output(kSuccess, environment);
  }
  try {
    return after_output(check_and_tag(command_line, environment), environment);
  } catch (const std::bad_alloc&) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kOutOfMemory);
    return kTrouble;
  }
}
