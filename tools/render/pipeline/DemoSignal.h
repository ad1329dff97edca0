#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A few seconds of stereo with obvious resonances: a harmonic tone over soft noise, two
    narrow ringing peaks (2.5 and 4.2 kHz) and a whistle sweeping from 3 to 7 kHz.
*/
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds);
