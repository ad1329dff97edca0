#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class KeyInput;

/** One chunk of a render: where it starts in the host's timeline and which parts are real. */
struct ChunkSpan
{
    juce::int64 position = 0; // first sample of the chunk, counted from the start of the input
    int size = 0; // samples in the chunk
    int fromInput = 0; // the first fromInput samples come from the file, the rest is silence
    int skipped = 0; // the first skipped samples are latency and are not written
};

/**
    Streams a file through a processing step in chunks of whole host blocks, with latency
    compensation: the host timeline is the input followed by `latency` samples of silence, and
    the first `latency` processed samples are dropped. A reader that finds its input ends early
    (a stream) says so by lowering its lengthInSamples, and the timeline ends there instead. While the step works on one chunk, a
    second thread writes the chunk before it and reads the chunk after it, so the file work
    overlaps the processing instead of adding to it. A key, when given, is read on the same
    thread in step with the input, over the whole timeline (the latency's tail too, as a host
    plays it). Reader, key and writer are only ever used by one thread at a time.
*/
class ChunkStream
{
public:
    /** Works on `chunk` in place; samples [skipped, size) of it are written afterwards. `key`
        holds the key's samples for the same span (no channels when there is no key). */
    using Step = std::function<void (juce::AudioBuffer<float>& chunk, juce::AudioBuffer<float>& key, const ChunkSpan& span)>;
    /** Samples of the timeline done so far, and the total. */
    using Progress = std::function<void (juce::int64 done, juce::int64 total)>;

    /** inputLength: the samples of the file to use, from its start (at most the reader's length). */
    ChunkStream (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, int numChannels, juce::int64 inputLength,
                 juce::int64 latency, int chunkSize);

    enum class Outcome
    {
        done,
        writeFailed, // the rest is left undone
        stopped // stop() said so between two chunks
    };
    using Stop = std::function<bool()>;

    /** Reads this key beside the input; call before run(). */
    void feedKey (KeyInput& key);

    Outcome run (const Step& step, const Progress& progress, const Stop& stop = {});

    /** The samples of input used: as given, or less when the reader found the input ends sooner
        (a stream whose length was not known, or was wrong). */
    juce::int64 inputLength() const { return length; }

    /** For the progress of an input whose length is known only at its end: the length its
        header gives (a guess; -1 for none). */
    void expectLength (juce::int64 samples) { expected = samples; }

private:
    void noteWhereTheInputEnds();
    ChunkSpan spanAt (juce::int64 position) const;
    void read (int buffer, const ChunkSpan& span);
    bool write (const juce::AudioBuffer<float>& from, const ChunkSpan& span);

    juce::AudioFormatReader& reader;
    juce::AudioFormatWriter& writer;
    juce::int64 length;
    const juce::int64 latency;
    juce::int64 total;
    const int chunkSize;
    juce::int64 expected = -1;
    juce::AudioBuffer<float> buffers[2];
    KeyInput* key = nullptr;
    juce::AudioBuffer<float> keyBuffers[2];
};
