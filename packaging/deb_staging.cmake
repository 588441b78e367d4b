# Run by cpack on the staged files of the Debian package before it is built: gives the package
# what Debian asks of every package, manual pages compressed with gzip -9, a changelog.gz (this
# is a native package) and a machine-readable copyright file made from the licence.
set(doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME})
set(man ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man)

find_program(gzip_program gzip)
if(NOT gzip_program)
  message(FATAL_ERROR "gzip not found: the Debian package needs it for its manual pages")
endif()

# -n leaves out the file's name and time, so the same files give the same package.
function(compress_in_place file)
  execute_process(COMMAND ${gzip_program} -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file}: status ${status}")
  endif()
endfunction()

compress_in_place(${man}/man1/tessavor.1)
compress_in_place(${man}/man5/tessavor-report.5)
compress_in_place(${man}/man5/tessavor-decl.5)

file(COPY_FILE ${CPACK_TESSAVOR_PACKAGING_DIR}/changelog ${doc}/changelog)
compress_in_place(${doc}/changelog)

# A licence file's copyright line (after PREFIX) and the text after it, each line indented by one
# blank and an empty line written " .", as a machine-readable copyright file holds them.
function(read_licence file prefix holders_out text_out)
  file(STRINGS ${file} lines)
  set(holders "")
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${prefix}(.+)$")
      set(holders "${CMAKE_MATCH_1}")
    elseif(NOT holders STREQUAL "" AND (NOT line STREQUAL "" OR NOT text STREQUAL ""))
      if(line STREQUAL "")
        string(APPEND text " .\n")
      else()
        string(APPEND text " ${line}\n")
      endif()
    endif()
  endforeach()
  if(holders STREQUAL "" OR text STREQUAL "")
    message(FATAL_ERROR "${file} has no copyright line followed by the licence text")
  endif()
  set(${holders_out} "${holders}" PARENT_SCOPE)
  set(${text_out} "${text}" PARENT_SCOPE)
endfunction()

# The program's licence, and xxHash's notice, which is installed beside the licence elsewhere and
# goes into the copyright file here, where Debian wants every licence of a package.
read_licence(${CPACK_RESOURCE_FILE_LICENSE} "Copyright \\(c\\) " holders license_text)
read_licence(${CPACK_TESSAVOR_SOURCE_DIR}/third_party/xxhash/LICENSE "Copyright \\(C\\) "
             xxhash_holders xxhash_text)
file(REMOVE ${doc}/LICENSE.xxhash)
file(WRITE ${doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
     "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n"
     "Source: ${CPACK_PACKAGE_HOMEPAGE_URL}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holders}\n"
     "License: Expat\n"
     "${license_text}"
     "\n"
     "Files: third_party/xxhash/*\n"
     "Copyright: ${xxhash_holders}\n"
     "License: BSD-2-clause\n"
     "${xxhash_text}")
