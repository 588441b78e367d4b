// A program's references: a file's by the edges that reach it, every other name's by its text.
#include "program/program_references.h"

#include <algorithm>

#include "platform/file_names.h"

namespace {

std::string final_component(const std::string& path) {
  return path.substr(final_component_start(path));
}

}  // namespace

std::vector<std::uint32_t> files_named(const ProgramModel& model, const std::string& name) {
  // The upper-cased spelling is tried first, so it wins when the model holds both, and a hit
  // returns that one file without looking for namesakes in other folders.
  for (const std::string& spelling : {upper_case_ascii(name), name}) {
    std::uint32_t at = model_file_index(model, spelling);
    if (at != kNotInProgram) return {at};
  }
  std::vector<std::uint32_t> named;
  // Any folder in `name` is dropped here, so a name such as lib/a that missed above still matches
  // other/A by its final component.
  std::string upper = upper_case_ascii(final_component(name));
  for (std::uint32_t f = 0; f < model.files.size(); ++f) {
    std::string component = final_component(model.files[f].file->path);
    if (upper_case_ascii(component) == upper) named.push_back(f);
  }
  return named;
}

std::vector<Reference> program_references(const ProgramModel& model, const std::string& name,
                                          const std::vector<NameEvents>* events) {
  std::vector<std::uint32_t> targets = files_named(model, name);
  if (targets.empty()) {
    std::vector<const CheckedFile*> files;
    for (const ModelFile& file : model.files) files.push_back(file.file);
    if (events == nullptr) return find_references(files, upper_case_ascii(name));
    std::vector<const NameEvents*> indexes;
    // These pointers go into the caller's vector and are passed beside `files`, so `events` needs
    // one entry per model file, in the same order.
    for (const NameEvents& file_events : *events) indexes.push_back(&file_events);
    return find_indexed_references(files, indexes, upper_case_ascii(name));
  }
  std::vector<Reference> references;
  for (const ModelFile& file : model.files) {
    for (const FileEdge& edge : file.edges) {
      // Targets are indexes into model.files; with several namesakes, an edge to any of them
      // counts, and each edge gives at most one reference.
      if (std::find(targets.begin(), targets.end(), edge.target) == targets.end()) continue;
      references.push_back(reference_at(*file.file, edge.event));
    }
  }
  return references;
}
