// The option runs: the help, the version, and the runs that read the named project files
// (check_run.cc).
#include "driver/option_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "driver/check_run.h"
#include "driver/explain_run.h"
#include "driver/finding_json.h"
#include "driver/finding_output.h"
#include "driver/help_text.h"
#include "driver/option_output.h"
#include "driver/option_texts.h"
#include "driver/program_run.h"
#include "driver/site_run.h"
#include "platform/exit_status.h"
#include "platform/log_file.h"
#include "report/banner.h"
#include "server/language_server.h"

namespace {

// The clashes of the policy options with the others; null when there is none.
const char* check_options_clash(const CommandLine& command_line, std::string& text) {
  const CheckOptions& options = command_line.check_options;
  auto stdin_count = std::count(command_line.files.begin(), command_line.files.end(),
                                std::string(kStandardInputArgument));
  bool reads = command_line.check || command_line.refs;
  if (!options.check_only.empty() && !command_line.check) {
    text = options.check_only + kWorksWithCheck;
    return text.c_str();
  }
  if (options.column_unit_given && !reads) return kColumnUnitAlone;
  if (!options.stdin_name.empty() && (!reads || stdin_count == 0)) return kStdinNameNeedsStdin;
  if (reads && stdin_count > 1) return kStdinTwice;
  if (command_line.check && command_line.tags && stdin_count > 0) return kStdinNotTagged;
  return nullptr;
}

// A command line whose options do not go together; the complaint has been told when true.
bool options_clash(const CommandLine& command_line, const RunEnvironment& environment) {
  const char* clash = nullptr;
  std::string text;
  if (command_line.refs_name_missing) {
    clash = kRefsNeedsName;
  } else if (command_line.refs && command_line.refs_name.empty()) {
    clash = kRefsNameEmpty;  // a name that no file can hold
  } else if (command_line.refs && (command_line.check || command_line.tags)) {
    clash = kRefsAlone;
  } else if (command_line.graph_kind_missing) {
    clash = kGraphNeedsKind;
  } else if (command_line.graph && command_line.graph_kind != kGraphOfCalls &&
             command_line.graph_kind != kGraphOfFiles) {
    clash = kGraphKindUnknown;
  } else if (command_line.graph && (command_line.check || command_line.tags || command_line.refs)) {
    clash = kGraphAlone;
  } else if (command_line.html_folder_missing) {
    clash = kHtmlNeedsFolder;
  } else if (command_line.html &&
             (command_line.check || command_line.tags || command_line.refs || command_line.graph)) {
    clash = kHtmlAlone;
  } else if (command_line.project && !command_line.check && !command_line.refs &&
             !command_line.graph && !command_line.html) {
    // Kept as it was printed before --refs and --graph took --project.
    clash = kProjectNeedsCheck;
  } else if (command_line.lsp &&
             (command_line.check || command_line.tags || command_line.refs || command_line.graph ||
              command_line.html || command_line.project || !command_line.files.empty())) {
    clash = kLspAlone;
  } else if (command_line.log_file_missing) {
    clash = kLogNeedsFile;
  } else if (command_line.log && !command_line.lsp) {
    clash = kLogNeedsServer;
  } else {
    clash = check_options_clash(command_line, text);
  }
  if (clash == nullptr) return false;
  print(environment.err, kProgramPrefix);
  print(environment.err, clash);
  return true;
}

// --format and --explain that are wrong or go with what they do not; the complaint has been
// told when true.
bool format_or_explain_wrong(const CommandLine& command_line, const RunEnvironment& environment) {
  std::optional<FindingFormat> format = finding_format_named(command_line.format_name);
  const char* wrong = nullptr;
  if (command_line.explain_code_missing) {
    wrong = kExplainNeedsCode;
  } else if (command_line.explain &&
             (command_line.check || command_line.tags || command_line.refs || command_line.lsp ||
              command_line.log || command_line.project || command_line.format ||
              !command_line.files.empty())) {
    wrong = kExplainAlone;
  } else if (command_line.format_name_missing) {
    wrong = kFormatNeedsName;
  } else if (command_line.format && !format) {
    complain(environment, kUnknownFormat + command_line.format_name, kFormatsAre, "");
    return true;
  } else if (command_line.format && !command_line.check) {
    wrong = kFormatNeedsCheck;
  } else if (format && *format != FindingFormat::gcc && !have_json_formats()) {
    wrong = kNoJsonFormats;
  }
  if (wrong == nullptr) return false;
  print(environment.err, kProgramPrefix);
  print(environment.err, wrong);
  return true;
}

// Output that did not reach standard output (a full disk, a closed pipe) is trouble too: the
// findings or the help are lost.
int after_output(int status, const RunEnvironment& environment) {
  if (std::fflush(environment.out) == 0 && !std::ferror(environment.out)) return status;
  complain(environment, kStandardOutput, kCannotWrite, std::strerror(errno));
  return kExitTrouble;
}

// The language server, with its log when one is asked for, and what kept it from serving. A
// FIFO that no one reads yet is no reason to refuse to serve: the editor would see a server
// that never started.
int serve_editors(const CommandLine& command_line, const RunEnvironment& environment) {
  std::FILE* log_file = nullptr;
  const std::string& path = command_line.log_file;
  if (!path.empty()) {
    log_file = open_log_file(path);
    if (log_file == nullptr) {
      int error = errno;
      complain(environment, path, kCannotWrite, std::strerror(error));
      if (error != ENXIO) return kExitTrouble;
    }
  }
  // Told from the server's threads, which may outlast the run's environment: it keeps copies.
  auto log_failed = [err = environment.err, path](int error) {
    RunEnvironment environment;
    environment.err = err;
    complain(environment, path, kCannotWrite, std::strerror(error));
  };
  LanguageServerEnd end = run_language_server(log_file, log_failed);
  switch (end.failure) {
    case ServerStartFailure::none:
      break;
    case ServerStartFailure::reading_thread:
      complain(environment, kServerCannotRead, "", end.reason);
      break;
    case ServerStartFailure::no_server:
      print(environment.err, kProgramPrefix);
      print(environment.err, kNoLanguageServer);
      break;
  }
  return end.status;
}

}  // namespace

