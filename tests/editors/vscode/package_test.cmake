# The VS Code extension packaged with @vscode/vsce from SOURCE (editors/vscode) into OUT, and what
# the package holds: the manifest, the grammar, the extension's code, the language client, the
# licence; not the tests, nor the packages only its development needs. Run with
#   cmake -DNODE=node -DSOURCE=editors/vscode -DOUT=tessavor.vsix -P package_test.cmake
# Without `npm ci` in SOURCE it says "skipped:" and the test counts as skipped.
cmake_minimum_required(VERSION 3.25)
set(vsce ${SOURCE}/node_modules/@vscode/vsce/vsce)
if(NOT EXISTS ${vsce})
  message("skipped: @vscode/vsce is not installed, so no .vsix is made: run npm ci in "
          "editors/vscode (it needs npm and the network), then ctest again")
  return()
endif()
file(REMOVE ${OUT})
execute_process(COMMAND ${NODE} ${vsce} package --out ${OUT} WORKING_DIRECTORY ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "vsce package failed (${status}):\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${OUT} RESULT_VARIABLE status
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the package cannot be listed: ${errors}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
foreach(entry extension.vsixmanifest extension/package.json extension/LICENSE.txt
        extension/readme.md extension/language-configuration.json
        extension/syntaxes/tessavor.tmLanguage.json extension/src/extension.js
        extension/src/project_file.js extension/node_modules/vscode-languageclient/package.json
        extension/node_modules/vscode-languageserver-protocol/package.json)
  if(NOT entry IN_LIST entries)
    message(FATAL_ERROR "the package lacks ${entry}:\n${listing}")
  endif()
endforeach()
foreach(unwanted "extension/test/" "extension/node_modules/@vscode/vsce/"
        "extension/node_modules/vscode-tmgrammar-test/")
  string(FIND "${listing}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the package holds ${unwanted}")
  endif()
endforeach()
list(LENGTH entries count)
message("${OUT}: ${count} entries")
