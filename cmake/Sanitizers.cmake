# One switch for a whole build tree built and tested under ASan + UBSan.
if (VELMO_SANITIZE)
    # -O1 (after the build type's -O3) keeps the stacks readable and the build quick.
    add_compile_options (-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
endif()

# Fuzzing needs clang: every object gets libFuzzer's coverage hooks, the fuzzer binaries link its
# driver. The sanitizer runtime answers the hooks in the other programs of the tree.
if (VELMO_BUILD_FUZZ)
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message (FATAL_ERROR "VELMO_BUILD_FUZZ needs clang (configure with CXX=clang++-14)")
    endif()
    if (NOT VELMO_SANITIZE)
        message (FATAL_ERROR "VELMO_BUILD_FUZZ needs VELMO_SANITIZE=ON")
    endif()
    add_compile_options (-fsanitize=fuzzer-no-link)
endif()
