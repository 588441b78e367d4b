// The texts of a file that a check, tags or references run cannot read, and of a declarations
// file that cannot be used: the driver prints them, the language server shows them.
#pragma once

inline constexpr const char* kProgramPrefix = "tessavor: ";  // begins every complaint line
inline constexpr const char* kCannotOpen = ": cannot open: ";
inline constexpr const char* kCannotRead = ": cannot read: ";
inline constexpr const char* kNotRegular = "not a regular file";  // a FIFO or a device
// A declarations file or a library over kMostDeclarationBytes, refused before it is read.
inline constexpr const char* kTooLarge = ": too large: ";
inline constexpr const char* kOverSixteenMiB = "more than 16 MiB";
inline constexpr const char* kZeroByteInName = "its name holds a zero byte";
