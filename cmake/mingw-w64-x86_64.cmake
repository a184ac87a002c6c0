# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, which std::thread and
# Qt's threads need) against the libraries that scripts/windows-toolchain builds into one folder.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DRAINDESK_MINGW_PREFIX=/opt/raindesk-mingw-<hash>
#
# The folder can also come from the environment variable RAINDESK_MINGW_PREFIX. The copy of this
# file that the script leaves in the folder (lib/cmake/raindesk/) finds the folder by itself.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT RAINDESK_MINGW_PREFIX)
    if(DEFINED ENV{RAINDESK_MINGW_PREFIX})
        set(RAINDESK_MINGW_PREFIX "$ENV{RAINDESK_MINGW_PREFIX}")
    elseif(CMAKE_CURRENT_LIST_DIR MATCHES "/lib/cmake/raindesk$")
        get_filename_component(RAINDESK_MINGW_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
    else()
        message(FATAL_ERROR "Set RAINDESK_MINGW_PREFIX to the folder that scripts/windows-toolchain "
                            "built (it prints the folder's name)")
    endif()
endif()
# try_compile projects read this file again without the cache: the environment carries the folder.
set(ENV{RAINDESK_MINGW_PREFIX} "${RAINDESK_MINGW_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAINDESK_MINGW_PREFIX)

set(_mingw x86_64-w64-mingw32)
# Debian's unsuffixed names follow an alternative that may point at the win32-thread compilers,
# whose libstdc++ has no std::thread: name the posix ones.
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR /usr/bin/${_mingw}-gcc-ar-posix)
set(CMAKE_RANLIB /usr/bin/${_mingw}-gcc-ranlib-posix)

# Libraries, headers and packages only from the folder and MinGW's own sysroot (zlib is there);
# programs (moc, pkg-config) from the build machine.
set(CMAKE_FIND_ROOT_PATH "${RAINDESK_MINGW_PREFIX}" /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's moc, rcc and uic for the build machine, of the same version as the Windows Qt.
set(QT_HOST_PATH "${RAINDESK_MINGW_PREFIX}/host" CACHE PATH "Qt for the build machine")
set(QT_HOST_PATH_CMAKE_DIR "${RAINDESK_MINGW_PREFIX}/host/lib/cmake" CACHE PATH "")

# pkg-config must see the Windows libraries' .pc files and never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${RAINDESK_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_EXECUTABLE /usr/bin/pkg-config CACHE FILEPATH "")

# Programs built for Windows that the build runs (generators, tests) run under Wine, which finds
# their DLLs in the folder. The libraries' own builds run nothing and say so with an empty value.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND EXISTS /usr/lib/wine/wine64)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        /usr/bin/env "WINEPATH=${RAINDESK_MINGW_PREFIX}/bin" WINEDEBUG=-all /usr/lib/wine/wine64)
endif()
