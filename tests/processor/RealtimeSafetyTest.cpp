#include "AllocationCounter.h"
#include "NoiseBuffer.h"
#include "ProcessorFixture.h"

#include <random>

namespace
{
TEST_F (ProcessorFixture, ProcessBlockNeverAllocates)
{
    if (! allocation_counter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";

    // Live among the parameters changed in turn, and held on (the live filters running throughout);
    // the key's bus off or fed.
    struct Case
    {
        int channels, keyChannels;
        bool liveHeld;
    };
    for (const auto c : { Case { 2, 0, false }, Case { 1, 0, false }, Case { 2, 2, false }, Case { 2, 1, false },
                          Case { 1, 2, false }, Case { 2, 0, true }, Case { 1, 0, true }, Case { 2, 2, true } })
    {
        const double rate = c.channels == 1 ? 44100.0 : 96000.0;
        ASSERT_TRUE (processor.setBusesLayout (busesLayout (channelSetOf (c.channels), channelSetOf (c.channels), channelSetOf (c.keyChannels))));
        processor.setRateAndBufferSizeDetails (rate, 8192);
        processor.prepareToPlay (rate, 8192);
        parameter ("live").setValueNotifyingHost (c.liveHeld ? 1.0f : 0.0f);
        const int channels = c.channels + c.keyChannels; // the key's channels after the main bus's
        std::mt19937 rng (static_cast<unsigned> (channels * 3 + c.keyChannels));
        auto storage = noiseBuffer (channels, 8192, rng);
        juce::MidiBuffer midi;

        std::int64_t allocations = 0;
        for (int block = 0; block < (c.liveHeld ? 500 : 2000); ++block)
        {
            // Parameter changes arrive from other threads in a host; here between blocks, every
            // third block, each parameter in turn.
            if (block % 3 == 0)
            {
                const auto& changed = parameterTable[static_cast<size_t> (block / 3) % numParameters];
                if (! (c.liveHeld && juce::String (changed.id) == "live"))
                    parameter (changed.id).setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            }

            const int n = std::uniform_int_distribution<int> (0, 8192) (rng);
            juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), channels, n);
            allocation_counter::Scope counting;
            processor.processBlock (view, midi);
            allocations += counting.allocations();
        }
        EXPECT_EQ (allocations, 0) << c.channels << " channel(s), key of " << c.keyChannels << (c.liveHeld ? ", Live" : "");
    }
}
} // namespace
