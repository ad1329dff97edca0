#include "pipeline/OfflineRenderer.h"

#include "audio_io/AudioInput.h"
#include "audio_io/FlacInput.h"
#include "audio_io/FlacOutput.h"
#include "audio_io/InputExtent.h"
#include "audio_io/OutputFile.h"
#include "audio_io/OutputFormat.h"
#include "audio_io/PcmReader.h"
#include "display/DisplayAnalysis.h"
#include "settings/FactoryPresets.h"
#include "OstrellVelmoProcessor.h"
#include "pipeline/ChunkStream.h"
#include "pipeline/KeyInput.h"
#include "platform/FileSystem.h"
#include "platform/Interruption.h"
#include "platform/StreamWav.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

OfflineRenderer::OfflineRenderer (const RenderSettings& renderSettings, std::vector<juce::MemoryBlock> presetBlocks)
    : settings (renderSettings), presets (std::move (presetBlocks))
{
}

namespace
{
constexpr int samplesPerChunk = 65536;

/** "X of Y s" with a tenth of a second, or as many more digits as it takes to tell X from Y (a
    few missing samples read "1.0 of 1.0 s"); beyond a microsecond, the samples themselves. */
juce::String secondsOf (juce::int64 readable, juce::int64 promised, double rate)
{
    const auto seconds = [rate] (juce::int64 samples, int digits) { return juce::String (static_cast<double> (samples) / rate, digits); };
    for (int digits = 1; digits <= 6; ++digits)
        if (seconds (readable, digits) != seconds (promised, digits) || readable == promised)
            return seconds (readable, digits) + " of " + seconds (promised, digits) + " s";
    return seconds (readable, 6) + " of " + seconds (promised, 6) + " s (" + juce::String (readable) + " of " + juce::String (promised)
           + " samples)";
}

juce::String describeShortfall (const InputExtent& extent, double rate)
{
    if (extent.fault.isNotEmpty())
        return "the FLAC stream stops decoding after " + secondsOf (extent.readable, extent.promised, rate) + " (" + extent.fault + ")";
    return "input ends early: " + secondsOf (extent.readable, extent.promised, rate);
}

/** The settings, in the order given, on a fresh processor. */
void applySettings (OstrellVelmoProcessor& processor, const RenderSettings& settings, const std::vector<juce::MemoryBlock>& presets)
{
    // One value in the parameter's own units, as a host sets it.
    const auto set = [&processor] (const juce::String& id, float value) {
        if (auto* parameter = processor.parameterTree.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    // Presets first, in the order given, then the single settings over them: "--depth 0
    // --preset gentle" and "--preset gentle --depth 0" both render gentle at depth 0.
    size_t nextPreset = 0;
    for (const auto& change : settings.changes)
    {
        if (change.factoryPreset != nullptr)
        {
            const auto values = rawValuesOf (change.factoryPreset->settings);
            for (size_t i = 0; i < numParameters; ++i)
                set (parameterTable[i].id, values[i]);
        }
        else if (change.isPresetFile())
        {
            const auto& block = presets[nextPreset++];
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        }
    }
    for (const auto& change : settings.changes)
        if (change.parameterId.isNotEmpty())
            set (change.parameterId, change.value);
}

using Problem = std::optional<juce::String>; // why a step could not be done, or nothing

/**
    One file's render, in the order it is done: open the input, check its shape, choose the
    output's format, open the output, set the processor up, stream the input through it, and
    check what was read before the output is put in place.
*/
class RenderJob
{
public:
    RenderJob (const RenderSettings& renderSettings, const std::vector<juce::MemoryBlock>& presetBlocks, const juce::File& inputFile,
               const juce::File& outputFile, bool picture)
        : settings (renderSettings), presets (presetBlocks), input (inputFile), output (outputFile), analyseForPicture (picture),
          fromStandardInput (file_system::isStandardInput (input)), toPipe (file_system::isStandardOutput (output)),
          // A named pipe or a device takes its bytes in order, as standard output does: the header
          // is written once, never rewritten.
          writesInOrder (toPipe || file_system::kindOf (output) == file_system::Kind::other),
          inName (fromStandardInput ? juce::String ("standard input") : input.getFullPathName()), out (output)
    {
    }

    std::variant<RenderResult, RenderFailure> run (const OfflineRenderer::Progress& progress)
    {
        if (const auto problem = openInput())
            return failure (*problem);
        if (const auto problem = checkInputShape())
            return failure (*problem);
        if (const auto problem = openKey())
            return failure (*problem);
        if (const auto problem = chooseFormat())
            return failure (*problem);
        if (const auto problem = openOutput())
            return failure (*problem);
        if (const auto problem = prepareProcessor())
            return failure (*problem);
        const auto outcome = streamThroughProcessor (progress);
        if (const auto problem = finishOutput (outcome))
            return failure (*problem);
        return takeResult();
    }

private:
    juce::String cannotRead (const juce::String& why) const { return "cannot read " + inName + ": " + why; }
    juce::String refusal (const InputExtent& e) const
    {
        return inName + ": " + describeShortfall (e, rate) + "; --allow-short renders what is there";
    }
    juce::String leftAsItWas() const { return output.getFullPathName() + " was left as it was"; }
    RenderFailure failure (const juce::String& reason) const { return { reason, keyAtAnotherRate }; }

    Problem openInput()
    {
        auto opened = openAudioInput (input, fromStandardInput);
        if (const auto* reason = std::get_if<juce::String> (&opened))
            return cannotRead (*reason);
        in = std::move (std::get<AudioInput> (opened));
        return std::nullopt;
    }

    Problem checkInputShape()
    {
        numChannels = static_cast<int> (in.reader->numChannels);
        if (numChannels < 1 || numChannels > 2)
            // The count is 16 bits in every container read; the framework's readers sign-extend it.
            return inName + " has " + juce::String (in.reader->numChannels & 0xffffu) + " channels; velmo-render takes mono or stereo";
        rate = in.reader->sampleRate;
        if (! (rate >= 8000.0 && rate <= 768000.0))
            return inName + ": sample rate " + juce::String (rate) + " Hz is outside 8000 to 768000 Hz";
        return std::nullopt;
    }

    /** The key, when one was given: opened for this input, at its rate. */
    Problem openKey()
    {
        if (! settings.key)
            return std::nullopt;
        auto opened = KeyInput::open (*settings.key, rate, inName, settings.allowShort);
        if (const auto* refusal = std::get_if<KeyInput::Refusal> (&opened))
        {
            keyAtAnotherRate = refusal->rateDiffers;
            return refusal->message;
        }
        key = std::move (std::get<std::unique_ptr<KeyInput>> (opened));
        return std::nullopt;
    }

    const SourceFile& source() const { return in.pcm != nullptr ? in.pcm->source() : flacSource; }

    /** The output keeps what the input was (its depth, float or integer, its header's form)
        and, in the same container, its metadata. A WAV or AIFF file tells at once how much
        audio it really holds; a FLAC file and a stream tell at their end. */
    Problem chooseFormat()
    {
        flacSource.container = SourceFile::Container::flac;
        const auto chosen = chooseOutputFormat (source(), static_cast<int> (in.reader->bitsPerSample), in.reader->usesFloatingPointData,
                                                output, toPipe, settings.floatOutput);
        if (const auto* reason = std::get_if<juce::String> (&chosen))
            return "cannot write " + output.getFullPathName() + ": " + *reason;
        format = std::get<OutputFormat> (chosen);
        flacMetadata.emplace (format.carriesMetadata && source().container == SourceFile::Container::flac ? FlacMetadata::readFrom (input)
                                                                                                          : FlacMetadata());

        if (in.pcm != nullptr && ! in.streamed())
        {
            extent = in.pcm->extent();
            if (extent->isShort() && ! settings.allowShort)
                return refusal (*extent);
        }
        length = extent ? extent->readable : in.reader->lengthInSamples;
        return std::nullopt;
    }

    Problem openOutput()
    {
        if (const auto problem = out.open(); problem.isNotEmpty())
            return problem;
        auto* destination = out.borrowStream().release(); // the writer owns it
        const std::vector<RawChunk> noChunks;
        const auto& chunks = format.carriesMetadata ? source().chunks : noChunks;
        // The header goes first, so in a pipe it carries the length if the input told it.
        const auto knownLength = in.streamed() ? in.pcm->promisedLength() : in.flac != nullptr ? -1 : length;
        switch (format.container)
        {
            case SourceFile::Container::aiff:
            {
                auto aiff = std::make_unique<AiffWriter> (destination, rate, numChannels, format.layout, format.aifc, chunks);
                aiff->setDither (settings.dither);
                writer = std::move (aiff);
                break;
            }
            case SourceFile::Container::flac:
            {
                auto encoder = std::make_unique<FlacWriter> (destination, rate, numChannels, format.layout.bits, *flacMetadata);
                if (! encoder->isValid())
                    return "cannot write " + output.getFullPathName() + " as " + format.describe();
                encoder->setDither (settings.dither);
                writer = std::move (encoder);
                break;
            }
            case SourceFile::Container::wav:
            case SourceFile::Container::other:
            {
                auto wav = std::make_unique<WavWriter> (destination, rate, numChannels, format.layout, format.wavExtensible, knownLength,
                                                        ! writesInOrder, chunks);
                wav->setDither (settings.dither);
                writer = std::move (wav);
                break;
            }
        }
        return std::nullopt;
    }

    /** The input's channels in and out; the key's on the sidechain input, which is otherwise
        left disabled (as a host leaves it until something is routed to it). */
    Problem prepareProcessor()
    {
        const auto channelsOf = [] (int count) { return count == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 0) = channelsOf (numChannels);
        layout.getChannelSet (false, 0) = channelsOf (numChannels);
        const auto keyBus = OstrellVelmoProcessor::sidechainBus;
        layout.getChannelSet (true, keyBus) = key != nullptr ? channelsOf (key->getNumChannels()) : juce::AudioChannelSet::disabled();
        if (! processor.setBusesLayout (layout))
            return inName + ": the plug-in does not take this layout (" + layout.getMainInputChannelSet().getDescription()
                   + (key != nullptr ? " with a " + layout.getChannelSet (true, keyBus).getDescription() + " key" : juce::String()) + ")";
        applySettings (processor, settings, presets);
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (rate, settings.blockSize);
        processor.prepareToPlay (rate, settings.blockSize);

        const auto played = processor.readSettings();
        result.live = played.live;
        result.sidechainOn = played.sidechain;
        result.latencySamples = processor.getLatencySamples();
        result.input = input;
        result.output = output;
        result.sampleRate = rate;
        result.numChannels = numChannels;
        result.bitDepth = format.layout.bits;
        result.floatOutput = format.layout.isFloat;
        result.flacOutput = format.container == SourceFile::Container::flac;
        return std::nullopt;
    }

    ChunkStream::Outcome streamThroughProcessor (const OfflineRenderer::Progress& progress)
    {
        started = juce::Time::getMillisecondCounterHiRes();
        const auto reportProgress = [&] (juce::int64 done, juce::int64 total) {
            if (! progress)
                return;
            const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            progress (static_cast<double> (done) / static_cast<double> (total),
                      elapsed > 0.0 ? static_cast<double> (done) / rate / elapsed : 0.0);
        };
        // Whole host blocks per chunk, so the blocks the processor sees do not depend on the chunking.
        const int chunkSize = settings.blockSize * std::max (1, samplesPerChunk / settings.blockSize);
        chunkStream = std::make_unique<ChunkStream> (*in.reader, *writer, numChannels, length, processor.getLatencySamples(), chunkSize);
        if (in.flac != nullptr)
            chunkStream->expectLength (in.flac->headerLength());
        if (key != nullptr)
            chunkStream->feedKey (*key);
        return chunkStream->run ([this] (juce::AudioBuffer<float>& chunk, juce::AudioBuffer<float>& keyChunk,
                                         const ChunkSpan& span) { processChunk (chunk, keyChunk, span); },
                                 reportProgress, [] { return interruption::requested(); });
    }

    void processChunk (juce::AudioBuffer<float>& chunk, juce::AudioBuffer<float>& keyChunk, const ChunkSpan& span)
    {
        if (in.reader->usesFloatingPointData)
            takeAsTheEngineWill (chunk, span);
        if (analyseForPicture && span.fromInput > 0)
            inputSpectrum.push (chunk.getArrayOfReadPointers(), numChannels, 0, span.fromInput);
        processBlocks (chunk, keyChunk, span);
        if (analyseForPicture && span.size > span.skipped)
            outputSpectrum.push (chunk.getArrayOfReadPointers(), numChannels, span.skipped, span.size - span.skipped);
        // An integer format cannot hold what lies beyond full scale: the writer clips it.
        if (! format.layout.isFloat)
            countClipped (chunk, span);
    }

    /** A float file can hold samples that are not numbers, or beyond what the engine takes:
        they are counted for the report and taken here already as the processor would take them
        (silence; the bound, with the sample's sign), so that the picture's input spectrum is not
        spoiled either. */
    void takeAsTheEngineWill (juce::AudioBuffer<float>& chunk, const ChunkSpan& span)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* samples = chunk.getWritePointer (ch);
            for (int i = 0; i < span.fromInput; ++i)
                if (! std::isfinite (samples[i]))
                {
                    samples[i] = 0.0f;
                    ++result.nonFiniteSamples;
                }
                else if (std::abs (samples[i]) > ResonanceSuppressor::largestInputMagnitude)
                {
                    samples[i] = std::copysign (ResonanceSuppressor::largestInputMagnitude, samples[i]);
                    ++result.outOfRangeSamples;
                }
        }
    }

    /** The chunk in host blocks, with the reduction each block of the input left. Each block
        holds the input's channels, then the key's (the sidechain bus's). */
    void processBlocks (juce::AudioBuffer<float>& chunk, juce::AudioBuffer<float>& keyChunk, const ChunkSpan& span)
    {
        const auto& engine = processor.getEngine();
        const auto& bands = engine.getDisplayBands();
        const int blockSize = settings.blockSize;
        std::array<float*, 4> channels {};
        const int keyChannels = keyChunk.getNumChannels(); // none without a key
        for (int ch = 0; ch < numChannels; ++ch)
            channels[static_cast<size_t> (ch)] = chunk.getWritePointer (ch);
        for (int ch = 0; ch < keyChannels; ++ch)
            channels[static_cast<size_t> (numChannels + ch)] = keyChunk.getWritePointer (ch);
        for (int offset = 0; offset < span.size; offset += blockSize)
        {
            const int n = std::min (blockSize, span.size - offset);
            juce::AudioBuffer<float> block (channels.data(), numChannels + keyChannels, offset, n);
            processor.processBlock (block, midi);

            if (offset < span.fromInput)
            {
                for (size_t j = 0; j < reductions.size(); ++j)
                    reductions[j] = bands.bandReductionDb[j].load (std::memory_order_relaxed);
                result.reduction.add (reductions, analyseForPicture);
                result.reduction.addBins (engine.getBinReductionDb (0), engine.getBinReductionDb (1), engine.getNumBins(),
                                          engine.getBinWidthHz());
            }
        }
    }

    void countClipped (const juce::AudioBuffer<float>& chunk, const ChunkSpan& span)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* samples = chunk.getReadPointer (ch);
            for (int i = span.skipped; i < span.size; ++i)
                result.clippedSamples += std::abs (samples[i]) > 1.0f ? 1 : 0;
        }
    }

    /** Puts the output in place, or discards it and says why. */
    Problem finishOutput (ChunkStream::Outcome outcome)
    {
        writer.reset(); // writes the header into the hidden file, which commit() then checks
        if (outcome == ChunkStream::Outcome::stopped)
        {
            out.discard();
            return "interrupted; " + leftAsItWas();
        }
        if (outcome == ChunkStream::Outcome::writeFailed)
        {
            if (out.failure().isNotEmpty())
                return out.commit(); // refuses, with the cause
            out.discard();
            return "cannot write " + output.getFullPathName() + ": the " + format.describe() + " encoder failed; nothing was replaced";
        }
        if (const auto problem = whatTheInputLacked())
        {
            out.discard();
            return problem;
        }
        if (const auto problem = key != nullptr ? key->problemAfterReading (settings.allowShort) : std::nullopt)
        {
            out.discard();
            return *problem + "; " + leftAsItWas();
        }
        if (const auto problem = out.commit(); problem.isNotEmpty())
            return problem;
        return std::nullopt;
    }

    /** How much audio the input really held, now that it has been read: why the render must
        not be put in place, or nothing. */
    Problem whatTheInputLacked()
    {
        if (in.streamed() && in.streamSource->readError().isNotEmpty())
            return cannotRead (in.streamSource->readError() + "; " + leftAsItWas());
        if (in.streamed())
        {
            // A stream tells its real length at its end.
            const auto promised = in.pcm->promisedLength();
            extent = InputExtent { promised >= 0 ? promised : chunkStream->inputLength(), chunkStream->inputLength(), {}, false };
        }
        else if (in.flac != nullptr)
        {
            extent = in.flac->extent();
        }
        else if (chunkStream->inputLength() < length)
        {
            return cannotRead ("a read failed after " + secondsOf (chunkStream->inputLength(), length, rate) + "; " + leftAsItWas());
        }
        if (extent->checksumMismatch)
            return cannotRead ("its audio does not match the MD5 checksum in its header (the file is damaged); " + leftAsItWas());
        if (extent->isShort() && ! settings.allowShort)
            return refusal (*extent);
        return std::nullopt;
    }

    RenderResult takeResult()
    {
        result.hiddenFilesBeside = out.hiddenFilesFound();
        result.seconds = static_cast<double> (chunkStream->inputLength()) / rate;
        result.missingSeconds = static_cast<double> (std::max<juce::int64> (0, extent->promised - chunkStream->inputLength())) / rate;
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        result.speed = elapsed > 0.0 ? result.seconds / elapsed : 0.0;
        if (key != nullptr)
        {
            const auto keyLength = std::min (key->knownLength(), chunkStream->inputLength());
            result.key = KeyUse { *settings.key, key->getNumChannels(), static_cast<double> (keyLength) / rate,
                                  keyLength < chunkStream->inputLength() };
        }
        if (analyseForPicture)
        {
            result.inputSpectrumDb = inputSpectrum.levelsDb();
            result.outputSpectrumDb = outputSpectrum.levelsDb();
        }
        return std::move (result);
    }

    const RenderSettings& settings;
    const std::vector<juce::MemoryBlock>& presets;
    const juce::File input, output;
    const bool analyseForPicture, fromStandardInput, toPipe, writesInOrder;
    const juce::String inName;

    // Declared in the order they are made, so the writer (which writes its header as it goes)
    // is gone before the output file and the reader.
    AudioInput in;
    std::unique_ptr<KeyInput> key;
    bool keyAtAnotherRate = false;
    SourceFile flacSource;
    int numChannels = 0;
    double rate = 0.0;

    OutputFormat format;
    std::optional<FlacMetadata> flacMetadata;
    std::optional<InputExtent> extent;
    juce::int64 length = 0;
    OutputFile out;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    OstrellVelmoProcessor processor;
    juce::MidiBuffer midi;
    std::unique_ptr<ChunkStream> chunkStream;
    double started = 0.0;
    RenderResult result;
    LongTermSpectrum inputSpectrum, outputSpectrum;
    std::array<float, ReductionHistory::numBands> reductions {};
};
} // namespace

