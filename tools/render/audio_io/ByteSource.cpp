#include "audio_io/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace
{
// A stream keeps at most about this much behind its last read: enough for any look back the
// walk makes, and flat however long the stream.
constexpr size_t keptBehind = 1 << 16;
} // namespace

ByteSource::ByteSource (juce::InputStream& in, bool canSeekAround)
    : input (in), seekable (canSeekAround), total (canSeekAround ? in.getTotalLength() : -1)
{
}

int ByteSource::readFromStream (char* destination, int size)
{
    int got = 0;
    while (got < size)
    {
        const int n = input.read (destination + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

void ByteSource::skipStreamTo (juce::int64 offset)
{
    char discard[4096];
    auto at = keptStart + static_cast<juce::int64> (kept.size());
    kept.clear();
    while (at < offset)
    {
        const int n = readFromStream (discard, static_cast<int> (std::min<juce::int64> (offset - at, sizeof (discard))));
        if (n <= 0)
            break;
        at += n;
    }
    keptStart = at;
}

int ByteSource::read (juce::int64 offset, void* destination, int size, bool keep)
{
    if (size <= 0 || offset < 0)
        return 0;
    auto* bytes = static_cast<char*> (destination);
    if (seekable)
    {
        if (! input.setPosition (offset))
            return 0;
        return readFromStream (bytes, size);
    }

    if (offset < keptStart)
        return 0;
    if (const auto gap = offset - (keptStart + static_cast<juce::int64> (kept.size())); gap > 0)
    {
        // A short step forward keeps what it steps over: the walk may look back at it.
        if (keep && gap <= static_cast<juce::int64> (keptBehind))
        {
            const auto before = kept.size();
            kept.resize (before + static_cast<size_t> (gap));
            kept.resize (before + static_cast<size_t> (readFromStream (kept.data() + before, static_cast<int> (gap))));
        }
        else
        {
            skipStreamTo (offset);
        }
    }
    if (offset > keptStart + static_cast<juce::int64> (kept.size()))
        return 0; // the stream ended before it

    // What is kept already, then the stream.
    const auto keptEnd = keptStart + static_cast<juce::int64> (kept.size());
    const int fromKept = static_cast<int> (std::min<juce::int64> (size, keptEnd - offset));
    if (fromKept > 0)
        std::memcpy (bytes, kept.data() + (offset - keptStart), static_cast<size_t> (fromKept));
    const int fromStream = readFromStream (bytes + fromKept, size - fromKept);
    if (! keep)
    {
        // What was read ahead and not taken yet is the stream's next bytes: it stays.
        if (const auto takenEnd = offset + fromKept; takenEnd < keptEnd)
        {
            kept.erase (kept.begin(), kept.begin() + static_cast<std::ptrdiff_t> (takenEnd - keptStart));
            keptStart = takenEnd;
            return fromKept;
        }
        kept.clear();
        keptStart = keptEnd + fromStream;
        return fromKept + fromStream;
    }
    kept.insert (kept.end(), bytes + fromKept, bytes + fromKept + fromStream);
    const auto wanted = static_cast<size_t> (offset - keptStart);
    if (wanted > 2 * keptBehind)
    {
        const auto drop = wanted - keptBehind;
        kept.erase (kept.begin(), kept.begin() + static_cast<std::ptrdiff_t> (drop));
        keptStart += static_cast<juce::int64> (drop);
    }
    return fromKept + fromStream;
}
