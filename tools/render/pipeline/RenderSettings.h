#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

struct FactoryPreset;

/** One change to the plug-in's settings, applied in command-line order. */
struct SettingChange
{
    const FactoryPreset* factoryPreset = nullptr; // a factory preset to apply, or
    juce::File preset; // a preset file to load, or
    juce::String parameterId; // a parameter to set
    float value = 0.0f; // in the parameter's own units

    bool isPresetFile() const { return factoryPreset == nullptr && parameterId.isEmpty(); }
};

/** What a render takes from the run that asked for it: the plug-in's settings and how the
    output's samples are made. (Where the files are and what is reported stay with the caller.) */
struct RenderSettings
{
    std::vector<SettingChange> changes;
    int blockSize = 512;
    bool floatOutput = false;
    bool dither = false; // TPDF dither before integer output
    bool allowShort = false; // render the readable part of an input that ends early
    std::optional<juce::File> key; // fed to the plug-in's sidechain input, for every input
};