std::variant<RenderResult, RenderFailure> OfflineRenderer::render (const juce::File& input, const juce::File& output,
                                                                  bool analyseForPicture, const Progress& progress)
{
    return RenderJob (settings, presets, input, output, analyseForPicture).run (progress);
}

namespace
{
/** A frequency with the digits its precision allows: "3.00 kHz", "440 Hz", "12.3 kHz". */
juce::String frequencyText (const ReductionHistory::Place& place)
{
    const auto digitsBelow = [] (double unitHz, float precision) {
        return std::max (0, static_cast<int> (std::lround (std::log10 (unitHz / precision))));
    };
    if (place.hz >= 1000.0f)
        return juce::String (place.hz / 1000.0f, digitsBelow (1000.0, place.precisionHz)) + " kHz";
    return juce::String (place.hz, digitsBelow (1.0, place.precisionHz)) + " Hz";
}
} // namespace

namespace
{
/** The key's line of the report: which key, whether Sidechain used it, and where it ended. */
juce::String describeKey (const RenderResult& r)
{
    if (! r.key)
        return r.sidechainOn ? "  key: none; Sidechain is on, but only a key (--key FILE) gives it something to follow\n" : juce::String();
    juce::String text;
    text << "  key: " << r.key->file.getFileName() << ", " << (r.key->numChannels == 1 ? "mono" : "stereo");
    if (! r.sidechainOn)
        text << "; not used (Sidechain off)";
    else if (r.key->endsEarly)
        text << "; it ends at " << juce::String (r.key->seconds, 2) << " s, before the input: silence after that";
    return text + "\n";
}
} // namespace

