# The Debian package (`cpack -G DEB` in the build folder): what `cmake --install` installs,
# below /usr, with the dependencies dpkg-shlibdeps finds in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrake)
set(CPACK_PACKAGE_VERSION ${Ostrake_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ostrake developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "capture Tomb Raider 1 texture pages and check texture packs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Stripping keeps the compiler's .comment and .note sections; Debian packages carry neither.
set(CPACK_OSTRAKE_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripSections.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTRAKE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/ostrake/ostrake)
# The summary is the package's synopsis line, this its long description.
set(CPACK_PACKAGE_DESCRIPTION
    "Ostrake is a tool for authors of texture-replacement packs for the PC game
Tomb Raider 1. From the game's level files alone it captures every texture
page and every rectangle the textures use as bitmaps, groups identical
rectangles into equivalence files, checks and lists texture packs, and
reports how far a pack is for given levels (coverage), with a picture of
every page. It has a window with one page per operation and the ostrake
command for the same operations in terminals and scripts.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(OSTRAKE_BUILD_GUI)
    # Qt loads its platform plugin at run time, so no library of the window names it.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()

include(CPack)
