// The site's program: the files read whole, each analysed once, the names merged over them.
#include "site/site_program.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "platform/descriptor_io.h"
#include "platform/project_file.h"
#include "program/program_references.h"
#include "reading/positions.h"

namespace {

// Builds a site's data in three steps that must run in order. read_site_file loads and analyses
// one file, index_site_program builds the model over all of them and merges their names, and
// fill_name_references then completes one name at a time from the model and the stored events.
// Views and pointers tie the steps together, so the files and names must stay where they are once
// indexed.
constexpr std::size_t kUsesInTitle = 12;  // a title longer than a screen helps nobody

bool declares(SymbolKind kind) {
  return kind == SymbolKind::procedure || kind == SymbolKind::label;
}

}  // namespace

bool read_site_file(const std::string& path, SiteFile& file, std::string* error) {
  std::optional<ProjectFile> opened = open_project_file(path);
  if (!opened) {
    *error = std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[1 << 16];
  ssize_t got = 0;
  while ((got = read_descriptor(opened->fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  bool read = got == 0;
  // Saved at once, because closing the descriptor may change errno.
  int reason = errno;
  close_descriptor(opened->fd);
  if (!read) {
    *error = std::strerror(reason);
    return false;
  }
  file.path = opened->opened_path;
  file.text = std::move(text);
  file.document = analyse_document(file.text, index_lines(file.text), file.path, {});
  if (file.document == nullptr) {
    *error = std::strerror(EFBIG);
    return false;
  }
  file.events = events_by_name(file.document->checked);
  const auto& names = file.document->names;
  for (std::uint32_t number = 0; number < names.size(); ++number) {
    // Should a text repeat, emplace keeps its first number.
    file.names.emplace(names[number].text, number);
  }
  return true;
}

void index_site_program(SiteProgram& program,
                        const std::vector<const FolderDeclarations*>& declarations) {
  std::vector<ModelInput> inputs;
  for (std::size_t i = 0; i < program.files.size(); ++i) {
    inputs.push_back({&program.files[i].document->checked, declarations[i]});
  }
  program.model = build_program_model(inputs, find_project_file_on_disk);
  program.name_events.clear();
  // The events are moved out of each file, so a SiteFile's own are spent after this; they go in
  // file order, the same as the model's inputs.
  for (SiteFile& file : program.files) program.name_events.push_back(std::move(file.events));
  std::map<std::string_view, SiteName> names;
  for (const SiteFile& file : program.files) {
    for (const NameEntry& entry : file.document->names) {
      if (entry.node == nullptr) continue;
      auto [found, is_new] = names.try_emplace(entry.text);
      SiteName& name = found->second;
      // The first kind seen holds until a declaring one replaces it, and the first declaring kind
      // then stays: variable, label, procedure in successive files gives label.
      if (is_new || (declares(entry.node->kind) && !declares(name.kind)))
        name.kind = entry.node->kind;
      name.count += entry.node->occurrences;
    }
  }
  program.names.clear();
  program.by_name.clear();
  for (auto& [text, name] : names) {
    name.name = std::string(text);
    program.names.push_back(std::move(name));
  }
  // The keys are views of the strings in program.names, so this waits until that vector is
  // complete; growth would move the strings.
  for (std::size_t i = 0; i < program.names.size(); ++i) {
    program.by_name.emplace(program.names[i].name, i);
  }
}

// Writes to its own SiteName alone and only reads the model and events, which is what lets
// different names be filled at once.
void fill_name_references(SiteProgram& program, std::size_t index) {
  SiteName& name = program.names[index];
  name.references = program_references(program.model, name.name, &program.name_events);
  name.uses.clear();
  for (std::size_t i = 0; i < name.references.size() && i < kUsesInTitle; ++i) {
    const Place& place = name.references[i].place;
    if (i > 0) name.uses += ", ";
    name.uses += std::string(place.file) + ':' + std::to_string(place.line);
  }
  // With 15 references the title lists 12 places and ends in " and 3 more".
  if (name.references.size() > kUsesInTitle) {
    name.uses += " and " + std::to_string(name.references.size() - kUsesInTitle) + " more";
  }
}

std::string file_page_name(std::size_t file) { return "f" + std::to_string(file) + ".html"; }

std::string name_page_name(std::size_t name) { return "n" + std::to_string(name) + ".html"; }
