// Argument scan.
#include "driver/command_line.h"

#include <string_view>

#include "platform/file_names.h"

namespace {

// Turns the arguments into a CommandLine in one pass from left to right. An option that takes a
// value either carries it behind an equals sign or leaves a mark that makes the next argument its
// value. Marks still set when the arguments run out become the missing fields. Nothing is refused
// here: unknown options and missing values are only recorded, and asks_for_option_run then tells a
// report run from the others.
constexpr const char* kEndOfOptions = "--";
constexpr const char* kHelpSwitch = "/?";  // the help, as DOS and Windows users ask for it
constexpr const char* kShortHelp = "-h";   // the help, as most Unix programs take it

// Compared in full: /N and /NLX are names, not the switch.
bool is_no_lines_switch(const std::string& argument) { return upper_case_ascii(argument) == "/NL"; }

// A lone -- passes this test too, so the scan has to look for it before it asks here.
bool is_option(const std::string& argument) { return argument.rfind(kEndOfOptions, 0) == 0; }

// Sets the flag the option names; false when it names none.
bool take_option(const std::string& option, CommandLine& command_line) {
  struct Option {
    const char* text;
    bool CommandLine::*flag;
  };
  static constexpr Option kOptions[] = {
      {"--check", &CommandLine::check},     {"--tags", &CommandLine::tags},
      {"--project", &CommandLine::project}, {"--help", &CommandLine::help},
      {"--version", &CommandLine::version}, {"--lsp", &CommandLine::lsp},
  };
  // The whole text must match, so --check=1 is not --check and the function returns false for it.
  for (const Option& known : kOptions) {
    if (option == known.text) {
      command_line.*known.flag = true;
      return true;
    }
  }
  return false;
}

// --format FORMAT, --format=FORMAT, --explain CODE and --explain=CODE. True when `argument` was
// one of them, or the value that `follows` waited for; `follows` is then where the next
// argument goes, or null.
bool take_format_or_explain(const std::string& argument, CommandLine& command_line,
                            std::string*& follows) {
  // A waiting value takes the argument whatever it looks like: in --format --check, the format
  // name becomes --check and no check is asked for.
  if (follows != nullptr) {
    *follows = argument;
    follows = nullptr;
    return true;
  }
  struct Valued {
    std::string_view option;
    bool CommandLine::*flag;
    std::string CommandLine::*value;
  };
  static constexpr Valued kValued[] = {
      {"--format", &CommandLine::format, &CommandLine::format_name},
      {"--explain", &CommandLine::explain, &CommandLine::explain_code},
  };
  for (const Valued& valued : kValued) {
    std::string_view rest = argument;
    if (rest.substr(0, valued.option.size()) != valued.option) continue;
    rest.remove_prefix(valued.option.size());
    // A longer word that merely starts with the option, such as --formats, is not it and goes on
    // to the later tests.
    if (!rest.empty() && rest.front() != '=') continue;
    command_line.*valued.flag = true;
    if (rest.empty()) {
      // No value came along, so the caller keeps the address of the field to fill. It points into
      // command_line, which must stay in place until the next argument is read.
      follows = &(command_line.*valued.value);
    } else {
      // Drops the equals sign: --format=json leaves =json in rest and stores json. With --format=
      // the value is empty, but it does not count as missing.
      command_line.*valued.value = rest.substr(1);
    }
    return true;
  }
  return false;
}

constexpr const char* kRefs = "--refs";
constexpr const char* kRefsWithName = "--refs=";
constexpr const char* kLog = "--log";
constexpr const char* kGraph = "--graph";
constexpr const char* kGraphWithKind = "--graph=";
constexpr const char* kHtml = "--html";
constexpr const char* kHtmlWithFolder = "--html=";

}  // namespace

