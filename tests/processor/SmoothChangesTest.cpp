// Changes a user or an automation lane makes while audio plays must not click: the trim ramps
// across the block in which it changed, and delta glides as bypass does.
#include "ProcessorFixture.h"

#include <cmath>
#include <functional>

namespace
{
constexpr float rate = 48000.0f;
// Not a divisor of the block: the tone is at a different phase at every block boundary.
constexpr float omega = 2.0f * juce::MathConstants<float>::pi * 997.0f / rate;

/** A tone of the given amplitude through the processor in 512-sample blocks; change(block) runs before each. */
std::vector<float> playTone (HostedProcessor& host, float amplitude, const std::function<void (int)>& change)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int b = 0; b < 200; ++b)
    {
        change (b);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                block.setSample (ch, i, amplitude * std::sin (omega * static_cast<float> (b * 512 + i)));
        host.processor.processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
    }
    return output;
}

float largestStep (const std::vector<float>& output)
{
    float largest = 0.0f;
    for (size_t i = 2049; i < output.size(); ++i)
        largest = std::max (largest, std::abs (output[i] - output[i - 1]));
    return largest;
}

/** The largest step a tone of this amplitude makes by itself. */
float toneStep (float amplitude) { return amplitude * 2.0f * std::sin (omega / 2.0f); }

TEST (SmoothChanges, TrimStepOf12DbRampsAcrossTheBlock)
{
    for (const auto& [fromDb, toDb] : { std::pair { 0.0f, 12.0f }, std::pair { 12.0f, 0.0f }, std::pair { 0.0f, -24.0f } })
    {
        const float from = fromDb, to = toDb; // plain copies: a lambda below takes one
        HostedProcessor host;
        host.prepare (rate);
        host.set (ParamIDs::depth, 0.0f); // the output is the tone, delayed
        host.set (ParamIDs::trim, from);
        const auto output = playTone (host, 0.2f, [&] (int block) {
            if (block == 100)
                host.set (ParamIDs::trim, to);
        });
        const float loudest = 0.2f * juce::Decibels::decibelsToGain (std::max (from, to));
        // The tone's own step at its louder level, and what a ramp over 512 samples adds.
        const float allowed = toneStep (loudest) + loudest / 512.0f + 1e-4f;
        EXPECT_LT (largestStep (output), allowed) << from << " -> " << to << " dB";
        EXPECT_NEAR (output.back(), 0.2f * juce::Decibels::decibelsToGain (to) * std::sin (omega * static_cast<float> (200 * 512 - 1 - 2048)), 1e-4f)
            << "the trim arrives within the block";
    }
}

TEST (SmoothChanges, DeltaTogglesWithAGlide)
{
    HostedProcessor host;
    host.prepare (rate);
    host.set (ParamIDs::depth, 0.0f); // nothing is removed: delta goes from the tone to silence
    const auto output = playTone (host, 0.5f, [&] (int block) {
        if (block % 40 == 20)
            host.set (ParamIDs::delta, block % 80 == 20 ? 1.0f : 0.0f);
    });
    // The tone's own step, and what a 20 ms glide adds per sample between it and silence.
    EXPECT_LT (largestStep (output), toneStep (0.5f) + 0.5f * (1.0f - std::exp (-1.0f / (0.02f * rate))) + 1e-4f);
    float loudestWhileOn = 0.0f;
    for (size_t i = 40 * 512; i < 50 * 512; ++i)
        loudestWhileOn = std::max (loudestWhileOn, std::abs (output[i]));
    EXPECT_LT (loudestWhileOn, 1e-5f) << "delta arrives at silence";
}
} // namespace
