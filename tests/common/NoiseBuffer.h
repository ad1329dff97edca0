#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

/** Full-scale white noise, the same for the same seed. */
inline juce::AudioBuffer<float> noiseBuffer (int channels, int length, std::mt19937& rng)
{
    juce::AudioBuffer<float> buffer (channels, length);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, sample (rng));
    return buffer;
}
