# Cross-building Ostrake for 64-bit Windows on Debian with mingw-w64 (g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The executables link the compiler's runtime (libstdc++, libgcc, winpthread) statically, so
# that ostrake.exe runs alone. Tests run under Wine (64-bit), in a prefix inside the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTRAKE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OSTRAKE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTRAKE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTRAKE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OSTRAKE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the tests; WINEPREFIX is set per run (see tests/CMakeLists.txt).
find_program(OSTRAKE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT OSTRAKE_WINE)
    find_program(OSTRAKE_WINE NAMES wine64 wine)
endif()
if(OSTRAKE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTRAKE_WINE})
endif()
