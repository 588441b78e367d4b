// Every text of the option runs (--help, --version, --check, --tags, --refs, --graph, --html). The
// help and the version go to standard output; each failure is one line on standard error that
// begins with the program's name.
#pragma once

#include "reading/reading_texts.h"  // the texts of a file that cannot be read

// The help, in three parts: the usage and what a report run does, the table of options, and
// the exit status and what the manual page adds, whose name ends it. Each part's lines fit a
// terminal of 80 columns.
inline constexpr const char* kHelpUsage =
    "Usage: tessavor [/NL] [PROJECT-FILE]\n"
    "       tessavor --check [--project] [--tags] [OPTION...] [--] PROJECT-FILE...\n"
    "       tessavor --tags [--] PROJECT-FILE...\n"
    "       tessavor --refs NAME [--project] [--column-unit=UNIT]\n"
    "                [--] PROJECT-FILE...\n"
    "       tessavor --graph calls|files [--] PROJECT-FILE...\n"
    "       tessavor --html DIR [--] PROJECT-FILE...\n"
    "       tessavor --lsp [--log FILE]\n"
    "       tessavor --explain CODE\n"
    "       tessavor --help | -h | /? | --version\n"
    "\n"
    "Cross-references PROJECT-FILE and writes the report beside it, with X and R as\n"
    "the third-last and second-last characters of its name (DEMO.PRJ gives\n"
    "DEMO.XRJ). Without a name, the name is asked for.\n"
    "\n";
// One row of the help's table of options: the option's spellings, and what it does, which the
// help wraps behind the column of the widest spellings.
struct HelpOption {
  // Neither pointer may be null: help_table measures the spellings with strlen and reads the text
  // to its end. Widths are counted in bytes, so the columns line up only while the spellings are
  // plain ASCII.
  const char* names;
  const char* text;
};
// The rows print in this order. The longest spellings, --disable=CODE,... and --column-unit=UNIT,
// take 18 bytes; a longer one moves the text column of the whole table and narrows the 57 bytes
// each line has for text. The texts hold no line feeds of their own, because append_wrapped breaks
// at blanks only and would count a line feed as part of a word.
inline constexpr HelpOption kHelpOptions[] = {
    {"/NL", "leave the line numbers out of the report"},
    {"--check",
     "print each file's problems as FILE:LINE:COL: warning: TEXT [CODE] and FILE:LINE:COL: note: "
     "TEXT [CODE] lines; no report is written"},
    {"--format FORMAT",
     "with --check: print the findings as gcc's lines (gcc, the default), as one JSON document "
     "(json) or as a SARIF 2.1.0 log (sarif), which also lists the suppressed ones"},
    {"--project",
     "with --check or --refs: the named files are one program, so a CALL in one is satisfied "
     "by a PROCEDURE in any of them, and --refs of one file's name lists the EXECUTE and "
     "TRANSFER lines that reach it"},
    {"--tags",
     "write the files' labels and procedures to \"tags\" in the current folder, for Vim and "
     "other editors; no report is written"},
    {"--refs NAME",
     "print every occurrence of NAME in the files that the report lists, as FILE:LINE:COL: KIND "
     "lines, the declaration first; no report is written"},
    {"--disable=CODE,...",
     "with --check: leave out the findings of each CODE, as a disable entry of the declarations "
     "file does"},
    {"--enable=CODE,...",
     "with --check: tell the findings of each CODE even where the declarations file disables "
     "it; of --disable and --enable, the later wins"},
    {"--fail-on=WHEN",
     "with --check: end with status 1 when a warning was found (warning, the default), when any "
     "finding was (note), or never (never)"},
    {"--max-findings=N",
     "with --check: print at most N findings, then how many were not shown on standard error; "
     "the exit status still counts them all"},
    {"--column-unit=UNIT",
     "with --check or --refs: count columns in bytes (byte, the default), in UTF-16 code units "
     "(utf-16), or in characters with tabs to every eighth column (display)"},
    {"--decl=FILE",
     "with --check: use the declarations file FILE instead of the tessavor.decl found from each "
     "file's folder upward"},
    {"--verbose", "with --check: tell on standard error which declarations file each file used"},
    {"-",
     "as a PROJECT-FILE of --check or --refs: read the file from standard input, named <stdin> "
     "in the findings"},
    {"--stdin-name=NAME",
     "with -: name the file NAME instead, which also places it: its declarations file and its "
     "EXECUTE targets are found from NAME's folder"},
    {"--html DIR",
     "write the files as one program into DIR as a static site: a page for each file, its "
     "lines linked to the declarations, a page for each name, the graphs and a search box; DIR "
     "is created, or must be a site written before; no report is written"},
    {"--graph KIND",
     "print the files' call graph (KIND calls: procedures grouped by file, CALL edges counted) "
     "or file graph (files: EXECUTE and TRANSFER edges) as Graphviz DOT; no report is "
     "written"},
    {"--lsp",
     "serve editors as a language server on standard input and output, until the editor ends "
     "it"},
    {"--log FILE", "with --lsp: append the server's log to FILE"},
    {"--explain CODE",
     "print what the finding CODE means, a file that gives it, and how to fix and to suppress "
     "it"},
    {"--help, -h, /?", "print this help"},
    {"--version", "print the version"},
    {"--", "end the options: a later argument such as --NAME is a file name"},
};
// Ends at the colon without a line feed: help_text adds a blank, the command that opens the manual
// page and the line feed. Unlike the table, these lines are broken by hand, so an edit has to keep
// them within the width.
inline constexpr const char* kHelpEnd =
    "\n"
    "Exit status: 0 on success, for --check and --html when no warning was found\n"
    "and for --refs when NAME was found; 1 when a report run fails, for --check and\n"
    "--html when a warning was found (--check: or what --fail-on names) and for\n"
    "--refs when NAME was not; 2 when a named file or a declarations file cannot be\n"
    "read, a declarations file is wrong, the tags file, a page of the site or\n"
    "standard output cannot be written, the site's folder is not one of its own, or\n"
    "the command line is wrong.\n"
    "\n"
    "The codes of the findings, the suppressions in remark lines and the\n"
    "declarations file tessavor.decl, which tells a check what lies outside the\n"
    "files, are listed in the manual page tessavor(1):";  // then how to open it here
