// Project and report file names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// `text` with a to z turned into capitals; every other byte stays.
std::string upper_case_ascii(std::string text);

// Where the final component of `path` begins: just behind its last separator, or 0 when it has
// none. On POSIX only / separates; on Windows both \ and / do, and so does the colon of a drive
// (C:X.PRJ).
std::size_t final_component_start(const std::string& path);

// The report path for the project file opened at `opened_path`: the same directory, and the
// final component upper-cased with X and R at its third-last and second-last bytes
// (work/menu.prj gives work/MENU.XRJ). Empty when the final component is shorter than 3 bytes.
std::optional<std::string> derive_report_name(const std::string& opened_path);

// True when `path` names its place without the current folder: it begins with a separator, or
// on Windows with a drive (C:\MENUS\X.PRJ, C:X.PRJ). Such a path is never put behind a folder.
bool is_rooted_path(const std::string& path);

// The folder part of `path`, with its final separator, or empty for a name without one
// (work/menu.prj gives work/).
std::string folder_of(const std::string& path);
