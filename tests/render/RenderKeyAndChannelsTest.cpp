// velmo-render --key: a second file fed to the plug-in's sidechain input. The input here is
// noise with nothing that rings; the key carries a whistle the input lacks. With Sidechain on
// the input loses energy at the whistle's frequency and nowhere else; off, the key changes
// nothing. And --channels, which takes the channel mode by name.

#include "RenderCliFixture.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr double whistleHz = 3000.0, elsewhereHz = 1200.0; // the key's whistle, and a band the key leaves alone

/** Noise (the same in both channels, so Stereo Link has nothing to share out), seeded. */
juce::AudioBuffer<float> noise (int channels, int length, int seed)
{
    juce::AudioBuffer<float> signal (channels, length);
    juce::Random random (seed);
    for (int i = 0; i < length; ++i)
    {
        const auto x = 0.25f * (random.nextFloat() - 0.5f);
        for (int ch = 0; ch < channels; ++ch)
            signal.setSample (ch, i, x);
    }
    return signal;
}

/** A whistle over faint noise, for `seconds` of it; the channels' phases differ. */
juce::AudioBuffer<float> whistle (int channels, double seconds)
{
    const auto length = static_cast<int> (seconds * rate);
    auto key = noise (channels, length, 7);
    for (int ch = 0; ch < channels; ++ch)
    {
        key.applyGain (ch, 0, length, 0.05f);
        for (int i = 0; i < length; ++i)
            key.addSample (ch, i, 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * whistleHz * i / rate + ch)));
    }
    return key;
}

/** The power of the first channel within 40 Hz of hz, over [start, start + length), in dB. */
double bandLevelDb (const juce::AudioBuffer<float>& x, int start, int length, double hz)
{
    const auto* samples = x.getReadPointer (0, start);
    double power = 0.0;
    for (double f = hz - 40.0; f <= hz + 40.0; f += rate / length)
    {
        // Goertzel: the power of one DFT bin.
        const double coefficient = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * f / rate);
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double s0 = samples[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        power += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }
    return 10.0 * std::log10 (power + 1.0e-30);
}

/** What a render took out around hz, in dB, over [start, start + length) of the input. */
double lossDb (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int start, int length, double hz)
{
    return bandLevelDb (in, start, length, hz) - bandLevelDb (out, start, length, hz);
}

int lineCount (const juce::String& text)
{
    return juce::StringArray::fromLines (text.trim()).size();
}
} // namespace

TEST_F (RenderCli, AKeyTakesOutItsWhistleFromTheInputOnlyWithSidechainOn)
{
    constexpr int length = 3 * 48000;
    write (file ("in.wav"), noise (2, length, 3));
    write (file ("mono-key.wav"), whistle (1, 3.0));
    write (file ("stereo-key.wav"), whistle (2, 3.0));
    const auto in = read (file ("in.wav")).samples;
    // Measured from the second second on, when the reductions have settled.
    const auto measured = [&in, this] (const char* name, double hz) { return lossDb (in, read (file (name)).samples, 48000, 96000, hz); };

    ASSERT_EQ (run ({ "in.wav", "-o", "plain.wav", "--depth", "100", "-q" }).exitCode, 0);
    for (const auto* key : { "mono-key.wav", "stereo-key.wav" })
    {
        const auto on = run ({ "in.wav", "-o", "on.wav", "--depth", "100", "--key", key });
        ASSERT_EQ (on.exitCode, 0) << on.output;
        EXPECT_TRUE (on.output.contains (juce::String ("key: ") + key)) << on.output;
        EXPECT_GT (measured ("on.wav", whistleHz), 6.0) << key << ": the input loses energy where the key whistles";
        EXPECT_LT (std::abs (measured ("on.wav", elsewhereHz) - measured ("plain.wav", elsewhereHz)), 0.5) << key;

        // Given, but off: exactly the render without it.
        const auto off = run ({ "in.wav", "-o", "off.wav", "--depth", "100", "--key", key, "--sidechain", "off" });
        ASSERT_EQ (off.exitCode, 0) << off.output;
        EXPECT_TRUE (off.output.contains ("not used (Sidechain off)")) << off.output;
        EXPECT_EQ (largestDifference (read (file ("off.wav")).samples, read (file ("plain.wav")).samples), 0.0f) << key;
    }
    EXPECT_LT (measured ("plain.wav", whistleHz), 1.0) << "the input alone has nothing that rings there";

    // Sidechain on with no key is Sidechain off, and the report says why nothing followed a key.
    const auto noKey = run ({ "in.wav", "-o", "no-key.wav", "--depth", "100", "--sidechain" });
    ASSERT_EQ (noKey.exitCode, 0) << noKey.output;
    EXPECT_TRUE (noKey.output.contains ("key: none")) << noKey.output;
    EXPECT_EQ (largestDifference (read (file ("no-key.wav")).samples, read (file ("plain.wav")).samples), 0.0f);
}

