// Paths for the wide-character Windows functions. The program's names are bytes in the ANSI code
// page, as the C runtime hands them over; the wide functions, given the \\?\ form, also open
// paths longer than MAX_PATH, which the ANSI ones refuse.
#pragma once

#include <string>

// `path` converted from the ANSI code page, as it is when its full path is shorter than
// MAX_PATH, and otherwise in the \\?\ form of that full path (\\?\UNC\ for a share). A path that
// already begins with \\?\ or \\.\ is left as it is.
std::wstring system_path(const std::string& path);

// True when Windows takes `path` for a DOS device rather than a file: NUL, CON, PRN, AUX, COM1
// to COM9, LPT1 to LPT9, in any folder and with any extension (con.prj, C:\WORK\LPT1.TXT).
// A path in the \\?\ or \\.\ form names what it says and is never taken for one here.
bool names_dos_device(const std::string& path);
