// The names that lie outside a checked file.
#include "checks/program.h"

#include <algorithm>

namespace {

// Null stands both for no program and for a name the program lacks, so callers need one test. The
// pointer leads into the map itself and holds until that entry is erased.
const ProgramProcedure* program_entry(const Outside& outside, std::string_view name) {
  if (outside.program == nullptr) return nullptr;
  auto found = outside.program->procedures.find(name);
  return found == outside.program->procedures.end() ? nullptr : &found->second;
}

// `set` is a pointer to member, so one lookup serves labels, procedures and files alike; without a
// declarations file nothing counts as declared.
bool declares(const FolderDeclarations* declarations,
              std::unordered_set<std::string_view> FolderDeclarations::*set,
              std::string_view name) {
  return declarations != nullptr && (declarations->*set).count(name) != 0;
}

// Adding and removing share this filter, so a removal visits exactly the events that were counted.
bool names_procedure(const StatementEvent& event) {
  return event.named &&
         (event.keyword == StatementKeyword::procedure || event.keyword == StatementKeyword::call);
}

ProgramProcedure& entry_of(Program& program, std::string_view name) {
  auto found = program.procedures.find(name);
  if (found != program.procedures.end()) return found->second;
  // Only a new name is copied into a string; the lookup above works on the view.
  return program.procedures[std::string(name)];
}

// Adds `index` to the ascending `callers` unless it is there.
void add_caller(std::vector<std::uint32_t>& callers, std::uint32_t index) {
  // Callers {0, 2} with index 1 become {0, 1, 2}; index 2 again changes nothing, however often the
  // file calls the name.
  auto at = std::lower_bound(callers.begin(), callers.end(), index);
  if (at == callers.end() || *at != index) callers.insert(at, index);
}

// Adds the file's first declaration, keeping the list in file order.
void add_declaration(std::vector<ProcedureDeclaration>& declarations,
                     const ProcedureDeclaration& declaration) {
  auto at = std::lower_bound(
      declarations.begin(), declarations.end(), declaration.file,
      [](const ProcedureDeclaration& entry, std::uint32_t file) { return entry.file < file; });
  // An entry the file already has stays, and since events arrive in log order that is its first
  // PROCEDURE.
  if (at == declarations.end() || at->file != declaration.file)
    declarations.insert(at, declaration);
}

}  // namespace

void declare_name(FolderDeclarations& declarations, std::unordered_set<std::string_view>& set,
                  std::string_view name) {
  if (set.count(name) != 0) return;
  // The set must view the deque's copy, not the caller's text, which may not live as long.
  set.insert(declarations.names.emplace_back(name));
}

// Before a changed file is added again, its old log has to go through remove_file_procedures, or
// its earlier declarations would stay in place of the new ones.
void add_file_procedures(Program& program, std::uint32_t index, const CheckedFile& file) {
  for (std::size_t i = 0; i < file.log.events.size(); ++i) {
    const StatementEvent& event = file.log.events[i];
    if (!names_procedure(event)) continue;
    ProgramProcedure& entry = entry_of(program, event_name(file.log, event));
    if (event.keyword == StatementKeyword::call) {
      add_caller(entry.callers, index);
      continue;
    }
    // An event without an entry in `columns` falls back to its own column counted from one: 0
    // becomes 1.
    std::int64_t column = i < file.columns.size() ? file.columns[i] : event.column + 1;
    add_declaration(entry.declarations, {index, i, {file.path, event.line, column}});
  }
}

Program gather_program(const std::vector<const CheckedFile*>& files) {
  Program program;
  for (std::uint32_t index = 0; index < files.size(); ++index) {
    add_file_procedures(program, index, *files[index]);
  }
  return program;
}

