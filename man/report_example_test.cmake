# Fails unless the complete report that the report format's manual PAGE shows among its
# examples (the block that begins with the title line "Tessavor") is the bundled REPORT, line
# for line. The page shows neither the report's line ends nor the blanks that end some of its
# lines, and escapes its backslashes.
file(READ ${REPORT} report)
string(REPLACE "\r\n" "\n" report "${report}")
string(REGEX REPLACE " +\n" "\n" report "${report}")
file(READ ${PAGE} page)
string(FIND "${page}" "\n.SH EXAMPLES\n" examples)
if(examples LESS 0)
  message(FATAL_ERROR "${PAGE} has no section EXAMPLES")
endif()
string(SUBSTRING "${page}" ${examples} -1 page)
string(FIND "${page}" ".nf\nTessavor\n" begin)
if(begin LESS 0)
  message(FATAL_ERROR "${PAGE} shows no report that begins with the title line")
endif()
math(EXPR begin "${begin} + 4")
string(SUBSTRING "${page}" ${begin} -1 shown)
string(FIND "${shown}" "\n.fi\n" end)
math(EXPR end "${end} + 1")
string(SUBSTRING "${shown}" 0 ${end} shown)
string(REPLACE "\\e" "\\" shown "${shown}")
string(REPLACE "\\&" "" shown "${shown}")
if(NOT shown STREQUAL report)
  message(FATAL_ERROR "the report in ${PAGE} is not ${REPORT}:\n${shown}\n--- against ---\n"
                      "${report}")
endif()
message("${PAGE} shows ${REPORT}")
