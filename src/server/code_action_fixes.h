// The quick fixes of a finding: a suppression remark above its statement or at the file's top,
// an entry of the folder's declarations file for an undeclared name, and the removal of a
// suppression that silences nothing. Each is made only when the edited text, checked again,
// no longer has the finding and has no finding that was not there before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "checks/findings.h"
#include "reading/document_model.h"
#include "server/document_check.h"

// The bytes of a text from `begin` to before `end`, replaced with `text`.
struct ByteEdit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};

// One quick fix: an edit of the document, or of the folder's declarations file.
struct QuickFix {
  std::string title;
  ByteEdit edit;
  bool in_declarations = false;       // the edit is of the declarations file
  std::string declarations_path;      // that file, when the edit is of it
  std::string declarations_before;    // its text, which the edit's offsets are in
  bool creates_declarations = false;  // the file is to be made first: there is none
};

// What the fixes of one document's findings are made from.
struct FixScope {
  std::string_view text;       // the document's
  const DocumentModel& model;  // of `text`
  const CheckSurroundings& around;
  const std::vector<Finding>& findings;  // check_model's of `model`
  StopAnalysis stop;                     // asked while an edited text is analysed
  bool may_create_files = false;         // the client makes a file that an edit asks for
  // The file on disk begins with a byte-order mark that the editor keeps out of the text and
  // writes back: the text's first line is then no remark once saved.
  bool hidden_mark = false;
};

// The quick fixes of `findings[index]`, each one checked. Throws ContentModified when `stop`
// ends the analysis of an edited text.
std::vector<QuickFix> quick_fixes(const FixScope& scope, std::size_t index);

// `text` with `edit` applied.
std::string edited_text(std::string_view text, const ByteEdit& edit);
