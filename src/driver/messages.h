// Every text the run prints on standard output, in the order it can appear.
#pragma once

inline constexpr const char* kBannerLead = "\n\n\n";  // the screen banner's title stands lower
inline constexpr const char* kBadSourceDate =
    "SOURCE_DATE_EPOCH is not a number of seconds...\n";  // a time stamp fixed wrongly
inline constexpr const char* kPrompt = "Enter Project File name to Cross Reference: ";
inline constexpr const char* kNotFound = "Project file not found...\n";
inline constexpr const char* kProjectNotRegular = "Project file is not a regular file...\n";
inline constexpr const char* kNameTooShort = "Project file name too short...\n";
inline constexpr const char* kWouldReplace = "Output file would replace the project file...\n";
inline constexpr const char* kReadError = "Error reading project file...\n";
inline constexpr const char* kMemoryError = "Memory error...aborting\n";
inline constexpr const char* kCannotCreate = "Output file cannot be created...\n";
inline constexpr const char* kWriting = "\n\nWriting Cross Reference Output Data...\n";
inline constexpr const char* kWriteError = "Error writing output file...\n";
inline constexpr const char* kDone = "Done\n\n";
inline constexpr const char* kOutputIs = "Output Filename is:  ";
