# Builds a package of the build tree with cpack into a temporary directory, installs it there
# and runs the installed program on a copy of an installed example. GENERATOR is TGZ, DEB or
# ZIP; PROGRAM is the program's path in the package (bin/tessavor when not given), and EMULATOR
# what runs it when the build is a cross build. When LINTIAN names the lintian program, a .deb
# must also pass it without an error or warning. The editors' files are in every package: a .deb
# and a tarball link Vim's package, Neovim's and the Emacs mode to where the editors look, and
# hold VSIX, the VS Code extension's package, when it was made before. The ZIP is the Windows package: one folder
# holding the program, stripped (checked with OBJDUMP and NM), beside README.txt and
# LICENSE.txt with CR LF line ends, the manual pages as tessavor.html, tessavor-report.html and
# tessavor-decl.html, and examples\; its program is run in that folder on examples\CLINIC.PRJ, as
# a user who unpacked it would.
#   cmake -DCPACK=... -DCONFIG=<build>/CPackConfig.cmake -DGENERATOR=TGZ
#         -DEXPECTED=<examples>/CLINIC.XRJ.expected [-DLINTIAN=/usr/bin/lintian] [-DVSIX=...]
#         [-DOBJDUMP=... -DNM=...] -P package_test.cmake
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

# The Windows package's folder holds exactly what a Windows user looks for, and nothing of a Unix
# install tree.
function(check_windows_layout folder)
  file(GLOB top RELATIVE ${folder} ${folder}/*)
  list(SORT top)
  set(expected LICENSE-xxhash.txt LICENSE.txt README.txt editors examples tessavor-decl.html
      tessavor-report.html tessavor.exe tessavor.html)
  if(NOT top STREQUAL expected)
    fail("the ZIP's folder holds ${top}, not ${expected}")
  endif()
  foreach(example DEMO OFFICE CLINIC NIGHTLY SETUP)
    if(NOT EXISTS ${folder}/examples/${example}.PRJ)
      fail("the ZIP has no examples\\${example}.PRJ")
    endif()
  endforeach()
  foreach(file vim/ftdetect/tessavor.vim vim/syntax/tessavor.vim vim/ftplugin/tessavor.lua
          vim/README.md emacs/tessavor-mode.el emacs/README.md)
    if(NOT EXISTS ${folder}/editors/${file})
      fail("the ZIP has no editors\\${file}")
    endif()
  endforeach()
  # Read as hexadecimal, since file(READ) drops carriage returns; one blank after each byte.
  foreach(text README.txt LICENSE.txt)
    file(READ ${folder}/${text} content HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${content}")
    if(bytes MATCHES "(^|[^0]. |.[^d] )0a " OR NOT bytes MATCHES "0d 0a $")
      fail("${text} has a line that does not end in CR LF")
    endif()
  endforeach()
  file(READ ${folder}/README.txt readme)
  string(FIND "${readme}" "  tessavor examples\\DEMO.PRJ\n" at)
  if(at LESS 0)
    fail("README.txt does not tell how to run tessavor.exe")
  endif()
endfunction()

# The editors' files of a .deb or a tarball installed under `prefix`: each editor's folder under
# share/tessavor/editors, and the links that put them where Vim, Neovim and Emacs look, each a
# link that leads to its file.
set(editor_files share/tessavor/editors/vim/ftdetect/tessavor.vim
    share/tessavor/editors/vim/ftplugin/tessavor.vim share/tessavor/editors/vim/ftplugin/tessavor.lua
    share/tessavor/editors/vim/syntax/tessavor.vim share/tessavor/editors/emacs/tessavor-mode.el
    share/doc/tessavor/editors/vim/README.md share/doc/tessavor/editors/emacs/README.md)
function(check_editor_links prefix)
  foreach(link share/vim/vimfiles/pack/dist-bundle/start/tessavor
          share/nvim/site/pack/dist-bundle/start/tessavor share/emacs/site-lisp/tessavor-mode.el)
    if(NOT IS_SYMLINK ${prefix}/${link})
      fail("the package has no link ${link}")
    endif()
  endforeach()
  foreach(file share/vim/vimfiles/pack/dist-bundle/start/tessavor/ftdetect/tessavor.vim
          share/nvim/site/pack/dist-bundle/start/tessavor/ftplugin/tessavor.lua
          share/emacs/site-lisp/tessavor-mode.el)
    if(NOT EXISTS ${prefix}/${file})
      fail("the package's link does not lead to ${file}")
    endif()
  endforeach()
endfunction()
if(VSIX AND EXISTS ${VSIX})
  get_filename_component(vsix_name ${VSIX} NAME)
  list(APPEND editor_files share/tessavor/editors/vscode/${vsix_name})
endif()

# A stripped program has no debug sections and no symbols.
function(check_stripped program)
  run(${OBJDUMP} -h ${program})
  if(output MATCHES "\\.debug")
    fail("${program} has debug sections:\n${output}")
  endif()
  execute_process(COMMAND ${NM} ${program} OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
  if(NOT symbols STREQUAL "" OR NOT errors MATCHES "no symbols")
    string(SUBSTRING "${symbols}" 0 400 symbols)
    fail("${program} is not stripped: nm lists\n${symbols}")
  endif()
  file(SIZE ${program} size)
  message("${program} is stripped: ${size} bytes")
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
  if(GENERATOR STREQUAL "ZIP")
    check_windows_layout(${prefix})
    check_stripped(${prefix}/${PROGRAM})
    set(installed_files ${PROGRAM})
  else()
    list(APPEND installed_files share/man/man1/tessavor.1 share/man/man5/tessavor-report.5
                                share/man/man5/tessavor-decl.5 share/doc/tessavor/LICENSE.xxhash
                                ${editor_files})
    check_editor_links(${prefix})
  endif()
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
              share/man/man5/tessavor-decl.5.gz
              share/doc/tessavor/copyright share/doc/tessavor/changelog.gz ${editor_files})
  check_editor_links(${prefix})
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

if(GENERATOR STREQUAL "ZIP")
  # In the unpacked folder, on an example where it lies.
  set(run_in ${prefix})
  set(example examples\\CLINIC.PRJ)
  set(report_name EXAMPLES\\CLINIC.XRJ)
  set(report ${prefix}/examples/CLINIC.XRJ)
  set(typed_folder "EXAMPLES\\")
  set(typed_folder_pattern "EXAMPLES\\\\")
else()
  set(run_in ${work}/run)
  set(example CLINIC.PRJ)
  set(report_name CLINIC.XRJ)
  set(report ${work}/run/CLINIC.XRJ)
  file(MAKE_DIRECTORY ${work}/run)
  file(COPY ${prefix}/share/doc/tessavor/examples/CLINIC.PRJ DESTINATION ${work}/run)
endif()
execute_process(COMMAND ${EMULATOR} ${prefix}/${PROGRAM} ${example} WORKING_DIRECTORY ${run_in}
                INPUT_FILE /dev/null RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  fail("the installed program ended with status ${status}:\n${output}${errors}")
endif()
string(REPLACE "\r\n" "\n" output "${output}")  # console lines end in CR LF on Windows
string(FIND "${output}" "Output Filename is:  ${report_name}\n" at)
if(at LESS 0)
  fail("the installed program did not name its report:\n${output}")
endif()
if(NOT EXISTS ${report})
  fail("the installed program wrote no ${report}")
endif()
# The report, time stamp masked, is the one committed beside the example.
set(stamp "AS OF [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9][0-9][0-9][0-9]")
file(READ ${report} written HEX)
file(READ ${EXPECTED} expected HEX)
file(READ ${report} written_text)
file(READ ${EXPECTED} expected_text)
string(REGEX REPLACE "${stamp}" "AS OF <time stamp>" written_text "${written_text}")
string(REGEX REPLACE "${stamp}" "AS OF <time stamp>" expected_text "${expected_text}")
string(LENGTH "${written}" written_size)
string(LENGTH "${expected}" expected_size)
# The report names the project file as it was typed, folder and all.
string(LENGTH "${typed_folder}" folder_size)
string(REGEX MATCHALL "PROJECT FILE: +${typed_folder_pattern}CLINIC.PRJ" named "${written_text}")
list(LENGTH named times)
math(EXPR written_size "${written_size} - ${times} * ${folder_size} * 2")  # two hex digits a byte
string(REPLACE "${typed_folder}CLINIC.PRJ" "CLINIC.PRJ" written_text "${written_text}")
if(NOT written_text STREQUAL expected_text OR NOT written_size EQUAL expected_size)
  fail("the installed program's CLINIC.XRJ differs from ${EXPECTED}")
endif()
file(REMOVE_RECURSE ${work})
message("${GENERATOR} package installed and run: ${packages}")
