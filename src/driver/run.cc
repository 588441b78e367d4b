// The run driver: a straight list of steps, each one "do it; on failure report and leave".
#include "driver/run.h"

#include <algorithm>
#include <new>
#include <optional>

#include "analysis/statement_classifier.h"
#include "driver/command_line.h"
#include "driver/messages.h"
#include "driver/option_output.h"
#include "driver/option_run.h"
#include "driver/progress.h"
#include "driver/source_date.h"
#include "parallel/parallel_analysis.h"
#include "platform/descriptor_io.h"
#include "platform/exit_status.h"
#include "platform/file_names.h"
#include "platform/processor_count.h"
#include "platform/project_file.h"
#include "platform/report_file.h"
#include "reading/line_reader.h"
#include "report/banner.h"
#include "threads/worker_pool.h"

namespace {

// More threads than this stop making the report's listings faster: a streamed report's writing,
// which one thread does, becomes the limit, and more threads then only slow it; a report written
// in place gained nothing from twice as many on the shared machine (docs/performance-log.md).
constexpr int kMostListingThreads = 6;

// Past this many threads the analysis gains too little for what each more thread costs, and on a
// busy machine loses: beyond it the pipeline on a typical file grew slower again, and more so
// under load (docs/performance-log.md).
constexpr int kMostAnalysisThreads = 10;
// The analysis takes a thread for each this many bytes of the file, so that it starts threads,
// two of them, at 128 KiB, the smallest file that two threads read no slower than one, and more
// as the file grows (docs/performance-log.md).
constexpr std::int64_t kBytesPerAnalysisThread = 64 << 10;

void print_banner(const RunEnvironment& environment) {
  print(environment.out, kBannerLead);
  print(environment.out, kTitleLine);
  print(environment.out, kNoticeLine);
  print(environment.out, kContactLine);
  print(environment.out, kVersionLine);
}

// The name from the command line is echoed as typed; otherwise one line is read from the
// keyboard. Empty when the answer is empty or the input ends first.
std::optional<std::string> ask_project_name(const std::string& given,
                                            const RunEnvironment& environment) {
  print(environment.out, kPrompt);
  if (!given.empty()) {
    print(environment.out, given);
    print(environment.out, "\n");
    return given;
  }
  std::fflush(environment.out);
  LineReader keyboard = line_reader_for_keyboard(environment.keyboard_fd);
  if (environment.test_seams.read_bytes != nullptr)
    keyboard.read_bytes = environment.test_seams.read_bytes;
  std::string answer;
  if (!read_answer(keyboard, answer) || answer.empty()) return std::nullopt;
  return answer;
}

enum class ReadOutcome { complete, read_error, out_of_memory };

// How the analysis of the file open at `fd` is spread over the pool's threads: on the calling
// thread alone for a single processor, an address-space limit or a small file, and on more
// threads the larger the file.
ParallelPlan parallel_plan(int fd, const WorkerPool& pool, const RunEnvironment& environment) {
  ParallelPlan plan;
  plan.read_bytes = environment.test_seams.read_bytes;
  if (environment.test_seams.parallel_chunk_bytes > 0)
    plan.chunk_bytes = environment.test_seams.parallel_chunk_bytes;
  int threads = pool.threads();
  // A count the run setting gives is taken as it is: the tests spread small files that way.
  if (environment.worker_threads == 0) threads = std::min(threads, kMostAnalysisThreads);
  std::int64_t size = descriptor_size(fd);
  if (environment.test_seams.smallest_parallel_file >= 0) {
    if (size >= environment.test_seams.smallest_parallel_file) plan.threads = threads;
    return plan;
  }
  plan.threads = static_cast<int>(
      std::clamp<std::int64_t>(size / kBytesPerAnalysisThread, 1, std::max(threads, 1)));
  return plan;
}

ReadOutcome read_outcome(ParallelOutcome outcome) {
  if (outcome == ParallelOutcome::read_error) return ReadOutcome::read_error;
  if (outcome == ParallelOutcome::out_of_memory) return ReadOutcome::out_of_memory;
  return ReadOutcome::complete;
}

// The analysis's refreshes shown on the progress line.
ProgressRefresh refresh_on(ProgressDisplay& progress) {
  return [&progress](RefreshPoint point, const ProgressFigures& figures) {
    if (point == RefreshPoint::stopped_early) {
      settle_progress(progress);
    } else if (point == RefreshPoint::after_the_last_line) {
      finish_progress(progress, figures.lines_read, figures.symbol_count, figures.symbol_space);
    } else {
      refresh_progress(progress, figures.lines_read, figures.symbol_count, figures.symbol_space);
    }
  };
}

// Analyses the whole file into `symbols`, ordered for the report, and `counters`.
ReadOutcome analyse_project_file(int fd, WorkerPool& pool, ProgressDisplay& progress,
                                 SymbolTable& symbols, RunCounters& counters,
                                 const RunEnvironment& environment) {
  return read_outcome(analyse_in_parallel(fd, parallel_plan(fd, pool, environment), pool,
                                          refresh_on(progress), symbols, counters));
}

// The threads a run's report formats its listings on: the pool's, up to where more stop paying
// (which also bounds the slices held in memory), or those a test sets.
ListingThreads listing_threads(WorkerPool& pool, const RunEnvironment& environment) {
  ListingThreads threads = environment.test_seams.listing.value_or(ListingThreads{});
  if (!environment.test_seams.listing)
    threads.threads = std::min(pool.threads(), kMostListingThreads);
  threads.pool = &pool;
  return threads;
}

// Writes the report under a temporary name, in place when it is large, and renames it into
// place. Prints the failure
// message and returns false when anything goes wrong; an earlier report then stays as it was.
bool write_report_file(const std::string& report_name, const std::string& project_name,
                       const RunCounters& counters, const SymbolTable& symbols,
                       const LocalClock& clock, WorkerPool& pool,
                       const RunEnvironment& environment) {
  std::optional<ReportFile> report = create_report_file(report_name);
  if (!report) {
    print(environment.out, kCannotCreate);
    return false;
  }
  print(environment.out, kWriting);
  bool written = false;
  // The listing's buffers may still find storage exhausted; the half-written file then goes.
  try {
    // Ended before the file is committed or discarded, also when storage runs out.
    ReportWriteback writeback(report->fd, environment.test_seams.writeback, pool);
    TextWriter writer = text_writer_for_fd(report->fd, environment.test_seams.write_bytes != nullptr
                                                           ? environment.test_seams.write_bytes
                                                           : write_descriptor);
    // Only a rename over an earlier report writes the new one out before it returns; without
    // one, starting the write-out early would only add work to the run. The write-out takes a
    // worker, so a run kept on the calling thread has none.
    if (report->replaces_earlier && pool.threads() > 1) follow_writes(writer, writeback);
    ReportPlacement placement{report->fd, environment.test_seams.write_bytes_at,
                              environment.test_seams.reserve_space};
    written = write_report_placed(writer, placement, project_name.c_str(), counters, symbols, clock,
                                  listing_threads(pool, environment)) &&
              flush_text(writer);
  } catch (const std::bad_alloc&) {
    discard_report_file(*report);
    print(environment.out, kMemoryError);
    return false;
  }
  if (!written) {
    discard_report_file(*report);
    print(environment.out, kWriteError);
    return false;
  }
  if (!commit_report_file(*report)) {
    print(environment.out, kWriteError);
    return false;
  }
  return true;
}

// The clock of the report's time stamp: the one of `environment`, or the time that
// SOURCE_DATE_EPOCH fixes. Empty when that variable holds no valid time.
std::optional<LocalClock> report_clock(const RunEnvironment& environment) {
  const char* fixed = environment.source_date_epoch;
  if (fixed == nullptr || *fixed == '\0') return environment.clock;
  std::tm time{};
  if (!read_source_date(fixed, time)) return std::nullopt;
  return LocalClock([time] { return time; });
}

int run_steps(const std::vector<std::string>& arguments, const RunEnvironment& environment) {
  CommandLine command_line = scan_arguments(arguments);
  if (asks_for_option_run(command_line)) return run_option(command_line, environment);
  print_banner(environment);
  // Checked before anything is read, so that a wrong setting costs nothing.
  std::optional<LocalClock> clock = report_clock(environment);
  if (!clock) {
    print(environment.out, kBadSourceDate);
    return kExitFailure;
  }

  std::optional<std::string> typed_name = ask_project_name(command_line.project_name, environment);
  if (!typed_name) return kExitFailure;
  std::string project_name = upper_case_ascii(*typed_name);

  ProjectFileRefusal refusal = ProjectFileRefusal::not_found;
  std::optional<ProjectFile> project = open_project_file(*typed_name, {}, &refusal);
  if (!project) {
    print(environment.out,
          refusal == ProjectFileRefusal::not_regular ? kProjectNotRegular : kNotFound);
    return kExitFailure;
  }
  std::optional<std::string> report_name = derive_report_name(project->opened_path);
  if (!report_name) {
    close_descriptor(project->fd);
    print(environment.out, kNameTooShort);
    return kExitFailure;
  }
  if (names_open_file(*report_name, project->fd)) {
    close_descriptor(project->fd);
    print(environment.out, kWouldReplace);
    return kExitFailure;
  }

  // The run's one pool, from its one choice of processors; no worker starts until work asks.
  WorkerPool pool(processors_for_threads(environment));
  ProgressDisplay progress{environment.out, environment.video, {}, environment.progress_clock};
  progress.terminal_without_cursor = environment.terminal_without_cursor;
  start_progress(progress);
  RunCounters counters;
  SymbolTable symbols;
  symbols.no_line_numbers = command_line.no_line_numbers;
  ReadOutcome outcome =
      analyse_project_file(project->fd, pool, progress, symbols, counters, environment);
  close_descriptor(project->fd);
  if (outcome == ReadOutcome::read_error) {
    print(environment.out, kReadError);
    return kExitFailure;
  }
  if (outcome == ReadOutcome::out_of_memory) {
    print(environment.out, kMemoryError);
    return kExitFailure;
  }

  if (!write_report_file(*report_name, project_name, counters, symbols, *clock, pool,
                         environment)) {
    return kExitFailure;
  }
  print(environment.out, kDone);
  print(environment.out, kOutputIs);
  print(environment.out, *report_name);
  print(environment.out, "\n");
  return kExitSuccess;
}

}  // namespace

int processors_for_threads(const RunEnvironment& environment) {
  if (environment.worker_threads > 0) return environment.worker_threads;
  return address_space_is_limited() ? 1 : usable_processors();
}

int run_tessavor(const std::vector<std::string>& arguments, const RunEnvironment& environment) {
  // Storage may run out outside the symbol table too (the readers' buffers, the names); that
  // ends the run the same way.
  try {
    return run_steps(arguments, environment);
  } catch (const std::bad_alloc&) {
    print(environment.out, kMemoryError);
    return kExitFailure;
  }
}
