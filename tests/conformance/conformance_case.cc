// Reading the conformance corpus: a light scan for the ids, nlohmann-json for one whole case.
#include "conformance/conformance_case.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace {

using nlohmann::json;

// The index of the quote that closes the JSON string opened at `open`; a quote after an odd
// number of backslashes is part of the text.
std::size_t string_end(std::string_view line, std::size_t open) {
  for (std::size_t at = line.find('"', open + 1); at != std::string_view::npos;
       at = line.find('"', at + 1)) {
    std::size_t backslashes = 0;
    while (line[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  throw std::runtime_error("a string without its closing quote");
}

// The value of the key "id" of the object on `line`, looked for at its top level only: a file of
// the case may be named "id" too. The long base64 strings are skipped with find(), not decoded.
std::optional<std::string> top_level_id(std::string_view line) {
  int depth = 0;
  bool at_key = false;   // the next string at the top level is a key
  bool id_next = false;  // the next value is the id's
  for (std::size_t at = 0; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      std::size_t end = string_end(line, at);
      std::string_view text = line.substr(at, end - at + 1);
      if (depth == 1 && at_key) {
        id_next = text == "\"id\"";
        at_key = false;
      } else if (depth == 1 && id_next) {
        return json::parse(text).get<std::string>();
      }
      at = end;
    } else if (c == '{' || c == '[') {
      ++depth;
      at_key = depth == 1 && c == '{';
      id_next = false;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      at_key = true;
      id_next = false;
    }
  }
  return std::nullopt;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string base64_decoded(const json& value) {
  const std::string& text = value.get_ref<const std::string&>();
  std::string bytes;
  unsigned bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == '=') break;
    int digit = base64_value(c);
    if (digit < 0) throw std::runtime_error("not base64: " + text.substr(0, 40));
    bits = (bits << 6) | static_cast<unsigned>(digit);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return bytes;
}

std::string read_range(const std::string& path, std::size_t offset, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string text(size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (!in) throw std::runtime_error("cannot read " + path);
  return text;
}

}  // namespace

std::vector<CaseLine> index_cases(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the conformance cases " + path);
  std::vector<CaseLine> lines;
  std::string line;  // one buffer for every line: growing storage costs more than the scan
  for (std::size_t start = 0; std::getline(in, line); start += line.size() + 1) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::optional<std::string> id = top_level_id(line);
    if (!id) {
      throw std::runtime_error(path + ": a case without an id at byte " + std::to_string(start));
    }
    lines.push_back({*id, start, line.size()});
  }
  if (lines.empty()) throw std::runtime_error("no conformance cases in " + path);
  return lines;
}

ConformanceCase load_case(const std::string& path, const CaseLine& line) {
  json value = json::parse(read_range(path, line.offset, line.size));
  ConformanceCase c;
  c.id = value.at("id").get<std::string>();
  c.note = value.at("note").get<std::string>();
  for (const json& argument : value.at("args")) c.arguments.push_back(base64_decoded(argument));
  c.input = base64_decoded(value.at("stdin"));
  for (const auto& [name, bytes] : value.at("files").items()) {
    c.files.emplace_back(
        name, bytes.is_null() ? std::nullopt : std::optional<std::string>(base64_decoded(bytes)));
  }
  c.status = value.at("status").get<int>();
  c.console = base64_decoded(value.at("stdout"));
  for (const auto& [name, entry] : value.at("after").items()) {
    ExpectedEntry expected;
    expected.folder = entry.is_null();
    if (!expected.folder) {
      expected.bytes = base64_decoded(entry.at("bytes"));
      expected.masked = entry.at("masked").get<bool>();
    }
    c.after[name] = expected;
  }
  return c;
}

std::string test_name_of(const std::string& id) {
  std::string name = id;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}
