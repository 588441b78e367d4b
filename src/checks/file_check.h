// The check of one file, as --check and the language server's diagnostics both tell it.
#pragma once

#include <span>
#include <vector>

#include "checks/checked_file.h"
#include "checks/findings.h"
#include "checks/program.h"
#include "checks/suppressions.h"

// What the check tells of `file`: its findings, in line order, once its suppressions and the
// folder's disable entries (of `outside.declarations`), as `switches` change them, have silenced
// theirs, with the findings of the suppressions themselves. The one function both faces take
// their findings from. The findings silenced replace what `silenced` holds, in line order, unless
// it is null.
std::vector<Finding> check_file(const CheckedFile& file, const Outside& outside,
                                const TargetExists& exists,
                                std::span<const CodeSwitch> switches = {},
                                std::vector<SilencedFinding>* silenced = nullptr);
