# A Windows tree (cross-built with MinGW-w64, cmake/toolchains): modules and programs that need no
# DLL beyond the system's, that build the same bytes twice, and that carry no symbols in a release.
if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message (FATAL_ERROR "The Windows build is made with MinGW-w64's GCC (cmake/toolchains/mingw-w64-x86_64.cmake)")
endif()

# The C and C++ runtimes and the threads library linked in: a user installs one file.
add_link_options (-static-libgcc -static-libstdc++ -static)
# No link time in the PE header, so two builds of the same sources give the same module.
add_link_options (LINKER:--no-insert-timestamp)
if (CMAKE_BUILD_TYPE STREQUAL "Release")
    add_link_options (-s)
endif()

# The zip of the VST3 bundle, for users who copy it into C:\Program Files\Common Files\VST3 by
# hand. Its entries carry one fixed time, so the same module gives the same zip.
function (velmo_add_windows_zip plugin_target)
    set (zip "${CMAKE_BINARY_DIR}/Velmo-${PROJECT_VERSION}-win64-vst3.zip")
    get_target_property (bundle ${plugin_target} JUCE_PLUGIN_ARTEFACT_FILE)
    get_filename_component (bundle_folder "${bundle}" DIRECTORY)
    get_filename_component (bundle_name "${bundle}" NAME)
    add_custom_command (OUTPUT "${zip}"
        COMMAND "${CMAKE_COMMAND}" -E rm -f "${zip}"
        COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "--mtime=2026-01-01 00:00:00 UTC" "${bundle_name}"
        WORKING_DIRECTORY "${bundle_folder}"
        DEPENDS ${plugin_target}
        COMMENT "Packing the VST3 bundle into ${zip}")
    add_custom_target (VelmoWindowsZip ALL DEPENDS "${zip}")
endfunction()
