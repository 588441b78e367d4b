// The conformance corpus, every case run three ways: the built program as a child process in the
// case's folder, as the corpus's check.py runs it; and the run in this process with its analysis
// and its listings spread over 2 and over 5 threads, cut into chunks and slices of a few bytes.
// Each way must leave the exit status, console text and files the case expects.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "conformance/case_outcome.h"
#include "conformance/conformance_case.h"
#include "driver/messages.h"
#include "driver/run.h"
#include "platform/descriptor_io.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

// The case's id where a test's parameter is shown.
void PrintTo(const CaseLine& line, std::ostream* out) { *out << line.id; }

namespace {

const std::string kCases = std::string(TESSAVOR_SOURCE_DIR) + "/tests/conformance/cases.jsonl";

// The current folder moved to `folder` while this lives: the run opens the case's files from
// there, as the program does from the folder it was started in.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) : earlier_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(earlier_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path earlier_;
};

// The slices of the listings formatted apart, which only listings spread over threads have.
std::atomic<int> listing_slices{0};
void count_listing_slice(std::size_t) { ++listing_slices; }

// How a threaded way spreads the run: threads for both the analysis and the listings, the
// analysis's chunk and the listings' slice sizes in bytes.
struct Spread {
  int threads;
  std::size_t chunk_bytes;
  std::size_t slice_bytes;
};

// True when the case expects a report that lists a name: an entry line, its count and a colon.
// A report of an empty table has no listing to spread.
bool lists_a_name(const ConformanceCase& c) {
  for (const auto& [name, entry] : c.after) {
    if (!entry.masked || entry.bytes.rfind("Tessavor\r\n", 0) != 0) continue;
    for (std::size_t line = 0; line < entry.bytes.size();) {
      std::size_t at = entry.bytes.find_first_not_of(' ', line);
      std::size_t digits =
          at == std::string::npos ? at : entry.bytes.find_first_not_of("0123456789", at);
      if (digits != std::string::npos && digits > at && entry.bytes.compare(digits, 2, ": ") == 0) {
        return true;
      }
      std::size_t end = entry.bytes.find('\n', line);
      if (end == std::string::npos) break;
      line = end + 1;
    }
  }
  return false;
}

std::string upper_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The line of `console` that starts with `lead`, without it; empty when there is none.
std::string line_after(const std::string& console, const std::string& lead) {
  std::size_t at = console.find(lead);
  if (at == std::string::npos) return "";
  at += lead.size();
  return console.substr(at, console.find('\n', at) - at);
}

// Why the case's outcome is the one of a file system that tells letter cases apart, or empty when
// it is not. Where names that differ only in letter case name one file, the upper-cased name opens
// the project file whatever case it has on disk, and the report's name is shown upper-cased.
std::string hinges_on_letter_case(const ConformanceCase& c) {
  std::string shown = line_after(c.console, kOutputIs);
  if (shown != upper_case(shown)) return "the report's name is shown as " + shown;
  if (c.console.find(kNotFound) == std::string::npos) return "";
  // The name asked for: echoed after the prompt, or else the first line of standard input.
  const std::string not_found(kNotFound, std::strlen(kNotFound) - 1);  // without its line feed
  std::string name = line_after(c.console, kPrompt);
  if (name.empty() || name == not_found) {
    name = c.input.substr(0, c.input.find('\n'));
    if (!name.empty() && name.back() == '\r') name.pop_back();
  }
  for (const auto& [path, bytes] : c.files) {
    if (bytes && path != name && upper_case(path) == upper_case(name)) {
      return name + " is not found, but " + path + " would be opened by it";
    }
  }
  return "";
}

class Conformance : public testing::TestWithParam<CaseLine> {
 protected:
  void SetUp() override {
    case_ = load_case(kCases, GetParam());
    ASSERT_EQ(case_.id, GetParam().id);
    if (file_names_ignore_case()) {
      std::string reason = hinges_on_letter_case(case_);
      if (!reason.empty()) GTEST_SKIP() << "file names here ignore letter case: " << reason;
    }
    folder_ = dir_.file("case");
    populate(folder_, case_);
  }

  void expect_as_the_case_says(int status, const std::string& console) {
    std::string why = mismatch(case_, status, console, folder_);
    if (!why.empty()) ADD_FAILURE() << case_.id << ": " << why;
  }

  // Runs the case in this process, standard input from a file beside the case's folder.
  void run_on_threads(const Spread& spread) {
    std::string input = dir_.file("stdin");
    write_file(input, case_.input);
    int keyboard = open_for_reading(input);
    ASSERT_GE(keyboard, 0);
    File out(scratch_stream());
    File errors(scratch_stream());
    ASSERT_TRUE(out && errors);
    RunEnvironment environment;
    environment.out = out.get();
    environment.err = errors.get();
    environment.keyboard_fd = keyboard;
    environment.worker_threads = spread.threads;
    environment.test_seams.parallel_chunk_bytes = spread.chunk_bytes;
    environment.test_seams.smallest_parallel_file = 0;
    ListingThreads listing;
    listing.threads = spread.threads;
    listing.test_seams.slice_bytes = spread.slice_bytes;
    listing.test_seams.parallel_from_bytes = 0;
    listing.test_seams.before_slice = count_listing_slice;
    environment.test_seams.listing = listing;
    listing_slices = 0;
    int status = -1;
    {
      CurrentFolder in_case(folder_);
      status = run_tessavor(case_.arguments, environment);
    }
    close_descriptor(keyboard);
    expect_as_the_case_says(status, stream_contents(out.get()));
    if (lists_a_name(case_)) {
      EXPECT_GT(listing_slices.load(), 0) << "the listings stayed on the calling thread";
    }
  }

  TempDir dir_;
  ConformanceCase case_;
  std::string folder_;
};

TEST_P(Conformance, Program) {
  clear_environment_variable("SOURCE_DATE_EPOCH");  // the case's time stamp is the clock's
  ChildResult run = run_child(case_.arguments, in_directory(folder_, case_.input));
  ASSERT_EQ(run.signal, 0) << case_.id << ": ended by a signal";
  expect_as_the_case_says(run.status, run.output);
}

TEST_P(Conformance, TwoThreads) { run_on_threads({2, 3, 1}); }

TEST_P(Conformance, FiveThreads) { run_on_threads({5, 11, 40}); }

std::string case_name(const testing::TestParamInfo<CaseLine>& info) {
  return test_name_of(info.param.id);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, testing::ValuesIn(index_cases(kCases)), case_name);

}  // namespace
