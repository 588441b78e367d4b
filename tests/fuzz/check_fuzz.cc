// Fuzz target: --check and --tags on an arbitrary project file, through the whole program.
// Nothing may crash; every finding must be one line FILE:LINE: SEVERITY: TEXT (or
// FILE:LINE:COLUMN: ...), in the order of the lines, with the exit status that its warnings
// call for; the tags file must hold its header and then well-formed tag lines, the whole file
// sorted as the header declares, and a name left out of it must be told on standard error. The
// same check as JSON and as SARIF must be valid JSON with as many findings (SARIF's unsuppressed
// results) as there are lines, of the same codes, and end with the same status. The findings in
// UTF-16 and display columns must be the same lines, each UTF-16 column no greater than the byte
// column, which counts every byte (a display column may be, behind a tab). Any breach aborts.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "fuzz_scratch.h"

namespace {

constexpr const char* kName = "FUZZ.PRJ";  // as named on the command line, in the scratch folder

void fail(const char* what, std::string_view line = {}) {
  std::fprintf(stderr, "check_fuzz: %s: %.*s\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) fail("the last line has no line feed", text);
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads a decimal number of at least one digit at the front of `text` and removes it.
bool take_number(std::string_view& text, std::int64_t& number) {
  std::size_t digits = 0;
  number = 0;
  while (digits < text.size() && digits < 18 &&
         std::isdigit(static_cast<unsigned char>(text[digits]))) {
    number = number * 10 + (text[digits] - '0');
    ++digits;
  }
  text.remove_prefix(digits);
  return digits > 0;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool take(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Checks every finding and returns whether one of them is a warning.
bool check_findings(std::string_view output, std::int64_t physical_lines) {
  bool warned = false;
  std::int64_t previous_line = 0;
  for (std::string_view finding : lines_of(output)) {
    std::string_view rest = finding;
    std::int64_t line = 0;
    std::int64_t column = 0;
    if (!take(rest, kName) || !take(rest, ":") || !take_number(rest, line)) {
      fail("a finding does not begin with FILE:LINE", finding);
    }
    if (rest.size() > 1 && rest[0] == ':' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
      take(rest, ":");
      take_number(rest, column);
      if (column < 1) fail("a finding's column is not on its line", finding);
    }
    if (line < 1 || line > physical_lines) fail("a finding's line is not in the file", finding);
    if (line < previous_line) fail("the findings are not in the order of the lines", finding);
    previous_line = line;
    bool warning = take(rest, ": warning: ");
    if (!warning && !take(rest, ": note: ")) fail("a finding's severity", finding);
    if (rest.empty()) fail("a finding without a text", finding);
    warned = warned || warning;
  }
  return warned;
}

// The value of the header line !_TAG_FILE_SORTED: 0 unsorted, 1 by byte, 2 folding case.
int sorted_as(const std::vector<std::string_view>& header) {
  for (std::string_view line : header) {
    std::string_view rest = line;
    std::int64_t value = 0;
    if (take(rest, "!_TAG_FILE_SORTED\t") && take_number(rest, value) && value >= 0 && value <= 2) {
      return static_cast<int>(value);
    }
  }
  fail("the tags file does not say how it is sorted");
  return 0;
}

bool in_order(std::string_view before, std::string_view after, int sorted) {
  if (sorted == 0) return true;
  auto fold = [sorted](char c) {
    auto byte = static_cast<unsigned char>(c);
    return sorted == 2 ? std::toupper(byte) : byte;
  };
  return !std::lexicographical_compare(after.begin(), after.end(), before.begin(), before.end(),
                                       [&](char a, char b) { return fold(a) < fold(b); });
}

// The field before the first tab, by which readers search a sorted tags file.
std::string_view name_field(std::string_view line) { return line.substr(0, line.find('\t')); }

void check_tags(std::string_view text, std::int64_t physical_lines) {
  std::vector<std::string_view> lines = lines_of(text);
  std::vector<std::string_view> header;
  std::size_t first_tag = 0;
  while (first_tag < lines.size() && lines[first_tag].substr(0, 6) == "!_TAG_") {
    header.push_back(lines[first_tag++]);
  }
  const int sorted = sorted_as(header);
  for (std::size_t i = first_tag; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    std::size_t tab = rest.find('\t');
    if (tab == 0 || tab == std::string_view::npos) fail("a tag without a name", lines[i]);
    rest.remove_prefix(tab + 1);
    std::int64_t line = 0;
    if (!take(rest, kName) || !take(rest, "\t") || !take_number(rest, line) ||
        !take(rest, ";\"\t") || (rest != "l" && rest != "p")) {
      fail("a tag line is not NAME<TAB>FILE<TAB>LINE;\"<TAB>KIND", lines[i]);
    }
    if (line < 1 || line > physical_lines) fail("a tag's line is not in the file", lines[i]);
  }
  // A reader that is told the file is sorted searches it whole, header lines included.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!in_order(name_field(lines[i - 1]), name_field(lines[i]), sorted)) {
      fail("the tags file is not sorted as its header says", lines[i]);
    }
  }
}

// Each complaint is of a declaration the tags file cannot hold, at its file and line.
void check_complaints(std::string_view errors, std::int64_t physical_lines) {
  for (std::string_view complaint : lines_of(errors)) {
    std::string_view rest = complaint;
    std::int64_t line = 0;
    if (!take(rest, "tessavor: ") || !take(rest, kName) || !take(rest, ":") ||
        !take_number(rest, line) || !take(rest, ": ") ||
        !ends_with(rest, ": cannot be tagged: its name begins with !_")) {
      fail("a complaint that is not of a name the tags file cannot hold", complaint);
    }
    if (line < 1 || line > physical_lines) fail("a complaint's line is not in the file", complaint);
  }
}

// The line's LINE:COLUMN: as a number pair, and the line without its column.
struct Placed {
  std::int64_t column = 0;
  std::string without_column;
};

Placed placed(std::string_view finding) {
  std::string_view rest = finding;
  std::int64_t line = 0;
  Placed result;
  take(rest, kName);
  take(rest, ":");
  take_number(rest, line);
  std::string_view after_line = rest;
  if (take(rest, ":")) take_number(rest, result.column);
  if (result.column == 0) rest = after_line;
  result.without_column = std::to_string(line) + std::string(rest);
  return result;
}

// The findings in another column unit against those in bytes, line by line; with `at_most`, no
// column is past the byte column.
void check_unit_columns(std::string_view in_bytes, std::string_view in_unit, bool at_most) {
  std::vector<std::string_view> bytes = lines_of(in_bytes);
  std::vector<std::string_view> units = lines_of(in_unit);
  if (bytes.size() != units.size()) fail("another column unit changes the findings", in_unit);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Placed byte = placed(bytes[i]);
    Placed unit = placed(units[i]);
    if (byte.without_column != unit.without_column) {
      fail("another column unit changes a finding's text", units[i]);
    }
    bool wrong = byte.column == 0 ? unit.column != 0
                                  : unit.column < 1 || (at_most && unit.column > byte.column);
    if (wrong) {
      fail("a column in another unit is past the byte column", units[i]);
    }
  }
}

// The findings of --check alone with `unit`, in the scratch folder.
std::string findings_in(const char* unit) {
  char* output = nullptr;
  std::size_t output_size = 0;
  std::FILE* out = ::open_memstream(&output, &output_size);
  std::FILE* errors = std::fopen("/dev/null", "w");
  if (out == nullptr || errors == nullptr) std::abort();
  RunEnvironment environment;
  environment.out = out;
  environment.err = errors;
  environment.keyboard_fd = -1;
  run_tessavor({"--check", unit, kName}, environment);
  std::fclose(out);
  std::fclose(errors);
  std::string findings(output, output_size);
  std::free(output);
  return findings;
}

std::string file_contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// What a run printed, and how it ended.
struct RunOutput {
  int status = 0;
  std::string output;
  std::string errors;
};

RunOutput run_capturing(const std::vector<std::string>& arguments) {
  char* output = nullptr;
  std::size_t output_size = 0;
  char* complaints = nullptr;
  std::size_t complaints_size = 0;
  std::FILE* out = ::open_memstream(&output, &output_size);
  std::FILE* errors = ::open_memstream(&complaints, &complaints_size);
  if (out == nullptr || errors == nullptr) std::abort();
  RunEnvironment environment;
  environment.out = out;
  environment.err = errors;
  environment.keyboard_fd = -1;
  RunOutput run;
  run.status = run_tessavor(arguments, environment);
  std::fclose(out);
  std::fclose(errors);
  run.output.assign(output, output_size);
  run.errors.assign(complaints, complaints_size);
  std::free(output);
  std::free(complaints);
  return run;
}

// The code at the end of each of gcc's lines, in order.
std::vector<std::string> codes_of_lines(std::string_view findings) {
  std::vector<std::string> codes;
  for (std::string_view line : lines_of(findings)) {
    std::size_t open = line.rfind(" [");
    if (open == std::string_view::npos) fail("a finding without its code", line);
    codes.emplace_back(line.substr(open + 2, line.size() - open - 3));
  }
  return codes;
}

// The check as JSON and as SARIF: the same codes in the same order, and the same status.
void check_documents(const RunOutput& gcc) {
  std::vector<std::string> codes = codes_of_lines(gcc.output);
  RunOutput json_run = run_capturing({"--check", "--format=json", kName});
  RunOutput sarif_run = run_capturing({"--check", "--format=sarif", kName});
  if (json_run.status != gcc.status || sarif_run.status != gcc.status) {
    fail("a format changes the exit status");
  }
  if (!nlohmann::json::accept(json_run.output)) fail("the JSON is not JSON", json_run.output);
  if (!nlohmann::json::accept(sarif_run.output)) fail("the SARIF is not JSON", sarif_run.output);
  const nlohmann::json document = nlohmann::json::parse(json_run.output);
  const nlohmann::json log = nlohmann::json::parse(sarif_run.output);
  std::vector<std::string> in_json;
  for (const auto& finding : document["findings"]) {
    in_json.push_back(finding["code"]);
  }
  std::vector<std::string> in_sarif;
  for (const auto& result : log["runs"][0]["results"]) {
    if (!result.contains("suppressions")) in_sarif.push_back(result["ruleId"]);
  }
  if (in_json != codes) fail("the JSON's findings are not the lines'", json_run.output);
  if (in_sarif != codes) fail("the SARIF's results are not the lines'", sarif_run.output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& directory = fuzz_scratch_directory();
  // The tags file goes to the current folder: the run happens in the scratch folder, and the
  // fuzzer's own relative paths (its corpus, its crash files) count again once it is over.
  int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home < 0 || ::chdir(directory.c_str()) != 0) std::abort();
  {
    std::ofstream out(kName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ::unlink("tags");
  RunOutput run = run_capturing({"--check", "--tags", kName});
  const std::string& findings = run.output;
  const std::string& told = run.errors;
  const int status = run.status;
  const std::string tags = file_contents("tags");
  check_documents(run);
  const std::string in_utf16 = findings_in("--column-unit=utf-16");
  const std::string in_display = findings_in("--column-unit=display");
  if (::fchdir(home) != 0) std::abort();
  ::close(home);

  // An editor counts one line more than there are line feeds, once the last line has a byte.
  auto feeds = static_cast<std::int64_t>(std::count(data, data + size, '\n'));
  const std::int64_t physical_lines = feeds + 1;
  if (status != 0 && status != 1) fail("the run ended with trouble", told);
  if (check_findings(findings, physical_lines) != (status == 1)) {
    fail("the exit status does not tell whether a warning was found");
  }
  check_complaints(told, physical_lines);
  check_tags(tags, physical_lines);
  check_unit_columns(findings, in_utf16, true);
  check_unit_columns(findings, in_display, false);
  return 0;
}
