// The references of a name across the files of a program model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checks/references.h"
#include "program/program_model.h"

// The files of the program that `name` names: the one opened at `name`, upper-cased or as
// written, else every file whose final component it is. Empty when it names none.
std::vector<std::uint32_t> files_named(const ProgramModel& model, const std::string& name);

// Every occurrence of `name` in the program. For the name of a file of the program, the EXECUTE
// and TRANSFER lines that reach that file, wherever they name it from; for any other name, what
// find_references finds in the program's files. By file in the program's order and by line.
// With `events`, each file's events_by_name in the program's order, no log is read again for a
// name that is no file's: what a caller that asks for every name of a large program gives.
std::vector<Reference> program_references(const ProgramModel& model, const std::string& name,
                                          const std::vector<NameEvents>* events = nullptr);
