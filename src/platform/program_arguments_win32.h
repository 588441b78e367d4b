// The steps of the Windows argument expansion: the command line split as the C runtime splits
// it, with what was quoted, and the patterns replaced by the names they match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CommandLineArgument {
  std::string text;                // as the C runtime hands it over, quotes removed
  bool unquoted_wildcard = false;  // a * or ? of it stood outside double quotes
};

// What a doubled quote inside quotes does, where the C runtimes differ: it gives one quote and
// the quotes go on for the newer ones and Wine's ("a""b c" is a"b c), and ends them for the
// older ones ("a""b c" is a"b and c).
enum class DoubledQuote { stays_quoted, ends_quotes };

// Splits `command_line` (from GetCommandLineA) as the C runtime splits it into argv: blanks and
// tabs between arguments, double quotes around blanks, 2N backslashes and a quote giving N
// backslashes and a quote that counts, 2N+1 giving N and a literal quote. The program's path,
// which has simpler rules, comes first.
std::vector<CommandLineArgument> split_command_line(std::string_view command_line,
                                                    DoubledQuote doubled_quote);

// The names of the files and folders that `pattern` matches, behind the folder part of
// `pattern`, sorted by their upper-cased bytes; empty when nothing matches.
std::vector<std::string> wildcard_matches(const std::string& pattern);

// The arguments after the program's path with each pattern replaced by its matches. An
// argument before a lone -- that begins with -- or is /? is an option, never a pattern.
std::vector<std::string> expand_arguments(const std::vector<CommandLineArgument>& arguments);
