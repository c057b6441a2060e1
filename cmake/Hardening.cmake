# The hardening flags Debian builds its packages with, asked of dpkg-buildflags with every
# hardening feature on: the stack protector, fortified C library calls (-D_FORTIFY_SOURCE, which
# needs an optimised build), format string checks, and read-only relocations bound at start-up
# (relro, bind-now). Only those are taken: optimisation and debug information stay the build
# type's. Position-independent executables are the compiler's default on Debian.
# Windows builds (mingw) take none of them: they are flags of ELF programs and glibc.
option(OSTRAKE_HARDENING "Compile and link with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(OSTRAKE_DPKG_BUILDFLAGS dpkg-buildflags)
if(OSTRAKE_HARDENING AND OSTRAKE_DPKG_BUILDFLAGS AND NOT WIN32)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${OSTRAKE_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        foreach(flag IN LISTS flags)
            if(flag MATCHES "^-D_FORTIFY_SOURCE=")
                add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;${flag}>")
            elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)"
                   OR flag MATCHES "^-Wformat" OR flag STREQUAL "-Werror=format-security")
                add_compile_options(${flag})
            elseif(flag MATCHES "^-Wl,-z,")
                add_link_options(${flag})
            endif()
        endforeach()
    endforeach()
endif()
