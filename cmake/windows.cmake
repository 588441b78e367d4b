# What only a Windows build has: static linking, the Wine runner of a cross build, and GoogleTest
# built from source with the cross toolchain.

# Statically linked, so that tessavor.exe and the tests need no MinGW DLLs beside them.
if(MINGW)
  add_link_options(-static)
endif()

# A cross build runs its test programs under Wine, in a Wine prefix of the build tree.
find_program(TESSAVOR_WINE wine)
if(CMAKE_CROSSCOMPILING AND TESSAVOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  set(TESSAVOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endif()

# Called from tests/: GTest::gtest and GTest::gtest_main, from the machine's googletest sources
# when cross compiling (no GoogleTest for the target is installed), else the installed package.
macro(tessavor_find_googletest)
  if(CMAKE_CROSSCOMPILING)
    set(TESSAVOR_GOOGLETEST_SOURCE /usr/src/googletest
        CACHE PATH "GoogleTest sources for the cross build")
    # Without them tests/ says what is missing.
    if(EXISTS ${TESSAVOR_GOOGLETEST_SOURCE}/CMakeLists.txt AND NOT CMAKE_DISABLE_FIND_PACKAGE_GTest)
      set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      add_subdirectory(${TESSAVOR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      # GoogleTest keeps its own warning flags; ours, -Werror among them, are for our code.
      set_property(TARGET gtest gtest_main PROPERTY COMPILE_OPTIONS "")
    endif()
  else()
    find_package(GTest)
  endif()
endmacro()

# Called from tests/conformance when cross compiling: TESSAVOR_NLOHMANN_JSON_INCLUDE_DIR, from an
# nlohmann-json installed for the target, else from the build machine's (header-only, so its
# headers serve any target). Only their nlohmann/ folder is copied into the build tree: the
# build machine's /usr/include on the include path would put its C library before MinGW's.
macro(tessavor_find_nlohmann_json)
  find_path(TESSAVOR_NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp)
  if(NOT TESSAVOR_NLOHMANN_JSON_INCLUDE_DIR)
    find_path(TESSAVOR_NLOHMANN_JSON_BUILD_MACHINE_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
    if(TESSAVOR_NLOHMANN_JSON_BUILD_MACHINE_DIR)
      file(COPY ${TESSAVOR_NLOHMANN_JSON_BUILD_MACHINE_DIR}/nlohmann
           DESTINATION ${CMAKE_BINARY_DIR}/nlohmann-json)
      set(TESSAVOR_NLOHMANN_JSON_INCLUDE_DIR ${CMAKE_BINARY_DIR}/nlohmann-json)
    endif()
  endif()
endmacro()
