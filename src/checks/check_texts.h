// Every text of the problems check and of the tags file, in one place.
#pragma once

#include <string_view>

// A finding's line: FILE:LINE: SEVERITY: TEXT, the form that editors and build tools read.
inline constexpr const char* kWarning = "warning: ";
inline constexpr const char* kNote = "note: ";

// The findings' texts, put together around the keyword, the name and a line number.
inline constexpr const char* kNoName = " with no name behind it records nothing";
inline constexpr const char* kNoLabel = ": no LABEL declares ";
inline constexpr const char* kNoProcedure = ": no PROCEDURE declares ";
inline constexpr const char* kAlreadyDeclared = " is already declared on line ";
inline constexpr const char* kAlreadyLabel = " is already declared as a LABEL on line ";
inline constexpr const char* kAlreadyProcedure = " is already declared as a PROCEDURE on line ";
inline constexpr const char* kAlsoCalled = " is also named by a CALL, on line ";
inline constexpr const char* kAlsoJumpedTo = " is also named by a JUMP, on line ";
inline constexpr const char* kNoFile = ": no project file of that name beside this one";
inline constexpr const char* kNoJump = ": no JUMP goes to ";
inline constexpr const char* kNoCall = ": no CALL calls ";

// The tags file: its name in the current folder and its header lines, which tell Vim and
// readtags that the lines carry a kind field and whether they are sorted by byte.
inline constexpr const char* kTagsFileName = "tags";
inline constexpr const char* kTagsFormatLine =
    "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n";
inline constexpr const char* kTagsSortedLine =
    "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n";
inline constexpr const char* kTagsUnsortedLine =
    "!_TAG_FILE_SORTED\t0\t/0=unsorted, 1=sorted, 2=foldcase/\n";
inline constexpr const char* kTagsProgramLines =
    "!_TAG_PROGRAM_NAME\ttessavor\t//\n"
    "!_TAG_PROGRAM_VERSION\t" TESSAVOR_VERSION "\t//\n";
// What begins every header line: readers take any line that begins with it for one.
inline constexpr std::string_view kHeaderMark = "!_";
inline constexpr char kLabelKind = 'l';
inline constexpr char kProcedureKind = 'p';
