# Renders the manual page PAGE as the HTML page HTML with MANDOC, for the Windows package, whose
# users have no man. Fails on any error mandoc reports, leaving no HTML behind. Every mention of
# one of the pages in LINKED (names without their sections) becomes a link to its HTML page
# beside this one: mandoc links only mdoc's .Xr, never the man macros' .BR name (5).
#   cmake -DMANDOC=/usr/bin/mandoc -DPAGE=tessavor.1 -DHTML=tessavor.html
#         "-DLINKED=tessavor;tessavor-report;tessavor-decl" -P render_html.cmake
execute_process(COMMAND ${MANDOC} -man -Thtml -W error ${PAGE} RESULT_VARIABLE status
                OUTPUT_VARIABLE html ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc -Thtml ${PAGE}: status ${status}\n${errors}")
endif()
foreach(name IN LISTS LINKED)
  string(REGEX REPLACE "<b>${name}</b>\\(([0-9])\\)"
         "<a class=\"Xr\" href=\"${name}.html\"><b>${name}</b>(\\1)</a>" html "${html}")
endforeach()
file(WRITE ${HTML}.part "${html}")
file(RENAME ${HTML}.part ${HTML})
