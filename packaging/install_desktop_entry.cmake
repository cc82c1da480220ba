# Installs the desktop entry with Exec= naming the installed program by its absolute path, for
# the prefix given at install time (KWin shows the Wayland interfaces the entry lists in
# X-KDE-Wayland-Interfaces= only to the program its Exec= names), then %f: it opens a file.
# Set by install.cmake: LUMICUE_DESKTOP_SOURCE, LUMICUE_BINDIR, LUMICUE_DATADIR.
set(program "${CMAKE_INSTALL_PREFIX}/${LUMICUE_BINDIR}/lumicue")
if(program MATCHES " ")
    set(program "\"${program}\"")
endif()
file(READ "${LUMICUE_DESKTOP_SOURCE}" entry)
string(REGEX REPLACE "(^|\n)Exec=[^\n]*" "\\1Exec=${program} %f" entry "${entry}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${LUMICUE_DATADIR}/applications/lumicue.desktop")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
