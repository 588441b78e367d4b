// The site run: the files read and analysed on the run's pool, the program indexed, the names'
// references and the pages made on the pool again, then the graphs and the index.
#include "driver/site_run.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "checks/file_check.h"
#include "checks/suppressions.h"
#include "driver/option_output.h"
#include "platform/exit_status.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "reading/declarations_reading.h"
#include "site/site_folder.h"
#include "site/site_graph.h"
#include "site/site_pages.h"
#include "threads/worker_pool.h"

namespace {

// From this many files on, the run tells on standard error how far it is.
constexpr std::size_t kFilesForProgress = 100;

// Runs task(i) for each i below `count`, spread over the pool's threads.
void for_each_on_pool(WorkerPool& pool, std::size_t count,
                      const std::function<void(std::size_t)>& task) {
  int shares = static_cast<int>(std::min<std::size_t>(count, pool.threads()));
  if (shares == 0) return;
  std::atomic<std::size_t> next{0};
  pool.run_shares(shares, [&](int) {
    for (std::size_t i = next++; i < count; i = next++) task(i);
  });
}

// What the page threads share: the first failure, the bytes written, the HTML pages written.
struct PageTally {
  std::mutex lock;
  std::string error;
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::size_t> pages{0};
};

void write_page(const std::string& folder, const std::string& name, const std::string& html,
                PageTally& tally) {
  std::string error;
  if (!write_site_file(folder, name, html, &error)) {
    std::lock_guard<std::mutex> hold(tally.lock);
    if (tally.error.empty()) tally.error = error;
    return;
  }
  tally.bytes += html.size();
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0) ++tally.pages;
}

// Reads the named files, each once, into `program`; what cannot be read is told.
bool read_program(const CommandLine& command_line, const RunEnvironment& environment,
                  WorkerPool& pool, SiteProgram& program) {
  const std::vector<std::string>& names = command_line.files;
  std::vector<SiteFile> files(names.size());
  std::vector<std::string> errors(names.size());
  std::vector<char> read(names.size(), 0);
  for_each_on_pool(pool, names.size(), [&](std::size_t i) {
    read[i] = read_site_file(names[i], files[i], &errors[i]);
  });
  bool trouble = false;
  std::set<std::string> opened;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!read[i]) {
      complain(environment, names[i], kCannotOpen, errors[i]);
      trouble = true;
    } else if (opened.insert(files[i].path).second) {
      program.files.push_back(std::move(files[i]));
    }
  }
  return !trouble;
}

// The declarations that govern each file, read once for each folder, as --check finds them; a
// folder whose declarations are wrong is told, and its files go without them.
std::vector<const FolderDeclarations*> governing(const SiteProgram& program,
                                                 const RunEnvironment& environment,
                                                 std::map<std::string, FolderState>& folders,
                                                 bool& trouble) {
  std::vector<const FolderDeclarations*> declarations;
  for (const SiteFile& file : program.files) {
    auto [entry, is_new] = folders.try_emplace(folder_of(file.path));
    if (is_new) {
      entry->second = read_governing_declarations(entry->first, environment.test_seams.read_bytes);
      print(environment.err, entry->second.error);
      trouble = trouble || entry->second.broken;
    }
    declarations.push_back(entry->second.declarations.get());
  }
  return declarations;
}

// The status that --check --project would end with on the program: 1 when it has a warning.
int check_status(const SiteProgram& program, WorkerPool& pool,
                 const std::map<std::string, FolderState>& folders) {
  std::atomic<bool> warned{false};
  auto warns = [](const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
      return severity_of(finding.problem) == Severity::warning;
    });
  };
  std::set<const FolderDeclarations*> told;
  for (const auto& [folder, state] : folders) {
    if (state.declarations != nullptr && told.insert(state.declarations.get()).second &&
        warns(declaration_findings(*state.declarations)))
      warned = true;
  }
  for_each_on_pool(pool, program.files.size(), [&](std::size_t i) {
    const CheckedFile& file = program.files[i].document->checked;
    std::string folder = folder_of(file.path);
    TargetExists exists = [folder](const std::string& as_written) {
      return project_file_exists(as_written, is_rooted_path(as_written) ? std::string() : folder);
    };
    Outside outside = model_outside(program.model, static_cast<std::uint32_t>(i));
    if (warns(check_file(file, outside, exists))) warned = true;
  });
  return warned ? kExitFailure : kExitSuccess;
}

}  // namespace

