# Builds against a patched copy of the installed JUCE modules in the build tree.
#
# The installed package is found as usual; its modules are copied into the build tree,
# our patches from cmake/patches are applied to the copy, and a copy of the package's
# config that points at the patched modules is what find_package loads. Nothing of the
# framework's source is kept in the repository.

find_path (VELMO_INSTALLED_JUCE_CONFIG_DIR JUCEConfig.cmake
    PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5" /usr/lib/cmake/JUCE-7.0.5
    NO_DEFAULT_PATH)
if (NOT VELMO_INSTALLED_JUCE_CONFIG_DIR)
    message (FATAL_ERROR "JUCE 7.0.5 is not installed: run scripts/setup.sh")
endif()

file (READ "${VELMO_INSTALLED_JUCE_CONFIG_DIR}/JUCEConfig.cmake" _juce_config)
string (REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" _found "${_juce_config}")
set (_installed_modules "${CMAKE_MATCH_1}")
if (NOT IS_DIRECTORY "${_installed_modules}")
    message (FATAL_ERROR "Could not find the installed JUCE modules")
endif()

set (_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
file (GLOB _patches "${CMAKE_CURRENT_LIST_DIR}/patches/*.patch")
list (SORT _patches)

# Redo the copy only when a patch changed.
set (_fingerprint "")
foreach (_patch IN LISTS _patches)
    file (SHA256 "${_patch}" _hash)
    string (APPEND _fingerprint "${_hash};")
endforeach()
set (_stamp "${_patched_root}/patches.stamp")
set (_previous "")
if (EXISTS "${_stamp}")
    file (READ "${_stamp}" _previous)
endif()

if (NOT _previous STREQUAL _fingerprint)
    message (STATUS "Copying and patching the JUCE modules into ${_patched_root}")
    file (REMOVE_RECURSE "${_patched_root}")
    file (COPY "${_installed_modules}/" DESTINATION "${_patched_root}/modules")
    find_program (VELMO_PATCH_TOOL patch REQUIRED)
    foreach (_patch IN LISTS _patches)
        execute_process (COMMAND "${VELMO_PATCH_TOOL}" -p1 --forward --input "${_patch}"
                         WORKING_DIRECTORY "${_patched_root}/modules"
                         RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
        if (NOT _result EQUAL 0)
            message (FATAL_ERROR "Applying ${_patch} to JUCE failed:\n${_out}${_err}")
        endif()
    endforeach()
    file (WRITE "${_stamp}" "${_fingerprint}")
endif()

file (GLOB _config_files "${VELMO_INSTALLED_JUCE_CONFIG_DIR}/*")
file (COPY ${_config_files} DESTINATION "${_patched_root}/cmake")
string (REPLACE "${_installed_modules}" "${_patched_root}/modules" _juce_config "${_juce_config}")
file (WRITE "${_patched_root}/cmake/JUCEConfig.cmake" "${_juce_config}")

find_package (JUCE 7.0.5 CONFIG REQUIRED PATHS "${_patched_root}/cmake" NO_DEFAULT_PATH)
set (VELMO_JUCE_MODULES_DIR "${_patched_root}/modules")
