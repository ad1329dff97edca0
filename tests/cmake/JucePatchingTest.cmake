# Drives cmake/JucePatching.cmake against a small tree of its own, each case in a child
# `cmake -P` (a fatal error ends the process that raises it):
#   cmake -DVELMO_CMAKE_DIR=<repo>/cmake -DWORK_DIR=<scratch> -P JucePatchingTest.cmake
cmake_minimum_required (VERSION 3.21)
list (APPEND CMAKE_MODULE_PATH "${VELMO_CMAKE_DIR}")

if (DEFINED CASE)
    include (JucePatching)
    if (CASE STREQUAL "patch")
        velmo_patch_juce_copy ("${WORK_DIR}/modules" "${WORK_DIR}/patched" "${PATCH}")
    elseif (CASE STREQUAL "find")
        velmo_find_installed_juce (7.0.5 config_dir "${WORK_DIR}/cmake-root")
        message (STATUS "found ${config_dir}")
    endif()
    return()
endif()

set (failures 0)
function (expect case_name expected_result expected_output)
    execute_process (COMMAND "${CMAKE_COMMAND}" -DVELMO_CMAKE_DIR=${VELMO_CMAKE_DIR} -DWORK_DIR=${WORK_DIR}
                             -DCASE=${CASE_KIND} -DPATCH=${PATCH_FILE} -P "${CMAKE_CURRENT_LIST_FILE}"
                     RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set (said "${out}${err}")
    string (REGEX REPLACE "[ \n]+" " " said_flat "${said}")
    if ((expected_result STREQUAL "fails") EQUAL (result EQUAL 0))
        message (SEND_ERROR "${case_name}: expected the call to ${expected_result}, it exited ${result}:\n${said}")
    elseif (NOT said_flat MATCHES "${expected_output}")
        message (SEND_ERROR "${case_name}: expected output matching '${expected_output}', got:\n${said}")
    else()
        message (STATUS "ok: ${case_name}")
    endif()
endfunction()

# A module file, and two patches to it: one written against it exactly, and one whose leading
# context line differs from the file (plain `patch` applies it "with fuzz 1").
file (REMOVE_RECURSE "${WORK_DIR}")
set (module_text "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\n")
file (WRITE "${WORK_DIR}/modules/juce_core/a.h" "${module_text}")
set (hunk "@@ -2,6 +2,7 @@\n")
file (WRITE "${WORK_DIR}/exact.patch"
      "--- a/juce_core/a.h\n+++ b/juce_core/a.h\n${hunk} line 2\n line 3\n line 4\n+added\n line 5\n line 6\n line 7\n")
file (WRITE "${WORK_DIR}/fuzzy.patch"
      "--- a/juce_core/a.h\n+++ b/juce_core/a.h\n${hunk} line two\n line 3\n line 4\n+added\n line 5\n line 6\n line 7\n")

find_program (PATCH_TOOL patch REQUIRED)
file (COPY "${WORK_DIR}/modules/" DESTINATION "${WORK_DIR}/plain")
execute_process (COMMAND "${PATCH_TOOL}" -p1 --dry-run --input "${WORK_DIR}/fuzzy.patch"
                 WORKING_DIRECTORY "${WORK_DIR}/plain" RESULT_VARIABLE plain_result OUTPUT_VARIABLE plain_out)
if (NOT plain_result EQUAL 0 OR NOT plain_out MATCHES "fuzz")
    message (SEND_ERROR "the fuzzy patch should apply with fuzz under patch's defaults:\n${plain_out}")
endif()

set (CASE_KIND patch)
set (PATCH_FILE "${WORK_DIR}/exact.patch")
expect ("an exact patch applies" succeeds "")
file (READ "${WORK_DIR}/patched/juce_core/a.h" patched)
if (NOT patched MATCHES "line 4\nadded\nline 5")
    message (SEND_ERROR "the exact patch did not reach the copy:\n${patched}")
endif()
file (READ "${WORK_DIR}/modules/juce_core/a.h" original)
if (NOT original STREQUAL module_text)
    message (SEND_ERROR "the installed modules were changed")
endif()

set (PATCH_FILE "${WORK_DIR}/fuzzy.patch")
expect ("a patch with a changed context line is refused" fails "fuzzy\\.patch does not apply to this JUCE")
if (EXISTS "${WORK_DIR}/patched")
    message (SEND_ERROR "a half-patched copy was left behind")
endif()

set (CASE_KIND find)
file (WRITE "${WORK_DIR}/cmake-root/JUCE-7.0.9/JUCEConfig.cmake" "")
expect ("another version is named" fails "Found JUCE 7\\.0\\.9, but the patches in cmake/patches were written for JUCE 7\\.0\\.5")
file (REMOVE_RECURSE "${WORK_DIR}/cmake-root")
file (MAKE_DIRECTORY "${WORK_DIR}/cmake-root")
expect ("none at all is not installed" fails "JUCE 7\\.0\\.5 is not installed")
file (WRITE "${WORK_DIR}/cmake-root/JUCE-7.0.5/JUCEConfig.cmake" "")
expect ("the version the patches were written for is found" succeeds "found .*/JUCE-7\\.0\\.5")
