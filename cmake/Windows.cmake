# A Windows tree (cross-built with MinGW-w64, cmake/toolchains): modules and programs that need no
# DLL beyond the system's, that build the same bytes twice, and that carry no symbols in a release.
if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message (FATAL_ERROR "The Windows build is made with MinGW-w64's GCC (cmake/toolchains/mingw-w64-x86_64.cmake)")
endif()

# scripts/windows-libraries.sh names each build of the libraries by its sources and its own
# text, in one cache folder: what an earlier configure found in another build there (headers,
# libraries) is looked up again in this one, so that the files link what the licence quotes.
get_filename_component (builds "${VELMO_WINDOWS_LIBRARIES}" DIRECTORY)
get_filename_component (builds_name "${builds}" NAME)
if (VELMO_WINDOWS_LIBRARIES AND builds_name STREQUAL "windows-libraries")
    get_cmake_property (cached CACHE_VARIABLES)
    foreach (variable IN LISTS cached)
        set (value "$CACHE{${variable}}")
        string (FIND "${value}" "${builds}/" in_builds)
        string (FIND "${value}" "${VELMO_WINDOWS_LIBRARIES}/" in_this_build)
        if (in_builds EQUAL 0 AND NOT in_this_build EQUAL 0 AND NOT variable STREQUAL "VELMO_WINDOWS_LIBRARIES")
            unset (${variable} CACHE)
        endif()
    endforeach()
endif()

# The C and C++ runtimes and the threads library linked in: a user installs one file.
add_link_options (-static-libgcc -static-libstdc++ -static)
# No link time in the PE header, so two builds of the same sources give the same module.
add_link_options (LINKER:--no-insert-timestamp)
if (CMAKE_BUILD_TYPE STREQUAL "Release")
    add_link_options (-s)
endif()
# Version resources and velmo-render.exe's manifest (windres).
enable_language (RC)