int write_site(const CommandLine& command_line, const RunEnvironment& environment) {
  if (command_line.files.empty()) {
    print(environment.err, kProgramPrefix);
    print(environment.err, kNoFileNamed);
    return kExitTrouble;
  }
  const std::string& folder = command_line.html_folder;
  std::string error;
  if (!prepare_site_folder(folder, &error)) {
    complain(environment, error, "", "");
    return kExitTrouble;
  }
  WorkerPool pool(processors_for_threads(environment));
  SiteProgram program;
  bool trouble = !read_program(command_line, environment, pool, program);
  std::map<std::string, FolderState> folders;
  index_site_program(program, governing(program, environment, folders, trouble));
  // Each name's page is written as soon as its references are found, and they are dropped then:
  // the files' pages need only the uses of their titles.
  PageTally tally;
  for_each_on_pool(pool, program.names.size(), [&](std::size_t i) {
    fill_name_references(program, i);
    write_page(folder, name_page_name(i), name_page(program, i), tally);
    std::vector<Reference>().swap(program.names[i].references);
  });
  std::vector<NameEvents>().swap(program.name_events);

  std::size_t files = program.files.size();
  bool tell_progress = files >= kFilesForProgress;
  std::atomic<std::size_t> files_done{0};
  std::mutex progress_lock;
  for_each_on_pool(pool, files, [&](std::size_t i) {
    write_page(folder, file_page_name(i), file_page(program, i), tally);
    std::size_t done = ++files_done;
    if (tell_progress && (done % 100 == 0 || done == files)) {
      std::lock_guard<std::mutex> hold(progress_lock);
      std::fprintf(environment.err, "%s%s%zu of %zu files\n", kProgramPrefix, kSiteProgress, done,
                   files);
    }
  });

  SiteGraph calls{"Call graph", {}, {}, {}};
  SiteGraph file_graph{"File graph", {}, {}, {}};
  std::string dot = linked_call_graph(program);
  bool drawn = draw_site_graph(folder, "calls.dot", dot, dot_node_count(dot), calls, &error);
  dot = linked_file_graph(program);
  drawn =
      drawn && draw_site_graph(folder, "files.dot", dot, dot_node_count(dot), file_graph, &error);
  if (!drawn) tally.error = error;
  write_page(folder, kIndexName, index_page(program, calls, file_graph), tally);
  write_page(folder, kNamesScriptName, names_script(program), tally);
  write_page(folder, kSiteScriptName, kSiteScript, tally);
  write_page(folder, kSiteStyleName, kSiteStyle, tally);
  if (!tally.error.empty()) {
    complain(environment, tally.error, "", "");
    return kExitTrouble;
  }
  std::fprintf(environment.err, "%s%s%s: %zu files, %zu names, %zu pages, %llu bytes\n",
               kProgramPrefix, kSiteWritten, folder.c_str(), files, program.names.size(),
               tally.pages.load(), static_cast<unsigned long long>(tally.bytes.load()));
  for (const SiteGraph* graph : {&file_graph, &calls}) {
    if (graph->svg.empty())
      std::fprintf(environment.err, "%s%s%s: %s\n", kProgramPrefix, kSiteLeftOut,
                   graph->title.c_str(), graph->note.c_str());
  }
  return trouble ? kExitTrouble : check_status(program, pool, folders);
}
