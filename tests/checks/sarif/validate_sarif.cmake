# Validates the SARIF of PROGRAM --check --format=sarif with Microsoft's SARIF Multitool, which
# npm installs in MODULES from the lock file beside this script: the log of each bundled example
# of EXAMPLES, alone and all together, in their folder and in a copy without its declarations
# file, and of files made in WORK that give related places, suppressed findings of both kinds
# and bytes that are not UTF-8. Fails on any error-level result of the Multitool, which ends
# with status 0 all the same; skips itself (says "not validated") when the Multitool is missing.
file(GLOB multitool "${MODULES}/@microsoft/sarif-multitool-*/Sarif.Multitool")
if(NOT multitool)
  message("the SARIF Multitool is missing (npm ci in tests/checks/sarif): not validated")
  return()
endif()
list(GET multitool 0 multitool)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bare ${WORK}/made ${WORK}/logs)
file(GLOB examples RELATIVE ${EXAMPLES} ${EXAMPLES}/*.PRJ)
foreach(example IN LISTS examples)
  file(COPY ${EXAMPLES}/${example} DESTINATION ${WORK}/bare)
endforeach()
string(ASCII 255 not_utf8)
string(ASCII 233 latin1_e)
file(WRITE ${WORK}/made/tessavor.decl "disable TSV302\n")
file(WRITE ${WORK}/made/A.PRJ "PROCEDURE PRINT\nCALL PRINT\nPROCEDURE SPARE\n")
file(WRITE ${WORK}/made/B.PRJ
     "PROCEDURE PRINT\nJUMP\n' tessavor disable=TSV102\nJUMP X\nCALL X\n' tessavor disable=TSV000\n")
file(WRITE "${WORK}/made/N${not_utf8} 1.PRJ" "JUMP N${latin1_e}\n")

set(logs "")
# Writes the SARIF of a check in `folder` of the files named behind it to logs/NAME.sarif.
function(write_log name folder)
  execute_process(COMMAND ${PROGRAM} --check --format=sarif ${ARGN} WORKING_DIRECTORY ${folder}
                  RESULT_VARIABLE status OUTPUT_FILE ${WORK}/logs/${name}.sarif
                  ERROR_VARIABLE errors)
  if(NOT status MATCHES "^[01]$" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "--check --format=sarif ${ARGN} in ${folder}: status ${status}\n${errors}")
  endif()
  set(logs ${logs} ${WORK}/logs/${name}.sarif PARENT_SCOPE)
endfunction()
foreach(example IN LISTS examples)
  write_log(${example} ${EXAMPLES} ${example})
  write_log(bare-${example} ${WORK}/bare ${example})
endforeach()
write_log(examples ${EXAMPLES} ${examples})
write_log(bare-examples ${WORK}/bare ${examples})
write_log(made ${WORK}/made --project A.PRJ B.PRJ "N${not_utf8} 1.PRJ")

# The Multitool is a .NET program, which refuses to start without libicu unless told to run in
# the invariant culture; it compares no text by culture.
list(LENGTH logs count)
execute_process(COMMAND ${CMAKE_COMMAND} -E env DOTNET_SYSTEM_GLOBALIZATION_INVARIANT=1
                        DOTNET_CLI_TELEMETRY_OPTOUT=1 ${multitool} validate ${logs}
                        --output ${WORK}/validation.sarif --log ForceOverwrite --threads 2
                RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE console)
if(NOT status EQUAL 0 OR NOT console MATCHES "Done. ${count} files scanned")
  message(FATAL_ERROR "the SARIF Multitool failed (status ${status}):\n${console}")
endif()
file(READ ${WORK}/validation.sarif validation)
string(JSON results GET ${validation} runs 0 results)
string(JSON total LENGTH ${results})
set(errors 0)
if(total GREATER 0)
  math(EXPR last "${total} - 1")
  foreach(i RANGE ${last})
    string(JSON level ERROR_VARIABLE no_level GET ${results} ${i} level)
    if(level STREQUAL "error")
      math(EXPR errors "${errors} + 1")
    endif()
  endforeach()
endif()
message("${console}")
if(errors GREATER 0)
  message(FATAL_ERROR "the SARIF Multitool found ${errors} errors in ${count} logs (above)")
endif()
message("${count} logs validated: no error, ${total} results of lower levels")
