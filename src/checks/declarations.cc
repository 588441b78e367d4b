// The declarations file's entries, read word by word.
#include "checks/declarations.h"

#include "checks/check_texts.h"
#include "checks/file_name_text.h"

namespace {

// Turns the text of a declarations file into declared names, disabled codes and a list of
// libraries. read_declarations cuts the text into lines and words, finds the entry by its first
// word and lets take_entry store the rest; the first error ends the reading. Libraries are only
// listed here: the caller reads each one and passes its log to declare_library, which adds its
// names to the same FolderDeclarations.
constexpr std::string_view kMarkBytes = "\xEF\xBB\xBF";

std::string upper_cased(std::string_view word) {
  std::string text(word);
  for (char& byte : text) {
    // Only a to z change, so the bytes of a UTF-8 name beyond ASCII stay as they are.
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - ('a' - 'A'));
  }
  return text;
}

// Counting the carriage return as a separator keeps it out of the last word of a line that ends in
// CR LF.
bool is_separator(char byte) { return byte == ' ' || byte == '\t' || byte == '\r'; }

// One word of a line and its column.
struct Word {
  std::string_view text;
  std::int64_t column;
};

std::vector<Word> words_of(std::string_view line, std::int64_t first_column) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (is_separator(line[at])) {
      ++at;
      continue;
    }
    // Tested only where a word begins, so LABEL A#B #C gives the words LABEL and A#B.
    if (line[at] == '#') break;  // a comment, to the end of the line
    std::size_t end = at;
    while (end < line.size() && !is_separator(line[end])) ++end;
    // The word is a view into the line, not a copy. With first_column 1, the NAME of "label NAME"
    // begins at offset 6 and gets column 7.
    words.push_back({line.substr(at, end - at), first_column + static_cast<std::int64_t>(at)});
    at = end;
  }
  return words;
}

enum class Entry { procedure, label, file, library, disable, project };

struct EntryWord {
  const char* text;
  Entry entry;
};

constexpr EntryWord kEntries[] = {
    {"PROCEDURE", Entry::procedure}, {"LABEL", Entry::label},     {"FILE", Entry::file},
    {"LIBRARY", Entry::library},     {"DISABLE", Entry::disable}, {"PROJECT", Entry::project},
};

std::optional<Entry> entry_of(std::string_view word) {
  std::string upper = upper_cased(word);
  for (const EntryWord& known : kEntries) {
    if (upper == known.text) return known.entry;
  }
  return std::nullopt;
}

// Where one line of the file stands.
struct LineAt {
  const FolderDeclarations& declarations;
  std::int64_t line;
};

DeclarationError error_at(const LineAt& at, const Word& word, std::string text) {
  return {{at.declarations.path, at.line, word.column}, std::move(text)};
}

// Takes the words behind the entry word; an error when they do not fit the entry.
std::optional<DeclarationError> take_entry(Entry entry, const std::vector<Word>& words,
                                           const LineAt& at, FolderDeclarations& declarations,
                                           std::vector<LibraryEntry>& libraries) {
  std::string entry_text(words[0].text);
  if (entry == Entry::project) {
    // The error points at the first surplus word, not at the entry word.
    if (words.size() > 1) return error_at(at, words[1], entry_text + kTakesNoName);
    declarations.project = true;
    return std::nullopt;
  }
  if (words.size() == 1) {
    bool codes = entry == Entry::disable;
    return error_at(at, words[0], entry_text + (codes ? kNamesNoCode : kNamesNothing));
  }
  // Starts at 1 because words[0] is the entry word; the checks above have made sure that at least
  // one name follows.
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string name = upper_cased(words[i].text);
    Place place{declarations.path, at.line, words[i].column};
    switch (entry) {
      case Entry::procedure:
        declare_name(declarations, declarations.procedures, name);
        break;
      case Entry::label:
        declare_name(declarations, declarations.labels, name);
        break;
      case Entry::file:
        declare_name(declarations, declarations.files, name);
        break;
      case Entry::library:
        // Kept as written, unlike the upper-cased names of the other entries, because the caller
        // looks for a file by it; the place lets the caller tell where the entry stands.
        libraries.push_back({std::string(words[i].text), place});
        break;
      case Entry::disable:
        declarations.disabled.push_back({name, place.line, place.column, 0, true});
        break;
      case Entry::project:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<DeclarationError> read_declarations(std::string_view text,
                                                  FolderDeclarations& declarations,
                                                  std::vector<LibraryEntry>& libraries) {
  // Editors show no byte-order mark, so the first line's columns are counted without it.
  if (text.substr(0, kMarkBytes.size()) == kMarkBytes) text.remove_prefix(kMarkBytes.size());
  std::int64_t line = 0;
  while (!text.empty()) {
    // Counted before empty lines are skipped, so blank and comment lines keep their numbers.
    ++line;
    std::size_t end = text.find('\n');
    std::string_view content = text.substr(0, end);
    // A last line without a line feed takes all that is left. Adding 1 to npos would wrap to 0,
    // remove nothing and repeat the line forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::vector<Word> words = words_of(content, 1);
    if (words.empty()) continue;
    LineAt at{declarations, line};
    std::optional<Entry> entry = entry_of(words[0].text);
    if (!entry) {
      std::string text = kUnknownEntry;
      append_excerpt(text, words[0].text);
      return error_at(at, words[0], text + kEntriesAre);
    }
    // What earlier lines declared stays in `declarations` and `libraries` when an error is
    // returned.
    if (auto error = take_entry(*entry, words, at, declarations, libraries)) return error;
  }
  return std::nullopt;
}

void declare_library(FolderDeclarations& declarations, const StatementLog& library) {
  for (const StatementEvent& event : library.events) {
    // An event without a name declares nothing.
    if (!event.named) continue;
    if (event.keyword == StatementKeyword::label) {
      declare_name(declarations, declarations.labels, event_name(library, event));
    } else if (event.keyword == StatementKeyword::procedure) {
      declare_name(declarations, declarations.procedures, event_name(library, event));
    }
  }
}

void append_error_line(std::string& text, const DeclarationError& error) {
  append_place(text, error.place);
  text += kError;
  text += error.text;
  text += '\n';
}
