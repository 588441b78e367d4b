// How many processors this process may run on, for the work it spreads over threads.
#pragma once

// The processors the process is allowed to use (its affinity, as `nproc` counts them), at least 1.
int usable_processors();

// True when the process's address space is limited (`ulimit -v`). Every thread reserves address
// space of its own (its stack, its share of the heap) that such a limit counts, so a run under
// one keeps its work on the calling thread rather than fail where one thread would succeed.
bool address_space_is_limited();
