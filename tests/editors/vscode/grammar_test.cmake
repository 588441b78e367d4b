# The VS Code extension's grammar (editors/vscode/syntaxes) against the scopes its test files
# assert (editors/vscode/test/grammar/*.prj), through vscode-tmgrammar-test and the TextMate
# engine VS Code uses. Run with
#   cmake -DNODE=node -DSOURCE=editors/vscode -P grammar_test.cmake
# Without `npm ci` in SOURCE it says "skipped:" and the test counts as skipped.
cmake_minimum_required(VERSION 3.25)
set(runner ${SOURCE}/node_modules/vscode-tmgrammar-test/dist/unit.js)
if(NOT EXISTS ${runner})
  message("skipped: vscode-tmgrammar-test is not installed: run npm ci in editors/vscode (it "
          "needs npm and the network), then ctest again")
  return()
endif()
file(GLOB cases RELATIVE ${SOURCE} ${SOURCE}/test/grammar/*.prj)
if(NOT cases)
  message(FATAL_ERROR "no test files in ${SOURCE}/test/grammar")
endif()
# The runner reads the grammar from the package.json of its working directory.
execute_process(COMMAND ${NODE} ${runner} ${cases} WORKING_DIRECTORY ${SOURCE}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vscode-tmgrammar-test failed (${status})")
endif()
