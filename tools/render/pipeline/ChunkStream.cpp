/*
 * Keeps two buffers that swap roles on each pass: while the calling thread runs the step on one,
 * an async task writes out the other and refills it with the next chunk. The loop waits for that
 * task before it looks at the reader again, so length and total change only while no file work is
 * running. When the input ends sooner than expected, the next span is computed afresh, and an
 * empty one ends the loop.
 */
#include "pipeline/ChunkStream.h"

#include "pipeline/KeyInput.h"

#include <future>
#include <optional>

// total is computed from length, so length must stay declared before it in the class.
ChunkStream::ChunkStream (juce::AudioFormatReader& sourceReader, juce::AudioFormatWriter& targetWriter,
                          int numChannels, juce::int64 inputLength, juce::int64 latencySamples, int samplesPerChunk)
    : reader (sourceReader),
      writer (targetWriter),
      length (std::min (inputLength, sourceReader.lengthInSamples)),
      latency (latencySamples),
      total (length + latencySamples),
      chunkSize (samplesPerChunk),
      buffers { juce::AudioBuffer<float> (numChannels, samplesPerChunk), juce::AudioBuffer<float> (numChannels, samplesPerChunk) }
{
}

// With length 1000, latency 100 and chunks of 512, the spans have sizes 512, 512 and 76. They take
// 512, 488 and 0 samples from the file and skip 100, 0 and 0, so 412 + 512 + 76 = 1000 samples are
// written. A position at or past total gives size 0.
ChunkSpan ChunkStream::spanAt (juce::int64 position) const
{
    ChunkSpan span;
    span.position = position;
    span.size = static_cast<int> (juce::jlimit<juce::int64> (0, chunkSize, total - position));
    span.fromInput = static_cast<int> (juce::jlimit<juce::int64> (0, span.size, length - position));
    // Output sample i of the host is input sample i - latency.
    span.skipped = static_cast<int> (juce::jlimit<juce::int64> (0, span.size, latency - position));
    return span;
}

void ChunkStream::feedKey (KeyInput& keyInput)
{
    key = &keyInput;
    for (auto& buffer : keyBuffers)
        buffer.setSize (key->getNumChannels(), chunkSize);
}

void ChunkStream::read (int buffer, const ChunkSpan& span)
{
    auto& into = buffers[buffer];
    if (span.fromInput > 0)
        reader.read (&into, 0, span.fromInput, span.position, true, true);
    if (span.fromInput < span.size)
        into.clear (span.fromInput, span.size - span.fromInput); // the silence that flushes the latency
    if (key != nullptr && span.size > 0)
    {
        // A view of the buffer cut to span.size, because KeyInput::read() fills as many samples as
        // it is handed.
        juce::AudioBuffer<float> part (keyBuffers[buffer].getArrayOfWritePointers(), key->getNumChannels(), 0, span.size);
        key->read (part, span.position);
    }
}

bool ChunkStream::write (const juce::AudioBuffer<float>& from, const ChunkSpan& span)
{
    const int count = span.size - span.skipped;
    // A chunk that is latency throughout has nothing to write, which counts as success.
    return count <= 0 || writer.writeFromAudioSampleBuffer (from, span.skipped, count);
}

void ChunkStream::noteWhereTheInputEnds()
{
    if (reader.lengthInSamples < length)
    {
        length = std::max<juce::int64> (0, reader.lengthInSamples);
        total = length + latency;
    }
}

ChunkStream::Outcome ChunkStream::run (const Step& step, const Progress& progress, const Stop& stop)
{
    int current = 0;
    auto span = spanAt (0);
    read (current, span);
    noteWhereTheInputEnds();
    // The first read may already have shortened the input, so the first span is worked out again.
    span = spanAt (0);

    std::optional<ChunkSpan> unwritten; // the chunk processed last, in the other buffer
    while (span.size > 0)
    {
        const auto next = spanAt (span.position + span.size);
        const int other = 1 - current;
        auto fileWork = std::async (std::launch::async, [this, other, unwritten, next] {
            if (unwritten && ! write (buffers[other], *unwritten))
                return false;
            if (next.size > 0)
                read (other, next);
            return true;
        });

        step (buffers[current], keyBuffers[current], span);

        if (! fileWork.get())
            return Outcome::writeFailed;
        // The read of the next chunk may have met the end of the input; only this thread
        // moves the timeline's end, and only here.
        noteWhereTheInputEnds();
        // Stopping here leaves the chunk just processed unwritten.
        if (stop && stop())
            return Outcome::stopped;
        unwritten = span;
        current = 1 - current;
        span = spanAt (next.position);
        if (progress)
        {
            const auto done = unwritten->position + unwritten->size;
            // A header length below the reader's is the better guess, but never less than what is
            // already done.
            const auto guess = expected >= 0 && expected < length ? std::max (done, expected + latency) : total;
            progress (done, guess);
        }
    }
    // current was flipped after the last step, so the final chunk sits in the other buffer.
    return ! unwritten || write (buffers[1 - current], *unwritten) ? Outcome::done : Outcome::writeFailed;
}
