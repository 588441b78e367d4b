// Every text of the option runs (--help, --version, --check, --tags, --refs, --graph). The help and
// the version go to standard output; each failure is one line on standard error that begins with
// the program's name.
#pragma once

#include "reading/reading_texts.h"  // the texts of a file that cannot be read

// The help, in three parts: the usage and what a report run does, the table of options, and
// the exit status and what the manual page adds, whose name ends it. Each part's lines fit a
// terminal of 80 columns.
inline constexpr const char* kHelpUsage =
    "Usage: tessavor [/NL] [PROJECT-FILE]\n"
    "       tessavor --check [--project] [--tags] [--] PROJECT-FILE...\n"
    "       tessavor --tags [--] PROJECT-FILE...\n"
    "       tessavor --refs NAME [--project] [--] PROJECT-FILE...\n"
    "       tessavor --graph calls|files [--] PROJECT-FILE...\n"
    "       tessavor --lsp [--log FILE]\n"
    "       tessavor --help | /? | --version\n"
    "\n"
    "Cross-references PROJECT-FILE and writes the report beside it, with X and R as\n"
    "the third-last and second-last characters of its name (DEMO.PRJ gives\n"
    "DEMO.XRJ). Without a name, the name is asked for.\n"
    "\n";
// One row of the help's table of options: the option's spellings, and what it does, which the
// help wraps behind the column of the widest spellings.
struct HelpOption {
  const char* names;
  const char* text;
};
inline constexpr HelpOption kHelpOptions[] = {
    {"/NL", "leave the line numbers out of the report"},
    {"--check",
     "print each file's problems as FILE:LINE:COL: warning: TEXT [CODE] and FILE:LINE:COL: note: "
     "TEXT [CODE] lines; no report is written"},
    {"--project",
     "with --check or --refs: the named files are one program, so a CALL in one is satisfied "
     "by a PROCEDURE in any of them, and --refs of one file's name lists the EXECUTE and "
     "TRANSFER lines that reach it"},
    {"--tags",
     "write the files' labels and procedures to \"tags\" in the current folder, for Vim and "
     "other editors; no report is written"},
    {"--refs NAME",
     "print every occurrence of NAME in the files that the report lists, as FILE:LINE:COL: KIND "
     "lines, the declaration first; no report is written"},
    {"--graph KIND",
     "print the files' call graph (KIND calls: procedures grouped by file, CALL edges counted) "
     "or file graph (files: EXECUTE and TRANSFER edges) as Graphviz DOT; no report is "
     "written"},
    {"--lsp",
     "serve editors as a language server on standard input and output, until the editor ends "
     "it"},
    {"--log FILE", "with --lsp: append the server's log to FILE"},
    {"--help, /?", "print this help"},
    {"--version", "print the version"},
    {"--", "end the options: a later argument such as --NAME is a file name"},
};
inline constexpr const char* kHelpEnd =
    "\n"
    "Exit status: 0 on success, for --check when no warning was found and for --refs\n"
    "when NAME was found; 1 when a report run fails, for --check when a warning was\n"
    "found and for --refs when NAME was not; 2 when a named file or a declarations\n"
    "file cannot be read, a declarations file is wrong, the tags file or standard\n"
    "output cannot be written, or the command line is wrong.\n"
    "\n"
    "The codes of the findings, the suppressions in remark lines and the\n"
    "declarations file tessavor.decl, which tells a check what lies outside the\n"
    "files, are listed in the manual page tessavor(1): man tessavor\n";
inline constexpr const char* kVersionText =
    "tessavor " TESSAVOR_VERSION "\n";  // then the banner's notice line

inline constexpr const char* kUnknownOption = "unknown option '";
inline constexpr const char* kSeeHelp = "' (see tessavor --help)\n";
inline constexpr const char* kNoFileNamed = "no project file named (see tessavor --help)\n";
inline constexpr const char* kRefsNeedsName =
    "option '--refs' needs a name (see tessavor --help)\n";
inline constexpr const char* kRefsNameEmpty =
    "option '--refs' needs a name that is not empty (see tessavor --help)\n";
inline constexpr const char* kRefsAlone =
    "--refs cannot be combined with --check or --tags (see tessavor --help)\n";
inline constexpr const char* kProjectNeedsCheck =
    "--project works with --check only (see tessavor --help)\n";
// The kinds of --graph.
inline constexpr const char* kGraphOfCalls = "calls";
inline constexpr const char* kGraphOfFiles = "files";
inline constexpr const char* kGraphNeedsKind =
    "option '--graph' needs calls or files (see tessavor --help)\n";
inline constexpr const char* kGraphKindUnknown =
    "option '--graph' takes calls or files (see tessavor --help)\n";
inline constexpr const char* kGraphAlone =
    "--graph cannot be combined with --check, --tags or --refs (see tessavor --help)\n";
inline constexpr const char* kLspAlone =
    "--lsp takes no file and no option but --log (see tessavor --help)\n";
inline constexpr const char* kLogNeedsFile = "option '--log' needs a file (see tessavor --help)\n";
inline constexpr const char* kLogNeedsServer =
    "--log works with --lsp only (see tessavor --help)\n";
inline constexpr const char* kCannotWrite = ": cannot write: ";
inline constexpr const char* kNotAFile = "not a file";
inline constexpr const char* kReadOnly = "the file is read-only";  // an earlier tags file
inline constexpr const char* kCannotTag = ": cannot be tagged: ";
inline constexpr const char* kTabInName = "its name holds a tab or a line feed";
// A label or procedure whose name every reader of a tags file would take for a header line.
inline constexpr const char* kHeaderMarkName = "its name begins with !_";
inline constexpr const char* kStandardOutput = "standard output";
inline constexpr const char* kOutOfMemory = "memory exhausted\n";
inline constexpr const char* kServerCannotRead =
    "the language server's reading thread cannot be started: ";
inline constexpr const char* kNoLanguageServer =
    "this build has no language server: nlohmann-json was missing when it was built\n";
