#pragma once

#include "settings/ParameterTable.h"

#include <juce_core/juce_core.h>

/** The parameter IDs from the parameter table, as the framework's strings (ParamIDs::lowFocus),
    shared by the processor, the editor and the tools. */
namespace ParamIDs
{
#define VELMO_PARAM_ID(field, id, ...) inline const juce::String id { #id };
VELMO_PARAMETERS (VELMO_PARAM_ID, VELMO_PARAM_ID, VELMO_PARAM_ID)
#undef VELMO_PARAM_ID
} // namespace ParamIDs
