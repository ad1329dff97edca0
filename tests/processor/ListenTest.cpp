/*
 * Renders the same second of sound three times through one processor: plainly, with the delta
 * parameter on, and with a listen node held for part of the run. The held stretch is compared with
 * the delta render by level at two frequencies, and the stretches before and after it with the
 * plain render sample by sample. A host listener and two saved states show that holding the node
 * leaves no trace outside the audio.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// 94 blocks of 512 are 48128 samples, just over a second at 48 kHz.
constexpr int numBlocks = 94; // a second

/** Counts what the host would hear of the processor: parameter changes and their gestures. */
struct HostListener : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++changes; }
};

/** Two whistles over noise: 1 kHz inside Band 2 as it is set below, 6 kHz far outside it. */
float sampleAt (int t, int channel)
{
    // Built once from a fixed seed and indexed by time, so every render gets identical input; the
    // exact comparisons depend on it. Valid for t below blockSize * numBlocks.
    static const std::vector<float> noise = [] {
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> dist (-0.1f, 0.1f);
        std::vector<float> n (2 * blockSize * numBlocks);
        for (auto& x : n)
            x = dist (rng);
        return n;
    }();
    const double phase = 6.283185307179586 * t / rate;
    return noise[static_cast<size_t> (2 * t + channel)] + 0.3f * static_cast<float> (std::sin (1000.0 * phase))
           + 0.2f * static_cast<float> (std::sin (6000.0 * phase));
}

struct Listen : ProcessorFixture
{
    Listen()
    {
        set (ParamIDs::depth, 80.0f);
        set (ParamIDs::shape2Freq, 1000.0f);
        set (ParamIDs::shape2Width, 0.5f);
    }

    /** The left channel of a second, calling duringBlock (index) before each block. */
    std::vector<float> render (const std::function<void (int)>& duringBlock = [] (int) {})
    {
        // Preparing again starts each render afresh, which the sample-exact comparisons between
        // renders rely on.
        prepare (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int block = 0; block < numBlocks; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, sampleAt (block * blockSize + i, ch));
            // Called before the block is processed, so a change made at block 30 can act from
            // sample 15360 on.
            duringBlock (block);
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return out;
    }

    // One DFT bin under a Hann window, which keeps the other whistle from leaking in. The sum is
    // not normalised, so compare only levels taken over equal lengths; the tiny constant makes
    // silence -300 dB instead of minus infinity.
    static double levelAtDb (const std::vector<float>& x, size_t start, size_t length, double hz)
    {
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < length; ++n)
        {
            const double w = 0.5 - 0.5 * std::cos (6.283185307179586 * static_cast<double> (n) / static_cast<double> (length));
            const double phase = 6.283185307179586 * hz * static_cast<double> (n) / rate;
            re += w * x[start + n] * std::cos (phase);
            im -= w * x[start + n] * std::sin (phase);
        }
        return 10.0 * std::log10 (re * re + im * im + 1e-30);
    }
};

TEST_F (Listen, HoldingANodePlaysItsRegionsDeltaAndReleasingRestoresTheOutputUnsaved)
{
    const auto normal = render();
    set (ParamIDs::delta, 1.0f);
    const auto delta = render();
    set (ParamIDs::delta, 0.0f);

    juce::MemoryBlock stateBefore, stateHeld;
    processor.getStateInformation (stateBefore);
    // Added after the delta parameter is back at 0, so the test's own changes are not counted.
    HostListener host;
    processor.addListener (&host);
    // Held from block 30 to block 60 (0.33 s), then released for the last 0.36 s.
    const auto heard = render ([this, &stateHeld] (int block) {
        if (block == 30)
            processor.setListenNode (depth_curve::band2);
        // Saved while the node is held, ten blocks in, to be compared with the state from before.
        if (block == 40)
            processor.getStateInformation (stateHeld);
        if (block == 60)
            processor.clearListenNode();
    });
    processor.removeListener (&host);

    // Samples 20480 to 28672: they start 107 ms after the node is pressed and end before its
    // release at 30720.
    const size_t heldFrom = 40 * blockSize, span = 8192;
    EXPECT_NEAR (levelAtDb (heard, heldFrom, span, 1000.0), levelAtDb (delta, heldFrom, span, 1000.0), 0.5);
    EXPECT_LT (levelAtDb (heard, heldFrom, span, 6000.0), levelAtDb (delta, heldFrom, span, 6000.0) - 40.0);

    for (size_t t = 0; t < 30 * blockSize; ++t)
        ASSERT_EQ (heard[t], normal[t]) << t;
    // Checked from sample 42720, 250 ms after the release, to the end.
    for (size_t t = 60 * blockSize + 12000; t < heard.size(); ++t) // the 20 ms glide has landed
        ASSERT_EQ (heard[t], normal[t]) << t;

    EXPECT_EQ (host.changes, 0) << "listening is no parameter";
    EXPECT_EQ (stateHeld, stateBefore) << "listening is never saved";
    EXPECT_EQ (processor.getListenNode(), ResonanceSuppressor::noListenNode);
}
} // namespace
