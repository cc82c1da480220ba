# Installs the build into a scratch prefix and checks the Linux layout and its metadata.
# Usage: cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DAPP_ID=<id> -DVERSION=<version>
#        -P check_install.cmake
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
    share/metainfo/${APP_ID}.metainfo.xml
    share/mime/packages/lumicue.xml
    share/icons/hicolor/scalable/apps/lumicue.svg
    share/man/man1/lumicue.1.gz
    share/man/man1/lumicue-script.1.gz
    share/doc/lumicue/README.md
    share/doc/lumicue/examples/README.txt
    share/doc/lumicue/examples/lumicue.info
    share/doc/lumicue/examples/lumicue.def)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/lumicue.png)
endforeach()
foreach(f IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${f})
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

# Each PNG is drawn at the size of its folder (width and height from the IHDR chunk).
foreach(size 16 22 24 32 48 64 128 256)
    set(png ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/lumicue.png)
    file(READ ${png} ihdr OFFSET 16 LIMIT 8 HEX)
    math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${want}" 2 -1 want)
    string(LENGTH "${want}" n)
    while(n LESS 8)
        string(PREPEND want 0)
        math(EXPR n "${n} + 1")
    endwhile()
    if(NOT ihdr STREQUAL "${want}${want}")
        message(FATAL_ERROR "${png} is not ${size}x${size} (IHDR ${ihdr})")
    endif()
endforeach()

file(STRINGS ${PREFIX}/share/applications/lumicue.desktop desktop ENCODING UTF-8)
# Exec= names the installed program by its full path (KWin matches it to grant the Wayland
# interfaces the entry lists) and takes a file.
foreach(line "[Desktop Entry]" "Name[ja]=ルミキュー" "Exec=${PREFIX}/bin/lumicue %f" "Icon=lumicue"
        "Type=Application" "MimeType=text/x-lrc;text/plain;"
        "X-KDE-Wayland-Interfaces=org_kde_plasma_window_management,org_kde_kwin_fake_input,zwlr_data_control_manager_v1")
    list(FIND desktop "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "desktop entry lacks: ${line}")
    endif()
endforeach()

# The manual pages come from the programs' own --help and --version.
find_program(GZIP gzip REQUIRED)
foreach(program lumicue lumicue-script)
    execute_process(COMMAND ${GZIP} -dc ${PREFIX}/share/man/man1/${program}.1.gz
        OUTPUT_VARIABLE page RESULT_VARIABLE rc)
    string(TOUPPER ${program} title)
    if(NOT rc EQUAL 0 OR NOT page MATCHES "\\.TH ${title} \"1\"" OR NOT page MATCHES "${VERSION}"
       OR NOT page MATCHES "\\.SH SYNOPSIS")
        message(FATAL_ERROR "the manual page of ${program} is not the program's help")
    endif()
endforeach()

# The metadata passes the validators the desktops and software centres use.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/lumicue.desktop
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate: ${out}")
    endif()
else()
    message(WARNING "desktop-file-validate not found: the desktop entry is not validated")
endif()
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net
        ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate: ${out}")
    endif()
else()
    message(WARNING "appstreamcli not found: the AppStream metadata is not validated")
endif()

# The program reads both side files as UTF-16LE: they must start with its byte-order mark.
foreach(f lumicue.info lumicue.def)
    file(READ ${PREFIX}/share/doc/lumicue/examples/${f} head LIMIT 2 HEX)
    if(NOT head STREQUAL "fffe")
        message(FATAL_ERROR "${f} does not start with the UTF-16LE byte-order mark")
    endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
