# One switch for a whole build tree: VELMO_SANITIZE=address (ASan + UBSan) or thread (TSan).
set (VELMO_SANITIZE "" CACHE STRING "Sanitizers for the whole tree: empty, address (with undefined) or thread")
set_property (CACHE VELMO_SANITIZE PROPERTY STRINGS "" address thread)

if (VELMO_SANITIZE STREQUAL "address")
    add_compile_options (-fsanitize=address,undefined -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
elseif (VELMO_SANITIZE STREQUAL "thread")
    add_compile_options (-fsanitize=thread)
    add_link_options (-fsanitize=thread)
elseif (NOT VELMO_SANITIZE STREQUAL "")
    message (FATAL_ERROR "VELMO_SANITIZE must be empty, address or thread, not '${VELMO_SANITIZE}'")
endif()

# A sanitizer tree is a checking tree: a Debug build (JUCE_DEBUG, no NDEBUG: every assert and
# jassert is live, and a failed jassert stops the program), but at -O1 and without debug
# information, so it builds quickly and the tests run at a usable speed. Reports name functions;
# add -g to CMAKE_CXX_FLAGS for file and line.
if (VELMO_SANITIZE)
    if (NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        message (FATAL_ERROR "VELMO_SANITIZE needs CMAKE_BUILD_TYPE=Debug (assertions on)")
    endif()
    set (CMAKE_C_FLAGS_DEBUG "-O1 -fno-omit-frame-pointer")
    set (CMAKE_CXX_FLAGS_DEBUG "-O1 -fno-omit-frame-pointer")
    add_compile_options ("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/FatalAssertions.h>")
    # LLVM's linker links these large instrumented programs several times quicker than the GNU
    # one (an ASan test program: 1.5 s against 8.5 s); each tree links about ten of them.
    find_program (VELMO_LLD ld.lld)
    if (VELMO_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_link_options (-fuse-ld=lld)
    endif()
endif()

# Fuzzing needs clang. Coverage hooks go into the code the fuzzer drives (the processor and the
# framework's base layer, see velmo_add_fuzz_coverage); the fuzzer binaries link libFuzzer's
# driver, and in the other programs of the tree the sanitizer runtime answers the hooks.
if (VELMO_BUILD_FUZZ)
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message (FATAL_ERROR "VELMO_BUILD_FUZZ needs clang (configure with CXX=clang++-14)")
    endif()
    if (NOT VELMO_SANITIZE STREQUAL "address")
        message (FATAL_ERROR "VELMO_BUILD_FUZZ needs VELMO_SANITIZE=address")
    endif()
endif()

function (velmo_add_fuzz_coverage target)
    if (VELMO_BUILD_FUZZ)
        target_compile_options (${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# Clang links the sanitizer runtime into executables only: a plug-in module built in such a tree
# takes it from the program that loads it, so its link must allow those symbols to stay open.
function (velmo_allow_sanitizer_runtime_from_host target)
    if (VELMO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_link_options (${target} PRIVATE "-Wl,-z,undefs")
    endif()
endfunction()
