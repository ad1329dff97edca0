# Velmo's identity, in one place: the plug-in's formats are made with it (source/CMakeLists.txt),
# and every framework layer is compiled with the part of it the framework's modules read, so the
# layers build the same with or without the plug-in's targets (the renderer needs none of them).

set (VELMO_PRODUCT_NAME "Velmo")
set (VELMO_PLUGIN_NAME "OstrelLabs Velmo")
set (VELMO_COMPANY_NAME "OstrelLabs")
set (VELMO_COMPANY_WEBSITE "https://ostrellabs.com")
set (VELMO_MANUFACTURER_CODE "Ostl")
set (VELMO_PLUGIN_CODE "Vlmo")
# The LV2 plug-in's identity; the LV2 host tests look it up by it.
set (VELMO_LV2_URI "https://ostrellabs.com/plugins/velmo")

# The scripts (run.sh, build-deb.sh) and the package take the same identity from the tree they
# work on: product.env, a shell file, and the app's manual page, written from these here. The
# version is the project's (CMakeLists.txt).
file (CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/product.env" @ONLY CONTENT
"# Written by cmake/Product.cmake; read by the scripts with `. BUILD_DIR/product.env`.
VELMO_PRODUCT_NAME='@VELMO_PRODUCT_NAME@'
VELMO_PLUGIN_NAME='@VELMO_PLUGIN_NAME@'
VELMO_COMPANY_NAME='@VELMO_COMPANY_NAME@'
VELMO_COMPANY_WEBSITE='@VELMO_COMPANY_WEBSITE@'
VELMO_VERSION='@PROJECT_VERSION@'
")
configure_file ("${PROJECT_SOURCE_DIR}/packaging/velmo.1.in" "${CMAKE_BINARY_DIR}/packaging/velmo.1" @ONLY)

string (HEX "${VELMO_MANUFACTURER_CODE}" _manufacturer_hex)
string (HEX "${VELMO_PLUGIN_CODE}" _plugin_hex)

# Framework features we never use: no browser, no network, no splash, no compressed formats
# (the renderer adds FLAC in a file of its own). The standalone app joins a JACK graph (or
# PipeWire's JACK interface) as "Velmo"; the framework loads libjack when the app starts, so JACK
# is no dependency.
set (VELMO_FRAMEWORK_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="${VELMO_PRODUCT_NAME}")

# What the framework's modules below the format wrappers read of the plug-in: its name (window
# titles, accessibility), its maker and codes, and which formats and extensions are built (a
# window behaves differently in a standalone app). source/CMakeLists.txt checks that the plug-in's
# own definitions agree with these, so the wrappers and the layers they link see the same headers.
set (_standalone 0)
if ("Standalone" IN_LIST VELMO_FORMATS)
    set (_standalone 1)
endif()
set (VELMO_IDENTITY_DEFINITIONS
    JucePlugin_Name="${VELMO_PLUGIN_NAME}"
    JucePlugin_Manufacturer="${VELMO_COMPANY_NAME}"
    JucePlugin_ManufacturerWebsite="${VELMO_COMPANY_WEBSITE}"
    JucePlugin_ManufacturerCode=0x${_manufacturer_hex}
    JucePlugin_PluginCode=0x${_plugin_hex}
    JucePlugin_VersionString="${PROJECT_VERSION}"
    JucePlugin_IsMidiEffect=0
    JucePlugin_Build_Standalone=${_standalone}
    JucePlugin_Build_AAX=0
    JucePlugin_Build_AU=0
    JucePlugin_Build_Unity=0
    JucePlugin_Enable_ARA=0)

# Fails the configuration if the plug-in target defines any of those macros differently. The
# framework writes the plug-in's definitions with generator expressions over its own properties;
# those are read here as they will be generated.
function (velmo_check_identity_definitions plugin_target identity)
    get_target_property (plugin_definitions ${plugin_target} COMPILE_DEFINITIONS)
    foreach (definition IN LISTS identity)
        string (REGEX MATCH "^[^=]+" name "${definition}")
        foreach (theirs IN LISTS plugin_definitions)
            if (NOT theirs MATCHES "^${name}=")
                continue()
            endif()
            while (theirs MATCHES "\\$<TARGET_PROPERTY:${plugin_target},([A-Z_0-9]+)>")
                get_target_property (value ${plugin_target} ${CMAKE_MATCH_1})
                if (NOT value)
                    set (value "")
                endif()
                string (REPLACE "${CMAKE_MATCH_0}" "${value}" theirs "${theirs}")
            endwhile()
            while (theirs MATCHES "\\$<BOOL:([^<>]*)>")
                set (value 0)
                if (CMAKE_MATCH_1)
                    set (value 1)
                endif()
                string (REPLACE "${CMAKE_MATCH_0}" "${value}" theirs "${theirs}")
            endwhile()
            if (NOT theirs STREQUAL definition)
                message (FATAL_ERROR "${plugin_target} defines ${theirs}, the framework layers ${definition}: "
                                     "cmake/Product.cmake and the plug-in's settings disagree")
            endif()
        endforeach()
    endforeach()
endfunction()
