#pragma once

#include <juce_core/juce_core.h>

/** A one-line progress bar on stderr, redrawn at most ten times a second; silent when not a terminal. */
class ProgressBar
{
public:
    ProgressBar (bool enabled, juce::String label);
    ~ProgressBar();

    void update (double fraction, double speed);

private:
    void draw (double fraction, double speed);

    bool enabled;
    juce::String label;
    double lastDrawn = 0.0;
    bool drawnOnce = false;
};
