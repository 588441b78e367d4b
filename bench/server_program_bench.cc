// Micro-benchmarks of the language server on a program of 1,000 files in a folder whose
// declarations say `project`: the diagnostics of one file after a one-character change of it,
// and the references of a procedure that the files call 10,000 times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "server/file_uri.h"
#include "server/session.h"

namespace {

using nlohmann::json;

constexpr int kFiles = 1000;
constexpr int kLines = 100;  // of each file

// F0000.PRJ to F0999.PRJ: each declares a procedure of its own, calls the next file's and HOT
// ten times, with labels, jumps and variables between; F0000.PRJ declares HOT.
struct ProgramFolder {
  std::filesystem::path folder;
  ProgramFolder() {
    folder = std::filesystem::temp_directory_path() / "tessavor-program-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "tessavor.decl") << "project\n";
    for (int f = 0; f < kFiles; ++f) std::ofstream(folder / name(f)) << text(f);
  }
  ~ProgramFolder() { std::filesystem::remove_all(folder); }
  static std::string name(int f) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "F%04d.PRJ", f);
    return buffer;
  }
  static std::string text(int f) {
    std::string text = f == 0 ? "PROCEDURE HOT\n" : "LABEL TOP\n";
    text += "PROCEDURE P" + std::to_string(f) + "\n";
    for (int i = 2; i < kLines; ++i) {
      if (i % 10 == 0) {
        text += "   CALL HOT $V" + std::to_string(i) + "\n";
      } else if (i % 10 == 1) {
        text += "LABEL L" + std::to_string(i) + "\n";
      } else if (i % 10 == 2) {
        text += "   IF $V1 = %1 JUMP L" + std::to_string(i - 1) + "\n";
      } else if (i % 10 == 3) {
        text += "   CALL P" + std::to_string((f + 1) % kFiles) + "\n";
      } else {
        text += "   $V" + std::to_string(i) + " = $V" + std::to_string(i % 7) + " + %2\n";
      }
    }
    return text + "   CALL HOT\n";  // the tenth: line 100
  }
  std::string uri(int f) const { return uri_of_path((folder / name(f)).string()); }
};

struct BenchSession {
  Outbox outbox;
  ServerLog log;
  Session session{outbox, log, {}};
  std::size_t bytes_sent = 0;

  explicit BenchSession(const std::string& uri, int f) {
    outbox.write = [this](std::string_view bytes) {
      bytes_sent += bytes.size();
      return true;
    };
    session.debounce = std::chrono::milliseconds(0);
    handle_message(session, {{"jsonrpc", "2.0"},
                             {"id", 0},
                             {"method", "initialize"},
                             {"params", {{"capabilities", json::object()}}}});
    handle_message(
        session,
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", ProgramFolder::text(f)}}}}}});
    publish_due_diagnostics(session, std::chrono::steady_clock::now());
  }
};

json position(int line, int character) { return {{"line", line}, {"character", character}}; }

const ProgramFolder& program_folder() {
  static ProgramFolder folder;
  return folder;
}

// F0500.PRJ declares a procedure that one other file calls; F0000.PRJ declares HOT, which every
// file calls, so its change links the calls of all of them again.
void BM_ProgramDiagnosticsAfterOneCharacterChange(benchmark::State& state) {
  const int f = static_cast<int>(state.range(0));
  BenchSession bench(program_folder().uri(f), f);
  int version = 1;
  for (auto _ : state) {
    // Line 11's label loses and regains its last digit, so every round finds the same.
    json change = {
        {"range", {{"start", position(11, 7)}, {"end", position(11, version % 2 == 1 ? 8 : 7)}}},
        {"text", version % 2 == 1 ? "" : "1"}};
    handle_message(bench.session,
                   {{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", {{"uri", program_folder().uri(f)}, {"version", ++version}}},
                      {"contentChanges", {change}}}}});
    publish_due_diagnostics(bench.session, std::chrono::steady_clock::now());
  }
  state.counters["bytes_sent"] = static_cast<double>(bench.bytes_sent) / state.iterations();
}
BENCHMARK(BM_ProgramDiagnosticsAfterOneCharacterChange)
    ->Arg(500)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// The first diagnostics of a document of the program: the other 999 files read from the disk,
// analysed and linked.
void BM_ProgramFirstDiagnostics(benchmark::State& state) {
  const ProgramFolder& folder = program_folder();
  for (auto _ : state) BenchSession bench(folder.uri(500), 500);
}
BENCHMARK(BM_ProgramFirstDiagnostics)->Unit(benchmark::kMillisecond);

// HOT's PROCEDURE and its 10,000 calls, asked for from a file that calls it.
void BM_ProgramReferencesOf10000Calls(benchmark::State& state) {
  const int f = 500;
  BenchSession bench(program_folder().uri(f), f);
  json request = {{"jsonrpc", "2.0"},
                  {"id", 1},
                  {"method", "textDocument/references"},
                  {"params",
                   {{"textDocument", {{"uri", program_folder().uri(f)}}},
                    {"position", position(10, 9)},
                    {"context", {{"includeDeclaration", true}}}}}};
  for (auto _ : state) handle_message(bench.session, request);
  state.counters["bytes_sent"] = static_cast<double>(bench.bytes_sent) / state.iterations();
}
BENCHMARK(BM_ProgramReferencesOf10000Calls)->Unit(benchmark::kMillisecond);

}  // namespace