CommandLine scan_arguments(const std::vector<std::string>& arguments) {
  CommandLine command_line;
  bool options_ended = false;
  bool name_follows = false;             // the argument behind --refs
  bool file_follows = false;             // the argument behind --log
  bool kind_follows = false;             // the argument behind --graph
  bool folder_follows = false;           // the argument behind --html
  std::string* value_follows = nullptr;  // the FORMAT or CODE behind --format or --explain
  for (const std::string& argument : arguments) {
    // The waiting values are tested before anything else, so that an argument that looks like a
    // switch can still be a value: --refs /NL looks for the name /NL. At most one mark is set at a
    // time, since the next argument clears it.
    if (name_follows) {
      command_line.refs_name = argument;
      name_follows = false;
    } else if (file_follows) {
      command_line.log_file = argument;
      file_follows = false;
    } else if (kind_follows) {
      command_line.graph_kind = argument;
      kind_follows = false;
    } else if (folder_follows) {
      command_line.html_folder = argument;
      folder_follows = false;
    } else if ((value_follows != nullptr || !options_ended) &&
               take_format_or_explain(argument, command_line, value_follows)) {
    } else if (!options_ended && argument == kGraph) {
      command_line.graph = true;
      kind_follows = true;
    } else if (!options_ended && argument.rfind(kGraphWithKind, 0) == 0) {
      command_line.graph = true;
      // With --graph= the kind is empty while graph_kind_missing stays false; --html= and --refs=
      // behave alike.
      command_line.graph_kind = argument.substr(std::string(kGraphWithKind).size());
    } else if (!options_ended && argument == kHtml) {
      command_line.html = true;
      folder_follows = true;
    } else if (!options_ended && argument.rfind(kHtmlWithFolder, 0) == 0) {
      command_line.html = true;
      command_line.html_folder = argument.substr(std::string(kHtmlWithFolder).size());
    } else if (!options_ended && argument == kLog) {
      command_line.log = true;
      file_follows = true;
    } else if (!options_ended && argument == kRefs) {
      command_line.refs = true;
      name_follows = true;
    } else if (!options_ended && argument.rfind(kRefsWithName, 0) == 0) {
      command_line.refs = true;
      command_line.refs_name = argument.substr(std::string(kRefsWithName).size());
    } else if (is_no_lines_switch(argument)) {
      // Tested without options_ended, so /NL is the switch behind a lone -- as well.
      command_line.no_line_numbers = true;
    } else if (!options_ended && argument == kEndOfOptions) {
      options_ended = true;
    } else if (!options_ended && (argument == kHelpSwitch || argument == kShortHelp)) {
      command_line.help = true;
    } else if (!options_ended && is_option(argument)) {
      if (take_check_option(argument, command_line.check_options)) continue;
      // take_option stands first in the condition so that known options still set their flags
      // after an unknown one has been met. Only the first unknown option is kept.
      if (!take_option(argument, command_line) && command_line.unknown_option.empty()) {
        command_line.unknown_option = argument;
      }
    } else {
      // Asks whether files is empty, not project_name, because an empty argument counts as the
      // name and a later one must not replace it.
      if (command_line.files.empty()) command_line.project_name = argument;
      command_line.files.push_back(argument);
    }
  }
  command_line.refs_name_missing = name_follows;
  command_line.log_file_missing = file_follows;
  // The address tells which of the two options was left waiting; null, when neither was, equals
  // neither field.
  command_line.format_name_missing = value_follows == &command_line.format_name;
  command_line.explain_code_missing = value_follows == &command_line.explain_code;
  command_line.graph_kind_missing = kind_follows;
  command_line.html_folder_missing = folder_follows;
  return command_line;
}

// An unknown option counts as well, so a mistyped one does not start a report. File names and /NL
// alone leave this false.
bool asks_for_option_run(const CommandLine& command_line) {
  return command_line.check || command_line.tags || command_line.help || command_line.version ||
         command_line.project || command_line.refs || command_line.lsp || command_line.log ||
         command_line.format || command_line.explain || command_line.graph || command_line.html ||
         !command_line.unknown_option.empty() || !command_line.check_options.check_only.empty() ||
         command_line.check_options.column_unit_given ||
         !command_line.check_options.stdin_name.empty();
}
