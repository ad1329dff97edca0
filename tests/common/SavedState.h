#pragma once

#include "OstrellVelmoProcessor.h"

#include <utility>
#include <vector>

/** The state block the plug-in hands a host, for these settings in their own units. */
inline juce::MemoryBlock savedState (const std::vector<std::pair<const char*, float>>& settings)
{
    OstrellVelmoProcessor processor;
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
