// Every text of the problems check, the references and the tags file, in one place.
#pragma once

#include <string_view>

// A finding's line: FILE:LINE:COL: SEVERITY: TEXT [CODE], the form that editors and build tools
// read, with the code where gcc puts its warning option.
inline constexpr const char* kWarning = "warning: ";
inline constexpr const char* kNote = "note: ";
inline constexpr const char* kCodeOpen = " [";
inline constexpr const char* kCodeClose = "]";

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
inline constexpr const char* kOfFile = " of ";  // the earlier line, in another file of the program
inline constexpr const char* kByteOrderMark =
    "the file begins with a UTF-8 byte-order mark, which is read as part of its first line";
// Then the byte in hexadecimal (0x89) and the rest.
inline constexpr const char* kCutBy = ": the name ends at the byte 0x";
inline constexpr const char* kCountsAsBlank = ", which counts as a blank";
inline constexpr const char* kUnknownCode = "unknown code ";
inline constexpr const char* kNoCodeNamed = "the suppression names no code";  // disable= alone
inline constexpr const char* kSuppressionOf = "the suppression of ";
inline constexpr const char* kSilencesNothing = " silences nothing";

// What a finding says of the earlier place it refers to, where an editor or a SARIF viewer
// shows that place beside it.
inline constexpr const char* kFirstDeclaredHere = "first declared here";
inline constexpr const char* kDeclaredAsLabelHere = "declared as a LABEL here";
inline constexpr const char* kDeclaredAsProcedureHere = "declared as a PROCEDURE here";
inline constexpr const char* kNamedByCallHere = "named by a CALL here";
inline constexpr const char* kNamedByJumpHere = "named by a JUMP here";

// The declarations file's errors, FILE:LINE:COL: error: TEXT on standard error.
inline constexpr const char* kError = "error: ";
inline constexpr const char* kUnknownEntry = "unknown entry '";
inline constexpr const char* kEntriesAre =
    "'; the entries are procedure, label, file, library, disable and project";
inline constexpr const char* kNamesNothing = " names nothing";
inline constexpr const char* kNamesNoCode = " names no code";
inline constexpr const char* kTakesNoName = " takes no name";
inline constexpr const char* kLibrary = "library ";  // then its name and why it cannot be read

// The references: FILE:LINE:COL: KIND, KIND one of these, in the order of StatementKeyword.
inline constexpr const char* kReferenceKinds[] = {
    "label", "jump", "procedure", "call", "execute", "transfer", "command", "variable", "parameter",
};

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
