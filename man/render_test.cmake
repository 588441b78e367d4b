# Renders each manual page of PAGES with GROFF and fails on any warning or error it reports, or
# when the page lacks a section its kind of page needs: a command's page (section 1) its
# options, files, exit status and diagnostics; a file format's page (section 5) its description
# and examples.
if(NOT GROFF)
  message("groff not found: the manual pages were not rendered")
  return()
endif()
foreach(page IN LISTS PAGES)
  # groff takes a stray control byte (a form feed where a font escape was meant) without a
  # warning, so the source is searched for them first.
  # Byte by byte: a pattern over the whole page's hex text recurses once a byte and overflows
  # CMake's stack on a long page.
  file(READ ${page} source HEX)
  string(REGEX MATCHALL ".." bytes "${source}")
  list(FILTER bytes INCLUDE REGEX "^(0[0-8bcef]|1[0-9a-f]|7f)$")
  if(bytes)
    message(FATAL_ERROR "${page} holds a control byte other than a line feed or a tab")
  endif()
  execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${page}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${page} (status ${status}):\n${warnings}${output}")
  endif()
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${page} RESULT_VARIABLE status
                  OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
  if(page MATCHES "\\.1$")
    set(sections NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES
                 "SEE ALSO")
  elseif(page MATCHES "\\.5$")
    set(sections NAME SYNOPSIS DESCRIPTION EXAMPLES "SEE ALSO")
  else()
    message(FATAL_ERROR "${page}: not a page of section 1 or 5")
  endif()
  foreach(section IN LISTS sections)
    string(FIND "${rendered}" "\n${section}\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "the rendered page ${page} has no section ${section}")
    endif()
  endforeach()
  message("rendered without warnings: ${page}")
endforeach()
