# Manual pages of both programs, made at build time by help2man from each program's own --help
# and --version, so the page and the program never disagree. Skipped where the programs cannot
# run on the build machine (a cross build) or help2man is missing.
if(NOT UNIX OR APPLE OR CMAKE_CROSSCOMPILING)
    return()
endif()
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(LUMICUE_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(LUMICUE_MAN_PAGES)
foreach(spec "lumicue|send song lyrics line by line into another window"
        "lumicue-script|check and convert Lumicue scripts and LRC lyrics")
    string(REPLACE "|" ";" spec "${spec}")
    list(GET spec 0 program)
    list(GET spec 1 name)
    set(page ${LUMICUE_MAN_DIR}/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMICUE_MAN_DIR}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --name=${name}
            --include=${PROJECT_SOURCE_DIR}/packaging/${program}.h2m --output=${page}
            $<TARGET_FILE:${program}>
        COMMAND ${GZIP} -9nf ${page}
        DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/${program}.h2m
        COMMENT "Writing the manual page of ${program}" VERBATIM)
    list(APPEND LUMICUE_MAN_PAGES ${page}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${LUMICUE_MAN_PAGES})
