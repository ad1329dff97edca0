# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads compilers, which
# std::thread needs). Programs come from this machine; headers, libraries and packages only from
# the target's root and from the folder of target libraries that scripts/setup.sh builds.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (mingw_prefix x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set (CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set (CMAKE_RC_COMPILER ${mingw_prefix}-windres)
set (CMAKE_AR ${mingw_prefix}-gcc-ar-posix)
set (CMAKE_RANLIB ${mingw_prefix}-gcc-ranlib-posix)

# VELMO_WINDOWS_LIBRARIES: the folder scripts/windows-libraries.sh prints.
set (CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} ${VELMO_WINDOWS_LIBRARIES})
# Static libraries only: the plug-in must need no DLL beside the system's.
set (CMAKE_FIND_LIBRARY_SUFFIXES .a)
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib comes as both libz.a and the DLL's import library libz.dll.a: the static one.
set (ZLIB_USE_STATIC_LIBS ON)
