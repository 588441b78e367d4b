// The DOT graphs. Nodes are numbered n0, n1, ... in the order they are written, and labelled
// apart from their numbers, so that no name has to be a DOT identifier.
#include "program/program_graph.h"

#include <map>
#include <tuple>
#include <utility>

#include "checks/file_name_text.h"

namespace {

// Turns a linked program model into DOT text in two stages: nodes and edges are gathered into
// ordered maps and only then written, so the output follows the order of the keys. Both graphs
// number every node before writing an edge, since an edge names its ends by number alone. The call
// graph pairs each CALL with its caller through callers_of, which walks a file's log in step with
// its linked calls; the file graph needs only the linked edges. Names, paths and URLs pass through
// append_dot_string, while the style constants are pasted in as they stand.
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr const char* kTopLevel = "(top level)";
constexpr const char* kDeclaredElsewhere = ", style=dashed";
constexpr const char* kDeclaredNowhere = ", style=dotted, color=red";
constexpr const char* kTransferStyle = ", style=dashed";
constexpr const char* kOutsideFileStyle = ", style=dashed";

std::string node_id(std::size_t number) { return "n" + std::to_string(number); }

// `style` goes in unescaped right after the label's closing quote, so it must be empty or begin
// with its own comma; append_edge expects the same of its style.
void append_node(std::string& dot, const char* indent, std::size_t number, std::string_view label,
                 const char* style, const std::string& url = {}) {
  dot += indent;
  dot += node_id(number);
  dot += " [label=";
  append_dot_string(dot, label);
  dot += style;
  if (!url.empty()) {
    dot += ", URL=";
    append_dot_string(dot, url);
  }
  dot += "];\n";
}

void append_edge(std::string& dot, std::size_t from, std::size_t to, int count, const char* style) {
  dot += "  " + node_id(from) + " -> " + node_id(to) + " [label=\"" + std::to_string(count) + "\"" +
         style + "];\n";
}

// A procedure of a file, or the file's top level under the empty name, which no procedure has.
using ProcedureKey = std::pair<std::uint32_t, std::string_view>;

// The names in the keys are views, not copies, so the logs they come from must outlive the graph.
struct CallGraph {
  std::map<ProcedureKey, std::size_t> procedures;  // numbered in file and name order
  std::map<std::string_view, Reach> outside;       // the procedures no file declares
  std::map<std::pair<ProcedureKey, ProcedureKey>, int> calls;
};

// Gathers the nodes and the counted edges; an outside procedure's key has kNotInProgram.
CallGraph gather_calls(const ProgramModel& model) {
  CallGraph graph;
  for (std::uint32_t f = 0; f < model.files.size(); ++f) {
    const ModelFile& file = model.files[f];
    const StatementLog& log = file.file->log;
    for (const StatementEvent& event : log.events) {
      // A procedure gets a node even when nothing calls it, and a name declared twice in one file
      // stays one node.
      if (event.keyword == StatementKeyword::procedure && event.named)
        graph.procedures.emplace(ProcedureKey{f, event_name(log, event)}, 0);
    }
    std::vector<std::string_view> callers = callers_of(file);
    for (std::size_t c = 0; c < file.calls.size(); ++c) {
      const CallLink& link = file.calls[c];
      std::string_view name = event_name(log, log.events[link.event]);
      ProcedureKey from{f, callers[c]};
      // The top level becomes a node only once a CALL stands there. A named caller needs no such
      // step: the loop above has already added it by the same test that callers_of uses.
      if (callers[c].empty()) graph.procedures.emplace(from, 0);
      ProcedureKey to{link.target.file, name};
      if (link.target.reach == Reach::this_file) to.first = f;
      // Both kinds of outside procedure share one file number, so a name called from several files
      // is a single node. emplace keeps the reach of the first CALL met, and that one decides the
      // node's style.
      if (link.target.reach == Reach::declarations || link.target.reach == Reach::nowhere) {
        to.first = kNotInProgram;
        graph.outside.emplace(name, link.target.reach);
      }
      ++graph.calls[{from, to}];
    }
  }
  return graph;
}

// Calling an empty std::function would throw, so a missing one is answered with no URL.
std::string procedure_url(const GraphLinks& links, std::uint32_t file, std::string_view name) {
  return links.procedure ? links.procedure(file, name) : std::string();
}

}  // namespace

