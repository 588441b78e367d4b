# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix); the test
# programs run under Wine through the cross-compiling emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSAVOR_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model, because GoogleTest needs std::mutex.
set(CMAKE_CXX_COMPILER ${TESSAVOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_C_COMPILER ${TESSAVOR_MINGW_PREFIX}-gcc-posix)  # GoogleTest's project names C too
set(CMAKE_RC_COMPILER ${TESSAVOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSAVOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
