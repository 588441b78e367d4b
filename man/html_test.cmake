# The manual as HTML (HTML) names every option the program takes: each one the command line
# scanner's sources OPTIONS (a list) spell out (--check, /NL, /?, --fail-on= and the others), as
# a word of its own; and its mentions of the report's and the declarations file's pages link to
# their HTML pages.
#   cmake -DHTML=tessavor.html "-DOPTIONS=src/driver/command_line.cc;src/driver/check_options.cc"
#         -P html_test.cmake
file(READ ${HTML} html)
if(NOT html MATCHES "^<!DOCTYPE html>" OR NOT html MATCHES "</html>\n?$")
  message(FATAL_ERROR "${HTML} is not a whole HTML page")
endif()
foreach(page tessavor-report tessavor-decl)
  if(NOT html MATCHES "<a class=\"Xr\" href=\"${page}.html\"><b>${page}</b>\\(5\\)</a>")
    message(FATAL_ERROR "${HTML} does not link ${page}(5) to ${page}.html")
  endif()
endforeach()
# The options are the string constants of the scanner that begin with -- or /; one that takes
# its value behind = is named with the =.
set(options "")
foreach(source IN LISTS OPTIONS)
  file(STRINGS ${source} lines REGEX "\"(--[a-z-]*=?|/[A-Za-z?]+)\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "\"(--[a-z-]*=?|/[A-Za-z?]+)\"" quoted "${line}")
    foreach(option IN LISTS quoted)
      string(REPLACE "\"" "" option "${option}")
      list(APPEND options "${option}")
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count LESS 5)
  message(FATAL_ERROR "found only ${count} options in ${OPTIONS}: ${options}")
endif()
set(missing "")
foreach(option IN LISTS options)
  string(REPLACE "?" "[?]" pattern "${option}")
  # Set off by markup or blanks: --tags inside --tagsfile would not count; --fail-on= is
  # followed by its value.
  if(option MATCHES "=$")
    set(after "")
  else()
    set(after "[< \n,.]")
  endif()
  if(NOT html MATCHES "[> \n]${pattern}${after}")
    list(APPEND missing "${option}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${HTML} does not name the option(s): ${missing}")
endif()
message("${HTML} names every option: ${options}")
