#include "RenderCliFixture.h"
#include "SavedState.h"

#include "settings/FactoryPresets.h"
#include "OstrellVelmoProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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

/** Copies a WAV file with its audio cut after `frames` sample frames; the header still
    promises all of it, as after an interrupted copy. */
void cutWav (const juce::File& source, const juce::File& target, int frames, int frameBytes)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    const auto dataChunk = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()).find ("data");
    ASSERT_NE (dataChunk, std::string::npos);
    ASSERT_TRUE (target.replaceWithData (bytes.getData(), dataChunk + 8 + static_cast<size_t> (frames * frameBytes)));
}

/** A copy of the first `fraction` of a file's bytes. */
void cutBytes (const juce::File& source, const juce::File& target, double fraction)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    ASSERT_TRUE (target.replaceWithData (bytes.getData(), static_cast<size_t> (static_cast<double> (bytes.getSize()) * fraction)));
}

/** Inputs that end before their headers say: 2 s of stereo 24-bit audio at 48 kHz, as WAV cut
    after 1.3 s (cut.wav), as FLAC cut after about 65 % of its bytes (cut.flac), and as FLAC with
    a damaged frame in the middle (damaged.flac). */
void makeShortInputs (const RenderCli& cli)
{
    RenderCli::write (cli.file ("whole.wav"), RenderCli::testSignal (2, 96000), 48000.0, 24);
    cutWav (cli.file ("whole.wav"), cli.file ("cut.wav"), 62400, 6);
    ASSERT_EQ (cli.run ({ "whole.wav", "--depth", "0", "-o", "whole.flac", "-q" }).exitCode, 0);
    cutBytes (cli.file ("whole.flac"), cli.file ("cut.flac"), 0.65);
    juce::MemoryBlock damaged;
    ASSERT_TRUE (cli.file ("whole.flac").loadFileAsData (damaged));
    for (size_t i = 0; i < 4; ++i)
        damaged[damaged.getSize() / 2 + i] = static_cast<char> (0xa5);
    ASSERT_TRUE (cli.file ("damaged.flac").replaceWithData (damaged.getData(), damaged.getSize()));
}

/** A copy of a WAV file with its chunks rewritten: the data chunk's length field set to
    `dataLength` (and the RIFF length with it) or, with dataFirst, the data chunk moved before
    the others. */
void rewriteWav (const juce::File& source, const juce::File& target, juce::uint32 dataLength, bool dataFirst = false)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    const auto* b = static_cast<const char*> (bytes.getData());
    juce::MemoryOutputStream data, others;
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = static_cast<size_t> (juce::ByteOrder::littleEndianInt (b + at + 4));
        const auto whole = 8 + size + (size & 1);
        const bool isData = std::string (b + at, 4) == "data";
        auto& into = isData ? data : others;
        into.write (b + at, whole);
        at += whole;
    }
    juce::MemoryBlock rewritten;
    juce::MemoryOutputStream out (rewritten, false);
    out.write (b, 12);
    if (dataFirst)
        out << data.getMemoryBlock() << others.getMemoryBlock();
    else
        out << others.getMemoryBlock() << data.getMemoryBlock();
    out.flush();
    if (! dataFirst)
    {
        auto* w = static_cast<char*> (rewritten.getData());
        const auto dataAt = others.getDataSize() + 12;
        const auto put = [w] (size_t at, juce::uint32 value) {
            for (int i = 0; i < 4; ++i)
                w[at + static_cast<size_t> (i)] = static_cast<char> ((value >> (8 * i)) & 0xff);
        };
        put (dataAt + 4, dataLength);
        put (4, dataLength == 0 ? 0 : 0xffffffff);
    }
    ASSERT_TRUE (target.replaceWithData (rewritten.getData(), rewritten.getSize()));
}

juce::Array<juce::File> hiddenFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, true, ".*");
}
} // namespace

TEST_F (RenderCli, DepthZeroRendersTheInputBackAlignedAndSameFormat)
{
    const struct
    {
        const char* name;
        int channels, bits;
        double rate;
        int length;
    } cases[] = {
        { "float-stereo.wav", 2, 32, 48000.0, 30000 },
        { "int16-mono.wav", 1, 16, 44100.0, 30000 },
        { "int24-stereo.aif", 2, 24, 96000.0, 30000 },
        { "long-float-stereo.wav", 2, 32, 48000.0, 200000 }, // the file goes through in several pieces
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
        EXPECT_EQ (largestDifference (in.samples, out.samples), 0.0f) << c.name << ": bit for bit";
    }
}

TEST_F (RenderCli, IntegerSamplesAtDepthZeroComeBackBitForBit)
{
    // Pink noise fading out into digital silence: rounded to the nearest step, every sample comes
    // back (truncated, about four in ten came back one step low, and silence as -1).
    for (const char* input : { "in16.wav", "in24.wav", "in16.flac", "in24.flac", "in16.aiff" })
    {
        const juce::String name (input), bits = name.substring (2, 4), output = "out-" + name;
        const auto made = runPipeline ("sox -R -n -r 48000 -c 2 -b " + bits + " " + name + " synth 1 pinknoise vol 0.5 fade 0 1 0.3 pad 0 0.2");
        ASSERT_EQ (made.exitCode, 0) << made.output;
        const auto rendered = run ({ name, "--depth", "0", "-o", output, "-q" });
        ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
        const auto compared = runPipeline ("sox " + name + " -t s32 in.raw && sox " + output + " -t s32 out.raw && cmp in.raw out.raw && echo same");
        EXPECT_EQ (compared.output, "same\n") << name << ": " << compared.output;
    }
}

namespace
{
/** The error of a 16-bit output against the exact values, in steps of its last bit. */
struct QuantisationError
{
    double mean = 0.0, rms = 0.0, largest = 0.0;
    double correlation = 0.0; // with the exact values
};

QuantisationError quantisationError (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& exact)
{
    QuantisationError e;
    double sum = 0.0, squares = 0.0, cross = 0.0, signal = 0.0, count = 0.0;
    for (int ch = 0; ch < exact.getNumChannels(); ++ch)
        for (int i = 0; i < exact.getNumSamples(); ++i)
        {
            const double x = exact.getSample (ch, i) * 32768.0, d = got.getSample (ch, i) * 32768.0 - x;
            sum += d;
            squares += d * d;
            cross += d * x;
            signal += x * x;
            e.largest = std::max (e.largest, std::abs (d));
            ++count;
        }
    e.mean = sum / count;
    e.rms = std::sqrt (squares / count);
    e.correlation = cross / std::sqrt (squares * signal);
    return e;
}

/** A parameter's raw value as the command line names it: on or off, a choice's name, or the number. */
juce::String optionValue (const ParameterInfo& row, float value)
{
    if (row.isSwitch)
        return value > 0.5f ? "on" : "off";
    if (row.isChoice())
        return juce::StringArray::fromTokens (row.choices, "|", {})[juce::roundToInt (value)];
    return juce::String (value);
}
} // namespace