// `file` must still hold the log that was added, because the names to take back are read from it.
void remove_file_procedures(Program& program, std::uint32_t index, const CheckedFile& file) {
  for (const StatementEvent& event : file.log.events) {
    if (!names_procedure(event)) continue;
    auto found = program.procedures.find(event_name(file.log, event));
    if (found == program.procedures.end()) continue;  // dropped at an earlier event
    ProgramProcedure& entry = found->second;
    // The first event of a name takes out all that the file has under it; later events of that
    // name find nothing more to remove.
    std::erase_if(entry.declarations,
                  [index](const ProcedureDeclaration& at) { return at.file == index; });
    std::erase(entry.callers, index);
    if (entry.declarations.empty() && entry.callers.empty()) program.procedures.erase(found);
  }
}

namespace {

// The first PROCEDURE of the name in file `file`, or null; the declarations are in file order.
const ProcedureDeclaration* declaration_in(const ProgramProcedure* entry, std::uint32_t file) {
  if (entry == nullptr) return nullptr;
  auto at = std::lower_bound(entry->declarations.begin(), entry->declarations.end(), file,
                             [](const ProcedureDeclaration& declaration, std::uint32_t f) {
                               return declaration.file < f;
                             });
  // The lower bound may be a later file's entry, so the file is compared again.
  return at != entry->declarations.end() && at->file == file ? &*at : nullptr;
}

// What call_target answers once the program's entry of the name has been looked up.
CallTarget target_of_entry(const Outside& outside, const ProgramProcedure* entry,
                           std::string_view name, bool declared_here) {
  if (declared_here) {
    const ProcedureDeclaration* own = declaration_in(entry, outside.index);
    // The file declares the name but the program has no record of it, as when no program is given;
    // event 0 then points at nothing.
    if (own == nullptr) return {Reach::this_file, kNotInProgram, 0};
    return {Reach::this_file, outside.index, own->event};
  }
  if (entry != nullptr) {
    // The first other file: the first of all, or the second when the first is this one.
    for (const ProcedureDeclaration& declaration : entry->declarations) {
      // With index 0 and declarations in files 0, 2 and 5, the answer is file 2.
      if (declaration.file != outside.index)
        return {Reach::program_file, declaration.file, declaration.event};
    }
  }
  // Asked only now, so a procedure in the program wins over one of the same name in the
  // declarations file.
  if (declares(outside.declarations, &FolderDeclarations::procedures, name)) {
    return {Reach::declarations, kNotInProgram, 0};
  }
  return {};
}

}  // namespace

// The caller's word on `declared_here` decides, so this form also works without a program.
CallTarget call_target(const Outside& outside, std::string_view name, bool declared_here) {
  return target_of_entry(outside, program_entry(outside, name), name, declared_here);
}

CallTarget call_target(const Outside& outside, std::string_view name) {
  const ProgramProcedure* entry = program_entry(outside, name);
  // Without a program this is false, and only the declarations file can still satisfy the call.
  bool declared_here = declaration_in(entry, outside.index) != nullptr;
  return target_of_entry(outside, entry, name, declared_here);
}

// The program records procedures only, so a label in another of its files does not count here.
bool label_declared_outside(const Outside& outside, std::string_view name) {
  return declares(outside.declarations, &FolderDeclarations::labels, name);
}

bool procedure_called_outside(const Outside& outside, std::string_view name) {
  const ProgramProcedure* entry = program_entry(outside, name);
  if (entry == nullptr) return false;
  // The file's own calls are left out: for index 2, callers {2} give false and {2, 4} give true.
  return std::any_of(entry->callers.begin(), entry->callers.end(),
                     [&outside](std::uint32_t file) { return file != outside.index; });
}

bool file_declared_outside(const Outside& outside, std::string_view name) {
  return declares(outside.declarations, &FolderDeclarations::files, name);
}

// The list is in file order, so its front alone decides. With declarations in files 1 and 3, index
// 3 gets the place in file 1, and index 1 gets null.
const Place* earlier_declaration(const Outside& outside, std::string_view name) {
  const ProgramProcedure* entry = program_entry(outside, name);
  if (entry == nullptr || entry->declarations.empty() ||
      entry->declarations.front().file >= outside.index) {
    return nullptr;
  }
  return &entry->declarations.front().place;
}
