# Builds a package of the build tree with cpack into a temporary directory, installs it there
# and runs the installed program on a copy of an installed example. GENERATOR is TGZ, DEB or
# ZIP; PROGRAM is the program's path in the package (bin/tessavor when not given), and EMULATOR
# what runs it when the build is a cross build. When LINTIAN names the lintian program, a .deb
# must also pass it without an error or warning.
#   cmake -DCPACK=... -DCONFIG=<build>/CPackConfig.cmake -DGENERATOR=TGZ
#         -DEXPECTED=<examples>/CLINIC.XRJ.expected [-DLINTIAN=/usr/bin/lintian]
#         -P package_test.cmake
execute_process(COMMAND mktemp -d -t tessavor-package-XXXXXX OUTPUT_VARIABLE work
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR work STREQUAL "")
  message(FATAL_ERROR "mktemp -d failed")
endif()

macro(fail text)
  file(REMOVE_RECURSE ${work})
  message(FATAL_ERROR "${text}")
endmacro()

# Runs a command; fails with its output unless it ends with status 0.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    fail("${ARGN}: status ${status}\n${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# Debian tools take the package's version from its changelog: its latest entry must be this one.
function(check_changelog_version package changelog)
  if(NOT EXISTS ${changelog})
    return()  # reported with the other missing files
  endif()
  run(dpkg-deb --field ${package} Version)
  string(STRIP "${output}" version)
  run(gzip -dc ${changelog})
  if(NOT output MATCHES "^tessavor \\(([^)]*)\\)")
    fail("the changelog does not begin with an entry \"tessavor (VERSION)\":\n${output}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL version)
    fail("the changelog's latest entry is for version ${CMAKE_MATCH_1}, the package is ${version}")
  endif()
endfunction()

# lintian's status alone ends the check; its E: and W: lines say why.
function(check_with_lintian package)
  if(NOT LINTIAN)
    message("lintian not found: the .deb was not checked with it")
    return()
  endif()
  execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${package} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${output}")
  if(NOT status EQUAL 0 OR complaints)
    fail("lintian ${package}: status ${status}\n${output}${errors}")
  endif()
  message("lintian found no error or warning in ${package}")
endfunction()

run(${CPACK} -G ${GENERATOR} --config ${CONFIG} -B ${work}/packages)
set(prefix ${work}/prefix)
if(NOT PROGRAM)
  set(PROGRAM bin/tessavor)
endif()
set(installed_files ${PROGRAM} share/doc/tessavor/README.md share/doc/tessavor/examples/CLINIC.PRJ)
if(GENERATOR STREQUAL "TGZ" OR GENERATOR STREQUAL "ZIP")
  if(GENERATOR STREQUAL "TGZ")
    set(suffix .tar.gz)
  else()
    set(suffix .zip)
  endif()
  file(GLOB packages ${work}/packages/*${suffix})
  list(LENGTH packages count)
  if(NOT count EQUAL 1)
    fail("expected one ${suffix} in ${work}/packages, found: ${packages}")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${packages} DESTINATION ${work}/unpacked)
  # The archive holds one top directory named after the package; that is the prefix.
  file(GLOB prefix LIST_DIRECTORIES true ${work}/unpacked/*)
  list(APPEND installed_files share/man/man1/tessavor.1 share/man/man5/tessavor-report.5)
elseif(GENERATOR STREQUAL "DEB")
  file(GLOB packages ${work}/packages/*.deb)
  list(LENGTH packages count)
  if(NOT count EQUAL 1)
    fail("expected one .deb in ${work}/packages, found: ${packages}")
  endif()
  run(dpkg-deb --field ${packages} Package Section Maintainer Description)
  foreach(field "Package: tessavor" "Section: devel"
                "Maintainer: The Tessavor developers <tessavor@users.noreply.github.com>"
                "Description: cross-reference generator for project files")
    string(FIND "${output}" "${field}" at)
    if(at LESS 0)
      fail("the .deb has no \"${field}\":\n${output}")
    endif()
  endforeach()
  run(dpkg-deb -x ${packages} ${work}/unpacked)
  set(prefix ${work}/unpacked/usr)
  list(APPEND installed_files share/man/man1/tessavor.1.gz share/man/man5/tessavor-report.5.gz
              share/doc/tessavor/copyright share/doc/tessavor/changelog.gz)
  check_changelog_version(${packages} ${prefix}/share/doc/tessavor/changelog.gz)
  check_with_lintian(${packages})
else()
  fail("unknown GENERATOR ${GENERATOR}")
endif()

foreach(installed IN LISTS installed_files)
  if(NOT EXISTS ${prefix}/${installed})
    fail("the package does not install ${installed}")
  endif()
endforeach()

file(MAKE_DIRECTORY ${work}/run)
file(COPY ${prefix}/share/doc/tessavor/examples/CLINIC.PRJ DESTINATION ${work}/run)
execute_process(COMMAND ${EMULATOR} ${prefix}/${PROGRAM} CLINIC.PRJ WORKING_DIRECTORY ${work}/run
                INPUT_FILE /dev/null RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  fail("the installed program ended with status ${status}:\n${output}${errors}")
endif()
string(REPLACE "\r\n" "\n" output "${output}")  # console lines end in CR LF on Windows
string(FIND "${output}" "Output Filename is:  CLINIC.XRJ\n" at)
if(at LESS 0)
  fail("the installed program did not name its report:\n${output}")
endif()
if(NOT EXISTS ${work}/run/CLINIC.XRJ)
  fail("the installed program wrote no CLINIC.XRJ")
endif()
# The report, time stamp masked, is the one committed beside the example.
set(stamp "AS OF [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9][0-9][0-9][0-9]")
file(READ ${work}/run/CLINIC.XRJ written HEX)
file(READ ${EXPECTED} expected HEX)
file(READ ${work}/run/CLINIC.XRJ written_text)
file(READ ${EXPECTED} expected_text)
string(REGEX REPLACE "${stamp}" "AS OF <time stamp>" written_text "${written_text}")
string(REGEX REPLACE "${stamp}" "AS OF <time stamp>" expected_text "${expected_text}")
string(LENGTH "${written}" written_size)
string(LENGTH "${expected}" expected_size)
if(NOT written_text STREQUAL expected_text OR NOT written_size EQUAL expected_size)
  fail("the installed program's CLINIC.XRJ differs from ${EXPECTED}")
endif()
file(REMOVE_RECURSE ${work})
message("${GENERATOR} package installed and run: ${packages}")
