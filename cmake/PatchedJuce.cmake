# Builds against a patched copy of the installed JUCE modules in the build tree.
#
# The installed package is found as usual; its modules are copied into the build tree,
# our patches from cmake/patches are applied to the copy (those at the top for every platform,
# then those in the folder of the platform built for: linux/, windows/), and a copy of the package's
# config that points at the patched modules is what find_package loads. Nothing of the
# framework's source is kept in the repository.

include (JucePatching)

# The patches are written against one release of the framework.
set (VELMO_JUCE_VERSION 7.0.5)
# A cross build reads the package installed for this machine: the modules are source, and the
# helper program it runs (juceaide) is one of this machine's.
velmo_find_installed_juce (${VELMO_JUCE_VERSION} VELMO_INSTALLED_JUCE_CONFIG_DIR
    "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake" "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake" /usr/lib/cmake)

# The package's Debian revision goes into the stamp below, so an update reaches existing trees.
execute_process (COMMAND dpkg-query -W -f=\${Version} juce-modules-source
                 OUTPUT_VARIABLE _installed_juce_package ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)

file (READ "${VELMO_INSTALLED_JUCE_CONFIG_DIR}/JUCEConfig.cmake" _juce_config)
string (REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" _found "${_juce_config}")
set (_installed_modules "${CMAKE_MATCH_1}")
if (NOT IS_DIRECTORY "${_installed_modules}")
    message (FATAL_ERROR "Could not find the installed JUCE modules")
endif()

set (_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
string (TOLOWER "${CMAKE_SYSTEM_NAME}" _platform)
file (GLOB _patches "${CMAKE_CURRENT_LIST_DIR}/patches/*.patch")
file (GLOB _platform_patches "${CMAKE_CURRENT_LIST_DIR}/patches/${_platform}/*.patch")
list (SORT _patches)
list (SORT _platform_patches)
list (APPEND _patches ${_platform_patches})

# Redo the copy only when a patch or the installed package changed.
set (_fingerprint "juce-modules-source ${_installed_juce_package};")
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
    file (REMOVE "${_stamp}") # a failure below must not leave an old stamp beside a missing copy
    velmo_patch_juce_copy ("${_installed_modules}" "${_patched_root}/modules" ${_patches})
    file (WRITE "${_stamp}" "${_fingerprint}")
endif()

file (GLOB _config_files "${VELMO_INSTALLED_JUCE_CONFIG_DIR}/*")
file (COPY ${_config_files} DESTINATION "${_patched_root}/cmake")
string (REPLACE "${_installed_modules}" "${_patched_root}/modules" _juce_config "${_juce_config}")
file (WRITE "${_patched_root}/cmake/JUCEConfig.cmake" "${_juce_config}")

find_package (JUCE ${VELMO_JUCE_VERSION} CONFIG REQUIRED PATHS "${_patched_root}/cmake" NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
set (VELMO_JUCE_MODULES_DIR "${_patched_root}/modules")
