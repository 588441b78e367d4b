// Tests of the DOT graphs: the escaping of names and labels, and the layout of each graph.
#include "program/program_graph.h"

#include <gtest/gtest.h>

#include "program/checked_text.h"

namespace {

// Returns just what append_dot_string adds to an empty string, so a row can compare the whole
// result, surrounding quotes included.
std::string dot_string(std::string_view text) {
  std::string dot;
  append_dot_string(dot, text);
  return dot;
}

// Bytes that are not valid UTF-8 and control characters each become U+FFFD, the bytes EF BF BD, so
// the cut-off pair E2 82 gives two of them. The tab row splits its literal because B is a hex
// digit and would otherwise be read as part of the \xBD escape.
TEST(ProgramGraph, NamesAreQuotedAsDotNeeds) {
  struct Case {
    const char* what;
    std::string text;
    std::string dot;
  } cases[] = {
      {"a plain name", "PRINT", "\"PRINT\""},
      {"a quote", "A\"B", "\"A\\\"B\""},
      {"a backslash, which would begin a label escape", "\\N", "\"\\\\N\""},
      {"valid UTF-8 as it is", "CAF\xC3\x89", "\"CAF\xC3\x89\""},
      {"a Latin-1 byte", "CAF\xC9", "\"CAF\xEF\xBF\xBD\""},
      {"a sequence cut short, each byte", "A\xE2\x82", "\"A\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"a control character", "A\tB",
       "\"A\xEF\xBF\xBD"
       "B\""},
      {"empty", "", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dot_string(c.text), c.dot);
  }
}

TEST(ProgramGraph, CallGraphClustersFilesAndCountsCalls) {
  FolderDeclarations declarations;
  // PRINTLIST is known only from the declarations, so its node is dashed and stands outside the
  // clusters, while MISSING, declared nowhere, is dotted and red.
  declare_name(declarations, declarations.procedures, "PRINTLIST");
  CheckedFile main = checked("MAIN.PRJ",
                             "CALL SHOW\nCALL SHOW\nCALL PRINTLIST\nPROCEDURE SHOW\n CALL LOG\n"
                             " CALL MISSING\nRETURN\n");
  // LOG comes first in the text but is numbered after "ODD\, since nodes in a cluster follow name
  // order and a quote sorts before L. The odd name also shows that labels are escaped.
  CheckedFile lib = checked("lib/LIB.PRJ", "PROCEDURE LOG\nRETURN\nPROCEDURE \"ODD\\\nRETURN\n");
  ProgramModel model =
      build_program_model({{&main, &declarations}, {&lib, nullptr}}, FindProjectFile());
  // The two CALL SHOW lines merge into the one edge n0 -> n1 labelled 2. LIB.PRJ has no call
  // outside a procedure and gets no top-level node.
  EXPECT_EQ(call_graph_dot(model),
            "digraph calls {\n"
            "  node [shape=box];\n"
            "  subgraph cluster_0 {\n"
            "    label=\"MAIN.PRJ\";\n"
            "    n0 [label=\"(top level)\", shape=ellipse];\n"
            "    n1 [label=\"SHOW\"];\n"
            "  }\n"
            "  subgraph cluster_1 {\n"
            "    label=\"lib/LIB.PRJ\";\n"
            "    n2 [label=\"\\\"ODD\\\\\"];\n"
            "    n3 [label=\"LOG\"];\n"
            "  }\n"
            "  n4 [label=\"MISSING\", style=dotted, color=red];\n"
            "  n5 [label=\"PRINTLIST\", style=dashed];\n"
            "  n0 -> n1 [label=\"2\"];\n"
            "  n0 -> n5 [label=\"1\"];\n"
            "  n1 -> n3 [label=\"1\"];\n"
            "  n1 -> n4 [label=\"1\"];\n"
            "}\n");
}

TEST(ProgramGraph, FileGraphDrawsExecutesAndTransfersApart) {
  CheckedFile main =
      checked("MAIN.PRJ", "EXECUTE LIB.PRJ\nEXECUTE LIB.PRJ\nTRANSFER LIB.PRJ\nEXECUTE GONE.PRJ\n");
  CheckedFile lib = checked("LIB.PRJ", "TRANSFER MAIN.PRJ\n");
  // An empty path means that no file was found, which leaves GONE.PRJ as a dashed node.
  auto find = [](const std::string& as_written, const std::string& folder) {
    return as_written == "GONE.PRJ" ? std::string() : folder + as_written;
  };
  ProgramModel model = build_program_model({{&main, nullptr}, {&lib, nullptr}}, find);
  // Edges are counted per keyword: two EXECUTEs of LIB.PRJ give a solid edge labelled 2, and the
  // TRANSFER a dashed one beside it.
  EXPECT_EQ(file_graph_dot(model),
            "digraph files {\n"
            "  node [shape=box];\n"
            "  n0 [label=\"MAIN.PRJ\"];\n"
            "  n1 [label=\"LIB.PRJ\"];\n"
            "  n2 [label=\"GONE.PRJ\", style=dashed];\n"
            "  n0 -> n1 [label=\"2\"];\n"
            "  n0 -> n1 [label=\"1\", style=dashed];\n"
            "  n0 -> n2 [label=\"1\"];\n"
            "  n1 -> n0 [label=\"1\", style=dashed];\n"
            "}\n");
}

}  // namespace
