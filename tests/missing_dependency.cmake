# The one test of a build configured without GoogleTest or nlohmann-json: it fails, saying how
# to get the others.
#   cmake -DTEXT=... -P missing_dependency.cmake
message(FATAL_ERROR "${TEXT}")
