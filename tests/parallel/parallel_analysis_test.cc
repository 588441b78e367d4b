// The analysis spread over threads against the analysis on the calling thread: the same report
// and the same console bytes, every progress refresh included, whatever the number of threads
// and wherever the chunks are cut.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

struct RunBytes {
  int status = -1;
  std::string console;
  std::string report;
};

// Runs the program on `project` (a file named X.PRJ) with `threads` threads and chunks of about
// `chunk_bytes` (0: the run's own sizes); the time stamp is fixed, so two runs' reports compare
// whole.
RunBytes run_on(const std::string& project, bool no_line_numbers, int threads,
                std::size_t chunk_bytes) {
  // Beside the project rather than a std::tmpfile(), whose names the tests running at once under
  // Wine may share.
  std::string console = project.substr(0, project.size() - 5) + "CONSOLE.TXT";
  File out(std::fopen(console.c_str(), "wb+"));
  RunEnvironment environment;
  environment.out = out.get();
  environment.err = out.get();
  environment.keyboard_fd = -1;
  environment.source_date_epoch = "1000000000";
  environment.worker_threads = threads;
  environment.test_seams.parallel_chunk_bytes = chunk_bytes;
  environment.test_seams.smallest_parallel_file = 0;
  std::vector<std::string> arguments = {project};
  if (no_line_numbers) arguments.push_back("/NL");
  RunBytes run;
  run.status = run_tessavor(arguments, environment);
  run.console = stream_contents(out.get());
  out.reset();
  std::remove(console.c_str());
  std::string report = project.substr(0, project.size() - 3) + "XRJ";
  run.report = read_file(report);
  std::remove(report.c_str());
  return run;
}

constexpr int kThreadCounts[] = {2, 3, 5};

// Compares runs on `bytes` with every thread count and chunk size against the single thread.
void expect_same_as_one_thread(const std::string& bytes, const std::vector<std::size_t>& chunks) {
  TempDir dir;
  std::string project = dir.file("X.PRJ");
  write_file(project, bytes);
  for (bool no_line_numbers : {false, true}) {
    RunBytes reference = run_on(project, no_line_numbers, 1, 0);
    ASSERT_EQ(reference.status, 0) << reference.console;
    for (int threads : kThreadCounts) {
      for (std::size_t chunk : chunks) {
        SCOPED_TRACE(std::string(no_line_numbers ? "/NL, " : "") + std::to_string(threads) +
                     " threads, chunks of " + std::to_string(chunk) + " bytes");
        RunBytes run = run_on(project, no_line_numbers, threads, chunk);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.console, reference.console);
        EXPECT_TRUE(run.report == reference.report) << "reports differ: " << run.report.size()
                                                    << " bytes against " << reference.report.size();
      }
    }
  }
}

// The bytes make_corpus generates for `kind` and `lines`, through a file in `dir`; empty, with
// the failure noted, when it fails.
std::string generated(const TempDir& dir, const std::string& kind, int lines) {
  // Started as a child, not through a shell, so no path needs quoting on any platform.
  ChildOptions generator;
  generator.program = TESSAVOR_MAKE_CORPUS;
  ChildResult made = run_child({kind, std::to_string(lines), dir.file("CORPUS.PRJ")}, generator);
  EXPECT_EQ(made.status, 0) << made.output << made.errors;
  return made.status == 0 ? read_file(dir.file("CORPUS.PRJ")) : std::string();
}

TEST(ParallelAnalysis, ExamplesGiveTheSameBytes) {
  const char* examples[] = {"DEMO.PRJ", "OFFICE.PRJ", "CLINIC.PRJ", "NIGHTLY.PRJ", "SETUP.PRJ"};
  for (const char* example : examples) {
    SCOPED_TRACE(example);
    std::string bytes = read_file(std::string(TESSAVOR_SOURCE_DIR) + "/examples/" + example);
    ASSERT_FALSE(bytes.empty());
    expect_same_as_one_thread(bytes, {1, 37, 4096});
  }
}

TEST(ParallelAnalysis, GeneratedFilesGiveTheSameBytes) {
  struct Corpus {
    const char* kind;  // make_corpus's kind
    int lines;
  } corpora[] = {
      {"typical", 3000},   {"report", 3000},   {"listing", 3000},
      {"ascending", 3000}, {"shuffled", 3000}, {"dense", 600},
      {"long", 600},       {"repeat", 3000},   {"colliding", 3000},
  };
  for (const Corpus& corpus : corpora) {
    SCOPED_TRACE(corpus.kind);
    TempDir dir;
    std::string bytes = generated(dir, corpus.kind, corpus.lines);
    ASSERT_FALSE(bytes.empty());
    expect_same_as_one_thread(bytes, {37, 4096});
  }
}

