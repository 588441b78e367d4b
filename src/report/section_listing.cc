// The section listing on one thread: the selected entries in the order of the nodes.
#include "report/section_listing.h"

#include <vector>

#include "report/listing_entries.h"
#include "report/report_texts.h"

// Maps a symbol's kind to its TYPE text and lists one section on the calling thread, by handing
// put_entries the whole node range, 0 up to nodes.size(), with the selector.
std::string_view kind_label(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::procedure:
      return kProcedureLabel;
    case SymbolKind::execute:
      return kExecuteLabel;
    case SymbolKind::label:
      return kLabelLabel;
    case SymbolKind::jump:
      return kJumpLabel;
    case SymbolKind::dos_command:
      return kDosCommandLabel;
    case SymbolKind::parameter:
      return kParameterLabel;
    // A kind added to the enum without a case of its own lands here and is listed as VARIABLE.
    default:
      return kVariableLabel;
  }
}

void print_section(TextWriter& out, const std::vector<const SymbolNode*>& nodes, char selector,
                   bool no_line_numbers) {
  put_entries(out, nodes, 0, nodes.size(), selector, no_line_numbers);
}
