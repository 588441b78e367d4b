// How many processors this process may run on, for the work it spreads over threads.
#pragma once

// The processors the process is allowed to use (its affinity, as `nproc` counts them), at least 1.
int usable_processors();
