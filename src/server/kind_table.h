// What the language server says of each kind of name, in one table: the words of a hover, the
// noun of a rename's refusal, the semantic token, the completion item and the outline symbol.
#pragma once

#include <iterator>

#include "server/semantic_tokens.h"
#include "symbols/symbol_node.h"

// The protocol's CompletionItemKind and SymbolKind numbers that the table uses.
inline constexpr int kNoItem = 0;  // none is offered, or none is listed
inline constexpr int kFunctionItem = 3;
inline constexpr int kVariableItem = 6;
inline constexpr int kFileItem = 17;
inline constexpr int kReferenceItem = 18;
inline constexpr int kFunctionSymbol = 12;
inline constexpr int kVariableSymbol = 13;
inline constexpr int kKeySymbol = 20;  // the protocol has no symbol kind for a jump target

struct KindFacts {
  SymbolKind kind;
  const char* hover_words;  // after the name in a hover
  const char* noun;         // what a rename calls a name of the kind
  TokenType token;
  int completion_item;  // offered after JUMP, CALL, EXECUTE and in a "$" word
  int outline_symbol;   // in document and workspace symbols
  bool renamable;
};

// A call and a jump never declared are still a procedure's and a label's name to the editor.
inline constexpr KindFacts kKindFacts[] = {
    {SymbolKind::procedure, "procedure", "a procedure", kFunctionToken, kFunctionItem,
     kFunctionSymbol, true},
    {SymbolKind::call, "procedure, called but never declared", "a procedure", kFunctionToken,
     kFunctionItem, kFunctionSymbol, true},
    {SymbolKind::label, "label", "a label", kLabelToken, kReferenceItem, kKeySymbol, true},
    {SymbolKind::jump, "label, jumped to but never declared", "a label", kLabelToken,
     kReferenceItem, kKeySymbol, true},
    {SymbolKind::execute, "project file, named by EXECUTE or TRANSFER", "a project file",
     kFileToken, kFileItem, kNoItem, false},
    {SymbolKind::dos_command, "DOS command", "a DOS command", kCommandToken, kNoItem, kNoItem,
     false},
    {SymbolKind::parameter, "parameter", "a parameter", kParameterToken, kNoItem, kVariableSymbol,
     false},
    {SymbolKind::variable, "variable", "a variable", kVariableToken, kVariableItem, kVariableSymbol,
     true},
};

// The facts of `kind`; the last row, the variable's, stands for a value no kind has.
constexpr const KindFacts& facts_of(SymbolKind kind) {
  for (const KindFacts& facts : kKindFacts) {
    if (facts.kind == kind) return facts;
  }
  return kKindFacts[std::size(kKindFacts) - 1];
}

constexpr bool every_kind_has_its_row() {
  for (SymbolKind kind : {SymbolKind::procedure, SymbolKind::call, SymbolKind::label,
                          SymbolKind::jump, SymbolKind::execute, SymbolKind::dos_command,
                          SymbolKind::variable, SymbolKind::parameter}) {
    if (facts_of(kind).kind != kind) return false;
  }
  return true;
}
static_assert(every_kind_has_its_row());
