# The Debian package (scripts/package-deb.sh): CPack's DEB generator over the Linux install
# layout under /usr, with the copyright file and changelog Debian asks of every package and
# the library dependencies computed by dpkg-shlibdeps.
option(LUMICUE_PACKAGE_DEB "Install the Debian package's copyright and changelog files" OFF)
if(NOT LUMICUE_PACKAGE_DEB OR NOT UNIX OR APPLE)
    return()
endif()

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
    ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
    ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${GZIP} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumicue)
set(CPACK_PACKAGE_VERSION ${LUMICUE_FILE_VERSION})
set(CPACK_PACKAGE_CONTACT ${LUMICUE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged through DESTDIR, so the install step sees the real prefix (the desktop entry's Exec=).
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMICUE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LUMICUE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The first line is the synopsis; CPack indents the rest as the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "send song lyrics line by line into another window
Lumicue turns a script of song lyrics into a list of cues and delivers them
one line at a time into the window of another application, such as the
comment box of a streaming page: by hand, or on a clock from the time tags
of a timed script. It reads plain scripts in UTF-16, UTF-8 and Shift-JIS and
LRC lyrics files; lumicue-script checks and converts scripts from the shell.
.
歌詞を一行ずつ別のウィンドウ（配信ページのコメント欄など）へ送るツールです。")
include(CPack)
