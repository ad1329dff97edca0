#pragma once

#include "pipeline/OfflineRenderer.h"

/**
    Draws what a render did, in the plug-in's colours: the input and output long-term spectra
    over 20 Hz to 20 kHz, and a time x frequency map of the reduction the engine applied.
    Returns an empty string, or why the picture could not be written.
*/
juce::String drawReportPlot (const RenderResult& result, const juce::File& pngFile);
