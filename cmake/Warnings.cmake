# Warnings for our own targets.
function (velmo_set_warnings target)
    if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options (${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
    endif()
endfunction()

# For targets that include the framework's headers: GCC 12 reports about 70 false
# -Wdangling-pointer warnings from juce_ListenerList.h, switched off by name.
# SCOPE is PUBLIC for a library whose users include those headers too.
function (velmo_set_framework_warnings target scope)
    if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options (${target} ${scope} -Wno-dangling-pointer)
    endif()
endfunction()
