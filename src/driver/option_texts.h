// Every text of the option runs (--help, --version, --check, --tags, --refs). The help and the
// version go to standard output; each failure is one line on standard error that begins with the
// program's name.
#pragma once

inline constexpr const char* kHelp =
    "Usage: tessavor [/NL] [PROJECT-FILE]\n"
    "       tessavor --check [--project] [--tags] [--] PROJECT-FILE...\n"
    "       tessavor --tags [--] PROJECT-FILE...\n"
    "       tessavor --refs NAME [--] PROJECT-FILE...\n"
    "       tessavor --help | /? | --version\n"
    "\n"
    "Cross-references PROJECT-FILE and writes the report beside it, with X and R as the\n"
    "third-last and second-last characters of its name (DEMO.PRJ gives DEMO.XRJ). Without a\n"
    "name, the name is asked for.\n"
    "\n"
    "  /NL        leave the line numbers out of the report\n"
    "  --check    print each file's problems as FILE:LINE:COL: warning: TEXT [CODE] and\n"
    "             FILE:LINE:COL: note: TEXT [CODE] lines; no report is written\n"
    "  --project  with --check: the named files are one program, so a CALL in one is\n"
    "             satisfied by a PROCEDURE in any of them\n"
    "  --tags     write the labels and procedures of the files to the tags file \"tags\"\n"
    "             in the current folder, for Vim and other editors; no report is written\n"
    "  --refs NAME  print every occurrence of NAME in the files that the report lists, as\n"
    "             FILE:LINE:COL: KIND lines, the declaration first; no report is written\n"
    "  --help, /? print this help\n"
    "  --version  print the version\n"
    "  --         end the options: a later argument that begins with -- is a file name\n"
    "\n"
    "The codes of the findings, the suppressions in remark lines and the declarations file\n"
    "tessavor.decl, which tells a check what lies outside the files, are listed in tessavor(1).\n"
    "\n"
    "Exit status: 0 on success, for --check when no warning was found and for --refs when\n"
    "NAME was found; 1 when a report run fails, for --check when a warning was found and for\n"
    "--refs when NAME was not; 2 when a named file or a declarations file cannot be read, a\n"
    "declarations file is wrong, the tags file or standard output cannot be written, or the\n"
    "command line is wrong.\n";
inline constexpr const char* kVersionText =
    "tessavor " TESSAVOR_VERSION "\n";  // then the banner's notice line

inline constexpr const char* kProgramPrefix = "tessavor: ";
inline constexpr const char* kUnknownOption = "unknown option '";
inline constexpr const char* kSeeHelp = "' (see tessavor --help)\n";
inline constexpr const char* kNoFileNamed = "no project file named (see tessavor --help)\n";
inline constexpr const char* kRefsNeedsName =
    "option '--refs' needs a name (see tessavor --help)\n";
inline constexpr const char* kRefsAlone =
    "--refs cannot be combined with --check or --tags (see tessavor --help)\n";
inline constexpr const char* kProjectNeedsCheck =
    "--project works with --check only (see tessavor --help)\n";
inline constexpr const char* kCannotOpen = ": cannot open: ";
inline constexpr const char* kCannotRead = ": cannot read: ";
inline constexpr const char* kCannotWrite = ": cannot write: ";
inline constexpr const char* kNotAFile = "not a file";
inline constexpr const char* kNotRegular = "not a regular file";  // a FIFO or a device
inline constexpr const char* kCannotTag = ": cannot be tagged: ";
inline constexpr const char* kTabInName = "its name holds a tab or a line feed";
// A label or procedure whose name every reader of a tags file would take for a header line.
inline constexpr const char* kHeaderMarkName = "its name begins with !_";
inline constexpr const char* kStandardOutput = "standard output";
inline constexpr const char* kOutOfMemory = "memory exhausted\n";
