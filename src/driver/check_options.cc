// The policy options of a check, each of the form --NAME=VALUE but --verbose.
#include "driver/check_options.h"

#include <charconv>
#include <string_view>

#include "driver/option_texts.h"
#include "platform/file_names.h"

namespace {

// Each prefix that takes a value ends in "=": name_of cuts that last character off for complaints,
// and take_check_option matches up to it, so the rest of the argument is the value.
constexpr std::string_view kDisable = "--disable=";
constexpr std::string_view kEnable = "--enable=";
constexpr std::string_view kFailOn = "--fail-on=";
constexpr std::string_view kMaxFindings = "--max-findings=";
constexpr std::string_view kColumnUnit = "--column-unit=";
constexpr std::string_view kDecl = "--decl=";
constexpr std::string_view kStdinName = "--stdin-name=";
constexpr std::string_view kVerbose = "--verbose";

// Keeps only the first complaint; later ones are dropped, though parsing goes on.
void set_error(CheckOptions& options, std::string text) {
  if (options.error.empty()) options.error = std::move(text);
}

// option '--NAME' needs EXPECTED (see tessavor --help)
void needs(CheckOptions& options, std::string_view option, const char* expected) {
  set_error(options,
            std::string(kOptionNeeds) + std::string(option) + kNeeds + expected + kSeeHelpAfter);
}

// CODE,CODE...: each code in any letter case, as a declarations file's.
void take_codes(std::string_view option, std::string_view list, bool enabled,
                CheckOptions& options) {
  std::size_t at = 0;
  // The body runs at least once, so an empty list is a complaint too. With "A," the first round
  // ends at 1 and sets `at` to 2, which equals the size, so a second round meets the empty code
  // after the comma.
  do {
    // Without a further comma find gives npos, which min turns into the end of the list.
    std::size_t end = std::min(list.find(',', at), list.size());
    std::string code = upper_case_ascii(std::string(list.substr(at, end - at)));
    std::optional<Problem> problem = problem_of_code(code);
    if (code.empty()) {
      needs(options, option, kCodeValue);
    } else if (!problem) {
      set_error(options, std::string(kUnknownCodeOption) + code + kInOption + std::string(option) +
                             kSeeCodes);
    } else {
      // Good codes are kept even when another in the list is wrong, in the order given.
      options.switches.push_back({*problem, enabled});
    }
    at = end + 1;
  } while (at <= list.size());
}

std::optional<FailOn> fail_on_named(std::string_view name) {
  if (name == "warning") return FailOn::warning;
  if (name == "note") return FailOn::note;
  if (name == "never") return FailOn::never;
  return std::nullopt;
}

// The whole text must be a number from 0 up: "12x" stops before the end, "+5" does not parse and a
// number too large gives an error. Refusing negatives keeps -1 free to mean no cap.
std::optional<std::int64_t> count_of(std::string_view text) {
  std::int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count < 0) {
    return std::nullopt;
  }
  return count;
}

// The option's name, --NAME, for its complaints.
std::string_view name_of(std::string_view prefix) { return prefix.substr(0, prefix.size() - 1); }

void take_valued(std::string_view prefix, std::string_view value, CheckOptions& options) {
  auto wrong = [&](const char* expected) { needs(options, name_of(prefix), expected); };
  if (prefix == kDisable || prefix == kEnable) {
    take_codes(name_of(prefix), value, prefix == kEnable, options);
  } else if (prefix == kFailOn) {
    if (auto fail_on = fail_on_named(value))
      options.fail_on = *fail_on;
    else
      wrong(kFailOnValues);
  } else if (prefix == kMaxFindings) {
    if (auto count = count_of(value))
      options.most_findings = *count;
    else
      wrong(kCountValue);
  } else if (prefix == kColumnUnit) {
    // Set even when the value turns out wrong, since it records that the option was given.
    options.column_unit_given = true;
    if (auto unit = column_unit_named(value))
      options.column_unit = *unit;
    else
      wrong(kUnitValues);
  } else if (prefix == kDecl) {
    if (value.empty()) wrong(kFileValue);
    // An empty value is stored as well and then looks like an option not given; only the error
    // tells them apart.
    options.declarations_file = value;
  } else if (prefix == kStdinName) {
    if (value.empty()) wrong(kNameValue);
    options.stdin_name = value;
  }
}

}  // namespace

// True means the argument was recognised, not that its value was right: the caller has to look at
// `options.error`.
bool take_check_option(const std::string& argument, CheckOptions& options) {
  static constexpr std::string_view kValued[] = {kDisable,    kEnable, kFailOn,   kMaxFindings,
                                                 kColumnUnit, kDecl,   kStdinName};
  std::string_view text = argument;
  for (std::string_view prefix : kValued) {
    // rfind from position 0 can match only at the start.
    if (text.rfind(prefix, 0) != 0) continue;
    // --refs counts columns and reads standard input too.
    bool refs_too = prefix == kColumnUnit || prefix == kStdinName;
    // The first such option stays: --decl=F and then --verbose leaves "--decl".
    if (options.check_only.empty() && !refs_too) options.check_only = name_of(prefix);
    take_valued(prefix, text.substr(prefix.size()), options);
    return true;
  }
  if (text != kVerbose) return false;
  if (options.check_only.empty()) options.check_only = kVerbose;
  options.verbose = true;
  return true;
}
