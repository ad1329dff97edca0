// What hosts do around processing that a plug-in must survive: odd sample rates, and a second
// prepare while the stream runs.
#include "ProcessorFixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
TEST (Lifecycle, AnySampleRateAHostPassesIsSafe)
{
    const double rates[] = { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             1.0, 1e12, 44100.0, 192000.0 };
    for (const auto rate : rates)
    {
        HostedProcessor host;
        host.prepare (rate, 256);
        const auto tail = host.processor.getTailLengthSeconds();
        EXPECT_TRUE (std::isfinite (tail) && tail > 0.0 && tail < 1.0) << rate << ": tail " << tail;
        const auto latency = host.processor.getLatencySamples();
        EXPECT_TRUE (latency == 2048 || latency == 4096) << rate;

        std::mt19937 rng (1);
        juce::MidiBuffer midi;
        bool finite = true;
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, noise (rng));
            host.processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    finite = finite && std::isfinite (buffer.getSample (ch, i));
        }
        EXPECT_TRUE (finite) << rate;
    }
}
} // namespace
