# What the Windows build installs, and so what its ZIP holds: one folder with tessavor.exe at the
# top beside README.txt, LICENSE.txt, the manual as tessavor.html (man/) and examples\, as a
# Windows user unpacks and runs it. The texts get CR LF line ends, which every Windows editor
# shows as lines. TESSAVOR_EXAMPLES names the example files.
install(TARGETS tessavor RUNTIME DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)
# xxHash's licence asks that a binary carry its notice.
configure_file(${PROJECT_SOURCE_DIR}/third_party/xxhash/LICENSE
               ${PROJECT_BINARY_DIR}/LICENSE-xxhash.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
              ${PROJECT_BINARY_DIR}/LICENSE-xxhash.txt DESTINATION .)
install(FILES ${TESSAVOR_EXAMPLES} DESTINATION examples)
