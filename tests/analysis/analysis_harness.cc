// The analysis test harness.
#include "analysis/analysis_harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "reading/line_reader.h"
#include "support/temp_dir.h"

void AnalysisRun::feed_line(std::string_view bytes) {
  // The buffer must keep one byte for the terminating zero, so kLineBufferSize - 1 bytes is the
  // longest line accepted.
  if (bytes.size() >= kLineBufferSize) throw std::length_error("longer than a line buffer");
  char line[kLineBufferSize] = {};
  std::memcpy(line, bytes.data(), bytes.size());
  ++counters.lines_read;
  classify_line(analysis, line, counters.lines_read);
}

LineMarks marks_of(std::string_view normalised) {
  if (normalised.size() >= kLineBufferSize) throw std::length_error("longer than a line buffer");
  char line[kLineBufferSize] = {};
  std::memcpy(line, normalised.data(), normalised.size());
  LineMarks marks;
  normalise_and_mark(line, marks);
  // The comparison reads `line` up to its first zero byte, so an argument with a zero byte inside
  // is rejected too.
  if (normalised != line) throw std::invalid_argument("not a normalised line");
  return marks;
}

void AnalysisRun::feed_file(const std::string& bytes) {
  TempDir directory;
  std::string path = directory.file("TEST.PRJ");
  write_file(path, bytes);
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  LineReader reader = line_reader_for_fd(fd);
  char line[kLineBufferSize];
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::line) {
    ++counters.lines_read;
    classify_line(analysis, line, counters.lines_read);
  }
  ::close(fd);
  if (status == ReadStatus::error) throw std::runtime_error("cannot read " + path);
}

const SymbolNode* find_symbol(SymbolTable& table, std::string_view name) {
  order_symbols(table);
  for (const SymbolNode* node : table.ordered) {
    if (name == node->name) return node;
  }
  return nullptr;
}

std::vector<std::int64_t> occurrence_lines(const SymbolNode& node) {
  std::vector<std::int64_t> lines;
  for_each_occurrence_line(node, [&](std::int64_t line) { lines.push_back(line); });
  return lines;
}

namespace {

void append_visible(std::string& out, const char* name) {
  // Read as unsigned, a high byte keeps its two digits, as in \xE9; a negative char would be
  // widened and print as \xFFFFFFE9.
  for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(name); *byte != 0;
       ++byte) {
    if (*byte == '\n') {
      out += "\\n";
    } else if (*byte == '\t') {
      out += "\\t";
    } else if (*byte < 32 || *byte > 126) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", *byte);
      out += escaped;
    } else {
      out += static_cast<char>(*byte);
    }
  }
}

}  // namespace

std::string recorded_symbols(SymbolTable& table) {
  order_symbols(table);
  std::string out;
  for (const SymbolNode* node : table.ordered) {
    if (!out.empty()) out += "; ";
    append_visible(out, node->name);
    out += ':';
    out += static_cast<char>(node->kind);
    // A single occurrence gets no suffix: a procedure A seen three times reads "A:Px3", a
    // parameter seen once "%1:%".
    if (node->occurrences != 1) out += "x" + std::to_string(node->occurrences);
  }
  return out;
}

std::string nonzero_counters(const RunCounters& counters) {
  // The order here is the order in the text, which tests compare whole, so moving an entry changes
  // their expected strings.
  const std::pair<const char*, std::int64_t> named[] = {
      {"variables_used", counters.variables_used},
      {"variable_refs", counters.variable_refs},
      {"parameters_used", counters.parameters_used},
      {"parameter_refs", counters.parameter_refs},
      {"procedures_named", counters.procedures_named},
      {"procedure_calls", counters.procedure_calls},
      {"exec_transfers", counters.exec_transfers},
      {"labels_named", counters.labels_named},
      {"label_jumps", counters.label_jumps},
      {"dos_commands", counters.dos_commands},
  };
  std::string out;
  for (const auto& [name, value] : named) {
    if (value == 0) continue;
    if (!out.empty()) out += ' ';
    out += std::string(name) + "=" + std::to_string(value);
  }
  return out;
}
