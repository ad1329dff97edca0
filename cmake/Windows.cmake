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

# The installer, Velmo-<version>-win64-setup.exe (packaging/windows/velmo.nsi, with Debian's
# makensis): the bundle, the factory presets (resources/presets, the Linux build's own files,
# which a test there keeps equal) and velmo-render.exe, with an uninstaller. The version is the
# project's, as the Debian package's is.
function (velmo_add_windows_installer plugin_target renderer_target)
    find_program (VELMO_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
    if (NOT VELMO_MAKENSIS)
        message (STATUS "No makensis: the Windows installer is left out (scripts/setup.sh installs it)")
        return()
    endif()
    set (work "${CMAKE_BINARY_DIR}/installer")
    set (setup "${CMAKE_BINARY_DIR}/Velmo-${PROJECT_VERSION}-win64-setup.exe")

    # The licence the installer shows and installs: the Debian package's copyright, with the
    # typefaces' licence in full.
    file (READ "${PROJECT_SOURCE_DIR}/packaging/copyright" copyright)
    string (REPLACE "@MAINTAINER@" "OstrelLabs" copyright "${copyright}")
    file (READ "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-VT323.txt" ofl)
    file (WRITE "${work}/LICENCE.txt" "${copyright}\nLicense: OFL-1.1\n${ofl}")

    # The uninstaller deletes the factory presets by name, and no other file of that folder.
    file (GLOB presets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/presets/*.vstpreset")
    set (deletes "")
    foreach (preset IN LISTS presets)
        get_filename_component (name "${preset}" NAME)
        string (APPEND deletes "    Delete \"\${FACTORY}\\${name}\"\n")
    endforeach()
    file (WRITE "${work}/factory-presets.nsh" "${deletes}")

    get_target_property (bundle ${plugin_target} JUCE_PLUGIN_ARTEFACT_FILE)
    set (script "${PROJECT_SOURCE_DIR}/packaging/windows/velmo.nsi")
    add_custom_command (OUTPUT "${setup}"
        COMMAND "${VELMO_MAKENSIS}" -V2 "-DPRODUCT=${VELMO_PRODUCT_NAME}" "-DMAKER=${VELMO_COMPANY_NAME}"
                -DVERSION=${PROJECT_VERSION} "-DBUNDLE=${bundle}"
                "-DRENDERER=$<TARGET_FILE:${renderer_target}>" "-DPRESETS=${PROJECT_SOURCE_DIR}/resources/presets"
                "-DPRESET_DELETES=${work}/factory-presets.nsh" "-DLICENCE=${work}/LICENCE.txt" "-DOUTFILE=${setup}" "${script}"
        DEPENDS ${plugin_target} ${renderer_target} "${script}" ${presets}
        COMMENT "Making the installer ${setup}"
        VERBATIM)
    add_custom_target (VelmoWindowsInstaller ALL DEPENDS "${setup}")
endfunction()