// The one thread of the reference records straight into its table while the table is small
// and holds its recordings back once it is not, in smaller chunks from then on: a file whose
// first chunk of 256 KiB brings some 14,000 names crosses over within the run, and the threads,
// which always hold back, must still agree with it.
TEST(ParallelAnalysis, ALoneThreadPastASmallTableGivesTheSameBytes) {
  TempDir dir;
  std::string bytes = generated(dir, "listing", 30000);
  ASSERT_GT(bytes.size(), std::size_t{2} * 256 * 1024);
  expect_same_as_one_thread(bytes, {4096});
}

// Without a size set, chunks of lines that name little grow to a few hundred KiB and shrink
// back behind lines that name much: long messages, then typical lines, in the chunks a run cuts.
TEST(ParallelAnalysis, ChunksThatGrowAndShrinkGiveTheSameBytes) {
  TempDir dir;
  std::string bytes;
  for (const auto& [kind, lines] : {std::pair{"long", 1500}, std::pair{"typical", 20000}}) {
    std::string part = generated(dir, kind, lines);
    ASSERT_FALSE(part.empty());
    bytes += part;
  }
  expect_same_as_one_thread(bytes, {0});
}

// Lines of new names and of names met before, so that refreshes fall on chunk boundaries of
// every size below and the figures of each depend on the lines before it.
std::string names_old_and_new(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    if (line % 3 == 0) {
      text += "CALL P" + std::to_string(line % 7) + " $V" + std::to_string(line / 5) + "\n";
    } else if (line % 3 == 1) {
      text += "LABEL L" + std::to_string(line) + "\n";
    } else {
      text += "PROCEDURE P" + std::to_string(line % 11) + " %" + std::to_string(line % 4) + "\n";
    }
  }
  return text;
}

// Lines that each name 232 variables and count parameter references, so that a chunk of a few
// of them holds back more recordings than a chunk may.
std::string dense_lines(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    text += std::string(232, '$') + "X" + std::to_string(line % 9) + " %1 %%\n";
  }
  return text;
}

TEST(ParallelAnalysis, SplitsThatCouldBreakALineGiveTheSameBytes) {
  const std::string long_line = "MESSAGE " + std::string(300, 'a') + " $AFTER %9 CALL FAR\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"one line", "LABEL ONLY\n"},
      {"more threads than lines", "LABEL A\nJUMP A\n"},
      {"no final line feed", "LABEL A\n$X = 1\nJUMP A"},
      {"COMMENT as the last line without a line feed", "LABEL A\nJUMP A\nCOMMENT"},
      {"Ctrl-Z in a middle chunk",
       names_old_and_new(40) + "CALL BEFORE\x1a CALL HIDDEN\n" + names_old_and_new(40)},
      {"Ctrl-Z as the first byte", "\x1aLABEL HIDDEN\n"},
      {"Ctrl-Z right behind a line feed", "LABEL A\n\x1aLABEL HIDDEN\n"},
      {"lines longer than 254 bytes", "LABEL A\n" + long_line + "JUMP A\n" + long_line},
      {"a long line with carriage returns in it",
       "LABEL A\n" + std::string(200, 'b') + "\r\r\r" + std::string(100, 'c') + " $X\r\nJUMP A\n"},
      {"a line of 254 bytes and one of 255",
       std::string(253, 'd') + "\n" + std::string(254, 'e') + "\n" + "$Z\n"},
      {"a file without any line feed", "CALL " + std::string(700, 'f') + " $NEVER"},
      {"carriage returns only", std::string(600, '\r')},
      {"a short line spread over a long run of carriage returns",
       "CALL A $B" + std::string(5000, '\r') + " %1\r" + std::string(300, 'g') + "\nLABEL A\n"},
      {"CR LF line ends", "LABEL A\r\n$X = %1\r\n\r\nJUMP A\r\n\r\n"},
      {"a carriage return alone before a line feed", "LABEL A\r\r\n\r\nCALL B\r"},
      {"zero bytes in a line", std::string("LABEL A\0B\nCALL C\0\nJUMP A\n", 25)},
      {"refreshes on chunk boundaries", names_old_and_new(200)},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_same_as_one_thread(c.bytes, {1, 2, 3, 7, 37, 4096});
  }
}

// Chunks of these dense lines hold back more recordings than a window lets them, so they stop
// early, their windows end behind the first of them, and the chunks after it are analysed again.
TEST(ParallelAnalysis, WindowsEndedEarlyByDenseLinesGiveTheSameBytes) {
  expect_same_as_one_thread(names_old_and_new(100) + dense_lines(300) + names_old_and_new(400) +
                                dense_lines(150) + names_old_and_new(50),
                            {4096, 65536});
}

}  // namespace
