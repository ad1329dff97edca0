#include "RenderCliFixture.h"

#include "OstrellVelmoProcessor.h"

#include <limits>
#include <string>

namespace
{
/** The state block the plug-in hands a host, for these settings in their own units. */
juce::MemoryBlock savedState (const std::vector<std::pair<const char*, float>>& settings)
{
    OstrellVelmoProcessor processor;
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** A .vstpreset as a DAW saves it: header, the component state, the chunk list. */
juce::MemoryBlock vstPreset (const juce::MemoryBlock& state)
{
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write ("0123456789ABCDEF0123456789ABCDEF", 32);
    out.writeInt64 (static_cast<juce::int64> (48 + state.getSize()));
    out.write (state.getData(), state.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (48);
    out.writeInt64 (static_cast<juce::int64> (state.getSize()));
    return out.getMemoryBlock();
}

struct Job
{
    juce::ScopedJuceInitialiser_GUI framework;
};
} // namespace

TEST_F (RenderCli, DepthZeroRendersTheInputBackAlignedAndSameFormat)
{
    const struct
    {
        const char* name;
        int channels, bits;
        double rate;
        float tolerance;
        int length;
    } cases[] = {
        { "float-stereo.wav", 2, 32, 48000.0, 1.0e-6f, 30000 },
        { "int16-mono.wav", 1, 16, 44100.0, 1.5f / 32768.0f, 30000 },
        { "int24-stereo.aif", 2, 24, 96000.0, 2.5f / 8388608.0f, 30000 }, // float rounding is about one 24-bit step
        { "long-float-stereo.wav", 2, 32, 48000.0, 1.0e-6f, 200000 }, // the file goes through in several pieces
    };
    for (const auto& c : cases)
    {
        const auto signal = testSignal (c.channels, c.length);
        write (file (c.name), signal, c.rate, c.bits);
        const auto outName = juce::String ("out-") + c.name;
        const auto result = run ({ c.name, "--depth", "0", "-o", outName, "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto in = read (file (c.name)), out = read (file (outName));
        EXPECT_EQ (out.samples.getNumSamples(), in.samples.getNumSamples()) << c.name;
        EXPECT_EQ (out.samples.getNumChannels(), c.channels) << c.name;
        EXPECT_EQ (out.rate, c.rate) << c.name;
        EXPECT_EQ (out.bits, static_cast<unsigned int> (c.bits)) << c.name;
        EXPECT_LE (largestDifference (in.samples, out.samples), c.tolerance) << c.name;
    }
}

TEST_F (RenderCli, LatencyCompensationLinesUpAClick)
{
    juce::AudioBuffer<float> click (2, 20000);
    click.clear();
    click.setSample (0, 7000, 0.9f);
    click.setSample (1, 7000, 0.9f);
    write (file ("click.wav"), click);
    ASSERT_EQ (run ({ "click.wav", "-o", "out.wav", "--quiet" }).exitCode, 0);

    const auto out = read (file ("out.wav")).samples;
    int loudest = 0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, loudest)))
            loudest = i;
    EXPECT_EQ (loudest, 7000);
}

TEST_F (RenderCli, BlockSizeDoesNotChangeTheSound)
{
    write (file ("in.wav"), testSignal (2, 150000));
    ASSERT_EQ (run ({ "in.wav", "--block", "32", "--depth", "90", "-o", "small.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "--block=3000", "--depth=90", "-o", "odd.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "--block=4096", "--depth=90", "-o", "large.wav", "-q" }).exitCode, 0);
    const auto small = read (file ("small.wav")).samples;
    EXPECT_EQ (largestDifference (small, read (file ("odd.wav")).samples), 0.0f);
    EXPECT_EQ (largestDifference (small, read (file ("large.wav")).samples), 0.0f);
}

TEST_F (RenderCli, PresetsFromThePluginRenderLikeTheSameOptions)
{
    Job job;
    write (file ("in.wav"), testSignal (2, 40000));
    const std::vector<std::pair<const char*, float>> settings { { "depth", 80.0f }, { "sharpness", 30.0f }, { "attack", 5.0f }, { "trim", -3.0f }, { "delta", 1.0f } };
    const auto state = savedState (settings);
    file ("state.bin").replaceWithData (state.getData(), state.getSize());
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    file ("state.xml").replaceWithText (xml->toString());
    const auto preset = vstPreset (state);
    file ("state.vstpreset").replaceWithData (preset.getData(), preset.getSize());

    ASSERT_EQ (run ({ "in.wav", "--depth", "80", "--sharpness", "30", "--attack", "5", "--trim", "-3", "--delta", "-o", "options.wav", "-q" }).exitCode, 0);
    const auto expected = read (file ("options.wav")).samples;
    for (const char* presetFile : { "state.bin", "state.xml", "state.vstpreset" })
    {
        const auto outName = juce::String (presetFile) + ".wav";
        const auto result = run ({ "in.wav", "--preset", presetFile, "-o", outName, "-q" });
        ASSERT_EQ (result.exitCode, 0) << presetFile << ": " << result.output;
        EXPECT_EQ (largestDifference (read (file (outName)).samples, expected), 0.0f) << presetFile;
    }

    // Options after the preset override it; before it they are overridden.
    ASSERT_EQ (run ({ "in.wav", "--preset", "state.bin", "--depth", "0", "--delta=off", "-o", "after.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "--depth", "0", "--preset", "state.bin", "-o", "before.wav", "-q" }).exitCode, 0);
    auto trimmedInput = read (file ("in.wav")).samples;
    trimmedInput.applyGain (juce::Decibels::decibelsToGain (-3.0f));
    EXPECT_LE (largestDifference (read (file ("after.wav")).samples, trimmedInput), 1.0e-5f)
        << "depth 0 without delta is the input, trimmed by 3 dB";
    EXPECT_EQ (largestDifference (read (file ("before.wav")).samples, expected), 0.0f);
}

TEST_F (RenderCli, BadInputGivesOneLineAndLeavesExistingFilesAlone)
{
    write (file ("in.wav"), testSignal (2, 4000));
    juce::AudioBuffer<float> surround (3, 4000);
    surround.clear();
    write (file ("three.wav"), surround);
    file ("text.wav").replaceWithText ("this is not audio");
    file ("broken.bin").replaceWithText ("VC2!\x10garbage");
    const std::string notUtf8 = std::string ("<PARAMETERS><PARAM id=\"d") + std::string (60, '\xff') + "\"/></PARAMETERS>";
    file ("not-utf8.xml").replaceWithData (notUtf8.data(), notUtf8.size());
    file ("out.wav").replaceWithText ("an earlier result");
    {
        // A component chunk whose offset and size add up past the largest 64-bit integer.
        auto hostile = vstPreset (savedState ({}));
        const auto entry = hostile.getSize() - 16;
        const juce::int64 offset = std::numeric_limits<juce::int64>::max() - 10, size = 100;
        hostile.copyFrom (&offset, entry, 8);
        hostile.copyFrom (&size, entry + 8, 8);
        file ("overflow.vstpreset").replaceWithData (hostile.getData(), hostile.getSize());
    }

    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "missing.wav", "-o", "out.wav" }, 1, "no such file" },
        { { "text.wav", "-o", "out.wav" }, 1, "not a WAV, AIFF or FLAC" },
        { { "three.wav", "-o", "out.wav" }, 1, "has 3 channels" },
        { { "in.wav", "--depth", "150", "-o", "out.wav" }, 2, "--depth: 150 is out of range; allowed 0 to 100 %" },
        { { "in.wav", "--attack", "fast", "-o", "out.wav" }, 2, "--attack: \"fast\" is not a number; allowed 1 to 200 ms" },
        { { "in.wav", "--trim", "nan", "-o", "out.wav" }, 2, "is not a number" },
        { { "in.wav", "--depth", "-o", "out.wav" }, 2, "is not a number" },
        { { "in.wav", "--colour", "red", "-o", "out.wav" }, 2, "unknown option --colour" },
        { { "in.wav", "--preset", "broken.bin", "-o", "out.wav" }, 2, "does not parse" },
        { { "in.wav", "--preset", "nothing.bin", "-o", "out.wav" }, 2, "cannot read preset" },
        { { "in.wav", "--preset", "not-utf8.xml", "-o", "out.wav" }, 2, "does not parse" },
        { { "in.wav", "--preset", "overflow.vstpreset", "-o", "out.wav" }, 2, "component chunk lies outside the file" },
        { { "in.wav", "-o", "in.wav" }, 2, "is the input" },
        { { "in.wav", "--block", "0", "-o", "out.wav" }, 2, "--block" },
        { { "in.wav", "-o", "out.mp3" }, 1, "use a .wav, .aif, .aiff or .flac name" },
        { { "in.wav", "--float", "-o", "out.flac" }, 1, "holds no 32-bit float" },
        { { "in.wav", "in.wav", "--plot", "p.png", "-o", "folder" }, 2, "--plot draws one file" },
    };
    const auto inputBefore = read (file ("in.wav")).samples;
    for (const auto& c : cases)
    {
        const auto result = run (c.args);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.args.joinIntoString (" ") << "\n"
                                                << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << c.args.joinIntoString (" ") << "\n"
                                                         << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier result") << c.args.joinIntoString (" ");
    }
    EXPECT_EQ (largestDifference (read (file ("in.wav")).samples, inputBefore), 0.0f);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no partial files left behind";
}

TEST_F (RenderCli, HelpListsEveryOptionWithRangeAndDefault)
{
    const auto result = run ({ "--help" });
    ASSERT_EQ (result.exitCode, 0);
    for (const char* line : { "--depth N           Depth: 0 to 100 % (default 50)",
                              "--sharpness N       Sharpness: 0 to 100 % (default 50)",
                              "--sensitivity N     Sensitivity: 0 to 100 % (default 50)",
                              "--attack N          Attack: 1 to 200 ms (default 10)",
                              "--release N         Release: 20 to 1500 ms (default 150)",
                              "--lowFocus N        Low Focus: 20 to 2000 Hz (default 80)",
                              "--highFocus N       High Focus: 2000 to 20000 Hz (default 16000)",
                              "--link N            Stereo Link: 0 to 100 % (default 100)",
                              "--mix N             Mix: 0 to 100 % (default 100)",
                              "--trim N            Trim: -24 to 12 dB (default 0)",
                              "--delta", "--bypass", "--preset FILE", "--block N", "--float", "--plot FILE.png", "--quiet" })
        EXPECT_TRUE (result.output.contains (line)) << line;
}

TEST_F (RenderCli, DemoWritesInputOutputDeltaAndPicture)
{
    Job job;
    const auto result = run ({}); // no input at all: the demo, into ./velmo-demo
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto demo = file ("velmo-demo");
    for (const char* name : { "input.wav", "output.wav", "delta.wav", "reduction.png" })
        EXPECT_TRUE (demo.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (result.output.contains ("largest")) << result.output;
    EXPECT_TRUE (result.output.contains ("most removed around")) << result.output;

    const auto in = read (demo.getChildFile ("input.wav")).samples;
    const auto out = read (demo.getChildFile ("output.wav")).samples;
    const auto delta = read (demo.getChildFile ("delta.wav")).samples;
    EXPECT_EQ (out.getNumSamples(), in.getNumSamples());
    EXPECT_GT (delta.getMagnitude (0, delta.getNumSamples()), 0.01f) << "the resonances were turned down";
    // What was removed plus what is left gives back the input (mix 100 %, trim 0 dB).
    juce::AudioBuffer<float> sum (out);
    for (int ch = 0; ch < sum.getNumChannels(); ++ch)
        sum.addFrom (ch, 0, delta, ch, 0, delta.getNumSamples());
    EXPECT_LE (largestDifference (sum, in), 3.0f / 8388608.0f);

    const auto picture = juce::ImageFileFormat::loadFrom (demo.getChildFile ("reduction.png"));
    EXPECT_EQ (picture.getWidth(), 1400);
    EXPECT_EQ (picture.getHeight(), 900);
}

TEST_F (RenderCli, SeveralInputsGoIntoAFolderAndFlacRoundTrips)
{
    write (file ("a.wav"), testSignal (1, 20000, 1), 48000.0, 24);
    write (file ("b.wav"), testSignal (2, 30000, 2), 44100.0, 24);
    ASSERT_EQ (run ({ "a.wav", "b.wav", "--depth", "0", "-o", "done", "-q" }).exitCode, 0);
    EXPECT_TRUE (file ("done/a.wav").existsAsFile());
    EXPECT_TRUE (file ("done/b.wav").existsAsFile());

    // WAV to FLAC and back, both through the tool.
    ASSERT_EQ (run ({ "b.wav", "--depth", "0", "-o", "b.flac", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "b.flac", "--depth", "0", "-o", "back.wav", "-q" }).exitCode, 0);
    const auto back = read (file ("back.wav"));
    EXPECT_EQ (back.bits, 24u);
    EXPECT_LE (largestDifference (back.samples, read (file ("b.wav")).samples), 4.0f / 8388608.0f) << "two renders, each within a 24-bit step or so";
}

TEST_F (RenderCli, PlotDrawsOnePicture)
{
    write (file ("in.wav"), testSignal (2, 48000));
    const auto result = run ({ "in.wav", "--plot", "pictures/in.png" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto picture = juce::ImageFileFormat::loadFrom (file ("pictures/in.png"));
    EXPECT_TRUE (picture.isValid());
    EXPECT_TRUE (file ("in-velmo.wav").existsAsFile()) << "without -o the output goes beside the input";
}

TEST_F (RenderCli, ProgressBarOnATerminalOnlyAndQuietSilencesAll)
{
    write (file ("in.wav"), testSignal (2, 96000));
    const auto terminal = runOnTerminal ({ "in.wav", "-o", "a.wav" });
    ASSERT_EQ (terminal.exitCode, 0) << terminal.output;
    EXPECT_TRUE (terminal.output.contains ("100%")) << terminal.output;
    EXPECT_TRUE (terminal.output.contains ("x real time")) << terminal.output;

    const auto piped = run ({ "in.wav", "-o", "b.wav" });
    EXPECT_FALSE (piped.output.contains ("%")) << "no bar into a pipe: " << piped.output;
    EXPECT_TRUE (piped.output.contains ("largest")) << "the report still comes";

    const auto quiet = runOnTerminal ({ "in.wav", "-o", "c.wav", "--quiet" });
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_TRUE (quiet.output.trim().isEmpty()) << quiet.output;
}
