// Suppressions: a remark line that names codes silences their findings, as shellcheck's
// directives do.
//
//   ' tessavor disable=TSV103,TSV302 REASON   on the next statement line
//   ' tessavor disable-file=TSV302 REASON     in the whole file
//
// A declarations file's disable entries silence their codes in every file of its folder.
#pragma once

#include <span>
#include <vector>

#include "checks/checked_file.h"
#include "checks/findings.h"
#include "checks/program.h"

// A finding that suppressions silenced, and what silenced it: a remark line of the file
// (disable= or disable-file=), the folder's declarations file (disable), or both.
struct SilencedFinding {
  Finding finding;
  bool in_source = false;
  bool by_folder = false;
};

// Keeps the suppressions that a remark piece holds, and gives a statement piece to the
// suppressions that wait for the next statement line. A blank piece changes nothing.
void note_piece_suppressions(CheckedFile& file, const LinePiece& piece);

// What remains of `findings`, the findings of `file` in line order, once the file's suppressions
// and the folder's disable entries, as `switches` change them, have silenced theirs; with a
// warning for each code that no finding has and a note for each suppression that silenced
// nothing, at the code, in line order. A suppression of TSV402 itself is never told as silencing
// nothing. The findings silenced replace what `silenced` holds, in line order, unless it is null.
std::vector<Finding> apply_suppressions(const std::vector<Finding>& findings,
                                        const CheckedFile& file,
                                        const FolderDeclarations* declarations,
                                        std::span<const CodeSwitch> switches = {},
                                        std::vector<SilencedFinding>* silenced = nullptr);

// The findings of the declarations file itself: a warning for each code of a disable entry that
// no finding has, unless TSV401 is off for the folder, when they go to `silenced` if it is not
// null.
std::vector<Finding> declaration_findings(const FolderDeclarations& declarations,
                                          std::span<const CodeSwitch> switches = {},
                                          std::vector<SilencedFinding>* silenced = nullptr);

// True when the folder's disable entries, as `switches` change them, leave `problem` out.
bool is_switched_off(Problem problem, const FolderDeclarations* declarations,
                     std::span<const CodeSwitch> switches);
