#pragma once

#include "BuildPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

/** Runs the built velmo-render as a user would, in a fresh temporary folder. */
struct RenderCli : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    struct Run
    {
        int exitCode;
        juce::String output; // stdout and stderr together
    };

    RenderCli() { folder.createDirectory(); }
    ~RenderCli() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Runs the tool with these arguments from the test's folder; stderr and stdout are pipes. */
    Run run (const juce::StringArray& args) const { return start ({ "/bin/sh", "-c", commandLine (args) }); }

    /** Runs a shell pipeline from the test's folder; "velmo-render" in it is the built tool. */
    Run runPipeline (const juce::String& pipeline) const
    {
        return start ({ "/bin/sh", "-c", "cd " + folder.getFullPathName().quoted ('\'') + " && "
                                             + pipeline.replace ("velmo-render", juce::String (buildPaths::renderBinary).quoted ('\'')) });
    }

    struct PipelineCase
    {
        juce::String pipeline;
        juce::String result; // the file it writes
    };

    /** Runs each pipeline: each must succeed and write its file equal, bit for bit, to
        reference.wav. */
    void expectEachRendersAsTheReference (std::initializer_list<PipelineCase> cases) const
    {
        const auto reference = read (file ("reference.wav")).samples;
        for (const auto& c : cases)
        {
            const auto result = runPipeline (c.pipeline);
            EXPECT_EQ (result.exitCode, 0) << c.pipeline << "\n"
                                           << result.output;
            if (result.exitCode == 0)
            {
                EXPECT_EQ (largestDifference (read (file (c.result)).samples, reference), 0.0f) << c.pipeline << ": bit for bit";
            }
        }
    }

    /** The same with a terminal for its output (util-linux's script), as a user at a shell sees it. */
    Run runOnTerminal (const juce::StringArray& args) const
    {
        return start ({ "script", "-qec", commandLine (args), "/dev/null" });
    }

    /** The shell runs the tool as a child (no exec) and so reports a crash as 128 + the signal:
        the framework's ChildProcess reads a child killed by a signal as exit code 0. */
    juce::String commandLine (const juce::StringArray& args) const
    {
        juce::String command = "cd " + folder.getFullPathName().quoted ('\'') + " && " + juce::String (buildPaths::renderBinary).quoted ('\'');
        for (const auto& arg : args)
            command << " " << arg.replace ("'", "'\\''").quoted ('\'');
        return command;
    }

    static Run start (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command))
            return { -1, "could not start" };
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { static_cast<int> (process.getExitCode()), withoutDebugBanner (output) };
    }

    /** A debug build of the framework prints its version as the program starts; a release build does not. */
    static juce::String withoutDebugBanner (const juce::String& output)
    {
#if JUCE_DEBUG
        for (const auto* newline : { "\r\n", "\n" })
            if (const auto banner = juce::SystemStats::getJUCEVersion() + newline; output.startsWith (banner))
                return output.substring (banner.length());
#endif
        return output;
    }

    /** Writes a test signal as WAV (or AIFF by the file's extension). */
    static void write (const juce::File& target, const juce::AudioBuffer<float>& signal, double rate = 48000.0, int bits = 32)
    {
        target.deleteFile();
        std::unique_ptr<juce::AudioFormat> format;
        if (target.hasFileExtension ("aif;aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::FileOutputStream (target), rate,
                                                                                  static_cast<unsigned int> (signal.getNumChannels()),
                                                                                  bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()));
    }

    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double rate = 0.0;
        unsigned int bits = 0;
        bool isFloat = false;
    };

    static Audio read (const juce::File& source)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
        Audio audio;
        if (reader == nullptr)
            return audio;
        audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio.samples, 0, static_cast<int> (reader->lengthInSamples), 0, true, true);
        audio.rate = reader->sampleRate;
        audio.bits = reader->bitsPerSample;
        audio.isFloat = reader->usesFloatingPointData;
        return audio;
    }

    /** Noise with a ringing tone, seeded, in [-0.5, 0.5]. */
    static juce::AudioBuffer<float> testSignal (int channels, int length, int seed = 1)
    {
        juce::AudioBuffer<float> signal (channels, length);
        juce::Random random (seed);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                signal.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f) + 0.3f * std::sin (0.37f * static_cast<float> (i) + static_cast<float> (ch)));
        return signal;
    }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return 1.0e9f;
        float worst = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return worst;
    }
};