juce::String describe (const RenderResult& r)
{
    // Under a second of audio the speed says more about starting up than about rendering (it
    // read "0x real time"): the time it took is given instead.
    const auto elapsedMs = r.speed > 0.0 ? r.seconds / r.speed * 1000.0 : 0.0;
    const auto how = r.seconds < 1.0 ? "rendered in " + juce::String (juce::roundToInt (elapsedMs)) + " ms"
                     : r.speed < 10.0 ? "rendered at " + juce::String (r.speed, 1) + "x real time"
                                      : "rendered at " + juce::String (juce::roundToInt (r.speed)) + "x real time";
    juce::String text;
    text << r.input.getFileName() << " -> " << r.output.getFullPathName() << "\n"
         << "  " << juce::String (r.seconds, 2) << " s, " << (r.numChannels == 1 ? "mono" : "stereo") << ", "
         << juce::String (r.sampleRate / 1000.0, 1) << " kHz; " << how << "\n"
         << "  reduction: largest " << juce::String (r.reduction.largestDb, 1) << " dB, mean "
         << juce::String (r.reduction.meanStrongestDb(), 1) << " dB (the strongest band, averaged over time)\n";

    // Every render is lined up with its input, so a Live render differs from a Standard one in
    // its sound, not its timing: the report says so rather than let the file suggest otherwise.
    if (r.live)
        text << "  live: latency " << r.latencySamples
             << " samples; every render is lined up with its input, so this shows Live's sound, not its timing\n";

    const auto top = r.reduction.mostRemoved();
    text << "  most removed at: ";
    if (top.empty())
        text << "nothing stood out (no frequency lost " << juce::String (ReductionHistory::meaningfulDb, 0)
             << " dB more than those around it, on average)";
    for (size_t i = 0; i < top.size(); ++i)
        text << (i > 0 ? ", " : "") << frequencyText (top[i]) << " (" << juce::String (top[i].meanReductionDb, 1) << " dB)";
    text << "\n" << describeKey (r);
    if (r.missingSeconds > 0.0)
        text << "  input ended early: rendered the " << juce::String (r.seconds, 2) << " s that are there; "
             << juce::String (r.missingSeconds, 2) << " s are missing\n";
    if (r.nonFiniteSamples > 0)
        text << "  not numbers: " << juce::String (r.nonFiniteSamples)
             << " input samples were NaN or infinite; they were taken as silence\n";
    // The bound the text names is the engine's.
    static_assert (ResonanceSuppressor::largestInputMagnitude == 0x1p50f, "the report says 1.1e15 and 301 dB");
    if (r.outOfRangeSamples > 0)
        text << "  out of range: " << juce::String (r.outOfRangeSamples)
             << " input samples were beyond +/-1.1e15 (301 dB above full scale); they were clamped to that\n";
    for (const auto& hidden : r.hiddenFilesBeside)
        text << "  left beside it: " << hidden << ", the partial file of a render that was killed or is still running "
             << "(not removed; delete it once no render writes it)\n";
    if (r.clippedSamples > 0)
        text << "  clipped: " << juce::String (r.clippedSamples) << " samples went beyond full scale in this " << r.bitDepth
             << "-bit output; lower --trim" << (r.flacOutput ? ", or write .wav or .aiff with --float (FLAC holds no float)" : " or use --float")
             << "\n";
    return text;
}
