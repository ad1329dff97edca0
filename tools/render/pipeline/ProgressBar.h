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

/** The progress of a batch on one line of stderr: files done of the total and an overall bar;
    silent when not a terminal. clear() takes the line away before a report is printed. */
class BatchProgressBar
{
public:
    BatchProgressBar (bool enabled, int files);
    ~BatchProgressBar();

    void update (int filesDone, double overallFraction);
    void clear();

private:
    bool enabled;
    int files;
    bool drawn = false;
};
