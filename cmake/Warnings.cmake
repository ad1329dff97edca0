# Warnings for our own targets; the framework's sources are compiled inside our targets
# too, so the few false positives GCC 12 reports in them are switched off by name.
function (velmo_set_warnings target)
    if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options (${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
    endif()
endfunction()

function (velmo_set_framework_warnings target)
    if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options (${target} PRIVATE -Wall -Wextra)
    endif()
    if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options (${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()
