// What the process arranges for itself before a run begins.
#pragma once

// Makes sure standard input, output and error are open (a closed one is opened on a device that
// fails every use), makes console text appear as it is printed when standard output is a
// terminal, and keeps a closed console pipe or a file-size limit from killing the process: such
// a failure then shows as a failed write, which the run reports. Where a CPU-time limit would
// kill the process outright (SIGKILL), a signal that can be caught comes a second before.
void set_up_process();
