// The program runs. The named files are analysed on the run's pool, each on one thread, and
// whatever went wrong is told afterwards in the order the files were named.
#include "driver/program_run.h"

#include <atomic>
#include <map>
#include <memory>

#include "checks/references.h"
#include "driver/option_output.h"
#include "platform/exit_status.h"
#include "platform/file_names.h"
#include "program/program_graph.h"
#include "program/program_model.h"
#include "program/program_references.h"
#include "reading/checked_reading.h"
#include "reading/declarations_reading.h"
#include "threads/worker_pool.h"

namespace {

// The named files as read: one slot for each name, in order.
struct ReadFiles {
  std::vector<CheckedFile> files;
  std::vector<ReadFailure> failures;
  std::vector<char> read;  // 1 when files[i] holds the file
};

ReadFiles read_files(const std::vector<std::string>& names, bool every_name,
                     const RunEnvironment& environment) {
  ReadFiles out;
  out.files.resize(names.size());
  out.failures.resize(names.size());
  out.read.resize(names.size(), 0);
  WorkerPool pool(processors_for_threads(environment));
  int shares = static_cast<int>(std::min<std::size_t>(names.size(), pool.threads()));
  std::atomic<std::size_t> next{0};
  pool.run_shares(shares, [&](int) {
    for (std::size_t i = next++; i < names.size(); i = next++) {
      out.read[i] = read_checked_file(names[i], {}, every_name, environment.test_seams.read_bytes,
                                      out.files[i], out.failures[i]);
    }
  });
  return out;
}

// The files read, told of the others; `trouble` is set when one could not be read.
std::vector<const CheckedFile*> files_read(const ReadFiles& read, const CommandLine& command_line,
                                           const RunEnvironment& environment, bool& trouble) {
  std::vector<const CheckedFile*> files;
  for (std::size_t i = 0; i < read.files.size(); ++i) {
    if (read.read[i]) {
      files.push_back(&read.files[i]);
      continue;
    }
    complain(environment, command_line.files[i], read.failures[i].problem, read.failures[i].reason);
    trouble = true;
  }
  return files;
}

bool no_file_named(const CommandLine& command_line, const RunEnvironment& environment) {
  if (!command_line.files.empty()) return false;
  print(environment.err, kProgramPrefix);
  print(environment.err, kNoFileNamed);
  return true;
}

}  // namespace

int list_program_references(const CommandLine& command_line, const RunEnvironment& environment) {
  if (no_file_named(command_line, environment)) return kExitTrouble;
  bool trouble = false;
  ReadFiles read = read_files(command_line.files, true, environment);
  std::vector<ModelInput> inputs;
  for (const CheckedFile* file : files_read(read, command_line, environment, trouble)) {
    inputs.push_back({file, nullptr});
  }
  ProgramModel model = build_program_model(inputs, find_project_file_on_disk);
  std::vector<Reference> references = program_references(model, command_line.refs_name);
  std::string lines;
  for (const Reference& reference : references) {
    append_reference_line(lines, reference);
    flush_block(lines, environment);
  }
  print(environment.out, lines);
  if (trouble) return kExitTrouble;
  return references.empty() ? kExitFailure : kExitSuccess;
}

int draw_program_graph(const CommandLine& command_line, const RunEnvironment& environment) {
  if (no_file_named(command_line, environment)) return kExitTrouble;
  bool trouble = false;
  ReadFiles read = read_files(command_line.files, false, environment);
  std::vector<const CheckedFile*> files = files_read(read, command_line, environment, trouble);
  // Each folder's declarations tell a procedure declared outside the files from one declared
  // nowhere; a folder whose file is wrong is told and drawn without it.
  std::map<std::string, FolderState> folders;
  std::vector<ModelInput> inputs;
  for (const CheckedFile* file : files) {
    auto [entry, is_new] = folders.try_emplace(folder_of(file->path));
    if (is_new) {
      entry->second = read_folder_declarations(entry->first, environment.test_seams.read_bytes);
      print(environment.err, entry->second.error);
      trouble = trouble || entry->second.broken;
    }
    inputs.push_back({file, entry->second.declarations.get()});
  }
  ProgramModel model = build_program_model(inputs, find_project_file_on_disk);
  print(environment.out,
        command_line.graph_kind == kGraphOfCalls ? call_graph_dot(model) : file_graph_dot(model));
  return trouble ? kExitTrouble : kExitSuccess;
}
