// The program's exit statuses, as its manual tells them; every run function returns one of these.
#pragma once

// The report was written, a check found no warning, a name was found, tags or an option's text
// were written, or the language server was asked to shut down before its end.
inline constexpr int kExitSuccess = 0;
// A report run failed (one of its messages was printed), a check found a warning, a name was not
// found, or the language server ended without a shutdown.
inline constexpr int kExitFailure = 1;
// The command line is wrong, or a file the run needs could not be read or written: a named file,
// a declarations file, the tags file, standard output, the server's log or its reading thread.
inline constexpr int kExitTrouble = 2;
