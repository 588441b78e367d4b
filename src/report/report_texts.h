// Every text of the report file, byte for byte: header, totals, legend, section titles and
// column headers, the pieces of an entry and its line-number rows, and the end line.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <string_view>

#include "symbols/run_counters.h"

// The weekday and month names of the time stamp, indexed as std::tm counts them.
inline constexpr const char* kWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Weekday, month, day, hours, minutes, seconds, year: 25 bytes with its line feed.
inline constexpr char kTimeStampFormat[] = "%s %s %02d %02d:%02d:%02d %04d\n";
inline constexpr std::size_t kTimeStampLength = 25;

// The time stamp brings its own line feed, so an empty line follows the header line.
inline constexpr char kHeaderLine[] = "PROJECT FILE:       %s --- AS OF %s\n";

// Counts wider than four digits widen their field and push the rest of the line right.
inline constexpr char kLinesReadLine[] = "Total Lines Read  : %4" PRId64 "\n\n";
inline constexpr char kVariablesLine[] =
    "                    %4" PRId64 " Variables Used   -- %4" PRId64 " Variable References\n";
inline constexpr char kParametersLine[] =
    "                    %4" PRId64 " Parameters Used  -- %4" PRId64 " Parameter References\n";
inline constexpr char kProceduresLine[] =
    "                    %4" PRId64 " Procedures Named -- %4" PRId64 " Procedure Calls\n";
inline constexpr char kExecTransfersLine[] =
    "                    %4" PRId64 " Execute or Transfer Commands\n";
inline constexpr char kLabelsLine[] =
    "                    %4" PRId64 " Labels Named     -- %4" PRId64 " Jumps to Labels\n";
inline constexpr char kDosCommandsLine[] = "                    %4" PRId64 " DOS COMMAND Calls\n";
inline constexpr char kSymbolCountLine[] = "\nTotal # of Symbols: %4" PRId64 "\n";

// "Occurances" is the spelling the report has always had; it stays as users know it.
inline constexpr std::string_view kLegend =
    "\n## = Number of Occurances for each item\n"
    ">    Indicates Line Number at which Procedure or Label is declared.\n"
    "     Subsequent line numbers are Calls or Jumps.\n\n";
inline constexpr std::string_view kWithLineNumbers =
    "CROSS REFERENCE PRINTED WITH LINE NUMBERS ONLY\n";
inline constexpr std::string_view kWithoutLineNumbers =
    "CROSS REFERENCE PRINTED WITHOUT LINE NUMBERS ONLY\n";

// Every column header puts its word TYPE in the 39th column, where the entries' TYPE texts begin.
inline constexpr std::string_view kAllElementsTitle = "\nALPHA LISTING OF ALL ELEMENTS\n\n";
inline constexpr std::string_view kAllElementsHeader =
    "  ##  OBJECT NAME/LINE #              TYPE\n\n";

// One blank after the name, so this line ends in a blank.
inline constexpr char kSectionOpening[] = "\n\n\nPROJECT FILE:   %s \n\n";

// A category section, written only when its counter is not zero, whether or not any symbol
// still has its kind.
struct CategorySection {
  char selector;
  std::int64_t RunCounters::*counter;
  std::string_view title;
  std::string_view column_header;
};

// The category sections in the order the report writes them, the order of the totals above.
inline constexpr CategorySection kCategorySections[] = {
    {'V', &RunCounters::variables_used, "ALPHA LISTING OF ALL VARIABLES\n\n",
     "  ##  VARIABLE NAME/LINE #            TYPE\n\n"},
    {'%', &RunCounters::parameters_used, "ALPHA LISTING OF ALL PARAMETERS\n\n",
     "  ##  PARAMETER #/LINE #              TYPE\n\n"},
    {'P', &RunCounters::procedures_named, "ALPHA LISTING OF ALL PROCEDURES AND CALLS\n\n",
     "  ##  PROCEDURE NAME/LINE #           TYPE\n\n"},
    {'E', &RunCounters::exec_transfers, "ALPHA LISTING OF ALL EXECUTES & TRANSFERS\n\n",
     "  ##  PROJECT FILE NAME/LINE #        TYPE\n\n"},
    {'L', &RunCounters::labels_named, "ALPHA LISTING OF ALL LABELS & JUMPS\n\n",
     "  ##  LABEL NAME/LINE #               TYPE\n\n"},
    {'D', &RunCounters::dos_commands, "ALPHA LISTING OF ALL DOS COMMAND CALLS\n\n",
     "  ##  DOS COMMAND/LINE #              TYPE\n\n"},
};

inline constexpr std::string_view kEndOfReport = "\n\n\n************ END OF REPORT ************\n";

// TYPE texts of the kinds; a call never declared and a variable both read "VARIABLE".
inline constexpr std::string_view kProcedureLabel = "PROCEDURE & CALLS";
inline constexpr std::string_view kExecuteLabel = "EXECUTE OR TRANSFER";
inline constexpr std::string_view kLabelLabel = "LABEL & JUMPS";
inline constexpr std::string_view kJumpLabel = "SMART APPLICATION JUMP";
inline constexpr std::string_view kDosCommandLabel = "COMMAND CALLS";
inline constexpr std::string_view kParameterLabel = "PARAMETER";
inline constexpr std::string_view kVariableLabel = "VARIABLE";

// An entry line is "%4d: %-30s: %s\n" of count, name and TYPE text. The listing builds it
// without printf, which would cost a formatted call per field on every pass over the table.
inline constexpr std::size_t kCountWidth = 4;  // the count right-aligned, wider when longer
inline constexpr std::size_t kNameWidth = 30;  // the name filled with blanks, never cut
inline constexpr std::string_view kEntrySeparator = ": ";

// The rows under an entry: "    >%5d" with the declaration line, or five blanks, then fields
// of "%5d", fourteen to a row; continuation rows start with five blanks.
inline constexpr std::string_view kDeclarationMark = "    >";
inline constexpr std::string_view kRowIndent = "     ";
inline constexpr std::size_t kLineWidth = 5;
inline constexpr std::int64_t kLinesPerRow = 14;
// Stands for a line equal to the one just before it; it ends in a blank.
inline constexpr std::string_view kRepeatMark = "   * ";
