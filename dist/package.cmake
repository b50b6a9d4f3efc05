# An installed copy: the program in a library folder; the pictures and the
# delivered data and highscore files in a shared folder; a launcher on the
# PATH that gives every player a working folder of their own; the desktop
# entry, icon and AppStream metainfo; the licence, the changelog and the
# manual page. CPack makes the Debian package of it.
set(KAPERWIND_BIN_DIR games)
set(KAPERWIND_PROGRAM_DIR lib/games/kaperwind)
set(KAPERWIND_SHARE_DIR share/games/kaperwind)
set(KAPERWIND_APPSTREAM_ID org.example.kaperwind)
set(KAPERWIND_HOMEPAGE "https://kaperwind.example.org" CACHE STRING "The game's public web page")
set(KAPERWIND_SCREENSHOT_URL "${KAPERWIND_HOMEPAGE}/docs" CACHE STRING
  "The web folder that serves the README's pictures match.png and menu.png")
set(KAPERWIND_CONTACT "Kaperwind developers <developers@kaperwind.example.org>" CACHE STRING
  "The project's role address: the package's Maintainer unless DEBFULLNAME and DEBEMAIL name another")
set(KAPERWIND_RELEASE_DATE 2026-12-12)

# The changelog is the history up to the version the package carries.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog)
file(STRINGS dist/changelog changelogTop LIMIT_COUNT 1)
string(REPLACE "." "\\." versionPattern "${PROJECT_VERSION}")
if(NOT changelogTop MATCHES "^kaperwind \\(${versionPattern}\\) ")
  message(FATAL_ERROR "dist/changelog must begin with an entry for ${PROJECT_VERSION}")
endif()

file(RELATIVE_PATH KAPERWIND_LAUNCHER_TO_PREFIX /prefix/${KAPERWIND_BIN_DIR} /prefix)
set(DIST_DIR ${CMAKE_BINARY_DIR}/dist)
configure_file(dist/kaperwind.sh.in ${DIST_DIR}/kaperwind @ONLY)
configure_file(dist/kaperwind.metainfo.xml.in ${DIST_DIR}/${KAPERWIND_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(dist/desktop_entry.cmake.in ${DIST_DIR}/desktop_entry.cmake @ONLY)
configure_file(dist/copyright.in ${DIST_DIR}/copyright @ONLY)
configure_file(dist/kaperwind.6.in ${DIST_DIR}/kaperwind.6 @ONLY)
configure_file(dist/cpack_maintainer.cmake.in ${DIST_DIR}/cpack_maintainer.cmake @ONLY)
# Compressed as Debian wants them: at the highest level, without a name or
# time stamp inside.
function(compressForDebian source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()
compressForDebian(${DIST_DIR}/kaperwind.6 ${DIST_DIR}/kaperwind.6.gz)
compressForDebian(${CMAKE_SOURCE_DIR}/dist/changelog ${DIST_DIR}/changelog.gz)

install(TARGETS kaperwind RUNTIME DESTINATION ${KAPERWIND_PROGRAM_DIR})
# A stripped copy also loses the compilers' notes, as Debian's own do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KAPERWIND_PROGRAM_DIR}/kaperwind\")
endif()")
install(PROGRAMS ${DIST_DIR}/kaperwind DESTINATION ${KAPERWIND_BIN_DIR})
install(DIRECTORY ${GAME_DIR}/Data DESTINATION ${KAPERWIND_SHARE_DIR} PATTERN .generated EXCLUDE)
# As delivered, never the copies in the build's game folder that tests
# and developers play with.
install(FILES ${DELIVERY_DIR}/Kaperwind-SchiffDaten.ini ${DELIVERY_DIR}/Kaperwind-Highscore.prefs
  DESTINATION ${KAPERWIND_SHARE_DIR})
install(DIRECTORY ${DELIVERY_DIR}/icons DESTINATION share)
install(SCRIPT ${DIST_DIR}/desktop_entry.cmake)
install(FILES ${DIST_DIR}/${KAPERWIND_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES README.md ${DIST_DIR}/copyright ${DIST_DIR}/changelog.gz DESTINATION share/doc/kaperwind)
install(FILES ${DIST_DIR}/kaperwind.6.gz DESTINATION share/man/man6)
install(FILES docs/match.png docs/menu.png DESTINATION share/doc/kaperwind/docs)

# Packaging needs the game, not the tests and benchmarks around it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kaperwind)
set(CPACK_PACKAGE_VENDOR "The Kaperwind developers")
set(CPACK_PACKAGE_CONTACT "${KAPERWIND_CONTACT}")
# Read when cpack runs, so that the packager's DEBFULLNAME and DEBEMAIL count.
set(CPACK_PROJECT_CONFIG_FILE ${DIST_DIR}/cpack_maintainer.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "naval battles between sailing ships, seen from above")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sailing ships with cannons on both sides manoeuvre on an animated sea and
fire broadsides at each other: one or two players against computer ships
(Deathmatch, or survival waves with a highscore table), or two machines in
a LAN game. Includes a ship editor.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KAPERWIND_HOMEPAGE})
# The libraries are found by dpkg-shlibdeps; the font is no library: the
# game asks fontconfig for "Arial", which Liberation Sans stands in for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-liberation2")
include(CPack)
