// The command line: one project file name, the switch /NL and the options that begin with --.
#pragma once

#include <string>
#include <vector>

#include "driver/check_options.h"

struct CommandLine {
  std::string project_name;        // empty when no name was given: it is then asked for
  bool no_line_numbers = false;    // /NL, in any letter case and any position
  bool check = false;              // --check: the problems of each named file, no report
  bool tags = false;               // --tags: a tags file of the named files, no report
  bool project = false;            // --project: with --check, the named files are one program
  bool refs = false;               // --refs NAME: the occurrences of NAME in the named files
  std::string refs_name;           // the NAME behind --refs, or of --refs=NAME
  bool refs_name_missing = false;  // --refs was the last argument
  // --graph KIND: the named files' call graph (calls) or file graph (files) as Graphviz DOT.
  bool graph = false;
  std::string graph_kind;            // the KIND behind --graph, or of --graph=KIND
  bool graph_kind_missing = false;   // --graph was the last argument
  bool html = false;                 // --html DIR: the named files as a static site in DIR
  std::string html_folder;           // the DIR behind --html, or of --html=DIR
  bool html_folder_missing = false;  // --html was the last argument
  bool help = false;                 // --help or /?
  bool version = false;              // --version
  bool lsp = false;                  // --lsp: the language server on standard input and output
  bool log = false;                  // --log FILE: the language server's log
  std::string log_file;              // the FILE behind --log
  bool log_file_missing = false;     // --log was the last argument
  // --format FORMAT and --explain CODE, each also written --OPTION=VALUE.
  bool format = false;                // --format: how --check prints its findings
  std::string format_name;            // gcc, json or sarif, unchecked
  bool format_name_missing = false;   // --format was the last argument
  bool explain = false;               // --explain: the page of a finding's code
  std::string explain_code;           // as written
  bool explain_code_missing = false;  // --explain was the last argument
  std::string unknown_option;         // the first argument that begins with -- and is no option
  std::vector<std::string> files;     // every argument that is neither /NL nor an option, in order
  CheckOptions check_options;         // the policy of --check: check_options.h
};

// Scans the arguments after the program's path. The first argument that is not /NL or an option
// is the name, even when it is empty; later names are ignored by a report run. Before a lone --,
// an argument that begins with -- is an option, and /? and -h ask for the help; after it, all
// are names. The argument behind --refs is its NAME, the one behind --graph its KIND, the one
// behind --html its DIR, the one behind --log its FILE, and those behind --format and --explain
// their FORMAT and CODE, whatever they are.
CommandLine scan_arguments(const std::vector<std::string>& arguments);

// True when the command line asks for something else than a report.
bool asks_for_option_run(const CommandLine& command_line);
