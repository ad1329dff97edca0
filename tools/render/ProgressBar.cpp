#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

ProgressBar::ProgressBar (bool wanted, juce::String name)
    : enabled (wanted && ::isatty (STDERR_FILENO) != 0), label (std::move (name))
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
    if (drawnOnce && now - lastDrawn < 100.0 && fraction < 1.0)
        return;
    lastDrawn = now;
    draw (fraction, speed);
}

void ProgressBar::draw (double fraction, double speed)
{
    constexpr int cells = 30;
    const int filled = juce::jlimit (0, cells, static_cast<int> (fraction * cells));
    juce::String line;
    line << "\r" << label.substring (0, 28).paddedRight (' ', 28) << " [" << juce::String::repeatedString ("#", filled)
         << juce::String::repeatedString ("-", cells - filled) << "] " << juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3)
         << "%  " << juce::roundToInt (speed) << "x real time ";
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
    drawnOnce = true;
}

BatchProgressBar::BatchProgressBar (bool wanted, int fileCount)
    : enabled (wanted && ::isatty (STDERR_FILENO) != 0), files (fileCount)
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
    constexpr int cells = 30;
    const int filled = juce::jlimit (0, cells, static_cast<int> (overallFraction * cells));
    juce::String line;
    line << "\r" << (juce::String (filesDone) + " of " + juce::String (files) + " files").paddedRight (' ', 28) << " ["
         << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", cells - filled) << "] "
         << juce::String (juce::roundToInt (overallFraction * 100.0)).paddedLeft (' ', 3) << "%  ";
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
    drawn = true;
}

void BatchProgressBar::clear()
{
    if (! enabled || ! drawn)
        return;
    std::fputs ("\r\033[K", stderr);
    std::fflush (stderr);
    drawn = false;
}
