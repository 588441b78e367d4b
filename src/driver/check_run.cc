// The check, tags and references runs. A file that stands alone is checked as soon as it is read
// and, for a check alone, dropped; once a file of a program is met, every file is held until all
// are read, so that the findings still come in the order the files were named.
#include "driver/check_run.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "checks/check_texts.h"
#include "checks/declarations.h"
#include "checks/file_check.h"
#include "checks/findings.h"
#include "checks/references.h"
#include "checks/suppressions.h"
#include "checks/tags.h"
#include "driver/option_output.h"
#include "platform/descriptor_io_all.h"
#include "platform/exit_status.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "platform/report_file.h"
#include "program/program_model.h"
#include "reading/checked_reading.h"
#include "reading/declarations_reading.h"

namespace {

// One named file that was read, with what its check needs.
struct HeldFile {
  std::string name;  // as it was named
  CheckedFile file;
  FolderState* folder = nullptr;  // null when the file is not checked, or checked already
  bool in_program = false;
  bool taggable = true;  // a tags line can hold its path
};

// What the run has gathered so far.
struct CheckState {
  const CommandLine& command_line;
  const RunEnvironment& environment;
  std::map<std::string, FolderState> folders;
  std::deque<HeldFile> held;  // a deque: the findings refer to the files' paths and names
  bool holding = false;       // a file of a program was met
  bool trouble = false;
  bool warned = false;
};

// An EXECUTE or TRANSFER target is looked up as the program looks up a project file, inside the
// folder of the file that names it unless it names its own place.
TargetExists target_lookup(const std::string& folder) {
  return [folder](const std::string& as_written) {
    return project_file_exists(as_written, is_rooted_path(as_written) ? std::string() : folder);
  };
}

// Prints `findings`; a warning among them makes the run end with 1.
void print_findings(CheckState& state, const std::vector<Finding>& findings) {
  std::string lines;
  for (const Finding& finding : findings) {
    append_finding_line(lines, finding);
    state.warned = state.warned || severity_of(finding.problem) == Severity::warning;
    flush_block(lines, state.environment);
  }
  print(state.environment.out, lines);
}

void print_file_findings(CheckState& state, const HeldFile& held, const Outside& outside) {
  FolderState& folder = *held.folder;
  if (!folder.told && folder.declarations != nullptr) {
    print_findings(state, declaration_findings(*folder.declarations));
  }
  folder.told = true;
  print_findings(state, check_file(held.file, outside, target_lookup(folder_of(held.file.path))));
}

// The program a held file belongs to: every checked file with --project, else those of its
// folder when the folder's declarations file says so.
std::string program_key(const CheckState& state, const HeldFile& held) {
  return state.command_line.project ? std::string() : folder_of(held.file.path);
}

// A program's files in the order named, and each file's place in it. A file named twice is one
// file of the program, checked twice.
struct ProgramFiles {
  std::vector<ModelInput> files;
  std::map<std::string_view, std::uint32_t> index;  // by the path as opened
  ProgramModel model;
};

// Checks the held files in the order named, each program's model built first.
void check_held_files(CheckState& state) {
  std::map<std::string, ProgramFiles> programs;
  for (const HeldFile& held : state.held) {
    if (!held.in_program) continue;
    ProgramFiles& members = programs[program_key(state, held)];
    auto index = static_cast<std::uint32_t>(members.files.size());
    if (members.index.try_emplace(held.file.path, index).second) {
      members.files.push_back({&held.file, held.folder->declarations.get()});
    }
  }
  for (auto& [key, members] : programs) {
    members.model = build_program_model(members.files, find_project_file_on_disk);
  }
  for (const HeldFile& held : state.held) {
    if (held.folder == nullptr) continue;
    Outside outside{held.folder->declarations.get(), nullptr, 0};
    if (held.in_program) {
      const ProgramFiles& members = programs.at(program_key(state, held));
      outside = model_outside(members.model, members.index.at(held.file.path));
    }
    print_file_findings(state, held, outside);
  }
}

// Tells each declaration that the tags file leaves out, at its file as named and its line.
void tell_untagged(const std::vector<const HeldFile*>& files,
                   const std::vector<UntaggedName>& left_out, const RunEnvironment& environment) {
  for (const UntaggedName& untagged : left_out) {
    std::string what = files[untagged.file]->name;
    what += ':';
    what += std::to_string(untagged.line);
    what += ": ";
    what += keyword_text(untagged.keyword);
    what += ' ';
    what += untagged.name;
    complain(environment, what, kCannotTag, kHeaderMarkName);
  }
}

// Writes the tags file of `files` through a temporary file, as the report is written; an
// earlier tags file stays as it was when anything goes wrong. A name left out of it is told,
// and changes nothing else: the tags file holds every other name.
bool write_tags_file(const std::vector<const HeldFile*>& files, const RunEnvironment& environment) {
  std::vector<TaggedFile> tagged;
  for (const HeldFile* held : files) tagged.push_back({held->file.path, &held->file.log});
  TagsText contents = format_tags(tagged);
  tell_untagged(files, contents.left_out, environment);
  // The rename would replace it all the same: a tags file kept by hand is left as it is.
  if (is_marked_read_only(kTagsFileName)) {
    complain(environment, kTagsFileName, kCannotWrite, kReadOnly);
    return false;
  }
  errno = 0;
  std::optional<ReportFile> tags = create_report_file(kTagsFileName);
  if (!tags) {
    complain(environment, kTagsFileName, kCannotWrite,
             errno != 0 ? std::strerror(errno) : kNotAFile);
    return false;
  }
  if (!write_all(tags->fd, contents.text.data(), contents.text.size(),
                 environment.test_seams.write_bytes)) {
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

// Finds the folder's declarations for a file to check; null when they are wrong, which has been
// told.
FolderState* folder_for(CheckState& state, const std::string& path) {
  std::string folder = folder_of(path);
  auto [entry, is_new] = state.folders.try_emplace(folder);
  if (is_new) {
    entry->second = read_folder_declarations(folder, state.environment.test_seams.read_bytes);
    print(state.environment.err, entry->second.error);
  }
  if (entry->second.broken) {
    state.trouble = true;
    return nullptr;
  }
  return &entry->second;
}

// Reads the named file and checks it at once when it stands alone and nothing is held; keeps it
// when the tags file or a program needs it.
void take_file(CheckState& state, const std::string& name) {
  HeldFile held;
  held.name = name;
  ReadFailure failure;
  if (!read_checked_file(name, {}, false, state.environment.test_seams.read_bytes, held.file,
                         failure)) {
    complain(state.environment, name, failure.problem, failure.reason);
    state.trouble = true;
    return;
  }
  const CommandLine& command_line = state.command_line;
  if (command_line.check) held.folder = folder_for(state, held.file.path);
  held.in_program = held.folder != nullptr &&
                    (command_line.project ||
                     (held.folder->declarations != nullptr && held.folder->declarations->project));
  state.holding = state.holding || held.in_program;
  // The tags file has no way to write these in a name.
  held.taggable = held.file.path.find_first_of("\t\n") == std::string::npos;
  if (command_line.tags && !held.taggable) {
    complain(state.environment, name, kCannotTag, kTabInName);
    state.trouble = true;
  }
  if (!state.holding && held.folder != nullptr) {
    print_file_findings(state, held, {held.folder->declarations.get(), nullptr, 0});
    held.folder = nullptr;  // told
  }
  if (state.holding || (command_line.tags && held.taggable)) state.held.push_back(std::move(held));
}

}  // namespace

int check_and_tag(const CommandLine& command_line, const RunEnvironment& environment) {
  if (command_line.files.empty()) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kNoFileNamed);
    return kExitTrouble;
  }
  CheckState state{command_line, environment, {}, {}, false, false, false};
  for (const std::string& name : command_line.files) take_file(state, name);
  check_held_files(state);
  // With no file read, an earlier tags file is worth more than an empty one.
  std::vector<const HeldFile*> tagged;
  for (const HeldFile& held : state.held) {
    if (held.taggable) tagged.push_back(&held);
  }
  if (command_line.tags && !tagged.empty()) {
    state.trouble = !write_tags_file(tagged, environment) || state.trouble;
  }
  if (state.trouble) return kExitTrouble;
  return state.warned ? kExitFailure : kExitSuccess;
}

int list_references(const CommandLine& command_line, const RunEnvironment& environment) {
  if (command_line.files.empty()) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kNoFileNamed);
    return kExitTrouble;
  }
  bool trouble = false;
  std::deque<CheckedFile> files;
  std::vector<const CheckedFile*> read;
  for (const std::string& name : command_line.files) {
    ReadFailure failure;
    if (!read_checked_file(name, {}, true, environment.test_seams.read_bytes, files.emplace_back(),
                           failure)) {
      complain(environment, name, failure.problem, failure.reason);
      trouble = true;
      files.pop_back();
      continue;
    }
    read.push_back(&files.back());
  }
  std::vector<Reference> references =
      find_references(read, upper_case_ascii(command_line.refs_name));
  std::string lines;
  for (const Reference& reference : references) {
    append_reference_line(lines, reference);
    flush_block(lines, environment);
  }
  print(environment.out, lines);
  if (trouble) return kExitTrouble;
  return references.empty() ? kExitFailure : kExitSuccess;
}
