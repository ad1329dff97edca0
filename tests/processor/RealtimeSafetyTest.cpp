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

    // Live among the parameters changed in turn, and held on (the live filters running throughout).
    for (const bool liveHeld : { false, true })
    for (const int channels : { 2, 1 })
    {
        prepare (channels == 1 ? 44100.0 : 96000.0, 8192, channels);
        if (liveHeld)
            parameter ("live").setValueNotifyingHost (1.0f);
        std::mt19937 rng (static_cast<unsigned> (channels));
        auto storage = noiseBuffer (channels, 8192, rng);
        juce::MidiBuffer midi;

        std::int64_t allocations = 0;
        for (int block = 0; block < (liveHeld ? 500 : 2000); ++block)
        {
            // Parameter changes arrive from other threads in a host; here between blocks, every
            // third block, each parameter in turn.
            if (block % 3 == 0)
            {
                const auto& changed = parameterTable[static_cast<size_t> (block / 3) % numParameters];
                if (! (liveHeld && juce::String (changed.id) == "live"))
                    parameter (changed.id).setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            }

            const int n = std::uniform_int_distribution<int> (0, 8192) (rng);
            juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), channels, n);
            allocation_counter::Scope counting;
            processor.processBlock (view, midi);
            allocations += counting.allocations();
        }
        EXPECT_EQ (allocations, 0) << channels << " channel(s)" << (liveHeld ? ", Live" : "");
    }
}
} // namespace
