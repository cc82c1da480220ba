# Install layout.
# Linux: the programs in bin/, a desktop entry and an icon under share/, the sample guidance
#        and phrase files under share/doc/lumicue/examples (users copy them to
#        ~/.config/lumicue/, since an installed program's folder is not theirs to write).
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
    install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(CODE "set(LUMICUE_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/packaging/lumicue.desktop\")
        set(LUMICUE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
        set(LUMICUE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
    install(SCRIPT ${PROJECT_SOURCE_DIR}/packaging/install_desktop_entry.cmake)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/lumicue.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/lumicue.info ${PROJECT_SOURCE_DIR}/examples/lumicue.def
        ${PROJECT_SOURCE_DIR}/examples/README.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

if(LUMICUE_BUILD_TESTS AND LUMICUE_BUILD_GUI AND UNIX AND NOT APPLE)
    add_test(NAME packaging_install COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
        -DPREFIX=${CMAKE_BINARY_DIR}/packaging-check -P ${PROJECT_SOURCE_DIR}/packaging/check_install.cmake)
endif()
