#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace velmo_host_check
{
/**
    Opens the plug-in's window in a desktop window of the host's, with audio playing through the
    plug-in on a thread of its own, then follows commands read from standard input, one per line,
    and answers each with one line on standard output once it is done:

      click X Y    a left click at (X, Y) in the window   -> "clicked"
      wait MS      runs the message loop MS milliseconds -> "waited"
      reopen N     closes and opens the window N times   -> "reopened"
      quit         closes the window, stops the audio    -> "closed"

    The first line out, once the window has been up for a while, is "open X Y W H": where the
    plug-in's window is on the screen. Returns false if the window could not be opened.
*/
bool runWindowSession (juce::AudioPluginInstance& plugin, const std::function<void (int)>& runMessageLoopFor);
} // namespace velmo_host_check
