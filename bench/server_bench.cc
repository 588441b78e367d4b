// Micro-benchmarks of the language server: the diagnostics after a one-character change of a
// 100,000-line document (its analysis, the findings and the message), and the references of a
// name with 10,000 uses, in a session of this thread.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "server/session.h"

namespace {

using nlohmann::json;

const char* const kUri = "untitled:BIG.PRJ";

// 100,000 lines: a procedure, 9,999 calls of it, labels and jumps, variables and parameters.
std::string big_document() {
  std::string text = "PROCEDURE P\n";
  for (int i = 1; i < 100000; ++i) {
    if (i % 10 == 0) {
      text += "   CALL P $V" + std::to_string(i % 300) + "\n";
    } else if (i % 10 == 1) {
      text += "LABEL L" + std::to_string(i) + "\n";
    } else if (i % 10 == 2) {
      text += "   IF $V1 = %1 JUMP L" + std::to_string(i - 1) + "\n";
    } else {
      text += "   $V" + std::to_string(i % 300) + " = $V" + std::to_string(i % 7) + " + %2\n";
    }
  }
  return text;
}

struct BenchSession {
  Outbox outbox;
  ServerLog log;
  Session session{outbox, log, {}};
  std::size_t bytes_sent = 0;

  BenchSession() {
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
        session, {{"jsonrpc", "2.0"},
                  {"method", "textDocument/didOpen"},
                  {"params",
                   {{"textDocument", {{"uri", kUri}, {"version", 1}, {"text", big_document()}}}}}});
    publish_due_diagnostics(session, std::chrono::steady_clock::now());
  }
};

json position(int line, int character) { return {{"line", line}, {"character", character}}; }

void BM_DiagnosticsAfterOneCharacterChange(benchmark::State& state) {
  BenchSession bench;
  int version = 1;
  for (auto _ : state) {
    // The line 5 label's name loses and regains its last digit, so every round finds the same.
    const char* text = version % 2 == 1 ? "" : "5";
    json change = {
        {"range", {{"start", position(5, 8)}, {"end", position(5, version % 2 == 1 ? 9 : 8)}}},
        {"text", text}};
    handle_message(bench.session, {{"jsonrpc", "2.0"},
                                   {"method", "textDocument/didChange"},
                                   {"params",
                                    {{"textDocument", {{"uri", kUri}, {"version", ++version}}},
                                     {"contentChanges", {change}}}}});
    publish_due_diagnostics(bench.session, std::chrono::steady_clock::now());
  }
  state.counters["bytes_sent"] = static_cast<double>(bench.bytes_sent) / state.iterations();
}
BENCHMARK(BM_DiagnosticsAfterOneCharacterChange)->Unit(benchmark::kMillisecond);

// The name P has 10,000 occurrences: the PROCEDURE and its 9,999 calls.
void references(benchmark::State& state, bool after_a_change) {
  BenchSession bench;
  json request = {{"jsonrpc", "2.0"},
                  {"id", 1},
                  {"method", "textDocument/references"},
                  {"params",
                   {{"textDocument", {{"uri", kUri}}},
                    {"position", position(0, 10)},
                    {"context", {{"includeDeclaration", true}}}}}};
  for (auto _ : state) {
    if (after_a_change) bench.session.documents.at(kUri).model = nullptr;
    handle_message(bench.session, request);
  }
  state.counters["bytes_sent"] = static_cast<double>(bench.bytes_sent) / state.iterations();
}

void BM_ReferencesOfANameWith10000Uses(benchmark::State& state) { references(state, false); }
BENCHMARK(BM_ReferencesOfANameWith10000Uses)->Unit(benchmark::kMillisecond);

void BM_ReferencesOfANameWith10000UsesAfterAChange(benchmark::State& state) {
  references(state, true);
}
BENCHMARK(BM_ReferencesOfANameWith10000UsesAfterAChange)->Unit(benchmark::kMillisecond);

}  // namespace