TEST_F (RenderCli, DitherIsTriangularNoiseOfOneStepAndRoundingHasNoBias)
{
    // At depth 0 the input's own samples are the exact values: the dither, rounded, is the whole
    // error. TPDF of +-1 step lands on -1, 0, +1 with 1/8, 3/4, 1/8: half a step RMS, mean zero.
    ASSERT_EQ (runPipeline ("sox -R -n -r 48000 -c 2 -b 16 in.flac synth 2 pinknoise vol 0.5").exitCode, 0);
    ASSERT_EQ (run ({ "in.flac", "--depth", "0", "--dither", "-o", "dithered.flac", "-q" }).exitCode, 0);
    ASSERT_EQ (runPipeline ("sox in.flac in.wav && sox dithered.flac dithered.wav").exitCode, 0);
    auto e = quantisationError (read (file ("dithered.wav")).samples, read (file ("in.wav")).samples);
    EXPECT_NEAR (e.rms, 0.5, 0.01);
    EXPECT_NEAR (e.mean, 0.0, 0.01);
    EXPECT_LT (std::abs (e.correlation), 0.01);
    EXPECT_EQ (e.largest, 1.0);

    // Processed, the exact values lie between the steps; the float render gives them. Rounding
    // leaves 1/sqrt(12) of a step RMS with no bias (truncation's was half a step); dither adds
    // its 1/6 of a square step to rounding's 1/12: half a step RMS, whatever the signal.
    ASSERT_EQ (run ({ "in.wav", "--float", "-o", "exact.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "-o", "rounded.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "--dither", "-o", "dithered.wav", "-q" }).exitCode, 0);
    const auto exact = read (file ("exact.wav")).samples;
    e = quantisationError (read (file ("rounded.wav")).samples, exact);
    EXPECT_NEAR (e.rms, 1.0 / std::sqrt (12.0), 0.01);
    EXPECT_NEAR (e.mean, 0.0, 0.01);
    EXPECT_LE (e.largest, 0.5);
    e = quantisationError (read (file ("dithered.wav")).samples, exact);
    EXPECT_NEAR (e.rms, 0.5, 0.01);
    EXPECT_NEAR (e.mean, 0.0, 0.01);
    EXPECT_LT (std::abs (e.correlation), 0.01);
    EXPECT_LE (e.largest, 1.5);

    // The noise is the same on every run, whatever the blocks the audio goes through in.
    ASSERT_EQ (run ({ "in.wav", "--dither", "--block", "3000", "-o", "again.wav", "-q" }).exitCode, 0);
    EXPECT_EQ (largestDifference (read (file ("again.wav")).samples, read (file ("dithered.wav")).samples), 0.0f);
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

    // Options override the preset, before it or after it.
    ASSERT_EQ (run ({ "in.wav", "--preset", "state.bin", "--depth", "0", "--delta=off", "-o", "after.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "--depth", "0", "--delta", "off", "--preset", "state.bin", "-o", "before.wav", "-q" }).exitCode, 0);
    auto trimmedInput = read (file ("in.wav")).samples;
    trimmedInput.applyGain (juce::Decibels::decibelsToGain (-3.0f));
    EXPECT_LE (largestDifference (read (file ("after.wav")).samples, trimmedInput), 1.0e-5f)
        << "depth 0 without delta is the input, trimmed by 3 dB";
    EXPECT_EQ (largestDifference (read (file ("before.wav")).samples, read (file ("after.wav")).samples), 0.0f);
}

TEST_F (RenderCli, APresetFileWithAValueThePluginWouldNotTakeAsWrittenIsRefused)
{
    write (file ("in.wav"), testSignal (1, 4000));
    // Nesting this deep stalled the framework's XML reader for a minute, then crashed it.
    std::string deep;
    for (int level = 0; level < 50000; ++level)
        deep += "<a>";
    const struct
    {
        const char* param;
        const char* message; // empty: the file is taken
        bool byteOrderMark = false; // UTF-8's, first, as some text editors save it
    } cases[] = {
        { deep.c_str(), "does not parse" },
        { R"(<PARAM id="depth" value="50"/>)", "" },
        { R"(<PARAM id="depth" value="50"/>)", "", true },
        { R"(<PARAM id="depth" value="500"/>)", "gives depth=500, which is out of range; allowed 0 to 100 %", true },
        { R"(<PARAM id="depth" value="500"/>)", "gives depth=500, which is out of range; allowed 0 to 100 %" },
        { R"(<PARAM id="trim" value="nan"/>)", "gives trim=\"nan\", which is not a number; allowed -24 to 12 dB" },
        { R"(<PARAM id="trim" value="0x10"/>)", "which is not a number" },
        { R"(<PARAM id="deph" value="5"/>)", "names \"deph\", which is no parameter of this plug-in" },
    };
    for (const auto& c : cases)
    {
        const auto text = std::string (c.byteOrderMark ? "\xEF\xBB\xBF" : "") + "<PARAMETERS>" + c.param + "</PARAMETERS>";
        file ("hand.xml").replaceWithData (text.data(), text.size());
        const auto result = run ({ "in.wav", "--preset", "hand.xml", "-o", "out.wav", "-q" });
        if (*c.message == 0)
        {
            EXPECT_EQ (result.exitCode, 0) << c.param << ": " << result.output;
            continue;
        }
        EXPECT_EQ (result.exitCode, 2) << c.param;
        EXPECT_TRUE (result.output.contains (c.message)) << c.param << ": " << result.output;
        EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << result.output;
    }
}

TEST_F (RenderCli, MostRemovedNamesThePeaksOwnFrequencyAndOnlyWhatStoodOut)
{
    // Tones on a bin and between bins, over noise; and noise alone at the strongest settings,
    // where small cuts fall everywhere and nothing stands out.
    const struct
    {
        double rate;
        double toneHz; // 0: noise alone
        const char* reportLine;
    } cases[] = {
        { 48000.0, 3000.0, "most removed at: 3.00 kHz (" },
        { 48000.0, 9000.0, "most removed at: 9.00 kHz (" },
        { 44100.0, 4410.0, "most removed at: 4.41 kHz (" },
        { 44100.0, 440.0, "most removed at: 440 Hz (" },
        { 96000.0, 1234.0, "most removed at: 1.23 kHz (" },
        { 48000.0, 0.0, "most removed at: nothing stood out" },
    };
    for (const auto& c : cases)
    {
        const int length = static_cast<int> (c.rate * 3.0);
        juce::AudioBuffer<float> signal (2, length);
        juce::Random random (7);
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                signal.setSample (ch, i, 0.3f * (random.nextFloat() - 0.5f)
                                             + 0.2f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * c.toneHz * i / c.rate)));
        write (file ("in.wav"), signal, c.rate, 24);
        juce::StringArray args { "in.wav", "-o", "out.wav", "--json", "report.json" };
        if (c.toneHz == 0.0)
            args.addArray ({ "--depth", "100", "--sensitivity", "100" });
        const auto result = run (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains (c.reportLine)) << c.toneHz << " Hz:\n" << result.output;

        const auto removed = juce::JSON::parse (file ("report.json"))["files"][0]["mostRemoved"];
        if (c.toneHz == 0.0)
        {
            EXPECT_EQ (removed.size(), 0);
            continue;
        }
        ASSERT_GE (removed.size(), 1) << c.toneHz;
        const auto precision = static_cast<double> (removed[0]["precisionHz"]);
        EXPECT_EQ (precision, 10.0) << "a quarter of a bin is 5.9 Hz at 48 kHz, 5.4 at 44.1 and 96";
        EXPECT_NEAR (static_cast<double> (removed[0]["hz"]), c.toneHz, precision) << c.toneHz;
        EXPECT_GT (static_cast<double> (removed[0]["reductionDb"]), 3.0) << c.toneHz;
    }
}

TEST_F (RenderCli, FactoryPresetsByNameSetExactlyTheirValuesAndAreListed)
{
    Job job;
    write (file ("in.wav"), testSignal (2, 20000));
    // A file named like a preset is still read as a file.
    const auto state = savedState ({ { "depth", 0.0f } });
    file ("Mix Bus").replaceWithData (state.getData(), state.getSize());

    const auto listed = run ({ "--list-presets" });
    ASSERT_EQ (listed.exitCode, 0);
    for (const auto& preset : factoryPresets())
    {
        EXPECT_TRUE (listed.output.contains (juce::String (preset.name).paddedRight (' ', 18) + preset.use)) << preset.name;

        // The preset renders as its values given one by one, whatever the name's case.
        juce::StringArray options { "in.wav", "-o", "options.wav", "-q" };
        const auto values = rawValuesOf (preset.settings);
        for (size_t i = 0; i < numParameters; ++i)
            options.add (juce::String ("--") + parameterTable[i].id + "=" + optionValue (parameterTable[i], values[i]));
        ASSERT_EQ (run (options).exitCode, 0) << preset.name;
        const auto byName = run ({ "in.wav", "--preset", juce::String (preset.name).toLowerCase(), "-o", "named.wav", "-q" });
        ASSERT_EQ (byName.exitCode, 0) << preset.name << ": " << byName.output;
        EXPECT_EQ (largestDifference (read (file ("named.wav")).samples, read (file ("options.wav")).samples), 0.0f) << preset.name;
    }

    ASSERT_EQ (run ({ "in.wav", "--preset", "Mix Bus", "--depth", "20", "-o", "file.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "--depth", "20", "-o", "defaults.wav", "-q" }).exitCode, 0);
    EXPECT_EQ (largestDifference (read (file ("file.wav")).samples, read (file ("defaults.wav")).samples), 0.0f)
        << "the file called Mix Bus (the defaults, depth 0) was read, not the factory preset";
}

TEST_F (RenderCli, BadInputGivesOneLineAndLeavesExistingFilesAlone)
{
    write (file ("in.wav"), testSignal (2, 4000));
    juce::AudioBuffer<float> surround (3, 4000);
    surround.clear();
    write (file ("three.wav"), surround);
    file ("text.wav").replaceWithText ("this is not audio");
    ASSERT_TRUE (file ("a-folder").createDirectory());
    file ("broken.bin").replaceWithText ("VC2!\x10garbage");
    const std::string notUtf8 = std::string ("<PARAMETERS><PARAM id=\"d") + std::string (60, '\xff') + "\"/></PARAMETERS>";
    file ("not-utf8.xml").replaceWithData (notUtf8.data(), notUtf8.size());
    file ("out.wav").replaceWithText ("an earlier result");
    // Other names of in.wav, and an input that is another input's default output.
    ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("link.wav"), false));
    ASSERT_EQ (::link (file ("in.wav").getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    write (file ("in-velmo.wav"), testSignal (2, 3000));
    {
        // A component chunk whose offset and size add up past the largest 64-bit integer.
        Job job;
        auto hostile = vstPreset (savedState ({}));
        const auto entry = hostile.getSize() - 16;
        const juce::int64 offset = std::numeric_limits<juce::int64>::max() - 10, size = 100;
        hostile.copyFrom (&offset, static_cast<int> (entry), 8);
        hostile.copyFrom (&size, static_cast<int> (entry + 8), 8);
        file ("overflow.vstpreset").replaceWithData (hostile.getData(), hostile.getSize());
        const auto preset = vstPreset (savedState ({}));
        file ("mine.vstpreset").replaceWithData (preset.getData(), preset.getSize());
    }
    makeShortInputs (*this);
    // One second of 16-bit stereo with its last 1 000 bytes missing; a header that says 65 535
    // channels; a named pipe, which can take only what is written in order.
    write (file ("second.wav"), testSignal (2, 48000), 48000.0, 16);
    cutBytes (file ("second.wav"), file ("nearly.wav"), 1.0 - 1000.0 / static_cast<double> (file ("second.wav").getSize()));
    {
        // 8-bit, so that a block of one byte per channel still fits the header's 16-bit field.
        write (file ("bytes.wav"), testSignal (2, 4800), 48000.0, 8);
        juce::MemoryBlock many;
        ASSERT_TRUE (file ("bytes.wav").loadFileAsData (many));
        const auto format = std::string (static_cast<const char*> (many.getData()), many.getSize()).find ("fmt ");
        ASSERT_NE (format, std::string::npos);
        for (const auto field : { format + 10, format + 20 }) // the channel count and the block size
        {
            many[field] = static_cast<char> (0xff);
            many[field + 1] = static_cast<char> (0xff);
        }
        ASSERT_TRUE (file ("many.wav").replaceWithData (many.getData(), many.getSize()));
    }
    ASSERT_EQ (::mkfifo (file ("pipe.aiff").getFullPathName().toRawUTF8(), 0666), 0);
    // A disk that is always full.
    for (const char* name : { "full.wav", "full.json", "full.png" })
        ASSERT_TRUE (juce::File ("/dev/full").createSymbolicLink (file (name), false));

    const struct
    {
        juce::StringArray args;
        int exitCode;
        juce::String message;
    } cases[] = {
        { { "missing.wav", "-o", "out.wav" }, 1, "no such file" },
        { { "a-folder", "-o", "out.wav" }, 1, "a-folder: it is a folder" },
        { { "--demo", "in.wav" }, 2, "--demo renders its own signal; it takes no input file (in.wav)" },
        { { "in.wav", "--depth", "0x10", "-o", "out.wav" }, 2, "--depth: \"0x10\" is not a number" },
        { { "text.wav", "-o", "out.wav" }, 1, "not a WAV, AIFF or FLAC" },
        { { "three.wav", "-o", "out.wav" }, 1, "has 3 channels" },
        { { "many.wav", "-o", "out.wav" }, 1, "has 65535 channels; velmo-render takes mono or stereo" },
        { { "in.wav", "--depth", "150", "-o", "out.wav" }, 2, "--depth: 150 is out of range; allowed 0 to 100 %" },
        { { "in.wav", "--attack", "fast", "-o", "out.wav" }, 2, "--attack: \"fast\" is not a number; allowed 1 to 200 ms" },
        { { "in.wav", "--trim", "nan", "-o", "out.wav" }, 2, "is not a number" },
        { { "in.wav", "--depth", "-o", "out.wav" }, 2, "is not a number" },
        { { "in.wav", "--colour", "red", "-o", "out.wav" }, 2, "unknown option --colour" },
        { { "in.wav", "--preset", "broken.bin", "-o", "out.wav" }, 2, "does not parse" },
        { { "in.wav", "--preset", "nothing.bin", "-o", "out.wav" }, 2, "cannot read preset" },
        { { "in.wav", "--preset", "not-utf8.xml", "-o", "out.wav" }, 2, "does not parse" },
        { { "in.wav", "--preset", "overflow.vstpreset", "-o", "out.wav" }, 2, "component chunk lies outside the file" },
        { { "in.wav", "--preset", "Vocals", "-o", "out.wav" }, 2,
          "--preset: there is no preset \"Vocals\"; the factory presets are " + juce::String (factoryPresetNames())
              + ", your own are in " },
        { { "in.wav", "-o", "in.wav" }, 2, "is the input" },
        { { "in.wav", "-o", "link.wav" }, 2, "is the input" },
        { { "in.wav", "-o", "hard.wav" }, 2, "is the input" },
        { { "./in.wav", "-o", "../" + folder.getFileName() + "/in.wav" }, 2, "is the input" },
        { { "in.wav", "in-velmo.wav", "-q" }, 2, "is the input" },
        { { "in.wav", "in-velmo.wav", "-o", "." }, 2, "is the input" },
        { { "in.wav", "./in.wav", "-o", "done" }, 2, "two outputs would both be written" },
        // The picture and the report are outputs like the audio.
        { { "in.wav", "-o", "done.wav", "--plot", "in.wav" }, 2, "is the input" },
        { { "in.wav", "-o", "done.wav", "--json", "in.wav" }, 2, "is the input" },
        { { "in.wav", "-o", "done.wav", "--plot", "link.wav" }, 2, "is the input" },
        { { "in.wav", "-o", "done.wav", "--json", "./link.wav" }, 2, "is the input" },
        { { "in.wav", "-o", "done.wav", "--json", "mine.vstpreset", "--preset", "mine.vstpreset" }, 2, "is the input" },
        { { "in.wav", "-o", "out.wav", "--json", "out.wav" }, 2, "two outputs would both be written" },
        { { "in.wav", "-o", "done.wav", "--plot", "p.png", "--json", "p.png" }, 2, "two outputs would both be written" },
        { { "--demo", "-o", "done", "--json", "done/output.wav" }, 2, "two outputs would both be written" },
        // Inputs cut short, or damaged, are refused.
        { { "cut.wav", "-o", "out.wav" }, 1, "input ends early: 1.3 of 2.0 s; --allow-short renders what is there" },
        { { "cut.flac", "-o", "out.wav" }, 1, "input ends early: " },
        { { "nearly.wav", "-o", "out.wav" }, 1, "input ends early: 0.99 of 1.00 s; --allow-short renders what is there" },
        { { "damaged.flac", "-o", "out.wav" }, 1, "the FLAC stream stops decoding after" },
        // Writes that fail: a full disk, a folder no one can create a file in.
        { { "in.wav", "-o", "full.wav" }, 1, "cannot write " + file ("full.wav").getFullPathName() + ": No space left on device" },
        { { "in.wav", "-o", "done.wav", "--json", "full.json", "-q" }, 1, "full.json: No space left on device" },
        { { "in.wav", "-o", "done.wav", "--plot", "full.png", "-q" }, 1, "full.png: No space left on device" },
        { { "in.wav", "-o", "/proc/velmo.wav" }, 1, "cannot create a file in /proc" },
        // Standard input and output ("-").
        { { "-", "in.wav", "-o", "done" }, 2, "standard input (-) is read alone" },
        { { "-" }, 2, "reading standard input needs -o FILE, or -o - for standard output" },
        { { "in.wav", "in-velmo.wav", "-o", "-" }, 2, "-o - writes one input to standard output" },
        { { "in.wav", "-o", "-", "--json", "-" }, 2, "-o - and --json - would both write to standard output" },
        { { "-o", "out.wav" }, 2, "no input file; usage: velmo-render [options] FILE..." },
        { { "--demo", "-o", "out.wav" }, 1, "the demo needs a folder" },
        { { "in.wav", "--block", "0", "-o", "out.wav" }, 2, "--block" },
        // Whole numbers are digits alone: no exponent, point or sign.
        { { "in.wav", "--block", "1e2", "-o", "out.wav" }, 2, "--block: \"1e2\" is not a whole number from 1 to 65536" },
        { { "in.wav", "--block", ".5", "-o", "out.wav" }, 2, "--block: \".5\" is not a whole number from 1 to 65536" },
        { { "in.wav", "--block", "512.0", "-o", "out.wav" }, 2, "--block: \"512.0\" is not a whole number from 1 to 65536" },
        { { "in.wav", "in.wav", "-j", "+2", "-o", "done" }, 2, "-j: \"+2\" is not a whole number from 1 to 64" },
        { { "in.wav", "in.wav", "--jobs=1e1", "-o", "done" }, 2, "--jobs: \"1e1\" is not a whole number from 1 to 64" },
        // The picture is PNG, in a file.
        { { "in.wav", "-o", "done.wav", "--plot", "-" }, 2, "--plot writes a PNG file, not standard output; give a .png name" },
        { { "in.wav", "-o", "done.wav", "--plot", "p.jpg" }, 2, "--plot writes PNG; give a .png name, not p.jpg" },
        { { "in.wav", "-o", "pipe.aiff" }, 2, "pipe.aiff: a pipe or device is written in order, which only WAV can be; use a .wav name" },
        { { "in.wav", "-o", "out.mp3" }, 2, "out.mp3: use a .wav, .aif, .aiff, .aifc or .flac name" },
        { { "in.wav", "--float", "-o", "out.flac" }, 2, "FLAC holds no float; --float writes .wav, .aif, .aiff or .aifc" },
        { { "in.wav", "in.wav", "--plot", "p.png", "-o", "folder" }, 2, "--plot draws one file" },
    };
    const auto inputBefore = read (file ("in.wav")).samples;
    const auto otherInputBefore = read (file ("in-velmo.wav")).samples;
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
    EXPECT_EQ (largestDifference (read (file ("in-velmo.wav")).samples, otherInputBefore), 0.0f);
    EXPECT_FALSE (file ("done").exists()) << "nothing is written before every output is checked";
    EXPECT_FALSE (file ("p.png").exists());
    EXPECT_FALSE (file ("p.jpg").exists());
    EXPECT_FALSE (file ("-").exists()) << "--plot - wrote a file named -";
    EXPECT_EQ (hiddenFiles (folder).size(), 0) << "no partial files left behind";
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
                              "--delta", "--bypass", "--preset NAME|FILE", "--list-presets", "--block N", "--float", "--dither", "--plot FILE.png", "--quiet", "--version" })
        EXPECT_TRUE (result.output.contains (line)) << line;
}

TEST_F (RenderCli, DemoWritesInputOutputDeltaAndPicture)
{
    Job job;
    const auto result = run ({ "--demo" }); // into ./velmo-demo
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto demo = file ("velmo-demo");
    for (const char* name : { "input.wav", "output.wav", "delta.wav", "reduction.png" })
        EXPECT_TRUE (demo.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (result.output.contains ("largest")) << result.output;
    EXPECT_TRUE (result.output.contains ("most removed at: 4.20 kHz (")) << "the ringing peaks, largest first:\n" << result.output;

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
    // A trailing slash names a folder, for one input too.
    ASSERT_EQ (run ({ "a.wav", "--depth", "0", "-o", "single/", "-q" }).exitCode, 0);
    EXPECT_TRUE (file ("single/a.wav").existsAsFile());

    // WAV to FLAC and back, both through the tool.
    ASSERT_EQ (run ({ "b.wav", "--depth", "0", "-o", "b.flac", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "b.flac", "--depth", "0", "-o", "back.wav", "-q" }).exitCode, 0);
    const auto back = read (file ("back.wav"));
    EXPECT_EQ (back.bits, 24u);
    EXPECT_LE (largestDifference (back.samples, read (file ("b.wav")).samples), 4.0f / 8388608.0f) << "two renders, each within a 24-bit step or so";
}

TEST_F (RenderCli, AnOutputFolderIsMadeOnlyWhenSomethingIsWrittenInIt)
{
    write (file ("in.wav"), testSignal (1, 4800));
    file ("text.wav").replaceWithText ("this is not audio");
    const struct
    {
        juce::StringArray args;
        const char* folder;
    } nothingWritten[] = {
        { { "missing.wav", "-o", "made/" }, "made" },
        { { "missing.wav", "text.wav", "-o", "batch" }, "batch" },
        { { "text.wav", "-o", "deep/er/out.wav" }, "deep" },
    };
    for (const auto& c : nothingWritten)
    {
        const auto result = run (c.args);
        EXPECT_EQ (result.exitCode, 1) << c.args.joinIntoString (" ") << ": " << result.output;
        EXPECT_FALSE (file (c.folder).exists()) << c.args.joinIntoString (" ");
    }
    const auto some = run ({ "missing.wav", "in.wav", "-o", "some", "-q" });
    EXPECT_EQ (some.exitCode, 1) << some.output;
    EXPECT_TRUE (file ("some/in.wav").existsAsFile()) << some.output;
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

TEST_F (RenderCli, InterruptedRenderLeavesNothingBehind)
{
    // A minute of audio at one sample per host block: a render long enough to interrupt.
    write (file ("long.wav"), testSignal (2, 48000 * 60), 48000.0, 16);
    file ("out.wav").replaceWithText ("an earlier result");
    // A batch on two workers, each going through short files: they note and forget hidden
    // files all the time, while a second signal reads the list of them.
    juce::StringArray batch;
    for (int i = 0; i < 8; ++i)
    {
        write (file ("short" + juce::String (i) + ".wav"), testSignal (2, 9600), 48000.0, 16);
        batch.add ("short" + juce::String (i) + ".wav");
    }
    batch.add ("long.wav");
    const juce::String oneFile = "long.wav -o out.wav", twoWorkers = batch.joinIntoString (" ") + " -o outs/ -j 2";
    const struct
    {
        const char* signals; // sent one after the other
        int status;
        bool cleansUpItself; // a second signal does not wait for the render loop
        juce::String arguments;
    } cases[] = {
        { "INT", 130, true, oneFile },
        { "TERM", 143, true, oneFile },
        { "HUP", 129, true, oneFile }, // the terminal closed
        { "INT INT", 130, false, oneFile }, // Ctrl-C pressed twice
        { "INT INT", 130, false, twoWorkers },
    };
    for (const auto& c : cases)
    {
        // A second signal exits at once, leaving threads that finished unjoined by design; under
        // ThreadSanitizer that exit would otherwise be reported as a thread leak, with its own status.
        const juce::String exitsAtOnce = c.cleansUpItself ? "" : "TSAN_OPTIONS=\"$TSAN_OPTIONS:report_thread_leaks=0\" ";
        // Signalled as soon as a hidden partial file exists, that is, while it renders.
        const auto script = "cd " + folder.getFullPathName().quoted ('\'') + " && { " + exitsAtOnce
                            + juce::String (buildPaths::renderBinary).quoted ('\'') + " " + c.arguments + " --block 1 -q & pid=$!; "
                            + "while [ -z \"$(find . -name '.*partial*')\" ]; do sleep 0.01; done; for s in " + c.signals
                            + "; do kill -$s $pid; done; wait $pid; echo status=$?; }";
        const auto result = start ({ "/bin/sh", "-c", script });
        EXPECT_TRUE (result.output.contains ("status=" + juce::String (c.status))) << c.signals << ": " << result.output;
        if (c.cleansUpItself)
        {
            EXPECT_TRUE (result.output.contains ("interrupted")) << result.output;
        }
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier result") << c.signals;
        EXPECT_EQ (hiddenFiles (folder).size(), 0) << c.signals << " " << c.arguments << ": the partial files are removed";
    }
}

TEST_F (RenderCli, AWriteThatFailsLeavesTheOldFileAsItWasAndNoHiddenFile)
{
    // 0.75 MB of output against a file size limit of 64 blocks: the header fits, the audio not.
    write (file ("in.wav"), testSignal (2, 96000), 48000.0, 32);
    const struct
    {
        const char* output;
        const char* shell; // what the shell does before it starts the program
    } cases[] = {
        { "out.wav", "trap '' XFSZ; ulimit -f 64" },
        { "out.flac", "trap '' XFSZ; ulimit -f 64" },
        // With the signal left as it is (it kills by default), the program must still report it.
        { "out.aif", "ulimit -f 64" },
    };
    for (const auto& c : cases)
    {
        file (c.output).replaceWithText ("an earlier result");
        const auto result = start ({ "/bin/sh", "-c", juce::String (c.shell) + " && " + commandLine ({ "in.wav", "-o", c.output, "-q" }) });
        EXPECT_EQ (result.exitCode, 1) << c.output << ": " << result.output;
        EXPECT_TRUE (result.output.contains ("cannot write " + file (c.output).getFullPathName() + ": File too large; the old file was left as it was"))
            << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_EQ (file (c.output).loadFileAsString(), "an earlier result") << c.output;
        EXPECT_EQ (hiddenFiles (folder).size(), 0) << c.output;
    }
}

TEST_F (RenderCli, AllowShortRendersWhatIsThereAndSaysWhatIsMissing)
{
    makeShortInputs (*this);
    const auto whole = read (file ("whole.wav")).samples;
    const struct
    {
        const char* input;
        int shortest, longest; // sample frames the output may hold
    } cases[] = {
        { "cut.wav", 62400, 62400 },
        { "cut.flac", 24000, 62400 }, // whole frames, up to where the bytes stop
    };
    for (const auto& c : cases)
    {
        const auto outName = juce::String ("out-") + c.input + ".wav";
        const auto result = run ({ c.input, "--depth", "0", "--allow-short", "-o", outName, "--json", "report.json" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("input ended early")) << result.output;

        // What is there, aligned and unchanged (depth 0), and nothing made up after it.
        const auto out = read (file (outName)).samples;
        EXPECT_GE (out.getNumSamples(), c.shortest) << c.input;
        EXPECT_LE (out.getNumSamples(), c.longest) << c.input;
        juce::AudioBuffer<float> start (2, out.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            start.copyFrom (ch, 0, whole, ch, 0, out.getNumSamples());
        EXPECT_LE (largestDifference (out, start), 4.0f / 8388608.0f) << c.input << ": one render, or two for the FLAC";

        const auto json = juce::JSON::parse (file ("report.json"));
        EXPECT_NEAR (static_cast<double> (json["files"][0]["missingSeconds"]), 2.0 - out.getNumSamples() / 48000.0, 1.0e-6) << c.input;
        EXPECT_NEAR (static_cast<double> (json["files"][0]["seconds"]), out.getNumSamples() / 48000.0, 1.0e-6) << c.input;
    }
}

TEST_F (RenderCli, AnOutputThatIsALinkIsWrittenThroughAndKeepsItsPermissions)
{
    write (file ("in.wav"), testSignal (2, 20000));
    const auto takes = file ("takes");
    ASSERT_TRUE (takes.createDirectory());
    takes.getChildFile ("old.wav").replaceWithText ("an earlier result");
    ASSERT_EQ (::chmod (takes.getChildFile ("old.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (takes.getChildFile ("old.wav").createSymbolicLink (file ("out.wav"), false));
    ASSERT_EQ (::symlink ("takes/new.wav", file ("dangling.wav").getFullPathName().toRawUTF8()), 0);

    for (const auto& [link, target] : { std::pair { "out.wav", "old.wav" }, std::pair { "dangling.wav", "new.wav" } })
    {
        const auto result = run ({ "in.wav", "--depth", "0", "-o", link, "-q" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (file (link).isSymbolicLink()) << link << ": the link stays";
        EXPECT_LE (largestDifference (read (takes.getChildFile (target)).samples, read (file ("in.wav")).samples), 1.0e-6f) << link;
    }
    struct stat info = {};
    ASSERT_EQ (::stat (takes.getChildFile ("old.wav").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "a replaced file keeps its permissions";
    EXPECT_EQ (hiddenFiles (folder).size(), 0);
}

TEST_F (RenderCli, PipesRenderLikeFilesAndAClosedPipeStopsCleanly)
{
    write (file ("in.wav"), testSignal (2, 96000), 48000.0, 24);
    ASSERT_EQ (run ({ "in.wav", "-o", "reference.wav", "-q" }).exitCode, 0);
    // The same stream with no length in its header (0xFFFFFFFF), as a program writing into a
    // pipe may send it: read until it ends.
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file ("in.wav").loadFileAsData (bytes));
        const auto data = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()).find ("data");
        for (const size_t at : { size_t { 4 }, data + 4 })
            for (size_t i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<char> (0xff);
        ASSERT_TRUE (file ("no-length.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    }

    expectEachRendersAsTheReference ({
        { "sox in.wav -t wav - | velmo-render - -o from-pipe.wav -q", "from-pipe.wav" },
        { "velmo-render in.wav -o - -q | sox -t wav - to-pipe.wav", "to-pipe.wav" },
        { "sox in.wav -t wav - | velmo-render - -o - | sox -t wav - through.wav", "through.wav" },
        { "cat no-length.wav | velmo-render - -o no-length-out.wav -q", "no-length-out.wav" },
    });
    const auto report = runPipeline ("velmo-render in.wav -o - 2> report.txt | sox -t wav - -n");
    EXPECT_TRUE (file ("report.txt").loadFileAsString().contains ("largest")) << "with stdout carrying audio, the report goes to stderr";

    // The program reading the audio stops early: one line and status 141, whether the pipe is
    // found closed at the end (0.6 MB, which the output buffer holds) or in the middle (5.8 MB).
    write (file ("long.wav"), testSignal (2, 960000), 48000.0, 24);
    for (const char* input : { "in.wav", "long.wav" })
    {
        const auto closed = runPipeline ("{ velmo-render " + juce::String (input) + " -o -; echo status=$? >&2; } | head -c 1000 > /dev/null");
        EXPECT_TRUE (closed.output.contains ("status=141")) << closed.output;
        EXPECT_TRUE (closed.output.contains ("velmo-render: standard output was closed")) << closed.output;
        EXPECT_EQ (juce::StringArray::fromLines (closed.output.trim()).size(), 2) << "one line, then the status:\n"
                                                                                    << closed.output;
    }

    const auto notWav = runPipeline ("echo 'not audio' | velmo-render - -o out.wav");
    EXPECT_EQ (notWav.exitCode, 1) << notWav.output;
    EXPECT_TRUE (notWav.output.contains ("cannot read standard input: not a WAV stream")) << notWav.output;
    const auto cut = runPipeline ("head -c 300000 in.wav | velmo-render - -o out.wav");
    EXPECT_EQ (cut.exitCode, 1) << cut.output;
    EXPECT_TRUE (cut.output.contains ("standard input: input ends early: 1.0 of 2.0 s")) << cut.output;
    EXPECT_FALSE (file ("out.wav").exists());
    EXPECT_EQ (hiddenFiles (folder).size(), 0);
}

TEST_F (RenderCli, InputsThatCannotSeekOrGiveNoLengthRenderAsTheFileDoes)
{
    write (file ("in.wav"), testSignal (2, 96000), 48000.0, 24);
    ASSERT_EQ (run ({ "in.wav", "-o", "reference.wav", "-q" }).exitCode, 0);
    // A WAV file as a program writing into a pipe leaves it: no length (0xFFFFFFFF), or 0.
    rewriteWav (file ("in.wav"), file ("no-length.wav"), 0xffffffff);
    rewriteWav (file ("in.wav"), file ("zero-length.wav"), 0);
    rewriteWav (file ("in.wav"), file ("data-first.wav"), 0, true);
    // Standard input left non-blocking by the program before, with nothing to read at first.
    const juce::String nonBlocking = "python3 -c 'import os, fcntl, sys; "
                                     "fcntl.fcntl (0, fcntl.F_SETFL, fcntl.fcntl (0, fcntl.F_GETFL) | os.O_NONBLOCK); "
                                     "os.execvp (sys.argv[1], sys.argv[1:])'";

    expectEachRendersAsTheReference ({
        { "bash -c \"velmo-render <(cat in.wav) -o substituted.wav -q\"", "substituted.wav" },
        { "mkfifo fifo && { cat in.wav > fifo & } && velmo-render fifo -o fifo.wav -q", "fifo.wav" },
        { "velmo-render no-length.wav -o no-length-out.wav -q", "no-length-out.wav" },
        { "velmo-render zero-length.wav -o zero-length-out.wav -q", "zero-length-out.wav" },
        { "sox in.wav -t wav - > sox-pipe.wav && velmo-render sox-pipe.wav -o sox-pipe-out.wav -q", "sox-pipe-out.wav" },
        { "(sleep 0.3; cat in.wav) | " + nonBlocking + " velmo-render - -o non-blocking.wav -q", "non-blocking.wav" },
    });

    // What cannot be read in order is refused, at once: FLAC through a pipe, samples before their format.
    const struct
    {
        const char* pipeline;
        const char* message;
    } refusals[] = {
        { "sox in.wav in.flac && mkfifo flac-fifo && { cat in.flac > flac-fifo & } && timeout 60 velmo-render flac-fifo -o refused.wav",
          "flac-fifo: not a WAV stream (a pipe carries WAV)" },
        { "timeout 60 velmo-render data-first.wav -o refused.wav", "data-first.wav: its samples come before the format chunk" },
    };
    for (const auto& r : refusals)
    {
        const auto result = runPipeline (r.pipeline);
        EXPECT_EQ (result.exitCode, 1) << r.pipeline << "\n"
                                       << result.output;
        EXPECT_TRUE (result.output.contains (r.message)) << result.output;
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
        EXPECT_FALSE (file ("refused.wav").exists());
    }
}

TEST_F (RenderCli, WhatGoesToStandardOutputIsCheckedAsTheAudioIs)
{
    write (file ("in.wav"), testSignal (2, 9600));
    // A full disk behind standard output: one line and status 1, whatever was to be written
    // there (the JSON report, the report, the help).
    for (const char* pipeline : { "velmo-render in.wav -o out.wav --json - > /dev/full",
                                  "velmo-render in.wav -o out.wav > /dev/full",
                                  "velmo-render --help > /dev/full" })
    {
        const auto result = runPipeline (pipeline);
        EXPECT_EQ (result.exitCode, 1) << pipeline << "\n"
                                       << result.output;
        EXPECT_EQ (result.output.trim(), "velmo-render: cannot write standard output: No space left on device") << pipeline;
    }
    // The reader gone before the report comes: status 141, as for the audio. The pipe's reading
    // end is closed before the program starts, whatever the scheduler does.
    const auto closed = runPipeline ("python3 -c 'import os, sys; r, w = os.pipe(); os.close (r); os.dup2 (w, 1); "
                                     "os.execvp (sys.argv[1], sys.argv[1:])' velmo-render in.wav -o out.wav --json -; "
                                     "echo status=$? >&2");
    EXPECT_EQ (closed.output.trim(), "velmo-render: standard output was closed (the program reading it stopped)\nstatus=141");
}

TEST_F (RenderCli, AFileTheUserCannotWriteIsRefusedAndAReplacedFileKeepsItsGroup)
{
    // As an ordinary user (nobody, also in the group "users"), as root runs these tests; run by
    // anyone else, as themselves.
    const bool root = ::geteuid() == 0;
    const juce::String asUser = root ? "setpriv --reuid=65534 --regid=65534 --groups=100 " : "";
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    write (file ("in.wav"), testSignal (2, 9600));
    const auto owned = [root] (const juce::File& f, gid_t group, mode_t mode) {
        if (root)
        {
            ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), 65534, group), 0);
        }
        ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), mode), 0);
    };

    // Read-only: refused, as cp and sox refuse it, and left as it was (the folder would allow a rename).
    write (file ("keep.wav"), testSignal (2, 4800));
    owned (file ("keep.wav"), 65534, 0444);
    const auto before = file ("keep.wav").loadFileAsString();
    const auto refused = runPipeline (asUser + "velmo-render in.wav -o keep.wav");
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_EQ (refused.output.trim(), "velmo-render: cannot write " + file ("keep.wav").getFullPathName()
                                          + ": Permission denied; the old file was left as it was");
    EXPECT_EQ (file ("keep.wav").loadFileAsString(), before);
    EXPECT_EQ (hiddenFiles (folder).size(), 0);

    if (! root)
        return;
    // Writable, in a group of the user's other than their own: replaced, and still in that group.
    write (file ("shared.wav"), testSignal (2, 4800));
    owned (file ("shared.wav"), 100, 0664);
    const auto replaced = runPipeline (asUser + "velmo-render in.wav -o shared.wav -q");
    EXPECT_EQ (replaced.exitCode, 0) << replaced.output;
    struct stat info = {};
    ASSERT_EQ (::stat (file ("shared.wav").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_gid, 100u) << "the group was lost";
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_mode & 0777, 0664u);
}

TEST_F (RenderCli, SwitchesTakeOnOrOffAsTheirNextWordAndDoubleDashEndsTheOptions)
{
    write (file ("in.wav"), testSignal (2, 9600));
    ASSERT_EQ (run ({ "in.wav", "-o", "plain.wav", "-q" }).exitCode, 0);
    ASSERT_EQ (run ({ "in.wav", "--delta", "-o", "delta.wav", "-q" }).exitCode, 0);
    const auto plain = read (file ("plain.wav")).samples, delta = read (file ("delta.wav")).samples;
    ASSERT_GT (largestDifference (plain, delta), 0.0f);

    const struct
    {
        juce::StringArray args;
        bool deltaOn;
    } cases[] = {
        { { "in.wav", "--delta", "off", "-o", "out.wav", "-q" }, false },
        { { "in.wav", "--delta", "OFF", "-o", "out.wav", "-q" }, false },
        { { "in.wav", "--delta", "false", "-o", "out.wav", "-q" }, false },
        { { "in.wav", "--delta", "0", "-o", "out.wav", "-q" }, false },
        { { "in.wav", "--delta=no", "-o", "out.wav", "-q" }, false },
        { { "in.wav", "--delta", "on", "-o", "out.wav", "-q" }, true },
        { { "in.wav", "--delta", "1", "-o", "out.wav", "-q" }, true },
        { { "--delta", "in.wav", "-o", "out.wav", "-q" }, true },
        { { "--delta", "-o", "out.wav", "-q", "--", "in.wav" }, true },
    };
    for (const auto& c : cases)
    {
        file ("out.wav").deleteFile();
        const auto result = run (c.args);
        ASSERT_EQ (result.exitCode, 0) << c.args.joinIntoString (" ") << "\n"
                                       << result.output;
        EXPECT_EQ (largestDifference (read (file ("out.wav")).samples, c.deltaOn ? delta : plain), 0.0f) << c.args.joinIntoString (" ");
    }

    // After --, a name that begins with - is an input, not an option.
    ASSERT_TRUE (file ("in.wav").copyFileTo (file ("-take.wav")));
    const auto dashed = run ({ "-o", "dashed.wav", "-q", "--", "-take.wav" });
    EXPECT_EQ (dashed.exitCode, 0) << dashed.output;
    const auto wrong = run ({ "in.wav", "--delta=maybe" });
    EXPECT_EQ (wrong.exitCode, 2);
    EXPECT_TRUE (wrong.output.contains ("--delta: \"maybe\" is not on or off")) << wrong.output;
}

TEST_F (RenderCli, SamplesThatAreNotNumbersAreTakenAsSilenceAndCounted)
{
    auto signal = testSignal (2, 48000);
    write (file ("zeros.wav"), signal, 48000.0, 32);
    signal.setSample (0, 20000, std::numeric_limits<float>::quiet_NaN());
    signal.setSample (1, 30000, -std::numeric_limits<float>::infinity());
    write (file ("bad.wav"), signal, 48000.0, 32);
    // The same audio with silence where the bad samples were.
    juce::AudioBuffer<float> silenced (signal);
    silenced.setSample (0, 20000, 0.0f);
    silenced.setSample (1, 30000, 0.0f);
    write (file ("zeros.wav"), silenced, 48000.0, 32);

    ASSERT_EQ (run ({ "zeros.wav", "-o", "reference.wav", "-q" }).exitCode, 0);
    const auto result = run ({ "bad.wav", "-o", "out.wav", "--json", "report.json" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("not numbers: 2 input samples were NaN or infinite; they were taken as silence"))
        << result.output;
    EXPECT_TRUE (file ("report.json").loadFileAsString().contains ("\"nonFiniteSamples\": 2")) << file ("report.json").loadFileAsString();
    EXPECT_EQ (largestDifference (read (file ("out.wav")).samples, read (file ("reference.wav")).samples), 0.0f);
}

// Finite samples too large for the engine to square: clamped to 2^50 with their sign, counted,
// and the output stays finite; 3 s after the last of them the render is the clean file's.
struct HugeFileCase
{
    const char* name;
    bool inSilence;
    std::function<void (juce::AudioBuffer<float>&)> spoil; // from 0.2 s to at most 1.2 s
};

/** Both channels' samples from 16-bit PCM audio read as 32-bit float: two samples make one float. */
void sixteenBitReadAsFloat (juce::AudioBuffer<float>& x)
{
    const auto pcm = RenderCli::testSignal (2, 2 * 48000, 5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
        {
            const auto word = [&] (int j) { return static_cast<std::uint16_t> (static_cast<std::int16_t> (pcm.getSample (ch, j) * 32767.0f)); };
            const std::uint32_t bits = word (2 * i) | static_cast<std::uint32_t> (word (2 * i + 1)) << 16;
            float value;
            std::memcpy (&value, &bits, sizeof value);
            x.setSample (ch, 9600 + i, value);
        }
}

TEST_F (RenderCli, SamplesTooLargeToSquareAreClampedAndCountedAndTheOutputStaysFinite)
{
    constexpr int length = 4 * 48000 + 24000, hugeUntil = 57600;
    constexpr float largest = std::numeric_limits<float>::max(), bound = 0x1p50f;
    const HugeFileCase cases[] = {
        { "1e36 impulse in silence", true, [] (auto& x) { x.setSample (0, 20000, 1e36f); } },
        { "1e37 sine", false,
          [] (auto& x) {
              for (int i = 9600; i < hugeUntil; ++i)
                  for (int ch = 0; ch < 2; ++ch)
                      x.setSample (ch, i, 1e37f * std::sin (0.05f * static_cast<float> (i)));
          } },
        { "the largest floats among audio", false,
          [] (auto& x) {
              for (int i = 20000; i < 20100; ++i)
                  x.setSample (i % 3 == 0 ? 1 : 0, i, i % 2 == 0 ? largest : -largest);
          } },
        { "16-bit audio read as float", false, sixteenBitReadAsFloat },
    };
    for (const auto& c : cases)
    {
        auto clean = testSignal (2, length);
        if (c.inSilence)
            clean.clear (9600, hugeUntil - 9600);
        auto spoilt = clean;
        c.spoil (spoilt);
        write (file ("clean.wav"), clean, 48000.0, 32);
        write (file ("spoilt.wav"), spoilt, 48000.0, 32);
        const auto written = read (file ("spoilt.wav")).samples;
        int notNumbers = 0, outOfRange = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const float x = written.getSample (ch, i);
                notNumbers += std::isfinite (x) ? 0 : 1;
                outOfRange += std::isfinite (x) && std::abs (x) > bound ? 1 : 0;
            }
        ASSERT_GT (outOfRange, 0) << c.name;

        ASSERT_EQ (run ({ "clean.wav", "-o", "reference.wav", "-q" }).exitCode, 0) << c.name;
        const auto result = run ({ "spoilt.wav", "-o", "out.wav", "--json", "report.json" });
        ASSERT_EQ (result.exitCode, 0) << c.name << "\n" << result.output;
        EXPECT_TRUE (result.output.contains ("out of range: " + juce::String (outOfRange)
                                             + " input samples were beyond +/-1.1e15 (301 dB above full scale); they were clamped to that"))
            << c.name << "\n" << result.output;
        const auto json = juce::JSON::parse (file ("report.json"));
        EXPECT_EQ (static_cast<int> (json["files"][0]["outOfRangeSamples"]), outOfRange) << c.name;
        EXPECT_EQ (static_cast<int> (json["files"][0]["nonFiniteSamples"]), notNumbers) << c.name;

        const auto out = read (file ("out.wav")), reference = read (file ("reference.wav"));
        ASSERT_TRUE (out.isFloat) << c.name;
        ASSERT_EQ (out.samples.getNumSamples(), length) << c.name;
        int nonFiniteOut = 0;
        float worstAfter = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                nonFiniteOut += std::isfinite (out.samples.getSample (ch, i)) ? 0 : 1;
                if (i >= hugeUntil + 3 * 48000)
                    worstAfter = std::max (worstAfter, std::abs (out.samples.getSample (ch, i) - reference.samples.getSample (ch, i)));
            }
        EXPECT_EQ (nonFiniteOut, 0) << c.name;
        EXPECT_LT (worstAfter, 1e-4f) << c.name;
    }

    // Bypassed, the render is what the engine took: the impulse at the bound, in its place.
    juce::AudioBuffer<float> impulse (2, 48000);
    impulse.clear();
    impulse.setSample (0, 20000, 1e36f);
    impulse.setSample (1, 30000, -largest);
    write (file ("impulse.wav"), impulse, 48000.0, 32);
    ASSERT_EQ (run ({ "impulse.wav", "--bypass", "on", "-o", "bypassed.wav", "-q" }).exitCode, 0);
    const auto bypassed = read (file ("bypassed.wav")).samples;
    impulse.setSample (0, 20000, bound);
    impulse.setSample (1, 30000, -bound);
    EXPECT_EQ (largestDifference (bypassed, impulse), 0.0f);
}

// A render at Mix 0 or bypassed is its input from the first sample on, with nothing of the
// processed signal gliding out of it; Mix 50 is half of each from the first sample.
TEST_F (RenderCli, MixAndBypassHoldFromTheFirstSample)
{
    const auto input = testSignal (2, 24000);
    write (file ("in.wav"), input, 48000.0, 32);
    ASSERT_EQ (run ({ "in.wav", "--depth", "100", "-o", "wet.wav", "-q" }).exitCode, 0);
    const auto wet = read (file ("wet.wav")).samples;
    ASSERT_GT (largestDifference (wet, input), 0.05f) << "the processed signal differs from the input";

    const std::pair<const char*, float> cases[] = { { "--mix=0", 0.0f }, { "--bypass=on", 0.0f }, { "--mix=50", 0.5f } };
    for (const auto& [option, share] : cases)
    {
        ASSERT_EQ (run ({ "in.wav", "--depth", "100", option, "-o", "out.wav", "-q" }).exitCode, 0) << option;
        const auto out = read (file ("out.wav")).samples;
        ASSERT_EQ (out.getNumSamples(), input.getNumSamples()) << option;
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const float dry = input.getSample (ch, i);
                worst = std::max (worst, std::abs (out.getSample (ch, i) - (dry + (wet.getSample (ch, i) - dry) * share)));
            }
        EXPECT_LT (worst, 1e-6f) << option;
    }
}

TEST_F (RenderCli, ATinyFileReportsTheTimeItTookNotASpeed)
{
    write (file ("tiny.wav"), testSignal (2, 480)); // 10 ms
    const auto result = run ({ "tiny.wav", "-o", "out.wav" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("0.01 s, stereo, 48.0 kHz; rendered in ")) << result.output;
    EXPECT_TRUE (result.output.contains (" ms\n")) << result.output;
    EXPECT_FALSE (result.output.contains ("real time")) << result.output;
}

TEST_F (RenderCli, AStreamThroughPipesTakesNoMoreMemoryForMoreAudio)
{
    // Peak memory for 10 s and for 120 s of audio streamed through: the same, give or take.
    const auto peakKb = [this] (int seconds) {
        const auto result = runPipeline ("sox -n -r 48000 -c 2 -b 24 -t wav - synth " + juce::String (seconds)
                                         + " pinknoise vol 0.3 2> /dev/null | /usr/bin/time -f 'peak=%M' velmo-render - -o - -q | sox -t wav - -n");
        return result.output.fromLastOccurrenceOf ("peak=", false, false).getIntValue();
    };
    const auto tenSeconds = peakKb (10), twoMinutes = peakKb (120);
    ASSERT_GT (tenSeconds, 0);
    EXPECT_LT (twoMinutes, tenSeconds * 5 / 4) << tenSeconds << " KB for 10 s, " << twoMinutes << " KB for 120 s";
}

TEST_F (RenderCli, ParallelJobsReportInInputOrderAndAFailureStopsNoOtherFile)
{
    // Files of different lengths, so they finish out of order with two jobs.
    write (file ("a.wav"), testSignal (2, 200000, 1), 48000.0, 24);
    file ("bad.wav").replaceWithText ("not audio");
    write (file ("b.wav"), testSignal (1, 20000, 2), 44100.0, 16);
    write (file ("c.wav"), testSignal (2, 60000, 3), 48000.0, 24);

    const auto parallel = run ({ "a.wav", "bad.wav", "b.wav", "c.wav", "-j", "2", "-o", "two", "--json", "two.json" });
    EXPECT_EQ (parallel.exitCode, 1) << parallel.output;
    EXPECT_TRUE (parallel.output.contains ("1 of 4 files failed: bad.wav")) << parallel.output;
    const auto a = parallel.output.indexOf ("a.wav ->"), b = parallel.output.indexOf ("b.wav ->"), c = parallel.output.indexOf ("c.wav ->");
    EXPECT_TRUE (a >= 0 && a < b && b < c) << "reports in input order:\n"
                                           << parallel.output;

    // The same files one at a time give the same audio.
    ASSERT_EQ (run ({ "a.wav", "b.wav", "c.wav", "-j", "1", "-o", "one", "-q" }).exitCode, 0);
    for (const char* name : { "a.wav", "b.wav", "c.wav" })
        EXPECT_EQ (largestDifference (read (file ("two").getChildFile (name)).samples, read (file ("one").getChildFile (name)).samples), 0.0f) << name;

    const auto json = juce::JSON::parse (file ("two.json"));
    const auto* files = json["files"].getArray();
    ASSERT_NE (files, nullptr);
    ASSERT_EQ (files->size(), 4);
    const char* order[] = { "a.wav", "bad.wav", "b.wav", "c.wav" };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE ((*files)[i]["input"].toString().endsWith (order[i])) << i;
    EXPECT_TRUE ((*files)[1]["error"].toString().contains ("not a WAV, AIFF or FLAC"));
    EXPECT_EQ (static_cast<int> (json["summary"]["rendered"]), 3);
    ASSERT_EQ (json["summary"]["failed"].size(), 1);
    EXPECT_TRUE (json["summary"]["failed"][0]["input"].toString().endsWith ("bad.wav"));
    EXPECT_FALSE (static_cast<bool> (json["summary"]["interrupted"]));

    const auto& entry = (*files)[2];
    EXPECT_DOUBLE_EQ (static_cast<double> (entry["seconds"]), 20000.0 / 44100.0);
    EXPECT_EQ (static_cast<int> (entry["sampleRate"]), 44100);
    EXPECT_EQ (static_cast<int> (entry["channels"]), 1);
    EXPECT_GT (static_cast<double> (entry["speed"]), 0.0);
    EXPECT_GT (static_cast<double> (entry["largestReductionDb"]), 0.0);
    EXPECT_GE (static_cast<double> (entry["largestReductionDb"]), static_cast<double> (entry["meanStrongestReductionDb"]));
    ASSERT_GE (entry["mostRemoved"].size(), 1);
    EXPECT_GT (static_cast<double> (entry["mostRemoved"][0]["hz"]), 20.0);
    EXPECT_EQ (static_cast<int> (entry["clippedSamples"]), 0);
}

TEST_F (RenderCli, ClippingInAnIntegerFormatIsCountedAndReported)
{
    write (file ("loud.wav"), testSignal (2, 30000), 48000.0, 16);
    const auto clipped = run ({ "loud.wav", "--depth", "0", "--trim", "12", "-o", "out.wav", "--json", "-" });
    ASSERT_EQ (clipped.exitCode, 0) << clipped.output;
    const auto json = juce::JSON::parse (clipped.output);
    EXPECT_GT (static_cast<int> (json["files"][0]["clippedSamples"]), 1000) << "stdout holds the JSON alone:\n"
                                                                            << clipped.output;

    const auto report = run ({ "loud.wav", "--trim", "12", "-o", "out.wav" });
    EXPECT_TRUE (report.output.contains ("clipped:")) << report.output;
    EXPECT_TRUE (report.output.contains ("--float")) << report.output;

    const auto floating = run ({ "loud.wav", "--trim", "12", "--float", "-o", "float.wav", "--json", "-" });
    ASSERT_EQ (floating.exitCode, 0) << floating.output;
    const auto floatJson = juce::JSON::parse (floating.output);
    EXPECT_FALSE (floatJson["files"][0].hasProperty ("clippedSamples")) << "a float output keeps everything";
}

TEST_F (RenderCli, ABatchOfManyFilesStillFindsEveryClash)
{
    // Hundreds of inputs, with the clash at the end: found by every kind of name, as for one file.
    write (file ("one.wav"), testSignal (1, 480));
    ASSERT_TRUE (file ("in").createDirectory());
    juce::StringArray inputs;
    for (int i = 0; i < 400; ++i)
    {
        ASSERT_TRUE (file ("one.wav").copyFileTo (file ("in/f" + juce::String (i) + ".wav")));
        inputs.add ("in/f" + juce::String (i) + ".wav");
    }
    ASSERT_TRUE (file ("out").createDirectory());
    ASSERT_TRUE (file ("in/f0.wav").createSymbolicLink (file ("out/f399.wav"), false));
    ASSERT_TRUE (file ("links").createDirectory());
    ASSERT_EQ (::link (file ("in/f0.wav").getFullPathName().toRawUTF8(), file ("links/f399.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (file ("other").createDirectory());
    ASSERT_TRUE (file ("one.wav").copyFileTo (file ("other/f7.wav")));
    const auto with = [&inputs] (const juce::StringArray& more) {
        auto args = inputs;
        args.addArray (more);
        return args;
    };
    const struct
    {
        juce::StringArray args;
        juce::String message;
    } cases[] = {
        { with ({ "-o", "out" }), "the output " + file ("out/f399.wav").getFullPathName() + " is the input " + file ("in/f0.wav").getFullPathName() },
        { with ({ "-o", "links" }), "the output " + file ("links/f399.wav").getFullPathName() + " is the input " + file ("in/f0.wav").getFullPathName() },
        { with ({ "in/../in/f3.wav", "-o", "fresh" }), "two outputs would both be written to " + file ("fresh/f3.wav").getFullPathName() },
        { with ({ "other/f7.wav", "-o", "fresh" }), "two outputs would both be written to " + file ("fresh/f7.wav").getFullPathName() },
        { with ({ "-o", "fresh", "--json", "./in/f123.wav" }), "is the input " + file ("in/f123.wav").getFullPathName() },
    };
    for (const auto& c : cases)
    {
        const auto result = run (c.args);
        EXPECT_EQ (result.exitCode, 2) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (file ("fresh").exists());
    }
    // Without a clash the whole batch renders.
    const auto rendered = run (with ({ "-o", "fresh", "-q" }));
    EXPECT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_EQ (file ("fresh").getNumberOfChildFiles (juce::File::findFiles), 400);
}

TEST_F (RenderCli, AClosedStandardStreamIsAnErrorSaidOnce)
{
    // Started with standard input, output or error closed, the program's own descriptors must not
    // take their numbers: it would read its own socket for ever, or write the audio into it.
    write (file ("in.wav"), testSignal (2, 9600));
    const struct
    {
        juce::String pipeline;
        int exitCode;
        juce::String output; // all of it, stdout and stderr
        const char* writes = nullptr; // the file it writes, when it succeeds
    } cases[] = {
        { "velmo-render - -o s.wav <&-", 2, "velmo-render: standard input is closed, so - has nothing to read" },
        { "velmo-render in.wav -o - >&-", 2, "velmo-render: standard output is closed, so -o - cannot write the audio there" },
        { "velmo-render in.wav -o s.wav --json - >&-", 2,
          "velmo-render: standard output is closed, so --json - cannot write the report there" },
        { "velmo-render in.wav -o s.wav >&-", 2,
          "velmo-render: standard output is closed, so the report cannot be written there; -q renders without it" },
        { "velmo-render --demo -o demo >&-", 2,
          "velmo-render: standard output is closed, so the report cannot be written there; -q renders without it" },
        { "velmo-render --help >&-", 1, "velmo-render: standard output is closed" },
        { "velmo-render --version >&-", 1, "velmo-render: standard output is closed" },
        // With standard error closed too, the line is lost, but the status still tells.
        { "velmo-render - -o s.wav <&- 2>&-", 2, "" },
        { "velmo-render in.wav -o - 2>&- > s.wav", 2, "" },
        // What the run does not use may be closed.
        { "velmo-render in.wav -o s.wav -q <&- >&- 2>&-", 0, "", "s.wav" },
        { "velmo-render - -o - -q < in.wav 2>&- > s.wav", 0, "", "s.wav" },
        { "velmo-render in.wav -o s.wav --json report.json <&- 2>&-", 0, "", "s.wav" },
    };
    for (const auto& c : cases)
    {
        file ("s.wav").deleteFile();
        const auto result = runPipeline ("timeout 60 " + c.pipeline);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.pipeline << "\n"
                                                << result.output;
        if (c.writes == nullptr)
        {
            EXPECT_EQ (result.output.trim(), c.output) << c.pipeline;
            EXPECT_FALSE (file ("s.wav").existsAsFile() && file ("s.wav").getSize() > 0) << c.pipeline << ": nothing is written";
            continue;
        }
        EXPECT_EQ (read (file (c.writes)).samples.getNumSamples(), 9600) << c.pipeline;
    }
    EXPECT_FALSE (file ("demo").exists());
    EXPECT_EQ (hiddenFiles (folder).size(), 0);
}

TEST_F (RenderCli, ASignalEndsAWaitOnAPipeThatSendsNothing)
{
    // A pipe held open by a writer that sends nothing: the read of the stream's header waits.
    // The signal comes once a thread of the run waits in that read (a slow start, under a
    // sanitizer, would otherwise take it before); ignored there, it would leave the run waiting
    // until the writer gives up.
    const struct
    {
        const char* signal;
        int status;
    } cases[] = { { "TERM", 143 }, { "INT", 130 }, { "HUP", 129 } };
    for (const auto& c : cases)
    {
        const auto result = runPipeline (juce::String ("rm -f held && mkfifo held && { sleep 30 > held 2>/dev/null & writer=$!; } && ")
                                         + "{ velmo-render - -o s.wav < held & run=$!; } && "
                                         + "for i in $(seq 400); do grep -qs pipe_read /proc/$run/task/*/wchan && break; sleep 0.05; done; "
                                         + "kill -s " + c.signal + " $run; wait $run; echo status=$?; kill $writer");
        EXPECT_TRUE (result.output.contains ("status=" + juce::String (c.status))) << c.signal << ": " << result.output;
        EXPECT_TRUE (result.output.contains ("velmo-render: cannot read standard input: Interrupted system call")) << result.output;
        EXPECT_FALSE (file ("s.wav").exists());
    }
}

TEST_F (RenderCli, EveryNameTheSystemAllowsIsWrittenAndAPipeTakesAWavInOrder)
{
    write (file ("in.wav"), testSignal (2, 24000), 48000.0, 24);
    ASSERT_EQ (run ({ "in.wav", "-o", "reference.wav", "-q" }).exitCode, 0);
    const auto reference = read (file ("reference.wav")).samples;

    // Names up to the 255 bytes a folder allows, whose hidden partial file would be longer.
    const auto named = [] (const juce::String& repeated, int times, const juce::String& end) {
        return juce::String::repeatedString (repeated, times) + end;
    };
    const auto mkfifo = [this] (const char* name) { return ::mkfifo (file (name).getFullPathName().toRawUTF8(), 0666) == 0; };
    const struct
    {
        juce::String name;
        bool beginsAsAFifo = false;
    } outputs[] = {
        { named ("a", 251, ".wav") }, // 255 bytes
        { named ("b", 246, ".wav") }, // 250: the first that failed
        { named ("c", 250, ".aiff") },
        { named (juce::String::fromUTF8 ("\xc3\xa9"), 125, "d.wav") }, // 255 bytes, two to a letter: never cut inside one
        { "fifo.wav", true },
    };
    for (const auto& o : outputs)
    {
        const auto name = o.name;
        ASSERT_LE (name.getNumBytesAsUTF8(), 255u);
        juce::String pipeline = "velmo-render in.wav -o '" + name + "' -q";
        if (o.beginsAsAFifo)
        {
            // The reader takes the whole file; the program writes it in order, with no seek.
            ASSERT_TRUE (mkfifo ("fifo.wav"));
            pipeline = "{ cat fifo.wav > from-fifo.wav & } && " + pipeline + " && wait";
        }
        const auto result = runPipeline (pipeline);
        EXPECT_EQ (result.exitCode, 0) << name.length() << " characters: " << result.output;
        EXPECT_EQ (result.output, "") << name;
        const auto written = o.beginsAsAFifo ? file ("from-fifo.wav") : file (name);
        EXPECT_EQ (largestDifference (read (written).samples, reference), 0.0f) << name;
    }
    EXPECT_EQ (hiddenFiles (folder).size(), 0);

    // A partial file left by a render that was killed (or that another render is writing) is
    // named in the report and left alone.
    file (".out.partial.wav").replaceWithText ("another render's");
    const auto result = run ({ "in.wav", "-o", "out.wav", "--json", "report.json" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("  left beside it: .out.partial.wav, the partial file of a render that was killed or is still "
                                         "running (not removed; delete it once no render writes it)\n"))
        << result.output;
    EXPECT_EQ (juce::JSON::parse (file ("report.json"))["files"][0]["partialFilesBeside"][0].toString(), ".out.partial.wav");
    EXPECT_EQ (file (".out.partial.wav").loadFileAsString(), "another render's");
    EXPECT_EQ (largestDifference (read (file ("out.wav")).samples, reference), 0.0f);
}

TEST_F (RenderCli, APresetSavedFromTheWindowRendersByItsName)
{
    Job job;
    write (file ("in.wav"), testSignal (2, 20000));
    const auto home = file ("home");
    const auto name = juce::String::fromUTF8 ("Lead vocal \xc3\xb1");
    {
        // Saved as the window saves it, into the user preset folder under this HOME.
        const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        OstrellVelmoProcessor processor;
        for (const auto& [id, value] : { std::pair { "depth", 85.0f }, { "attack", 3.0f }, { "delta", 1.0f } })
        {
            auto* parameter = processor.parameterTree.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        const auto problem = processor.presets.saveAs (name);
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        ASSERT_FALSE (problem.has_value()) << *problem;
    }
    ASSERT_TRUE (home.getChildFile (".vst3/presets/OstrelLabs/OstrelLabs Velmo").getChildFile (name + ".vstpreset").existsAsFile());

    ASSERT_EQ (run ({ "in.wav", "--depth", "85", "--attack", "3", "--delta", "-o", "options.wav", "-q" }).exitCode, 0);
    const auto byName = runPipeline ("HOME=" + home.getFullPathName().quoted ('\'') + " velmo-render in.wav --preset " + name.quoted ('\'') + " -o named.wav -q");
    ASSERT_EQ (byName.exitCode, 0) << byName.output;
    EXPECT_EQ (largestDifference (read (file ("named.wav")).samples, read (file ("options.wav")).samples), 0.0f);

    const auto missing = runPipeline ("HOME=" + home.getFullPathName().quoted ('\'') + " velmo-render in.wav --preset 'Backing vocal' -o none.wav -q");
    EXPECT_EQ (missing.exitCode, 2);
    EXPECT_TRUE (missing.output.contains ("your own are in " + home.getFullPathName() + "/.vst3/presets/OstrelLabs/OstrelLabs Velmo"))
        << missing.output;
}
