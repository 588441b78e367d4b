// Code lenses: over each LABEL the jumps to it in its file, over each PROCEDURE the calls of it
// in its program (or its file, outside one). Counted from the same places as the references.
#include <nlohmann/json.hpp>
#include <set>

#include "server/answer_json.h"
#include "server/answers.h"
#include "server/program_navigation.h"
#include "server/requests.h"
#include "server/server_program.h"

using nlohmann::json;

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "never jumped to", "1 jump", "4 jumps".
std::string label_title(const DocumentModel& model, std::uint32_t name) {
  std::size_t jumps = 0;
  for (std::uint32_t event : events_of(model, name)) {
    if (model.checked.log.events[event].keyword == StatementKeyword::jump) ++jumps;
  }
  return jumps == 0 ? "never jumped to" : counted(jumps, "jump", "jumps");
}

// "never called", "2 calls", or "3 calls in 2 files" when other files call it.
std::string procedure_title(const DocumentModel& model, std::uint32_t name,
                            const ServerProgram* program, std::uint32_t index) {
  std::size_t calls = 0;
  std::set<std::uint32_t> files;
  if (program != nullptr) {
    for (ProgramPlace place : procedure_places(*program, model.names[name].text, false)) {
      ++calls;
      files.insert(place.file);
    }
  } else {
    for (std::uint32_t event : events_of(model, name)) {
      if (model.checked.log.events[event].keyword == StatementKeyword::call) ++calls;
    }
    files.insert(index);
  }
  if (calls == 0) return "never called";
  std::string title = counted(calls, "call", "calls");
  if (files.size() > 1 || files.count(index) == 0)
    title += " in " + counted(files.size(), "file", "files");
  return title;
}

std::vector<CodeLens> code_lenses(Session& session, const std::string& uri, Document& document) {
  const DocumentModel& model = model_of(session, document, uri);
  std::uint32_t index = kNotInProgram;
  const ServerProgram* program = program_of_document(session, uri, index);
  std::vector<CodeLens> lenses;
  const StatementLog& log = model.checked.log;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (!event.named || model.event_names[i] == kUnnamed) continue;
    std::uint32_t name = model.event_names[i];
    Range range = range_of(session, document, model.spans[i]);
    if (event.keyword == StatementKeyword::label) {
      lenses.push_back({range, label_title(model, name)});
    } else if (event.keyword == StatementKeyword::procedure) {
      lenses.push_back({range, procedure_title(model, name, program, index)});
    }
  }
  return lenses;
}

}  // namespace

json answer_code_lens(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  return code_lenses_json(code_lenses(session, uri, document));
}