# A version resource for TARGET (product, company, the project's version), with the manifest
# MANIFEST (a .in file configured like the resource) as resource 1 if one is given: Explorer's
# Properties, hosts and installers read it. velmo-render.exe's manifest asks for paths longer
# than 260 characters where Windows allows them (LongPathsEnabled), Windows 10 and 11 behaviour,
# and no elevation; it sets no UTF-8 code page, as the program takes its command line and opens
# files through the wide functions and sets the console's output code page itself, so no ANSI
# function sees a name.
function (velmo_add_version_resource target file_type description file_name)
    cmake_parse_arguments (PARSE_ARGV 4 arg "" "MANIFEST" "")
    set (rc_file_type ${file_type})
    set (rc_description "${description}")
    set (rc_file_name "${file_name}")
    get_filename_component (rc_internal_name "${file_name}" NAME_WE)
    set (rc_dotted_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
    set (rc_version "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set (folder "${CMAKE_BINARY_DIR}/windows-resources/${target}")
    set (rc_manifest "")
    if (arg_MANIFEST)
        configure_file ("${arg_MANIFEST}" "${folder}/${rc_internal_name}.manifest" @ONLY)
        set (rc_manifest "1 24 \"${rc_internal_name}.manifest\" // RT_MANIFEST")
    endif()
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in" "${folder}/version.rc" @ONLY)
    target_sources (${target} PRIVATE "${folder}/version.rc")
endfunction()

# The linker's map of TARGET in BUILD_DIR/link-maps: which archives went into it, which the
# licence test reads (tests/windows/licence-check.sh).
function (velmo_write_link_map target)
    file (MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/link-maps")
    target_link_options (${target} PRIVATE "LINKER:-Map=${CMAKE_BINARY_DIR}/link-maps/${target}.map")
endfunction()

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

    velmo_write_windows_licence ("${work}/LICENCE.txt")

    # The installer's and the uninstaller's PATH editor (packaging/windows/PathEntry.cpp).
    add_executable (VelmoPathEntry WIN32 "${PROJECT_SOURCE_DIR}/packaging/windows/PathEntry.cpp")
    target_link_options (VelmoPathEntry PRIVATE -municode)
    target_link_libraries (VelmoPathEntry PRIVATE advapi32 user32 shell32)
    set_target_properties (VelmoPathEntry PROPERTIES OUTPUT_NAME velmo-path)
    velmo_set_warnings (VelmoPathEntry)
    velmo_add_version_resource (VelmoPathEntry VFT_APP "${VELMO_COMPANY_NAME} ${VELMO_PRODUCT_NAME} PATH editor for the installer" velmo-path.exe)
    velmo_write_link_map (VelmoPathEntry)

    # The uninstaller deletes the factory presets by name, and no other file of that folder.
    file (GLOB presets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/presets/*.vstpreset")
    set (deletes "")
    foreach (preset IN LISTS presets)
        get_filename_component (name "${preset}" NAME)
        string (APPEND deletes "    Delete \"\${FACTORY}\\${name}\"\n")
    endforeach()
    file (WRITE "${work}/factory-presets.nsh" "${deletes}")

    # The installer's and uninstaller's icon, which the list of installed programs shows.
    find_program (VELMO_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH)
    find_program (VELMO_CONVERT convert NO_CMAKE_FIND_ROOT_PATH)
    if (NOT VELMO_RSVG_CONVERT OR NOT VELMO_CONVERT)
        message (FATAL_ERROR "The installer's icon needs rsvg-convert and ImageMagick's convert: run scripts/setup.sh")
    endif()
    set (dog "${PROJECT_SOURCE_DIR}/resources/images/source/dog.svg")
    add_custom_command (OUTPUT "${work}/velmo.ico"
        COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.sh" "${dog}" "${work}/velmo.ico"
        DEPENDS "${dog}" "${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.sh"
        COMMENT "Drawing the installer's icon"
        VERBATIM)

    get_target_property (bundle ${plugin_target} JUCE_PLUGIN_ARTEFACT_FILE)
    set (script "${PROJECT_SOURCE_DIR}/packaging/windows/velmo.nsi")
    add_custom_command (OUTPUT "${setup}"
        COMMAND "${VELMO_MAKENSIS}" -V2 "-DPRODUCT=${VELMO_PRODUCT_NAME}" "-DMAKER=${VELMO_COMPANY_NAME}"
                -DVERSION=${PROJECT_VERSION} "-DBUNDLE=${bundle}"
                "-DRENDERER=$<TARGET_FILE:${renderer_target}>" "-DPRESETS=${PROJECT_SOURCE_DIR}/resources/presets"
                "-DPRESET_DELETES=${work}/factory-presets.nsh" "-DLICENCE=${work}/LICENCE.txt" "-DPATH_HELPER=$<TARGET_FILE:VelmoPathEntry>" "-DICON=${work}/velmo.ico"
                "-DOUTFILE=${setup}" "${script}"
        DEPENDS ${plugin_target} ${renderer_target} VelmoPathEntry "${script}" ${presets} "${work}/LICENCE.txt" "${work}/velmo.ico"
        COMMENT "Making the installer ${setup}"
        VERBATIM)
    add_custom_target (VelmoWindowsInstaller ALL DEPENDS "${setup}")
endfunction()

# The libraries linked statically into the Windows files, as "name|source package|copyright file"
# rows: the sources scripts/windows-libraries.sh builds (with their own copyright files), and
# Debian's MinGW packages. The licence quotes each copyright file whole, headed by the name and
# the source package's version; tests/windows/licence-check.sh checks the link maps against it.
function (velmo_windows_linked_libraries out)
    set (built "${VELMO_WINDOWS_LIBRARIES}/share/licences")
    set (${out}
        "libpng|libpng1.6|${built}/libpng1.6.copyright"
        "libjpeg (libjpeg-turbo)|libjpeg-turbo|${built}/libjpeg-turbo.copyright"
        "libFLAC (in velmo-render.exe)|flac|${built}/flac.copyright"
        "zlib|libz-mingw-w64|/usr/share/doc/libz-mingw-w64-dev/copyright"
        "the MinGW-w64 runtime and winpthreads|mingw-w64|/usr/share/doc/mingw-w64-x86-64-dev/copyright"
        "the GCC runtime, libgcc and libstdc++ (GCC Runtime Library Exception)|gcc-mingw-w64|/usr/share/doc/gcc-mingw-w64-base/copyright"
        PARENT_SCOPE)
endfunction()

# The version of a source package: from the list of what scripts/windows-libraries.sh built, or
# from the Debian package installed here.
function (velmo_source_version source out)
    file (STRINGS "${VELMO_WINDOWS_LIBRARIES}/.complete" built REGEX "^${source}=")
    if (built)
        string (REGEX REPLACE "^[^=]*=" "" version "${built}")
    else()
        execute_process (COMMAND dpkg-query -W -f "\${source:Package} \${source:Version}\n"
                         OUTPUT_VARIABLE packages COMMAND_ERROR_IS_FATAL ANY)
        string (REGEX MATCH "(^|\n)${source} ([^\n]+)" found "${packages}")
        set (version "${CMAKE_MATCH_2}")
    endif()
    if (NOT version)
        message (FATAL_ERROR "No version known for the source package ${source}")
    endif()
    set (${out} "${version}" PARENT_SCOPE)
endfunction()

# LICENCE.txt, which the installer shows and installs: what the Windows files contain and no more
# (no LV2 here): Velmo's own notice, the GPL and the typefaces' licence in full, then every
# statically linked library's copyright file. CR LF, for Notepad and the installer's page.
function (velmo_write_windows_licence file)
    velmo_windows_linked_libraries (libraries)
    set (names "")
    set (quoted "")
    foreach (row IN LISTS libraries)
        string (REPLACE "|" ";" row "${row}")
        list (GET row 0 name)
        list (GET row 1 source)
        list (GET row 2 copyright_file)
        velmo_source_version (${source} version)
        file (READ "${copyright_file}" text)
        string (APPEND names "  ${name}\n")
        string (APPEND quoted "\n====================================================================\n"
                              "${name}: Debian's source package ${source} ${version}, its copyright file\n"
                              "====================================================================\n\n${text}")
        set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${copyright_file}")
    endforeach()
    file (READ "${PROJECT_SOURCE_DIR}/packaging/windows/copyright.txt" head)
    string (REPLACE "@libraries@" "${names}" head "${head}")
    file (READ /usr/share/common-licenses/GPL-3 gpl)
    file (READ "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-ChakraPetch.txt" ofl)
    set (rule "\n====================================================================\n")
    set (text "${head}${rule}GNU General Public License version 3${rule}\n${gpl}${rule}SIL Open Font License 1.1${rule}\n${ofl}${quoted}")
    string (REPLACE "\r\n" "\n" text "${text}")
    string (REPLACE "\n" "\r\n" text "${text}")
    file (WRITE "${file}.new" "${text}")
    file (COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
    file (REMOVE "${file}.new")
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/windows/copyright.txt")
endfunction()

# What Explorer, hosts and the licence test read from the Windows files: version resources on
# the plug-in and the renderer, the renderer's manifest, and the link maps.
function (velmo_describe_windows_files plugin_target renderer_target)
    velmo_add_version_resource (${plugin_target} VFT_DLL "${VELMO_COMPANY_NAME} ${VELMO_PRODUCT_NAME} VST3 plug-in" Velmo.vst3)
    velmo_add_version_resource (${renderer_target} VFT_APP "${VELMO_COMPANY_NAME} ${VELMO_PRODUCT_NAME} offline renderer" velmo-render.exe
                                MANIFEST "${PROJECT_SOURCE_DIR}/packaging/windows/velmo-render.manifest.in")
    velmo_write_link_map (${plugin_target})
    velmo_write_link_map (${renderer_target})
endfunction()
