// The folder a site is written into, and the mark that says Tessavor wrote it: a folder without
// the mark is someone's, and is never written into.
#pragma once

#include <string>
#include <string_view>

// The small file inside a site's folder that marks it as Tessavor's.
inline constexpr const char* kSiteMark = ".tessavor-site";

// Makes `folder` ready for a site: creates it (and its parents) when absent, accepts an empty
// folder or one that holds the mark, and leaves the mark in it. False, with `error` set to the
// whole reason, for a path that is no folder, a folder of someone else's and a failure of the
// file system; then nothing has been written.
bool prepare_site_folder(const std::string& folder, std::string* error);

// Writes `content` to the file `name` inside `folder`, replacing it. False, with `error` set,
// when it cannot be written whole.
bool write_site_file(const std::string& folder, const std::string& name, std::string_view content,
                     std::string* error);