// TESSAVOR_VERSION has to be a macro that gives a string literal, since it is joined to its
// neighbours at compile time.
inline constexpr const char* kVersionText =
    "tessavor " TESSAVOR_VERSION "\n";  // then the banner's notice line

// The quote opened here is closed by kSeeHelp; run_option prints the option between them, as in:
// unknown option '--foo' (see tessavor --help).
inline constexpr const char* kUnknownOption = "unknown option '";
inline constexpr const char* kSeeHelp = "' (see tessavor --help)\n";
// Carries its own line feed, as do the other texts printed straight after kProgramPrefix. Texts
// that go through complain have none, because complain ends the line itself.
inline constexpr const char* kNoFileNamed = "no project file named (see tessavor --help)\n";
// options_clash tells only the first clash it meets, so the order of its tests decides which of
// these texts is seen. A missing name is tested before an empty one.
inline constexpr const char* kRefsNeedsName =
    "option '--refs' needs a name (see tessavor --help)\n";
inline constexpr const char* kRefsNameEmpty =
    "option '--refs' needs a name that is not empty (see tessavor --help)\n";
// --project is left out of this test on purpose of the run: --refs with --project goes to
// list_program_references, --refs alone to list_references.
inline constexpr const char* kRefsAlone =
    "--refs cannot be combined with --check or --tags (see tessavor --help)\n";
inline constexpr const char* kProjectNeedsCheck =
    "--project works with --check only (see tessavor --help)\n";
