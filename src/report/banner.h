// The four title lines that both the screen banner and the report file begin with.
#pragma once

#include <string_view>

inline constexpr std::string_view kTitleLine = "Tessavor\n";
inline constexpr std::string_view kNoticeLine =
    "Copyright (c) 2026 The Tessavor developers. MIT License.\n";
inline constexpr std::string_view kContactLine =
    "Report problems at https://github.com/tessavor/tessavor/issues\n";
// TESSAVOR_VERSION is the project's version, handed over by the build.
inline constexpr std::string_view kVersionLine = "Version " TESSAVOR_VERSION "\n\n";