// The key lines up with the input sample for sample, through every chunk and block: an input
// keyed by itself detects what it would have found in itself, and renders as it alone does.
TEST_F (RenderCli, AnInputKeyedByItselfRendersAsItAloneDoes)
{
    auto signal = noise (2, 3 * 48000, 9);
    const auto ringing = whistle (2, 3.0);
    for (int ch = 0; ch < 2; ++ch)
        signal.addFrom (ch, 0, ringing, ch, 0, signal.getNumSamples(), 0.5f);
    write (file ("in.wav"), signal, rate, 24);
    for (const auto* block : { "512", "100" })
    {
        ASSERT_EQ (run ({ "in.wav", "-o", "alone.wav", "--depth", "100", "--block", block, "-q" }).exitCode, 0);
        ASSERT_EQ (run ({ "in.wav", "-o", "self.wav", "--depth", "100", "--block", block, "--key", "in.wav", "-q" }).exitCode, 0);
        const auto alone = read (file ("alone.wav")).samples;
        EXPECT_EQ (largestDifference (read (file ("self.wav")).samples, alone), 0.0f) << "blocks of " << block;
        EXPECT_GT (largestDifference (alone, read (file ("in.wav")).samples), 0.01f) << "something was taken out";
    }
}

TEST_F (RenderCli, AKeyShorterThanTheInputIsSilenceAfterItsEndAndTheReportSaysSo)
{
    constexpr int length = 4 * 48000;
    write (file ("in.wav"), noise (2, length, 5));
    write (file ("key.wav"), whistle (1, 1.0));
    const auto result = run ({ "in.wav", "-o", "out.wav", "--depth", "100", "--key", "key.wav", "--json", "report.json" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("it ends at 1.00 s, before the input: silence after that")) << result.output;

    const auto json = juce::JSON::parse (file ("report.json"))["files"][0]["key"];
    EXPECT_TRUE (static_cast<bool> (json["endsEarly"]));
    EXPECT_DOUBLE_EQ (static_cast<double> (json["seconds"]), 1.0);
    EXPECT_EQ (static_cast<int> (json["channels"]), 1);

    // While the key whistles the input loses energy there; once the key is silence, nothing
    // rings and nothing is taken out (measured once the reductions have let go, 2 s on).
    const auto in = read (file ("in.wav")).samples, out = read (file ("out.wav")).samples;
    EXPECT_GT (lossDb (in, out, 12000, 24000, whistleHz), 6.0);
    EXPECT_LT (std::abs (lossDb (in, out, 3 * 48000, 48000, whistleHz)), 0.01);

    // A key as long as the input is not reported as ending early.
    write (file ("long-key.wav"), whistle (1, 5.0));
    const auto longer = run ({ "in.wav", "-o", "out.wav", "--key", "long-key.wav", "--json", "report.json" });
    ASSERT_EQ (longer.exitCode, 0) << longer.output;
    EXPECT_FALSE (longer.output.contains ("before the input")) << longer.output;
    EXPECT_FALSE (static_cast<bool> (juce::JSON::parse (file ("report.json"))["files"][0]["key"]["endsEarly"]));
}

TEST_F (RenderCli, OneKeyServesEveryInputOfABatch)
{
    write (file ("a.wav"), noise (2, 2 * 48000, 11));
    write (file ("b.wav"), noise (1, 3 * 48000, 12));
    write (file ("c.wav"), noise (2, 2 * 48000, 13));
    write (file ("key.wav"), whistle (2, 3.0));
    for (const auto* jobs : { "1", "3" })
    {
        const auto out = file (juce::String ("out-") + jobs);
        const auto result = run ({ "a.wav", "b.wav", "c.wav", "-o", out.getFileName() + "/", "-j", jobs, "--depth", "100", "--key", "key.wav" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        {
            const auto loss = lossDb (read (file (name)).samples, read (out.getChildFile (name)).samples, 48000, 48000, whistleHz);
            EXPECT_GT (loss, 6.0) << name << " with " << jobs << " jobs";
        }
    }
    EXPECT_EQ (largestDifference (read (file ("out-1/b.wav")).samples, read (file ("out-3/b.wav")).samples), 0.0f);
}

TEST_F (RenderCli, AKeyThatCannotServeIsRefusedInOneLineBeforeAnythingIsWritten)
{
    write (file ("in.wav"), noise (2, 48000, 1));
    write (file ("other.wav"), noise (1, 48000, 2));
    write (file ("key.wav"), whistle (1, 1.0));
    write (file ("key-44k.wav"), whistle (1, 1.0), 44100.0);
    write (file ("key-3ch.wav"), whistle (3, 1.0));
    file ("folder").createDirectory();
    juce::MemoryBlock whole;
    ASSERT_TRUE (file ("key.wav").loadFileAsData (whole));
    ASSERT_TRUE (file ("cut-key.wav").replaceWithData (whole.getData(), whole.getSize() * 3 / 5)); // a copy that stopped
    const struct
    {
        juce::String command; // run in the test's folder; velmo-render is the built tool
        const char* says;
    } cases[] = {
        { "velmo-render in.wav -o out.wav --key key-44k.wav", "is at 44100 Hz and the input" },
        // In a batch, one input at another rate than the key: nothing is rendered.
        { "velmo-render in.wav key-44k.wav -o out/ --key key.wav", "is at 48000 Hz and the input" },
        // A stream tells its rate when it is read.
        { "velmo-render - -o out.wav --key key-44k.wav < in.wav", "is at 44100 Hz and the input standard input at 48000 Hz" },
        { "velmo-render in.wav -o out.wav --key missing.wav", "cannot read the key" },
        { "velmo-render in.wav -o out.wav --key folder", "it is a folder" },
        { "velmo-render in.wav -o out.wav --key key-3ch.wav", "has 3 channels; a key is mono or stereo" },
        { "velmo-render in.wav -o out.wav --key -", "not standard input" },
        // A batch reads its key again for every input, which a pipe cannot give; it is not opened.
        { "rm -f fifo && mkfifo fifo && velmo-render in.wav -o out.wav --key fifo", "--key reads a file, not a pipe" },
        { "velmo-render in.wav -o out.wav --key", "--key needs a value" },
        { "velmo-render in.wav -o key.wav --key key.wav", "key.wav" },
        { "velmo-render --demo -o demo --key key.wav", "takes no --key" },
        { "velmo-render in.wav -o out.wav --key cut-key.wav", "ends early" },
    };
    for (const auto& c : cases)
    {
        const auto result = runPipeline (c.command);
        EXPECT_EQ (result.exitCode, 2) << c.command << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (c.says)) << c.command << "\n" << result.output;
        EXPECT_EQ (lineCount (result.output), 1) << c.command << "\n" << result.output;
        EXPECT_FALSE (file ("out.wav").exists() || file ("out").exists() || file ("demo").exists()) << c.command;
        EXPECT_EQ (read (file ("key.wav")).samples.getNumSamples(), 48000) << c.command << ": the key is left as it was";
    }
    // What there is of a cut key serves with --allow-short.
    const auto allowed = run ({ "in.wav", "-o", "out.wav", "--key", "cut-key.wav", "--allow-short" });
    EXPECT_EQ (allowed.exitCode, 0) << allowed.output;
    EXPECT_TRUE (allowed.output.contains ("before the input: silence after that")) << allowed.output;
}

TEST_F (RenderCli, ChannelsTakesAModeByNameInAnyCaseAndTheModeDecidesWhatIsTreated)
{
    // A whistle in the side only: left and right carry it with opposite signs, over noise that
    // differs between them.
    constexpr int length = 2 * 48000;
    auto signal = noise (2, length, 21);
    const auto other = noise (1, length, 22);
    for (int i = 0; i < length; ++i)
    {
        const auto w = 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * whistleHz * i / rate));
        signal.setSample (0, i, signal.getSample (0, i) + w);
        signal.setSample (1, i, other.getSample (0, i) + -w);
    }
    write (file ("in.wav"), signal);
    const auto sideOf = [] (const juce::AudioBuffer<float>& x) {
        juce::AudioBuffer<float> side (1, x.getNumSamples());
        for (int i = 0; i < x.getNumSamples(); ++i)
            side.setSample (0, i, 0.5f * (x.getSample (0, i) - x.getSample (1, i)));
        return side;
    };
    const auto in = sideOf (read (file ("in.wav")).samples);
    const auto sideLossDb = [&] (const char* name) { return lossDb (in, sideOf (read (file (name)).samples), 48000, 48000, whistleHz); };

    for (const auto& [mode, out] : { std::pair { "side", "side.wav" }, std::pair { "Mid", "mid.wav" }, std::pair { "MID/SIDE", "ms.wav" } })
        ASSERT_EQ (run ({ "in.wav", "-o", out, "--depth", "100", juce::String ("--channels=") + mode, "-q" }).exitCode, 0) << mode;
    EXPECT_GT (sideLossDb ("side.wav"), 6.0) << "Side treats the side";
    EXPECT_GT (sideLossDb ("ms.wav"), 6.0) << "Mid/Side treats it too";
    EXPECT_LT (std::abs (sideLossDb ("mid.wav")), 0.1) << "Mid leaves the side as it was";

    // Mid/Side at depth 0 gives the input back, within float rounding.
    ASSERT_EQ (run ({ "in.wav", "-o", "ms0.wav", "--depth", "0", "--channels", "mid/side", "-q" }).exitCode, 0);
    EXPECT_LT (largestDifference (read (file ("ms0.wav")).samples, read (file ("in.wav")).samples), 1.0e-6f);

    const auto wrong = run ({ "in.wav", "-o", "x.wav", "--channels", "centre" });
    EXPECT_EQ (wrong.exitCode, 2);
    EXPECT_TRUE (wrong.output.contains ("\"centre\" is not one of stereo|mid/side|mid|side|left|right")) << wrong.output;
    EXPECT_FALSE (file ("x.wav").exists());
}