// The kinds of --graph.
inline constexpr const char* kGraphOfCalls = "calls";
// draw_program_graph compares with kGraphOfCalls only and draws the file graph for anything else.
// It relies on options_clash having refused other kinds, so a third kind needs a change in both
// places.
inline constexpr const char* kGraphOfFiles = "files";
inline constexpr const char* kGraphNeedsKind =
    "option '--graph' needs calls or files (see tessavor --help)\n";
inline constexpr const char* kGraphKindUnknown =
    "option '--graph' takes calls or files (see tessavor --help)\n";
// Tested after the kind itself: --graph foo --check is told that the kind is unknown, not that the
// options clash.
inline constexpr const char* kGraphAlone =
    "--graph cannot be combined with --check, --tags or --refs (see tessavor --help)\n";
inline constexpr const char* kHtmlNeedsFolder =
    "option '--html' needs a folder (see tessavor --help)\n";
// --project is accepted beside --html and does not count as a clash.
inline constexpr const char* kHtmlAlone =
    "--html cannot be combined with --check, --tags, --refs or --graph (see tessavor --help)\n";
inline constexpr const char* kSiteProgress = "pages written: ";
inline constexpr const char* kSiteWritten = "site written to ";
inline constexpr const char* kSiteLeftOut = "left out: ";
// The policy options of a check are not part of this test. With --lsp --column-unit=byte the chain
// runs on to check_options_clash, which answers with kColumnUnitAlone.
inline constexpr const char* kLspAlone =
    "--lsp takes no file and no option but --log (see tessavor --help)\n";
inline constexpr const char* kLogNeedsFile = "option '--log' needs a file (see tessavor --help)\n";
inline constexpr const char* kLogNeedsServer =
    "--log works with --lsp only (see tessavor --help)\n";
// --format and --explain.
inline constexpr const char* kFormatNeedsName =
    "option '--format' needs gcc, json or sarif (see tessavor --help)\n";
// format_or_explain_wrong joins the given name to this text, and kFormatsAre closes the quote:
// unknown format 'xml'; the formats are gcc, json and sarif.
inline constexpr const char* kUnknownFormat = "unknown format '";
inline constexpr const char* kFormatsAre = "'; the formats are gcc, json and sarif";
// An unknown name is told first, so --format xml without --check gets kUnknownFormat and --format
// json without it gets this text.
inline constexpr const char* kFormatNeedsCheck =
    "--format works with --check only (see tessavor --help)\n";
// Told only for a format other than gcc, so --format gcc with --check still works in such a build.
inline constexpr const char* kNoJsonFormats =
    "this build has no JSON or SARIF findings: nlohmann-json was missing when it was built\n";
inline constexpr const char* kExplainNeedsCode =
    "option '--explain' needs a code (see tessavor --help)\n";
// Tested before options_clash runs, so --explain with --check gets this text rather than one about
// --check.
inline constexpr const char* kExplainAlone =
    "--explain takes one code and no other option or file (see tessavor --help)\n";
inline constexpr const char* kNoSuchCode = "no finding has the code '";
inline constexpr const char* kCodesAre = "'; the codes are ";
// The page of a code: its parts' headings, and the ways to suppress it, around the code.
inline constexpr const char* kExampleHeading = "Example:";
inline constexpr const char* kFixHeading = "To fix it: ";
inline constexpr const char* kSuppressLineBefore = "To suppress it: put the remark line";
// The leading apostrophe belongs to the remark line that the user is to copy; it is not an opening
// quote, and no piece here closes it.
inline constexpr const char* kSuppressLine = "' tessavor disable=";
inline constexpr const char* kSuppressLineAfter =
    "before the statement to silence it there, the remark line";
inline constexpr const char* kSuppressFile = "' tessavor disable-file=";
inline constexpr const char* kSuppressFileAfter =
    "anywhere in the file to silence it in the whole file, or the entry";
