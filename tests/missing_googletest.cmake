# The one test of a build configured without GoogleTest: it fails, saying how to get the others.
#   cmake -DTEXT=... -P missing_googletest.cmake
message(FATAL_ERROR "${TEXT}")
