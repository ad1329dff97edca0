# Compiles through ccache when it is installed, with the cache in the user's cache folder (outside
# any clone), so a fresh clone of the same sources builds from the cache. VELMO_CCACHE=OFF turns it
# off.
#
# Paths under the clone are made relative before hashing (base_dir), so clones in other folders
# share entries. The precompiled headers need the sloppiness below: ccache cannot see the macros a
# precompiled header defines, but it hashes the header file itself, which holds them; the times of
# included files are not checked, since a fresh clone's files are all new. Clang must also leave
# the build time out of a precompiled header.
#
# A hit still hashes every header a file includes, and the precompiled header (about 280 MB)
# for each file that uses it: the inode cache keeps each file's hash by its inode, size and
# times, so each is read once per build instead of once per object (a fresh clone's release
# tree from the cache: 50 CPU-seconds without it, 26 with it).
option (VELMO_CCACHE "Compile through ccache when it is installed" ON)
find_program (VELMO_CCACHE_PROGRAM ccache)
find_program (VELMO_ENV_PROGRAM env)
if (VELMO_CCACHE AND VELMO_CCACHE_PROGRAM AND VELMO_ENV_PROGRAM)
    set (velmo_compiler_launcher
        "${VELMO_ENV_PROGRAM}"
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_NOHASHDIR=true"
        "CCACHE_INODECACHE=true"
        "${VELMO_CCACHE_PROGRAM}")
    set (CMAKE_C_COMPILER_LAUNCHER ${velmo_compiler_launcher})
    set (CMAKE_CXX_COMPILER_LAUNCHER ${velmo_compiler_launcher})
    if (CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options (-Xclang -fno-pch-timestamp)
    endif()
    message (STATUS "Compiling through ${VELMO_CCACHE_PROGRAM}")
endif()
