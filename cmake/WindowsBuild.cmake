# What the Windows build takes from the Linux machine that makes it: CLI11's headers (through a
# folder holding only them: the rest of /usr/include would break a cross build) and GoogleTest
# built from Debian's googletest sources.
set(OSTRAKE_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11's header folder (libcli11-dev)")
set(OSTRAKE_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources (googletest)")

if(NOT EXISTS ${OSTRAKE_CLI11_HEADERS}/CLI.hpp)
    message(FATAL_ERROR "CLI11's headers are missing (${OSTRAKE_CLI11_HEADERS}): install libcli11-dev")
endif()
file(COPY ${OSTRAKE_CLI11_HEADERS}/ DESTINATION ${CMAKE_BINARY_DIR}/cli11/include/CLI)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11/include)

if(OSTRAKE_BUILD_TESTS)
    if(NOT EXISTS ${OSTRAKE_GOOGLETEST_SOURCES}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest's sources are missing (${OSTRAKE_GOOGLETEST_SOURCES}): install googletest")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    # GoogleTest is not this project's code: its warnings are not errors here.
    add_subdirectory(${OSTRAKE_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # (It names its targets GTest::gtest and GTest::gtest_main itself.)
    foreach(target gtest gtest_main)
        set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -w)
    endforeach()

    # Tests run under Wine in a prefix of their own inside the build tree, made once by a test
    # that the others depend on; Wine's debug output and its add-on installers are turned off.
    set(OSTRAKE_WINE_ENVIRONMENT
        WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml=)
endif()

# mingw-w64's GCC 12 sees overflows in bounded std::to_chars loops that its Linux twin does not.
add_compile_options(-Wno-stringop-overflow)
