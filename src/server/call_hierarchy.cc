// The call hierarchy, read from the program model's CALL links and file edges.
#include "server/call_hierarchy.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/file_names.h"
#include "program/program_graph.h"
#include "server/answer_json.h"
#include "server/answers.h"
#include "server/params.h"
#include "server/requests.h"
#include "server/server_program.h"

using nlohmann::json;

namespace {

// Begins with a blank because it is appended directly to the file name: `main` is shown as `main
// (top level)`.
constexpr const char* kTopLevel = " (top level)";

// `event` indexes the spans of the same file's model, so `file` and `event` must come from the
// same source; an event of another file would give an unrelated place.
Range name_range(const Session& session, const ServerProgram& program, std::uint32_t file,
                 std::size_t event) {
  const ProgramSource& source = program.sources[file];
  return range_of(session, source_document(session, source), source.model->spans[event]);
}

std::string shown_file_name(const std::string& path) {
  return path.substr(final_component_start(path));
}

// The item of a whole file or of its top level. Both have an empty name in the key and default
// ranges, so only the kind, and the suffix in the shown name, tell them apart.
HierarchyItem file_item(const ServerProgram& program, std::uint32_t file, bool top_level) {
  const ProgramSource& source = program.sources[file];
  HierarchyKind kind = top_level ? HierarchyKind::top_level : HierarchyKind::file;
  std::string name = shown_file_name(source.path) + (top_level ? kTopLevel : "");
  return {{kind, source.path, ""}, name, {source.uri, {}}, {}};
}

// The first PROCEDURE of `name` in `file`, or nothing.
std::optional<std::size_t> declaration_in(const ServerProgram& program, std::uint32_t file,
                                          std::string_view name) {
  // The program keeps one entry for a name with its declarations from all files, so the list is
  // searched for the first one in `file`.
  auto found = program.model.program.procedures.find(name);
  if (found == program.model.program.procedures.end()) return std::nullopt;
  for (const ProcedureDeclaration& declaration : found->second.declarations) {
    if (declaration.file == file) return declaration.event;
  }
  return std::nullopt;
}

// The item of procedure `name` of `file`; one that no file declares stands at `call`'s place.
HierarchyItem procedure_item(const Session& session, const ServerProgram& program,
                             std::uint32_t file, std::string_view name, std::uint32_t call_file,
                             std::size_t call) {
  // The place and the key are decided separately. With a declaration in `file`, the item stands
  // there; without one, it stands at the call, but its key still has the path of `file`. Only
  // kNotInProgram gives an empty path, which hierarchy_calls later reads as a procedure that no
  // file declares.
  std::optional<std::size_t> event;
  if (file != kNotInProgram) event = declaration_in(program, file, name);
  std::uint32_t at_file = event ? file : call_file;
  Range range = name_range(session, program, at_file, event ? *event : call);
  std::string path = file == kNotInProgram ? std::string() : program.sources[file].path;
  return {{HierarchyKind::procedure, path, std::string(name)},
          std::string(name),
          {program.sources[at_file].uri, range},
          range};
}

// The procedure (the file, kNotInProgram for none, and the name) that a CALL link reaches.
std::pair<std::uint32_t, std::string_view> callee_of(const ModelFile& file, std::uint32_t f,
                                                     const CallLink& link) {
  std::string_view name = event_name(file.file->log, file.file->log.events[link.event]);
  if (link.target.reach == Reach::this_file) return {f, name};
  if (link.target.reach == Reach::program_file) return {link.target.file, name};
  return {kNotInProgram, name};
}

using CallGroups = std::map<std::pair<std::uint32_t, std::string>, HierarchyCall>;

void add_call(CallGroups& groups, std::pair<std::uint32_t, std::string> key,
              const HierarchyItem& item, Range from) {
  // The first call of a group fixes its item; later ones only add their place. Three calls of one
  // procedure from the same caller thus give one entry with three ranges. For an undeclared
  // callee, the entry stands at the first of those calls.
  auto [entry, is_new] = groups.try_emplace(std::move(key), HierarchyCall{item, {}});
  entry->second.from_ranges.push_back(from);
}

// Goes through the CALL links of the program and groups the matching ones by the procedure at the
// other end. Outgoing calls can only stand in the target file, so the other files are skipped;
// incoming ones may come from any file.
std::vector<HierarchyCall> procedure_calls(const Session& session, const ServerProgram& program,
                                           std::uint32_t target, const HierarchyKey& key,
                                           bool outgoing) {
  CallGroups groups;
  bool top_level = key.kind == HierarchyKind::top_level;
  for (std::uint32_t f = 0; f < program.model.files.size(); ++f) {
    const ModelFile& file = program.model.files[f];
    if (outgoing && f != target) continue;
    // Runs parallel to `file.calls`: `callers[c]` is the procedure that holds link `c`, and is
    // empty for a call at the file's top level.
    std::vector<std::string_view> callers = callers_of(file);
    for (std::size_t c = 0; c < file.calls.size(); ++c) {
      const CallLink& link = file.calls[c];
      // An undeclared callee has kNotInProgram as its file. A `target` of the same value therefore
      // matches it by name alone, which is how the callers of an undeclared procedure are found.
      auto [callee_file, callee] = callee_of(file, f, link);
      // The range is in file `f`, where the CALL stands, in both directions, as the records want
      // the places in the caller's file.
      Range from = name_range(session, program, f, link.event);
      if (outgoing) {
        if (callers[c] != (top_level ? std::string_view() : std::string_view(key.name))) continue;
        add_call(groups, {callee_file, std::string(callee)},
                 procedure_item(session, program, callee_file, callee, f, link.event), from);
      } else if (callee_file == target && callee == key.name) {
        // A call at the top level is grouped under file `f` with an empty name, so it stays apart
        // from the calls made by the file's procedures.
        HierarchyItem caller = callers[c].empty()
                                   ? file_item(program, f, true)
                                   : procedure_item(session, program, f, callers[c], f, link.event);
        add_call(groups, {f, std::string(callers[c])}, caller, from);
      }
    }
  }
  // The map is ordered by file index and then by name, so the answer's order does not depend on
  // the order of the calls within a file.
  std::vector<HierarchyCall> calls;
  for (auto& [group, call] : groups) calls.push_back(std::move(call));
  return calls;
}

// Does for file edges what procedure_calls does for CALL links. For an edge from file 2 to file 5,
// the outgoing calls of 2 list file 5 and the incoming calls of 5 list file 2; the range is in
// file 2 both times.
std::vector<HierarchyCall> file_calls(const Session& session, const ServerProgram& program,
                                      std::uint32_t target, bool outgoing) {
  CallGroups groups;
  for (std::uint32_t f = 0; f < program.model.files.size(); ++f) {
    if (outgoing && f != target) continue;
    for (const FileEdge& edge : program.model.files[f].edges) {
      // Edges that leave the program have no file to show. Outgoing edges need no further test, as
      // the loop has already kept to the target's own file.
      if (edge.target == kNotInProgram || (!outgoing && edge.target != target)) continue;
      std::uint32_t other = outgoing ? edge.target : f;
      add_call(groups, {other, ""}, file_item(program, other, false),
               name_range(session, program, f, edge.event));
    }
  }
  std::vector<HierarchyCall> calls;
  for (auto& [group, call] : groups) calls.push_back(std::move(call));
  return calls;
}

}  // namespace

