// The answers of the requests as plain records, which the language logic fills in without
// knowing the protocol's JSON; answer_json.h turns them into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reading/positions.h"

struct Range {
  Position start;
  Position end;
};

struct Location {
  std::string uri;
  Range range;
};

// A place of the name under the cursor, and whether it declares the name there.
struct Highlight {
  Range range;
  bool declares = false;
};

// What a hover shows: the name's entry in Markdown, over the name's place.
struct HoverText {
  std::string markdown;
  Range range;
};

// The name a rename would replace, and its text as the user wrote it.
struct RenamePlace {
  Range range;
  std::string placeholder;
};

struct TextEdit {
  Range range;
  std::string new_text;
};

// The edits of one document.
struct DocumentEdits {
  std::string uri;
  std::vector<TextEdit> edits;
  std::optional<std::int64_t> version;  // of an open document; none for a file on disk
};

// The edits of a rename, by document; none when the rename changes nothing.
using WorkspaceEdit = std::vector<DocumentEdits>;

// A completion, which replaces `range` (the word being typed) with its label.
struct CompletionItem {
  std::string label;
  int kind = 0;  // the protocol's CompletionItemKind
  Range range;
};

// A label, a procedure or a variable in the outline of a document: `range` is what belongs to
// it, `selection` its name.
struct DocumentSymbol {
  std::string name;
  int kind = 0;  // the protocol's SymbolKind
  Range range;
  Range selection;
};

struct WorkspaceSymbol {
  std::string name;
  int kind = 0;  // the protocol's SymbolKind
  Location location;
};

// The name of a project file, and the URI of the file it names.
struct DocumentLink {
  Range range;
  std::string target;
};

// Lines (from 0) of remarks that fold together.
struct FoldingRange {
  std::int64_t start_line = 0;
  std::int64_t end_line = 0;
};

// A line of text over a LABEL or a PROCEDURE, which no command follows.
struct CodeLens {
  Range range;
  std::string title;
};

// The call hierarchy's items.
enum class HierarchyKind { procedure, top_level, file };

// What an item stands for: a procedure (`name`) of the file at `path` (empty for one that no
// file of the program declares), a file's top level, or a file.
struct HierarchyKey {
  HierarchyKind kind = HierarchyKind::file;
  std::string path;
  std::string name;
};

struct HierarchyItem {
  HierarchyKey key;
  std::string name;  // as shown
  Location location;
  Range selection;
};

// One caller or callee of an item, with the places of the lines that link them, in the
// caller's file.
struct HierarchyCall {
  HierarchyItem item;
  std::vector<Range> from_ranges;
};
