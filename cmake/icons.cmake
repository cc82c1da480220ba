# The program's icon as PNG files of the usual hicolor sizes, drawn from the one SVG at build
# time with rsvg-convert (librsvg2-bin). Without rsvg-convert (a native Windows build) there are
# none; the Windows program carries its icon in its resource file.
set(LUMICUE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(LUMICUE_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/lumicue.svg)
set(LUMICUE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING)
    find_program(RSVG_CONVERT rsvg-convert REQUIRED)
else()
    find_program(RSVG_CONVERT rsvg-convert)
endif()

# Adds the rules that draw the PNGs to the calling directory; sets <out_var> to their paths.
function(lumicue_icon_pngs out_var)
    set(pngs)
    if(RSVG_CONVERT)
        foreach(size IN LISTS LUMICUE_ICON_SIZES)
            set(png ${LUMICUE_ICON_DIR}/lumicue-${size}.png)
            add_custom_command(OUTPUT ${png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMICUE_ICON_DIR}
                COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${LUMICUE_ICON_SVG}
                DEPENDS ${LUMICUE_ICON_SVG}
                COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
            list(APPEND pngs ${png})
        endforeach()
    endif()
    set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()
