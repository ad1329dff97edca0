/*
 * Draws progress on one stderr line that is overwritten in place, for a single render or a batch.
 * Both classes settle in the constructor whether they draw at all, then draw through drawLine(). A
 * flag saying a line is on screen tells the destructor whether to end it with a newline.
 */
#include "pipeline/ProgressBar.h"

#include "platform/FileSystem.h"

#include <cstdio>

namespace
{
bool stderrIsTerminal()
{
    return file_system::standardErrorIsTerminal();
}

/** Rewrites the current line of stderr: a label, a 30-cell bar and the percentage, then extra. */
void drawLine (const juce::String& label, double fraction, const juce::String& extra)
{
    constexpr int cells = 30;
    // Truncated, so 0.99 gives 29.7 and fills 29 cells; the clamp keeps both repeat counts from
    // going negative.
    const int filled = juce::jlimit (0, cells, static_cast<int> (fraction * cells));
    juce::String line;
    line << "\r" << label.substring (0, 28).paddedRight (' ', 28) << " [" << juce::String::repeatedString ("#", filled)
         << juce::String::repeatedString ("-", cells - filled) << "] " << juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3)
         << "%  " << extra;
    std::fputs (native_name::toBytes (line).c_str(), stderr);
    std::fflush (stderr);
}
} // namespace

ProgressBar::ProgressBar (bool wanted, juce::String name)
    : enabled (wanted && stderrIsTerminal()), label (std::move (name))
{
}

ProgressBar::~ProgressBar()
{
    if (enabled && drawnOnce)
        std::fputs ("\n", stderr);
}

void ProgressBar::update (double fraction, double speed)
{
    if (! enabled)
        return;
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The first update and any at 1.0 or above skip the wait, so a quick finish still shows 100%.
    if (drawnOnce && now - lastDrawn < 100.0 && fraction < 1.0)
        return;
    lastDrawn = now;
    draw (fraction, speed);
}

void ProgressBar::draw (double fraction, double speed)
{
    // The trailing space covers the leftover character when the speed loses a digit, as from 100x
    // to 99x.
    drawLine (label, fraction, juce::String (juce::roundToInt (speed)) + "x real time ");
    drawnOnce = true;
}

BatchProgressBar::BatchProgressBar (bool wanted, int fileCount)
    : enabled (wanted && stderrIsTerminal()), files (fileCount)
{
}

BatchProgressBar::~BatchProgressBar()
{
    if (enabled && drawn)
        std::fputs ("\n", stderr);
}

void BatchProgressBar::update (int filesDone, double overallFraction)
{
    if (! enabled)
        return;
    drawLine (juce::String (filesDone) + " of " + juce::String (files) + " files", overallFraction, {});
    drawn = true;
}

void BatchProgressBar::clear()
{
    if (! enabled || ! drawn)
        return;
    std::fputs (file_system::eraseLine(), stderr);
    std::fflush (stderr);
    // The destructor now adds no newline unless a later update draws again.
    drawn = false;
}
