#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

/** Plays a tone ringing at 2.5 kHz in a little noise through a plug-in, stereo, 512 samples at a
    time at about real time, on a thread of its own, for as long as it exists: the audio a window
    shows while a host plays. */
class LiveAudio
{
public:
    explicit LiveAudio (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { play(); }) {}

    ~LiveAudio()
    {
        running = false;
        thread.join();
    }

private:
    void play()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (11);
        double phase = 0.0;
        while (running.load())
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto ring = 0.4f * static_cast<float> (std::sin (phase));
                phase += 2.0 * juce::MathConstants<double>::pi * 2500.0 / 48000.0;
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, ring + 0.1f * (random.nextFloat() - 0.5f));
            }
            plugin.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::thread thread;
};