int run_option(const CommandLine& command_line, const RunEnvironment& environment) {
  if (!command_line.unknown_option.empty()) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kUnknownOption);
    print(environment.err, command_line.unknown_option);
    print(environment.err, kSeeHelp);
    return kExitTrouble;
  }
  if (!command_line.check_options.error.empty()) {
    print(environment.err, kProgramPrefix);
    print(environment.err, command_line.check_options.error);
    return kExitTrouble;
  }
  if (command_line.help) {
    print(environment.out, help_text());
    return after_output(kExitSuccess, environment);
  }
  if (command_line.version) {
    print(environment.out, kVersionText);
    print(environment.out, kNoticeLine);
    return after_output(kExitSuccess, environment);
  }
  if (format_or_explain_wrong(command_line, environment)) return kExitTrouble;
  if (command_line.explain)
    return after_output(explain_code(command_line.explain_code, environment), environment);
  if (options_clash(command_line, environment)) return kExitTrouble;
  try {
    if (command_line.lsp) return serve_editors(command_line, environment);
    if (command_line.graph)
      return after_output(draw_program_graph(command_line, environment), environment);
    if (command_line.html) return after_output(write_site(command_line, environment), environment);
    if (command_line.refs && command_line.project)
      return after_output(list_program_references(command_line, environment), environment);
    if (command_line.refs)
      return after_output(list_references(command_line, environment), environment);
    return after_output(check_and_tag(command_line, environment), environment);
  } catch (const std::bad_alloc&) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kOutOfMemory);
    return kExitTrouble;
  }
}
