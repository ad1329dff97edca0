# What every framework build in this project agrees on, and how a target uses the plug-in's
# shared code (the static library juce_add_plugin makes, with JUCE's modules compiled in once).

# Framework features we never use: no browser, no network, no splash, no compressed formats
# (the renderer adds FLAC in a file of its own).
set (VELMO_FRAMEWORK_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)

# JUCE's optimisation flags (-O3 in Release, -O0 in Debug), except in a sanitizer tree, which
# sets its own (-O1 in a Debug build, see Sanitizers.cmake).
add_library (velmo_config_flags INTERFACE)
if (NOT VELMO_SANITIZE)
    target_link_libraries (velmo_config_flags INTERFACE juce::juce_recommended_config_flags)
endif()

# Links the shared code into a target. The shared code links the framework privately (so the
# wrappers do not compile it again); the target still needs the same headers and definitions.
# An optional second argument gives the scope (PUBLIC for a library whose users need them too).
function (velmo_use_shared_code target)
    set (scope PRIVATE)
    if (ARGC GREATER 1)
        set (scope ${ARGV1})
    endif()
    target_link_libraries (${target} ${scope} Velmo)
    target_include_directories (${target} ${scope} $<TARGET_PROPERTY:Velmo,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} ${scope} $<TARGET_PROPERTY:Velmo,COMPILE_DEFINITIONS>)
endfunction()
