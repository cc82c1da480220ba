# Installs the build into a scratch prefix and checks the Linux layout.
# Usage: cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(expected
    bin/lumicue
    bin/lumicue-script
    share/applications/lumicue.desktop
    share/icons/hicolor/scalable/apps/lumicue.svg
    share/doc/lumicue/examples/lumicue.info
    share/doc/lumicue/examples/lumicue.def)
foreach(f IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${f})
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

file(STRINGS ${PREFIX}/share/applications/lumicue.desktop desktop ENCODING UTF-8)
# Exec= names the installed program by its full path: KWin matches it to grant the Wayland
# interfaces the entry lists.
foreach(line "[Desktop Entry]" "Name[ja]=ルミキュー" "Exec=${PREFIX}/bin/lumicue" "Icon=lumicue"
        "Type=Application"
        "X-KDE-Wayland-Interfaces=org_kde_plasma_window_management,org_kde_kwin_fake_input,zwlr_data_control_manager_v1")
    list(FIND desktop "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "desktop entry lacks: ${line}")
    endif()
endforeach()

# The program reads both side files as UTF-16LE: they must start with its byte-order mark.
foreach(f lumicue.info lumicue.def)
    file(READ ${PREFIX}/share/doc/lumicue/examples/${f} head LIMIT 2 HEX)
    if(NOT head STREQUAL "fffe")
        message(FATAL_ERROR "${f} does not start with the UTF-16LE byte-order mark")
    endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
