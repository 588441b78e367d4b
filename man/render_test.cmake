# Renders the manual page PAGE with GROFF and fails on any warning or error it reports.
if(NOT GROFF)
  message("groff not found: the manual page was not rendered")
  return()
endif()
# groff takes a stray control byte (a form feed where a font escape was meant) without a
# warning, so the source is searched for them first.
file(READ ${PAGE} source HEX)
if(source MATCHES "^(..)*(0[0-8bcef]|1[0-9a-f]|7f)")
  message(FATAL_ERROR "${PAGE} holds a control byte other than a line feed or a tab")
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${warnings}${output}")
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${PAGE} RESULT_VARIABLE status
                OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES)
  string(FIND "${page}" "\n${section}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the rendered page has no section ${section}")
  endif()
endforeach()
message("rendered without warnings: ${PAGE}")
