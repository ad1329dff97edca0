// velmo-render --live: the option's spellings, the report, and a render lined up with its input.
#include "RenderCliFixture.h"

namespace
{
TEST_F (RenderCli, LiveAloneOrWithAValueRendersWithNoLatencyLinedUpWithTheInput)
{
    // The test signal's tone is turned down, and a click shows where the output sits in time.
    auto signal = testSignal (2, 60000);
    for (int ch = 0; ch < 2; ++ch)
        signal.setSample (ch, 30000, 0.95f);
    write (file ("in.wav"), signal);
    const auto input = read (file ("in.wav")).samples;

    const auto standard = run ({ "in.wav", "-o", "standard.wav", "--float", "--json", "standard.json" });
    ASSERT_EQ (standard.exitCode, 0) << standard.output;
    EXPECT_FALSE (standard.output.contains ("live:")) << standard.output;
    const auto standardReport = juce::JSON::parse (file ("standard.json"))["files"][0];
    EXPECT_FALSE (static_cast<bool> (standardReport["live"]));
    EXPECT_EQ (static_cast<int> (standardReport["latencySamples"]), 2048);

    int n = 0;
    const std::vector<juce::StringArray> spellings { { "--live" }, { "--live", "on" }, { "--live=yes" } };
    for (const auto& spelling : spellings)
    {
        const auto name = "live" + juce::String (n++) + ".wav";
        auto args = juce::StringArray { "in.wav", "-o", name, "--float" };
        args.addArray (spelling);
        const auto live = run (args);
        ASSERT_EQ (live.exitCode, 0) << spelling.joinIntoString (" ") << "\n" << live.output;
        EXPECT_TRUE (live.output.contains ("live: latency 0 samples")) << live.output;

        const auto out = read (file (name)).samples;
        ASSERT_EQ (out.getNumSamples(), input.getNumSamples());
        int loudest = 0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, loudest)))
                loudest = i;
        EXPECT_EQ (loudest, 30000) << spelling.joinIntoString (" ") << ": the click moved";
        EXPECT_GT (largestDifference (out, read (file ("standard.wav")).samples), 1e-4f)
            << spelling.joinIntoString (" ") << ": the same as Standard's render";
    }

    // At Depth 0 the plug-in gives back its input: a Live render is the input bit for bit.
    ASSERT_EQ (run ({ "in.wav", "-o", "still.wav", "--float", "--live", "--depth", "0", "-q", "--json", "still.json" }).exitCode, 0);
    const auto liveReport = juce::JSON::parse (file ("still.json"))["files"][0];
    EXPECT_TRUE (static_cast<bool> (liveReport["live"]));
    EXPECT_EQ (static_cast<int> (liveReport["latencySamples"]), 0);
    EXPECT_EQ (largestDifference (read (file ("still.wav")).samples, input), 0.0f);
    // Off is Standard, byte for byte.
    ASSERT_EQ (run ({ "in.wav", "-o", "off.wav", "--float", "--live", "off", "-q" }).exitCode, 0);
    EXPECT_EQ (file ("off.wav").loadFileAsString(), file ("standard.wav").loadFileAsString());
}
} // namespace
