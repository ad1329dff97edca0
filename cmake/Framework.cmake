# What every framework build in this project agrees on, and how the framework is compiled: in
# layers, each JUCE module once per tree.

# JUCE's optimisation flags (-O3 in Release, -O0 in Debug), except in a sanitizer tree, which
# sets its own (-O1 in a Debug build, see Sanitizers.cmake).
add_library (velmo_config_flags INTERFACE)
if (NOT VELMO_SANITIZE)
    target_link_libraries (velmo_config_flags INTERFACE juce::juce_recommended_config_flags)
endif()

# JUCE's module targets carry their sources, so every target that links a module compiles it,
# and every module it depends on, again. The framework is compiled in layers instead, once per
# tree: a layer links the modules it needs, and the modules a lower layer already compiled are
# made header-only for the targets of the calling directory (one layer per directory).
function (velmo_compile_framework_layer target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "" "" "MODULES;COMPILED_BELOW")
    target_link_libraries (${target} PRIVATE ${arg_MODULES})
    foreach (module IN LISTS arg_COMPILED_BELOW)
        get_target_property (sources ${module} INTERFACE_SOURCES)
        set_source_files_properties (${sources} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
endfunction()

# How much the framework's modules are optimised.
#
# In a release tree, the modules whose code runs once or at a person's pace (start-up and
# shutdown, strings, files and settings, messages, the widgets and their windows, the audio
# devices) build at -O1, in about half the time of -O3; the drawing (juce_graphics), the audio
# code (juce_audio_basics, juce_audio_processors, the format wrappers) and the file formats keep
# -O3. VELMO_QUICK_COLD_MODULES=OFF builds them all at -O3, to compare (README: the window and
# host benchmarks).
#
# A sanitizer tree checks our code, which keeps -O1 there, and the framework code it drives hard:
# the drawing and the audio code (the window and processing tests), and what the saved-state
# fuzzer runs for each input (the core's XML reader, the value trees, the messages, a processor
# and its parameters). The widgets, the file formats, the devices and the format wrappers build
# at -O0, two to three times quicker than -O1 under the sanitizers, with the same checks (the
# drawing at -O0 would make the window tests four times slower than it saves). ALWAYS does -O0
# for the widgets in any tree, for test programs' own framework sets.
#
# Source properties are per directory: each framework layer calls this.
option (VELMO_QUICK_COLD_MODULES "Build the framework's cold modules at -O1 in a release tree" ON)
function (velmo_build_cold_modules_quickly)
    cmake_parse_arguments (PARSE_ARGV 0 arg "ALWAYS" "" "")
    set (sources)
    if (VELMO_SANITIZE)
        set (level -O0)
        foreach (module IN ITEMS juce_gui_basics juce_gui_extra juce_audio_formats juce_audio_devices juce_audio_utils)
            list (APPEND sources "${module}/${module}.cpp")
        endforeach()
        foreach (format IN ITEMS VST3 LV2 Standalone)
            list (APPEND sources "juce_audio_plugin_client/juce_audio_plugin_client_${format}.cpp")
        endforeach()
        list (APPEND sources "juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp")
    elseif (arg_ALWAYS)
        set (level -O0)
        foreach (module IN ITEMS juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_utils)
            list (APPEND sources "${module}/${module}.cpp")
        endforeach()
    elseif (VELMO_QUICK_COLD_MODULES AND CMAKE_BUILD_TYPE STREQUAL "Release")
        set (level -O1)
        foreach (module IN ITEMS juce_core juce_events juce_data_structures juce_gui_basics juce_gui_extra
                                 juce_audio_devices juce_audio_utils)
            list (APPEND sources "${module}/${module}.cpp")
        endforeach()
    endif()
    foreach (source IN LISTS sources)
        set_source_files_properties ("${VELMO_JUCE_MODULES_DIR}/${source}" PROPERTIES COMPILE_OPTIONS ${level})
    endforeach()
endfunction()

# The modules the base layer (source/framework) compiles, which the plug-in and the VST3 host
# programs share: everything below the audio processors module. Each of those two compiles the
# audio processors module on top, with its own settings (the host's can load plug-ins).
set (VELMO_BASE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
                        juce_audio_basics)

# JUCE 7.0.5's XML reader takes names that begin with a digit, '-' or '.', then asserts on the
# element or attribute it builds from one (the same name check in each constructor); turning
# such a tree back into XML asserts again. A state like that loads only if it survives being
# saved and read back (see StatePersistence.cpp), which the fuzzer checks. In the sanitizer
# tree these assertions are logged, not fatal.
#
# A host may send a parameter value outside 0 to 1 (or NaN); JUCE's range clamps it (the engine
# refuses what is not finite) but first asserts on it (juce_NormalisableRange.h:253). The tests
# that play such a host send exactly that.
#
# JUCE 7.0.5's VST3 client on Linux runs its own message thread and asks the host for a restart
# (after a latency change) from there; JUCE's hosting (the host tests') asserts that such calls
# come from its own message thread, then copes (it queues the restart for that thread). With both
# sides being JUCE this is the framework's own false alarm (juce_VST3PluginFormat.cpp:3635).
#
# The VST3 wrapper reads its private data (after the plug-in's own state, from whatever the host
# sends) as a binary value tree; on corrupt data the readers assert, then give up on the rest
# (juce_ValueTree.cpp:1070 and :1084, a negative count or an empty name; juce_InputStream.cpp:119,
# an integer of more than four bytes). The host tests send exactly such states.
#
# The file:line pairs are those of JUCE 7.0.5 as patched here. They stay right while the version
# is pinned (cmake/PatchedJuce.cmake refuses any other); a new version, or a patch to one of these
# files, means finding them again.
function (velmo_tolerate_framework_assertions target)
    if (VELMO_SANITIZE)
        target_compile_definitions (${target} PUBLIC VELMO_TOLERATED_ASSERTIONS="juce_XmlElement.cpp:66 juce_XmlElement.cpp:72 juce_XmlElement.cpp:79 juce_XmlElement.cpp:85 juce_XmlElement.cpp:91 juce_XmlElement.cpp:97 juce_XmlElement.cpp:103 juce_NormalisableRange.h:253 juce_VST3PluginFormat.cpp:3635 juce_ValueTree.cpp:1070 juce_ValueTree.cpp:1084 juce_InputStream.cpp:119 ")
    endif()
endfunction()

# Each of our files includes the framework's headers, and parsing them was most of its compile
# time (about 10 s a file). They are parsed once per tree into two precompiled headers, each
# made by one target and reused by the others of its kind: the libraries' (velmo_processor's)
# and the test programs' (velmo_processor_tests', with GoogleTest; test programs build with other
# flags, and a precompiled header must be used with the flags it was made with). Both hold the
# audio file formats as well, for the renderer's files. In a fuzzing tree the processor is
# compiled for coverage: there it keeps its own, and the window makes the other libraries'.
set (velmo_framework_headers <juce_audio_processors/juce_audio_processors.h> <juce_audio_formats/juce_audio_formats.h>)
function (velmo_precompile_framework_headers target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "TEST_PROGRAM" "" "")
    if (arg_TEST_PROGRAM)
        set (maker velmo_processor_tests)
        set (headers ${velmo_framework_headers} <gtest/gtest.h>)
    else()
        set (maker velmo_processor)
        set (headers ${velmo_framework_headers})
        if (VELMO_BUILD_FUZZ AND NOT target STREQUAL "velmo_processor")
            set (maker velmo_window)
        endif()
    endif()
    if (target STREQUAL maker)
        target_precompile_headers (${target} PRIVATE ${headers})
    else()
        target_precompile_headers (${target} REUSE_FROM ${maker})
    endif()
endfunction()
