# How the framework copy is found and patched; PatchedJuce.cmake uses these, and a test drives
# them with `cmake -P` against a small tree of its own.

# Sets OUT_DIR to the config folder of JUCE VERSION among the ROOTS (folders holding JUCE-*
# config folders). Another installed version is named, not called "not installed".
function (velmo_find_installed_juce version out_dir)
    set (candidates "")
    foreach (root IN LISTS ARGN)
        list (APPEND candidates "${root}/JUCE-${version}")
    endforeach()
    find_path (_velmo_juce_config_dir JUCEConfig.cmake PATHS ${candidates} NO_DEFAULT_PATH NO_CACHE
               NO_CMAKE_FIND_ROOT_PATH) # a cross build reads the package installed for this machine
    if (NOT _velmo_juce_config_dir)
        set (others "")
        foreach (root IN LISTS ARGN)
            file (GLOB found LIST_DIRECTORIES true "${root}/JUCE-*")
            list (APPEND others ${found})
        endforeach()
        if (others)
            list (TRANSFORM others REPLACE ".*/JUCE-" "")
            list (REMOVE_DUPLICATES others)
            list (JOIN others ", " others)
            message (FATAL_ERROR "Found JUCE ${others}, but the patches in cmake/patches were written for "
                                 "JUCE ${version}: install ${version} (scripts/setup.sh) or port the patches")
        endif()
        message (FATAL_ERROR "JUCE ${version} is not installed: run scripts/setup.sh")
    endif()
    set (${out_dir} "${_velmo_juce_config_dir}" PARENT_SCOPE)
endfunction()

# Copies the MODULES folder to DESTINATION and applies each patch of ARGN to the copy. Every
# context line must match as it stands (no fuzz): a changed framework fails here, by name,
# instead of building with a patch that landed somewhere else.
function (velmo_patch_juce_copy modules destination)
    file (REMOVE_RECURSE "${destination}")
    file (COPY "${modules}/" DESTINATION "${destination}")
    find_program (VELMO_PATCH_TOOL patch REQUIRED)
    foreach (patch_file IN LISTS ARGN)
        execute_process (COMMAND "${VELMO_PATCH_TOOL}" -p1 --forward --batch --fuzz=0 --input "${patch_file}"
                         WORKING_DIRECTORY "${destination}"
                         RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if (NOT result EQUAL 0)
            file (REMOVE_RECURSE "${destination}")
            message (FATAL_ERROR "${patch_file} does not apply to this JUCE: every context line must match "
                                 "exactly. Bring the patch up to date, or drop it if the framework fixed "
                                 "its fault.\n${out}${err}")
        endif()
    endforeach()
endfunction()
