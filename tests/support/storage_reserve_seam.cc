// In the test build of the program: the variable kNoStorageReserveVariable, read before main(),
// holds the language server's storage reserve off through the reserve's test seam.
#include <cstdlib>

#include "server/storage_reserve.h"
#include "support/failing_allocation.h"

namespace {

const bool held_off = [] {
  bool off = std::getenv(kNoStorageReserveVariable) != nullptr;
  storage_reserve_test_seam().held_off = off;
  return off;
}();

}  // namespace
