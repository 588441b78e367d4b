# Renders the manual page PAGE as the HTML page HTML with MANDOC, for the Windows package, whose
# users have no man. Fails on any error mandoc reports, leaving no HTML behind.
#   cmake -DMANDOC=/usr/bin/mandoc -DPAGE=tessavor.1 -DHTML=tessavor.html -P render_html.cmake
execute_process(COMMAND ${MANDOC} -man -Thtml -W error ${PAGE} RESULT_VARIABLE status
                OUTPUT_FILE ${HTML}.part ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE ${HTML}.part)
  message(FATAL_ERROR "mandoc -Thtml ${PAGE}: status ${status}\n${errors}")
endif()
file(RENAME ${HTML}.part ${HTML})
