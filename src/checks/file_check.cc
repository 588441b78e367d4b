// The check of one file: the problems of its log, then its suppressions.
#include "checks/file_check.h"

#include "checks/suppressions.h"

std::vector<Finding> check_file(const CheckedFile& file, const Outside& outside,
                                const TargetExists& exists, std::span<const CodeSwitch> switches,
                                std::vector<SilencedFinding>* silenced) {
  return apply_suppressions(find_problems(file, outside, exists), file, outside.declarations,
                            switches, silenced);
}
