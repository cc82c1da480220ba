# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, posix-thread flavour (the one Qt
# is built with by scripts/build-qt-mingw.sh).
# Without Qt (the Windows backend test alone):
#   cmake -S . -B build-mingw -G Ninja -DLUMICUE_BUILD_GUI=OFF \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The whole program against the cross-built Qt:
#   cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DLUMICUE_MINGW_QT=$(scripts/build-qt-mingw.sh)

# The compilers and search rules of the Qt build itself.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-qt.cmake)

set(LUMICUE_MINGW_QT "" CACHE PATH "Install prefix of the MinGW Qt; empty builds without Qt")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMICUE_MINGW_QT)
list(APPEND CMAKE_FIND_ROOT_PATH ${LUMICUE_MINGW_QT})

if(LUMICUE_MINGW_QT)
    # moc, rcc and uic come from the host's Qt of the same version.
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
    # Qt's DLLs use the C++ runtime as a DLL; the program shares it (shipped beside it).
else()
    # The runtime DLLs of the cross compiler are not on a Windows (or Wine) search path:
    # link them in so the programs run from any folder.
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()
