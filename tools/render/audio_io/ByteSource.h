#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The bytes of an input by their offset, for a file that seeks and for a stream read in order
    alike, so that one chunk walk and one sample reader serve both. A stream keeps the bytes of
    its recent reads, so the walk may look again at what it has just read (a header it peeked
    at, a pad byte that was missing), but it cannot go back further, nor ever before the last
    read that did not keep its bytes.
*/
class ByteSource
{
public:
    /** Reads `in`, which stays the caller's; seekable: whether reads may go anywhere. */
    ByteSource (juce::InputStream& in, bool seekable);

    /** The input's length in bytes, or -1 for a stream. */
    juce::int64 length() const { return total; }
    bool canSeek() const { return seekable; }

    /** Up to `size` bytes from `offset`: the count read, fewer at the input's end (or after a
        failed read), 0 where a stream cannot go back to. keep: the bytes may be read again. */
    int read (juce::int64 offset, void* destination, int size, bool keep = true);

private:
    int readFromStream (char* destination, int size);
    void skipStreamTo (juce::int64 offset);

    juce::InputStream& input;
    const bool seekable;
    const juce::int64 total;

    // A stream's kept bytes: [keptStart, keptStart + kept.size()), the stream's position is their end.
    std::vector<char> kept;
    juce::int64 keptStart = 0;
};