// The blank in front keeps the word apart from the code it follows.
inline constexpr const char* kReason = " REASON";
inline constexpr const char* kDisableEntry = "disable ";
inline constexpr const char* kDisableEntryAfter =
    "in the declarations file tessavor.decl to silence it in every file of its folder.";
// The policy options of a check (check_options.cc) and their clashes.
inline constexpr const char* kOptionNeeds = "option '";
// With its neighbours this gives, for example: option '--fail-on' needs warning, note or never
// (see tessavor --help).
inline constexpr const char* kNeeds = "' needs ";
// Brings the line feed that the message needs, since run_option prints check_options.error after
// the prefix and adds nothing. Unlike kSeeHelp it closes no quote.
inline constexpr const char* kSeeHelpAfter = " (see tessavor --help)\n";
inline constexpr const char* kCodeValue = "a code";
inline constexpr const char* kFailOnValues = "warning, note or never";
inline constexpr const char* kCountValue = "a number of findings";
inline constexpr const char* kUnitValues = "byte, utf-16 or display";
inline constexpr const char* kFileValue = "a file";
inline constexpr const char* kNameValue = "a name";
inline constexpr const char* kUnknownCodeOption = "unknown code '";
inline constexpr const char* kInOption = "' in ";
inline constexpr const char* kSeeCodes = " (the codes are listed in tessavor(1))\n";
// Begins with a blank because check_options_clash puts the option's spelling in front. The joined
// string lives in the caller's `text`, which keeps the returned pointer valid until it is printed.
inline constexpr const char* kWorksWithCheck = " works with --check only (see tessavor --help)\n";
inline constexpr const char* kColumnUnitAlone =
    "--column-unit works with --check or --refs only (see tessavor --help)\n";
// Counts the arguments equal to kStandardInputArgument, for --check and --refs only. A stream can
// be read through just once, so a second '-' would find nothing left.
inline constexpr const char* kStdinTwice =
    "standard input, '-', can be named once only (see tessavor --help)\n";
inline constexpr const char* kStdinNotTagged =
    "standard input, '-', cannot be tagged: --tags needs files (see tessavor --help)\n";
// Told when neither --check nor --refs is given, or when no '-' is among the files: --check
// --stdin-name=A.PRJ B.PRJ is refused.
inline constexpr const char* kStdinNameNeedsStdin =
    "--stdin-name works with '-' only, which names standard input (see tessavor --help)\n";
// The line after the findings when --max-findings left some out: N finding(s) not shown.
inline constexpr const char* kFindingsLeftOut = " not shown (--max-findings=";
inline constexpr const char* kDeclarationsUsed = ": declarations: ";
inline constexpr const char* kNoDeclarations = "none";
// Goes between the two other parts of a complaint, hence the colons at both ends: standard output:
// cannot write: No space left on device.
inline constexpr const char* kCannotWrite = ": cannot write: ";
inline constexpr const char* kNotAFile = "not a file";
inline constexpr const char* kReadOnly = "the file is read-only";  // an earlier tags file
inline constexpr const char* kCannotTag = ": cannot be tagged: ";
// A tags file has one line for each tag and tabs between its fields, so such a name would split
// the entry.
inline constexpr const char* kTabInName = "its name holds a tab or a line feed";
// A label or procedure whose name every reader of a tags file would take for a header line.
inline constexpr const char* kHeaderMarkName = "its name begins with !_";
inline constexpr const char* kStandardOutput = "standard output";
// Printed while std::bad_alloc is handled. As a plain literal passed to print as a view, it needs
// no string to be built when memory has run out.
inline constexpr const char* kOutOfMemory = "memory exhausted\n";
// Ends in a colon and a blank because serve_editors passes an empty problem, and the reason
// follows directly.
inline constexpr const char* kServerCannotRead =
    "the language server's reading thread cannot be started: ";
inline constexpr const char* kNoLanguageServer =
    "this build has no language server: nlohmann-json was missing when it was built\n";