std::optional<HierarchyItem> prepare_hierarchy(Session& session, const CursorRequest& request) {
  std::uint32_t index = kNotInProgram;
  // Also sets `index` to the document's place in the program's model; the lookups below rely on
  // it.
  ServerProgram* program = program_of_document(session, request.uri, index);
  if (program == nullptr) return std::nullopt;
  if (request.name) {
    const StatementLog& log = request.model->checked.log;
    const StatementEvent& event = log.events[request.name->event];
    std::string_view name = event_name(log, event);
    if (event.keyword == StatementKeyword::procedure)
      return procedure_item(session, *program, index, name, index, request.name->event);
    if (event.keyword == StatementKeyword::call) {
      // The cursor gives only the name of the call, so its target is worked out here. Any reach
      // other than this file or a program file becomes kNotInProgram, and the item then stands at
      // the CALL itself.
      CallTarget target = call_target(model_outside(program->model, index), name);
      std::uint32_t file = target.reach == Reach::this_file      ? index
                           : target.reach == Reach::program_file ? target.file
                                                                 : kNotInProgram;
      return procedure_item(session, *program, file, name, index, request.name->event);
    }
    // The statement under the cursor is matched to an edge by its event. One whose target is
    // outside the program matches nothing here, and the document's own file is offered instead.
    for (const FileEdge& edge : program->model.files[index].edges) {
      if (edge.event == request.name->event && edge.target != kNotInProgram)
        return file_item(*program, edge.target, false);
    }
  }
  return file_item(*program, index, false);
}

std::vector<HierarchyCall> hierarchy_calls(Session& session, const std::string& uri,
                                           const HierarchyKey& key, bool outgoing) {
  std::uint32_t index = kNotInProgram;
  ServerProgram* program = program_of_document(session, uri, index);
  if (program == nullptr) return {};
  // Stays kNotInProgram when the key has no path, as procedure_item leaves it for a procedure that
  // no file declares.
  std::uint32_t target = kNotInProgram;
  if (!key.path.empty()) {
    target = model_file_index(program->model, key.path);
    // A path that the program no longer has must end here. Passed on as kNotInProgram, it would be
    // taken for an undeclared procedure and could list the callers of an unrelated one with the
    // same name.
    if (target == kNotInProgram) return {};
  }
  if (key.kind == HierarchyKind::file) {
    if (target == kNotInProgram) return {};
    return file_calls(session, *program, target, outgoing);
  }
  // Without a file there is no body whose calls could be listed and no top level to look at; only
  // the callers of an undeclared procedure can still be found.
  if (target == kNotInProgram && (outgoing || key.kind == HierarchyKind::top_level)) return {};
  return procedure_calls(session, *program, target, key, outgoing);
}

json answer_prepare_call_hierarchy(Session& session, const json& params) {
  return hierarchy_items_json(prepare_hierarchy(session, cursor_request(session, params)));
}

namespace {

// An item this server did not give, or one of a file no longer in a program, has no calls.
json hierarchy_answer(Session& session, const json& params, bool outgoing) {
  const json& item = as_object(member(params, "item", "params"), "params.item");
  std::optional<HierarchyKey> key = hierarchy_key_of(item);
  // The item's `uri` chooses the program to search. The key alone could not, since its path is
  // empty for an undeclared procedure, whose item has the URI of the calling file.
  const json* uri = optional_member(item, "uri");
  if (!key || uri == nullptr || !uri->is_string()) return json::array();
  return hierarchy_calls_json(hierarchy_calls(session, uri->get<std::string>(), *key, outgoing),
                              outgoing);
}

}  // namespace

json answer_incoming_calls(Session& session, const json& params) {
  return hierarchy_answer(session, params, false);
}

json answer_outgoing_calls(Session& session, const json& params) {
  return hierarchy_answer(session, params, true);
}