void append_dot_string(std::string& dot, std::string_view text) {
  dot += '"';
  while (!text.empty()) {
    std::size_t shown = shown_utf8_sequence(text);
    // Only one byte is dropped after a failure, so a good character right behind a bad byte is
    // still found: the bytes 41 FF 42 come out as A, U+FFFD, B.
    if (shown == 0) {
      dot += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    // Testing the first byte is enough: the quote and the backslash are single bytes in UTF-8, and
    // no longer sequence begins with either.
    if (text.front() == '"' || text.front() == '\\') dot += '\\';
    dot += text.substr(0, shown);
    text.remove_prefix(shown);
  }
  dot += '"';
}

// Relies on file.calls being in log order, because one pass over the log moves through both. For a
// log of CALL, PROCEDURE P, CALL, the calls sit at events 0 and 2 and the result is the empty
// name, then P. An unnamed PROCEDURE leaves the caller unchanged.
std::vector<std::string_view> callers_of(const ModelFile& file) {
  std::vector<std::string_view> callers;
  std::string_view current;
  const StatementLog& log = file.file->log;
  std::size_t next_call = 0;
  for (std::size_t i = 0; i < log.events.size() && next_call < file.calls.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (event.keyword == StatementKeyword::procedure && event.named)
      current = event_name(log, event);
    if (file.calls[next_call].event == i) {
      callers.push_back(current);
      ++next_call;
    }
  }
  return callers;
}

std::string call_graph_dot(const ProgramModel& model, const GraphLinks& links) {
  CallGraph graph = gather_calls(model);
  std::map<ProcedureKey, std::size_t> numbers;
  std::string dot = "digraph calls {\n  node [shape=box];\n";
  // kNotInProgram stands for "no cluster open yet"; no key in graph.procedures carries it, since
  // those keys hold places in model.files.
  std::uint32_t open_cluster = kNotInProgram;
  for (const auto& [key, unused] : graph.procedures) {
    // The map sorts by file first, so a file's procedures are adjacent and its cluster is opened
    // once. The empty name sorts before the others, which puts the top level first in its cluster.
    if (key.first != open_cluster) {
      if (open_cluster != kNotInProgram) dot += "  }\n";
      open_cluster = key.first;
      dot += "  subgraph cluster_" + std::to_string(key.first) + " {\n    label=";
      append_dot_string(dot, model.files[key.first].file->path);
      dot += ";\n";
    }
    std::size_t number = numbers.size();
    numbers[key] = number;
    bool top = key.second.empty();
    append_node(dot, "    ", number, top ? kTopLevel : key.second, top ? ", shape=ellipse" : "",
                procedure_url(links, key.first, key.second));
  }
  if (open_cluster != kNotInProgram) dot += "  }\n";
  for (const auto& [name, reach] : graph.outside) {
    // Numbering goes on from the clusters: after three procedures, n0 to n2, the first outside
    // name is n3.
    std::size_t number = numbers.size();
    numbers[{kNotInProgram, name}] = number;
    append_node(dot, "  ", number, name,
                reach == Reach::declarations ? kDeclaredElsewhere : kDeclaredNowhere,
                procedure_url(links, kNotInProgram, name));
  }
  std::map<std::pair<std::size_t, std::size_t>, int> edges;
  for (const auto& [ends, count] : graph.calls) {
    // Keying by number puts the edges in node order. at() throws for an end without a number, so
    // every caller and target must have become a node above.
    edges[{numbers.at(ends.first), numbers.at(ends.second)}] += count;
  }
  for (const auto& [ends, count] : edges) append_edge(dot, ends.first, ends.second, count, "");
  dot += "}\n";
  return dot;
}

std::string file_graph_dot(const ProgramModel& model, const GraphLinks& links) {
  std::map<std::string_view, std::size_t> outside;
  for (std::size_t f = 0; f < model.files.size(); ++f) {
    for (const FileEdge& edge : model.files[f].edges) {
      if (edge.target == kNotInProgram) outside.emplace(edge.target_name, 0);
    }
  }
  std::string dot = "digraph files {\n  node [shape=box];\n";
  // A program file's node number is its place in model.files, so edge.target can serve as a node
  // number directly.
  for (std::size_t f = 0; f < model.files.size(); ++f) {
    append_node(dot, "  ", f, model.files[f].file->path, "",
                links.file ? links.file(static_cast<std::uint32_t>(f)) : std::string());
  }
  std::size_t number = model.files.size();
  for (auto& [name, at] : outside) {
    // `at` refers into the map, so the number stored here is the one the edge loop looks up by
    // name.
    at = number++;
    append_node(dot, "  ", at, name, kOutsideFileStyle);
  }
  // (from, to, transfer), the outside files numbered behind the program's.
  std::map<std::tuple<std::size_t, std::size_t, bool>, int> edges;
  for (std::size_t f = 0; f < model.files.size(); ++f) {
    for (const FileEdge& edge : model.files[f].edges) {
      std::size_t to = edge.target == kNotInProgram ? outside.at(edge.target_name) : edge.target;
      // The keyword is part of the key, so two EXECUTE lines and one TRANSFER line between the
      // same files give a solid edge labelled 2 and a dashed one labelled 1.
      ++edges[{f, to, edge.keyword == StatementKeyword::transfer}];
    }
  }
  for (const auto& [ends, count] : edges) {
    auto [from, to, transfer] = ends;
    append_edge(dot, from, to, count, transfer ? kTransferStyle : "");
  }
  dot += "}\n";
  return dot;
}
