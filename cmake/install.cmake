# Install layout.
# Linux (GNU install dirs): the programs in bin/; under share/ the desktop entry, AppStream
#        metadata, the LRC file type, the icon (SVG and PNG sizes), the manual pages, the
#        README and the sample guidance and phrase files in doc/lumicue/examples (users copy
#        them to ~/.config/lumicue/, since an installed program's folder is not theirs to write).
# Windows: one folder that runs from anywhere: the program, its Qt libraries (windeployqt)
#          and the sample side files beside it, where the program looks for them.
if(WIN32)
    if(LUMICUE_BUILD_GUI)
        install(FILES ${PROJECT_SOURCE_DIR}/examples/lumicue.info ${PROJECT_SOURCE_DIR}/examples/lumicue.def
            DESTINATION bin)
        # Copies the Qt libraries and plugins the program needs into bin/ (runs windeployqt).
        if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
            qt_generate_deploy_app_script(TARGET lumicue OUTPUT_SCRIPT _lumicue_deploy_script
                NO_UNSUPPORTED_PLATFORM_ERROR)
            install(SCRIPT ${_lumicue_deploy_script})
        elseif(COMMAND qt_generate_deploy_app_script)
            qt_generate_deploy_app_script(TARGET lumicue FILENAME_VARIABLE _lumicue_deploy_script
                NO_UNSUPPORTED_PLATFORM_ERROR)
            install(SCRIPT ${_lumicue_deploy_script})
        endif()
    endif()
elseif(UNIX AND NOT APPLE)
    include(GNUInstallDirs)
    if(LUMICUE_BUILD_GUI)
        # Exec= is written at install time with the installed program's full path (KWin grants
        # its Wayland interfaces by it), followed by %f, so a script opens from the file manager.
        install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(CODE "set(LUMICUE_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/packaging/lumicue.desktop\")
            set(LUMICUE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
            set(LUMICUE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
        install(SCRIPT ${PROJECT_SOURCE_DIR}/packaging/install_desktop_entry.cmake)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/lumicue.metainfo.xml.in
            ${CMAKE_BINARY_DIR}/packaging/${LUMICUE_APP_ID}.metainfo.xml @ONLY)
        install(FILES ${CMAKE_BINARY_DIR}/packaging/${LUMICUE_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/lumicue-mime.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME lumicue.xml)
        install(FILES ${LUMICUE_ICON_SVG}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
        foreach(size IN LISTS LUMICUE_ICON_SIZES)
            install(FILES ${LUMICUE_ICON_DIR}/lumicue-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME lumicue.png)
        endforeach()
        if(LUMICUE_MAN_PAGES)
            install(FILES ${LUMICUE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        endif()
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/examples/lumicue.info ${PROJECT_SOURCE_DIR}/examples/lumicue.def
        ${PROJECT_SOURCE_DIR}/examples/README.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

if(LUMICUE_BUILD_TESTS AND LUMICUE_BUILD_GUI AND UNIX AND NOT APPLE)
    add_test(NAME packaging_install COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
        -DPREFIX=${CMAKE_BINARY_DIR}/packaging-check
        -DAPP_ID=${LUMICUE_APP_ID} -DVERSION=${LUMICUE_FILE_VERSION}
        -P ${PROJECT_SOURCE_DIR}/packaging/check_install.cmake)
endif()
