// The code pages. A page's example is checked by a test to give its code, and its texts stand
// again, word for word, in the CODES section of tessavor(1).
#include "checks/code_pages.h"

#include <iterator>

namespace {

// Keeps the explanatory texts of the check's findings in one constant table and finds a page in
// two ways. code_page goes from a problem to its page by position, which is how severity_of and
// code_of in findings.cc get their answers. code_page_of searches for a code's text, and
// problem_of_code turns the place of the page it finds back into a problem. Both directions rest
// on one rule: a page stands at the index that equals the numeric value of its Problem.
constexpr CodePage kPages[] = {
    {"TSV101", Severity::warning, "a keyword with no name behind it",
     "A LABEL, JUMP, PROCEDURE, CALL, EXECUTE or TRANSFER has no name behind it, so the statement "
     "records nothing and the host has nowhere to go. A JUMP, CALL, EXECUTE or TRANSFER that ends "
     "the line without the blank a keyword needs is told too where that blank would make it one, "
     "as the second CALL of CALL A CALL.",
     "LABEL START\nJUMP\n",
     "Write the name the statement needs behind the keyword, or remove the statement."},
    {"TSV102", Severity::warning, "a JUMP to a name that no LABEL declares",
     "A JUMP names a label that no LABEL of the file declares, nor a label entry or a library of "
     "the declarations file: when the host runs the line it has no place to go. Labels are each "
     "file's own, also in a program of several files.",
     "LABEL START\nJUMP STRAT\n",
     "Correct the name, or add the LABEL. A label of the host application, which no project file "
     "declares, belongs in the declarations file as label NAME."},
    {"TSV103", Severity::warning, "a CALL of a name that no PROCEDURE declares",
     "A CALL names a procedure that no PROCEDURE of the file declares, nor another file of its "
     "program, nor a procedure entry or a library of the declarations file.",
     "CALL PRINTLIST\n",
     "Correct the name, or add the PROCEDURE. A procedure of a printer library belongs in the "
     "declarations file as procedure NAME, or as library FILE for the project file that declares "
     "it; the files of one program are checked together with --project."},
    {"TSV104", Severity::warning, "a second LABEL or PROCEDURE of a name",
     "A name is declared again by the keyword that declared it before, so a JUMP or CALL of the "
     "name cannot tell the two apart. In a program of several files, a PROCEDURE that an earlier "
     "file declares is told too, with the first place.",
     "LABEL LOOP\nJUMP LOOP\nLABEL LOOP\n",
     "Rename one of the two declarations, or remove the one that is left over."},
    {"TSV105", Severity::warning, "a PROCEDURE of a name that a LABEL declares before it",
     "A PROCEDURE declares a name that a LABEL of the file declares on an earlier line: one name "
     "for a place to jump to and for a procedure to call is easily taken for the other.",
     "LABEL PRINT\nPROCEDURE PRINT\n", "Rename the procedure or the label."},
    {"TSV106", Severity::warning, "a LABEL of a name that a PROCEDURE declares before it",
     "A LABEL declares a name that a PROCEDURE of the file declares on an earlier line: one name "
     "for a procedure to call and for a place to jump to is easily taken for the other.",
     "PROCEDURE PRINT\nLABEL PRINT\n", "Rename the label or the procedure."},
    {"TSV107", Severity::warning, "a JUMP to a name that a CALL names before it",
     "A name that a CALL names is jumped to later. A JUMP goes to a LABEL and a CALL runs a "
     "PROCEDURE, so one of the two reaches the wrong sort of place, or none. It is told once, "
     "where the name is first jumped to.",
     "CALL CLOSE\nJUMP CLOSE\n",
     "Use CALL for a procedure and JUMP for a label; when both are meant, give the label and the "
     "procedure names of their own."},
    {"TSV108", Severity::warning, "a CALL of a name that a JUMP names before it",
     "A name that a JUMP names is called later. A JUMP goes to a LABEL and a CALL runs a "
     "PROCEDURE, so one of the two reaches the wrong sort of place, or none. It is told once, "
     "where the name is first called.",
     "JUMP CLOSE\nCALL CLOSE\n",
     "Use JUMP for a label and CALL for a procedure; when both are meant, give the label and the "
     "procedure names of their own."},
    {"TSV201", Severity::warning, "an EXECUTE or TRANSFER of a project file that is not there",
     "An EXECUTE or TRANSFER names a project file that is not in the checked file's folder, "
     "looked up upper-cased first and then as written; a folder, a FIFO or a device counts as "
     "missing. A name with a $ or a % in it is not looked up, since its value is known only when "
     "the line runs.",
     "EXECUTE GONE.PRJ\n",
     "Correct the name, or add the file. A project file that lies elsewhere belongs in the "
     "declarations file as file NAME."},
    {"TSV301", Severity::note, "a LABEL that no JUMP names",
     "No JUMP of the file names the label, so the lines behind it are reached only from the line "
     "above. It may be left over from an earlier version of the file.",
     "LABEL SPARE\n", "Remove the label, or suppress the note where the host reaches it."},
    {"TSV302", Severity::note, "a PROCEDURE that no CALL names",
     "No CALL of the file names the procedure, nor another file of its program, so it never "
     "runs. A library's procedures are called from other files, so the note is told of each of "
     "them when the library is checked alone.",
     "PROCEDURE SPARE\n",
     "Remove the procedure, or check it together with the files that call it (--project), or "
     "leave the note out of a library's folder with disable TSV302 in its declarations file."},
    {"TSV202", Severity::note, "a file that begins with a UTF-8 byte-order mark",
     "The file begins with the three bytes EF BB BF, which some editors write when they save as "
     "UTF-8 with BOM. The host and the report read them as part of the first line, so a LABEL or "
     "PROCEDURE there is not seen. The example gives it when saved with the mark.",
     "LABEL START\nJUMP START\n",
     "Save the file without the mark: in Vim, :set nobomb and write it; in VS Code, save it with "
     "the encoding UTF-8 rather than UTF-8 with BOM."},
    {"TSV203", Severity::note, "a name cut short by a byte that counts as a blank",
     "The bytes 0x89 to 0x8D and 0xA0 count as blanks, as the host reads its files, so a name "
     "that holds one ends there: in UTF-8, the second byte of \xC3\x89 and of \xC3\xA0 is one "
     "of them, so LABEL \xC3\x89 and JUMP \xC3\x89T\xC3\x89 both name the byte 0xC3 alone, "
     "and the report lists them as one name. It is told at the byte that ends the name.",
     "LABEL \xC3\x89T\xC3\x89\nJUMP \xC3\x89T\xC3\x89\n",
     "Write the name in ASCII letters and digits, so that the whole of it is the name."},
    {"TSV401", Severity::warning, "a suppression or a disable entry that names an unknown code",
     "A remark line's disable= or disable-file=, or a disable entry of the declarations file, "
     "names a code that no finding has, so it silences nothing. It is told at the code; a "
     "suppression that names no code at all is told where its list would stand.",
     "' tessavor disable=TSV999\nJUMP START\nLABEL START\n",
     "Correct the code: tessavor --explain CODE tells whether a finding has it."},
    {"TSV402", Severity::note, "a suppression that silences nothing",
     "A suppression names a code that the next statement line, or for disable-file the whole "
     "file, does not give: the finding it was written for has been mended or has moved. It is "
     "told at the code, so that stale suppressions are found; a suppression of TSV402 itself is "
     "never told.",
     "' tessavor disable=TSV102\nLABEL START\nJUMP START\n",
     "Remove the code from the suppression, or the whole remark line when no code is left."},
};

// The last index plus one is the number of pages: unused_suppression has the value 14 and the
// table 15 rows. The build fails when a page is added or removed without its enumerator, provided
// that unused_suppression stays last, so a new problem goes before it. Only the count is compared;
// the order of the rows has to be kept by hand.
static_assert(std::size(kPages) == static_cast<std::size_t>(Problem::unused_suppression) + 1,
              "every problem has its page");

}  // namespace

// The span views the table itself, so it stays valid for the whole run and nobody frees it.
// problem_of_code subtracts its data() from a page's address, which works only while this function
// and code_page_of hand out the same array.
std::span<const CodePage> code_pages() { return kPages; }

// A plain index without a range check, so `problem` has to be one of the enumerators. The value 8
// gives the ninth row, TSV201, and unused_suppression gives the last, TSV402.
const CodePage& code_page(Problem problem) { return kPages[static_cast<std::size_t>(problem)]; }

const CodePage* code_page_of(std::string_view code) {
  // This has to be a reference: the address returned below must be that of the row in kPages,
  // since problem_of_code measures its distance from the first row. A copy would be gone once the
  // function returns.
  for (const CodePage& page : kPages) {
    // The whole text has to agree, in length and in letter case: neither TSV10 nor tsv101 finds
    // TSV101.
    if (code == page.code) return &page;
  }
  // An empty text ends here too. problem_of_code tests for this null before it subtracts, and
  // answers nullopt.
  return nullptr;
}
