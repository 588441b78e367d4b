// The check, tags and references runs. A file that stands alone is checked as soon as it is read
// and, for a check alone, dropped; once a file of a program is met, every file is held until all
// are read, so that the findings still come in the order the files were named.
#include "driver/check_run.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>

#include "checks/check_texts.h"
#include "checks/declarations.h"
#include "checks/file_check.h"
#include "checks/findings.h"
#include "checks/references.h"
#include "checks/suppressions.h"
#include "checks/tags.h"
#include "driver/finding_json.h"
#include "driver/finding_output.h"
#include "driver/finding_tally.h"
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

constexpr int kStandardInput = 0;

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
  std::map<std::string, FolderState> folders;  // by the folder of the declarations file
  // For each folder of a checked file, the declarations that govern it.
  std::map<std::string, FolderState*> governing = {};
  FolderState no_declarations = {};  // for the files that no declarations file governs
  std::deque<HeldFile> held = {};    // a deque: the findings refer to the files' paths and names
  bool holding = false;              // a file of a program was met
  bool trouble = false;
  FindingTally tally = {};
  FindingOutput output = {};  // the findings in the form --format asks for
};

// An EXECUTE or TRANSFER target is looked up as the program looks up a project file, inside the
// folder of the file that names it unless it names its own place.
TargetExists target_lookup(const std::string& folder) {
  return [folder](const std::string& as_written) {
    return project_file_exists(as_written, is_rooted_path(as_written) ? std::string() : folder);
  };
}

// Prints `findings`, as many as --max-findings leaves room for, and counts them all; for a
// format that lists them, the findings `silenced` too, both in line order, merged.
void print_findings(CheckState& state, const std::vector<Finding>& findings,
                    const std::vector<SilencedFinding>& silenced) {
  FindingOutput& output = state.output;
  std::size_t next_silenced = 0;
  auto silenced_before = [&](std::int64_t line) {
    while (next_silenced < silenced.size() && silenced[next_silenced].finding.place.line < line) {
      append_silenced(output, silenced[next_silenced++]);
      flush_block(output.text, state.environment);
    }
  };
  for (const Finding& finding : findings) {
    silenced_before(finding.place.line);
    if (!tally_finding(state.tally, finding, state.command_line.check_options.most_findings)) {
      continue;
    }
    append_told(output, finding);
    flush_block(output.text, state.environment);
  }
  silenced_before(std::numeric_limits<std::int64_t>::max());
  print(state.environment.out, output.text);
  output.text.clear();
}

void print_file_findings(CheckState& state, const HeldFile& held, const Outside& outside) {
  FolderState& folder = *held.folder;
  const std::vector<CodeSwitch>& switches = state.command_line.check_options.switches;
  std::vector<SilencedFinding> silenced;
  std::vector<SilencedFinding>* wanted = lists_silenced(state.output.format) ? &silenced : nullptr;
  if (!folder.told && folder.declarations != nullptr) {
    print_findings(state, declaration_findings(*folder.declarations, switches, wanted), silenced);
  }
  folder.told = true;
  std::vector<Finding> findings =
      check_file(held.file, outside, target_lookup(folder_of(held.file.path)), switches, wanted);
  print_findings(state, findings, silenced);
}

// The program a held file belongs to: every checked file with --project, else those that its
// declarations file governs when it says so.
std::string program_key(const CheckState& state, const HeldFile& held) {
  return state.command_line.project ? std::string() : held.folder->folder;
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

// The declarations that govern the files of `folder`: those named by --decl, or those found
// upward from it, each read once.
FolderState& governing_declarations(CheckState& state, const std::string& folder) {
  const std::string& named = state.command_line.check_options.declarations_file;
  FileRead read_bytes = state.environment.test_seams.read_bytes;
  std::optional<std::string> found = named;
  if (named.empty()) found = find_declarations_folder(folder);
  if (!found) return state.no_declarations;
  auto [entry, is_new] = state.folders.try_emplace(*found);
  if (is_new) {
    entry->second = named.empty() ? read_folder_declarations(*found, read_bytes)
                                  : read_named_declarations(named, read_bytes);
    print(state.environment.err, entry->second.error);
  }
  return entry->second;
}

// Finds the declarations for a file to check; null when they are wrong, which has been told.
FolderState* folder_for(CheckState& state, const std::string& path) {
  std::string folder = folder_of(path);
  auto [known, is_new] = state.governing.try_emplace(folder, nullptr);
  if (is_new) known->second = &governing_declarations(state, folder);
  FolderState& governing = *known->second;
  if (governing.broken) {
    state.trouble = true;
    return nullptr;
  }
  if (state.command_line.check_options.verbose) {
    const FolderDeclarations* declarations = governing.declarations.get();
    complain(state.environment, path, kDeclarationsUsed,
             declarations != nullptr ? declarations->path : kNoDeclarations);
  }
  return &governing;
}

// Reads the file `name`, or standard input when it is -, in the run's column unit; on failure,
// `shown` is the name to complain of.
bool read_input(const CommandLine& command_line, const RunEnvironment& environment,
                const std::string& name, bool every_name, CheckedFile& file, std::string& shown,
                ReadFailure& failure) {
  const CheckOptions& options = command_line.check_options;
  FileRead read_bytes = environment.test_seams.read_bytes;
  file.column_unit = options.column_unit;
  shown = name;
  if (name != kStandardInputArgument) {
    return read_checked_file(name, {}, every_name, read_bytes, file, failure);
  }
  shown = options.stdin_name.empty() ? std::string(kStandardInputName) : options.stdin_name;
  return read_checked_descriptor(kStandardInput, shown, every_name, read_bytes, file, failure);
}

// Reads the named file and checks it at once when it stands alone and nothing is held; keeps it
// when the tags file or a program needs it.
void take_file(CheckState& state, const std::string& name) {
  HeldFile held;
  held.name = name;
  ReadFailure failure;
  std::string shown;
  if (!read_input(state.command_line, state.environment, name, false, held.file, shown, failure)) {
    complain(state.environment, shown, failure.problem, failure.reason);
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
  CheckState state{command_line, environment, {}};
  if (command_line.check) {
    state.output.format =
        finding_format_named(command_line.format_name).value_or(FindingFormat::gcc);
    if (state.output.format == FindingFormat::sarif) state.output.base_uri = current_folder_uri();
    begin_findings(state.output);
  }
  for (const std::string& name : command_line.files) take_file(state, name);
  check_held_files(state);
  if (command_line.check) {
    end_findings(state.output);
    print(environment.out, state.output.text);
  }
  // With no file read, an earlier tags file is worth more than an empty one.
  std::vector<const HeldFile*> tagged;
  for (const HeldFile& held : state.held) {
    if (held.taggable) tagged.push_back(&held);
  }
  if (command_line.tags && !tagged.empty()) {
    state.trouble = !write_tags_file(tagged, environment) || state.trouble;
  }
  print(environment.err, left_out_line(state.tally, command_line.check_options.most_findings));
  if (state.trouble) return kExitTrouble;
  return tally_status(state.tally, command_line.check_options.fail_on);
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
    std::string shown;
    if (!read_input(command_line, environment, name, true, files.emplace_back(), shown, failure)) {
      complain(environment, shown, failure.problem, failure.reason);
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
