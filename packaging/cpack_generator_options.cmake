# Read by cpack once for each generator. The Debian package gets a stripped program and the
# staging step of deb_staging.cmake; the ZIP (the Windows package) a stripped program; every
# other package is left as the install rules make it.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_STRIP_FILES ON)
  list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CPACK_TESSAVOR_PACKAGING_DIR}/deb_staging.cmake)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_STRIP_FILES ON)
endif()
