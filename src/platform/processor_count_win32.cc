// The processors of the process's affinity mask (within its processor group).
#include "platform/processor_count.h"

#include <windows.h>

#include <bitset>

int usable_processors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0) {
    int count = static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count());
    if (count > 0) return count;
  }
  return 1;
}

// A job object's memory limit counts committed memory, not reserved address space.
bool address_space_is_limited() { return false; }
