// The program model's building and its linking, file by file.
#include "program/program_model.h"

#include <filesystem>
#include <set>
#include <unordered_map>

#include "platform/file_names.h"
#include "platform/project_file.h"

namespace {

// Paths compare after their dots and doubled separators are taken out: ./MENU.PRJ is MENU.PRJ.
std::string normal_path(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().generic_string();
}

// The path is normalised in the same way as the keys that index_paths stores; a lookup with the
// raw text would miss equal paths spelled differently.
std::uint32_t program_file_at(const ProgramModel& model, const std::string& path) {
  auto found = model.by_path.find(normal_path(path));
  return found == model.by_path.end() ? kNotInProgram : found->second;
}

// The targets looked up in one linking, by the folder and the name as written: a program names
// few files many times, and each lookup asks the file system.
using TargetCache = std::unordered_map<std::string, std::uint32_t>;

// The file an edge reaches: the one the program opens when it finds one on the disk, else a file
// of the program at the upper-cased or the written name (an editor's unsaved file).
std::uint32_t target_of(const ProgramModel& model, const CheckedFile& file, std::size_t event,
                        TargetCache& cache) {
  std::string as_written = target_as_written(file, event);
  std::string folder = is_rooted_path(as_written) ? std::string() : folder_of(file.path);
  // The null character keeps folder and name apart, so that folder A/ with name B does not share
  // an entry with an empty folder and the name A/B. A rooted name has an empty folder, so files in
  // different folders share its entry.
  auto [cached, is_new] = cache.try_emplace(folder + '\0' + as_written, kNotInProgram);
  if (!is_new) return cached->second;
  std::string found = model.find ? model.find(as_written, folder) : std::string();
  std::uint32_t target = kNotInProgram;
  // A file found on the disk settles the answer even when it is not in the program: the edge then
  // leads outside, and the names below are not tried.
  if (!found.empty()) {
    target = program_file_at(model, found);
  } else {
    target = program_file_at(model, folder + upper_case_ascii(as_written));
    if (target == kNotInProgram) target = program_file_at(model, folder + as_written);
  }
  cached->second = target;
  return target;
}

// Needs model.by_path to be current. The list is rebuilt whole, because its event numbers and
// names belong to the log it was read from.
void link_edges(ProgramModel& model, std::uint32_t index, TargetCache& cache) {
  ModelFile& entry = model.files[index];
  const StatementLog& log = entry.file->log;
  entry.edges.clear();
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    bool target =
        event.keyword == StatementKeyword::execute || event.keyword == StatementKeyword::transfer;
    if (!target || !event.named) continue;
    std::string_view name = event_name(log, event);
    if (name.find_first_of("$%") != std::string_view::npos) continue;
    entry.edges.push_back({i, event.keyword, target_of(model, *entry.file, i, cache), name});
  }
}

// Needs the procedures of all files in model.program first. A CALL that nothing satisfies still
// gets a link, whose reach says so.
void link_calls(ProgramModel& model, std::uint32_t index) {
  ModelFile& entry = model.files[index];
  const StatementLog& log = entry.file->log;
  Outside outside = model_outside(model, index);
  entry.calls.clear();
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (event.keyword != StatementKeyword::call || !event.named) continue;
    std::string_view name = event_name(log, event);
    entry.calls.push_back({i, call_target(outside, name)});
  }
}

void index_paths(ProgramModel& model) {
  model.by_path.clear();
  for (std::uint32_t i = 0; i < model.files.size(); ++i) {
    // When two paths normalise alike, such as ./MENU.PRJ and MENU.PRJ, emplace keeps the earlier
    // file, and lookups lead to that one.
    model.by_path.emplace(normal_path(model.files[i].file->path), i);
  }
}

// The names that `file` declares as procedures.
void add_declared_names(std::set<std::string>& names, const CheckedFile& file) {
  for (const StatementEvent& event : file.log.events) {
    if (event.keyword == StatementKeyword::procedure && event.named)
      names.emplace(event_name(file.log, event));
  }
}

}  // namespace

ProgramModel build_program_model(const std::vector<ModelInput>& files, FindProjectFile find) {
  ProgramModel model;
  model.find = std::move(find);
  std::set<std::string_view> named;
  for (const ModelInput& input : files) {
    // Duplicates are told by the exact path text, before any normalising.
    if (!named.insert(input.file->path).second) continue;
    model.files.push_back({input.file, input.declarations, {}, {}});
  }
  index_paths(model);
  // A separate loop, since a CALL may reach a procedure in a later file: every file's procedures
  // must be registered before the first link_calls.
  for (std::uint32_t i = 0; i < model.files.size(); ++i) {
    add_file_procedures(model.program, i, *model.files[i].file);
  }
  TargetCache cache;
  for (std::uint32_t i = 0; i < model.files.size(); ++i) {
    link_edges(model, i, cache);
    link_calls(model, i);
  }
  return model;
}

// `index` is not checked and must be a place in model.files.
void replace_model_file(ProgramModel& model, std::uint32_t index, const CheckedFile& file) {
  ModelFile& entry = model.files[index];
  // Both the old and the new names count. If the file drops P and adds Q, callers of P must find
  // another target or none, and callers of Q may now reach this file.
  std::set<std::string> declared;
  add_declared_names(declared, *entry.file);
  add_declared_names(declared, file);
  // Compared before entry.file is overwritten below, as is the removal, which needs the earlier
  // analysis to know which procedures to take out.
  bool moved = entry.file->path != file.path;
  remove_file_procedures(model.program, index, *entry.file);
  entry.file = &file;
  add_file_procedures(model.program, index, file);
  // The file itself is always linked again, even when it declares nothing, because its links hold
  // event numbers of the earlier log.
  std::set<std::uint32_t> relinked{index};
  for (const std::string& name : declared) {
    auto found = model.program.procedures.find(name);
    if (found == model.program.procedures.end()) continue;
    relinked.insert(found->second.callers.begin(), found->second.callers.end());
  }
  for (std::uint32_t caller : relinked) link_calls(model, caller);
  TargetCache cache;
  // With the path unchanged, other files' edges still lead to the same place, so only this file's
  // own need rebuilding.
  if (!moved) {
    link_edges(model, index, cache);
    return;
  }
  // The index must follow the new path before any edge is looked up; then every file is linked
  // again, as its targets may now reach this file or miss it.
  index_paths(model);
  for (std::uint32_t i = 0; i < model.files.size(); ++i) link_edges(model, i, cache);
}

std::uint32_t model_file_index(const ProgramModel& model, const std::string& path) {
  return program_file_at(model, path);
}

// The result points into `model`, so it must not be used after the model is moved or destroyed.
Outside model_outside(const ProgramModel& model, std::uint32_t index) {
  return {model.files[index].declarations, &model.program, index};
}

std::string find_project_file_on_disk(const std::string& as_written, const std::string& folder) {
  return found_project_file(as_written, folder);
}
