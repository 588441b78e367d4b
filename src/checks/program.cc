// The names that lie outside a checked file.
#include "checks/program.h"

namespace {

// Counts file `index` among the first two distinct files of a name.
void count_file(std::uint32_t& first, std::uint32_t& second, std::uint32_t index) {
  // Files 2, 2, 5 and 7 leave 2 and 5. Two distinct files are enough for in_another to answer for
  // whichever file asks.
  if (first == kNotInProgram) {
    first = index;
  } else if (first != index && second == kNotInProgram) {
    second = index;
  }
}

// True when one of the two files counted is another than `index`.
bool in_another(std::uint32_t first, std::uint32_t second, std::uint32_t index) {
  // The second is set only when it differs from the first, so at least one of the two is not
  // `index`.
  return (first != kNotInProgram && first != index) || second != kNotInProgram;
}

const ProgramProcedure* program_entry(const Outside& outside, std::string_view name) {
  if (outside.program == nullptr) return nullptr;
  auto found = outside.program->procedures.find(name);
  return found == outside.program->procedures.end() ? nullptr : &found->second;
}

bool declares(const FolderDeclarations* declarations,
              std::unordered_set<std::string_view> FolderDeclarations::*set,
              std::string_view name) {
  return declarations != nullptr && (declarations->*set).count(name) != 0;
}

}  // namespace

void declare_name(FolderDeclarations& declarations, std::unordered_set<std::string_view>& set,
                  std::string_view name) {
  // Leaving before the insertion keeps a repeated name from adding an unused element to `names`.
  if (set.count(name) != 0) return;
  // The set holds a view of the new element, not of the argument, so elements of `names` must stay
  // where they are while it grows.
  set.insert(declarations.names.emplace_back(name));
}

// A file's index is its position in `files`, and Outside::index must follow the same numbering.
// The places view the files' paths, so the files must outlive the program.
Program gather_program(const std::vector<const CheckedFile*>& files) {
  Program program;
  for (std::uint32_t index = 0; index < files.size(); ++index) {
    const CheckedFile& file = *files[index];
    for (std::size_t i = 0; i < file.log.events.size(); ++i) {
      const StatementEvent& event = file.log.events[i];
      bool declaration = event.keyword == StatementKeyword::procedure;
      if (!event.named || (!declaration && event.keyword != StatementKeyword::call)) continue;
      // A name that is only called gets an entry too, which is why earlier_declaration tests
      // declared_in as well.
      ProgramProcedure& entry = program.procedures[event_name(file.log, event)];
      if (!declaration) {
        count_file(entry.called_in, entry.also_called_in, index);
        continue;
      }
      // This must come before count_file, which sets declared_in and would hide that the
      // declaration is the first.
      if (entry.declared_in == kNotInProgram) {
        // The event's column counts from 0, a place's from 1.
        std::int64_t column = i < file.columns.size() ? file.columns[i] : event.column + 1;
        entry.first_declaration = {file.path, event.line, column};
      }
      count_file(entry.declared_in, entry.also_declared_in, index);
    }
  }
  return program;
}

bool label_declared_outside(const Outside& outside, std::string_view name) {
  return declares(outside.declarations, &FolderDeclarations::labels, name);
}

// A declaration in the asking file alone does not count; one in the folder's declarations does.
bool procedure_declared_outside(const Outside& outside, std::string_view name) {
  if (declares(outside.declarations, &FolderDeclarations::procedures, name)) return true;
  const ProgramProcedure* entry = program_entry(outside, name);
  return entry != nullptr && in_another(entry->declared_in, entry->also_declared_in, outside.index);
}

bool procedure_called_outside(const Outside& outside, std::string_view name) {
  const ProgramProcedure* entry = program_entry(outside, name);
  return entry != nullptr && in_another(entry->called_in, entry->also_called_in, outside.index);
}

bool file_declared_outside(const Outside& outside, std::string_view name) {
  return declares(outside.declarations, &FolderDeclarations::files, name);
}

// Files are gathered in rising order, so declared_in is the lowest index that declares the name.
// With declarations in files 1 and 3, file 3 is given the place in file 1, and file 1 gets null.
const Place* earlier_declaration(const Outside& outside, std::string_view name) {
  const ProgramProcedure* entry = program_entry(outside, name);
  if (entry == nullptr || entry->declared_in == kNotInProgram ||
      entry->declared_in >= outside.index) {
    return nullptr;
  }
  return &entry->first_declaration;
}
