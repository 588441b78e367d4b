// The program model drawn as Graphviz DOT: the call graph and the file graph, each sorted so
// that the same program always gives the same text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "program/program_model.h"

// Appends `text` as a DOT quoted string. A quote and a backslash are escaped (a backslash would
// otherwise begin one of Graphviz's label escapes, \N or \l); DOT input must be UTF-8 and has
// no escape for a byte, so each byte that is no part of valid UTF-8, and each control
// character, becomes U+FFFD.
void append_dot_string(std::string& dot, std::string_view text);

// Where the nodes of a graph lead, for a picture whose nodes are links (Graphviz's URL
// attribute); an empty answer, or an empty function, leaves the node without one.
struct GraphLinks {
  // A procedure node: the file that declares it (kNotInProgram for one no file declares) and its
  // name, empty for the file's top level.
  std::function<std::string(std::uint32_t file, std::string_view procedure)> procedure;
  std::function<std::string(std::uint32_t file)> file;  // a file of the program
};

// The caller of each CALL of `file`, by its place in file.calls: the last PROCEDURE above it,
// else the empty name of the file's top level.
std::vector<std::string_view> callers_of(const ModelFile& file);

// The call graph: each file a cluster (cluster_N, N its place in the program) of its
// procedures, and of "(top level)" when CALLs stand before its first PROCEDURE; a CALL counts
// for the last PROCEDURE above it. Edges are labelled with their number of CALLs. A procedure
// that no file declares is a node outside the clusters: dashed when a declarations file declares
// it, dotted and red when nothing does. With `links`, each node carries the URL they give it.
std::string call_graph_dot(const ProgramModel& model, const GraphLinks& links = {});

// The file graph: the files of the program, and dashed ones for the files named outside it;
// EXECUTE edges solid, TRANSFER edges dashed, each labelled with its number of lines.
// With `links`, each node of the program carries the URL they give it.
std::string file_graph_dot(const ProgramModel& model, const GraphLinks& links = {});
