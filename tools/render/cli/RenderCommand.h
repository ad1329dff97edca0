#pragma once

#include <juce_core/juce_core.h>

/** Everything velmo-render does for a command line; returns the exit status. */
int runRenderCommand (const juce::StringArray& args);
