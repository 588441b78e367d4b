// What a static site shows of a program: each file's text and its document analysis (the one
// the language server reads), the program model over them, and every name of the program with
// its kind, its count and its occurrences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "checks/references.h"
#include "program/program_model.h"
#include "reading/document_model.h"

struct SiteFile {
  std::string path;  // as opened
  std::string text;  // the file's bytes
  std::shared_ptr<const DocumentModel> document;
  NameEvents events;  // the document's events by name, for the names' references
  std::unordered_map<std::string_view, std::uint32_t> names;  // each name's place in its names
};

// One name of the program, as the reports list it.
struct SiteName {
  std::string name;
  SymbolKind kind = SymbolKind::variable;  // a declaring kind when any file declares it
  std::int64_t count = 0;                  // the reports' counts added up
  std::vector<Reference> references;       // as --refs NAME --project lists them
  std::string uses;                        // the first references as FILE:LINE, for a title
};

struct SiteProgram {
  std::vector<SiteFile> files;  // the model points into their documents: never resized
  ProgramModel model;
  std::vector<NameEvents> name_events;  // each file's events by name, in the model's order
  std::vector<SiteName> names;          // by their unsigned bytes
  std::unordered_map<std::string_view, std::size_t> by_name;  // each name's place in `names`
};

// Reads the file at `path` (opened as a project file is, upper-cased first) and analyses it into
// `file`. False, with `error` set to the system's reason, when it cannot be read.
bool read_site_file(const std::string& path, SiteFile& file, std::string* error);

// Builds the model over `program.files`, `declarations[i]` (or null) governing files[i], and the
// list of names with their kinds and counts; the references are left for fill_name_references,
// which may run for several names at once.
void index_site_program(SiteProgram& program,
                        const std::vector<const FolderDeclarations*>& declarations);

// Fills in the references and the uses of the name at `index`.
void fill_name_references(SiteProgram& program, std::size_t index);

// The page of the file at `file` and of the name at `name`, inside the site's folder.
std::string file_page_name(std::size_t file);
std::string name_page_name(std::size_t name);
