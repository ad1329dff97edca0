#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

/** A file of known length read with positioned reads, so readers may move around it freely;
    each system supplies the one call that reads at an offset. */
class PositionedReader : public juce::InputStream
{
public:
    explicit PositionedReader (juce::int64 totalLength) : length (totalLength) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, std::max<juce::int64> (0, length), newPosition);
        return true;
    }
    int read (void* destination, int size) override
    {
        int got = 0;
        while (got < size)
        {
            const auto n = readAt (position, static_cast<char*> (destination) + got, size - got);
            if (n <= 0)
                break;
            got += n;
            position += n;
        }
        return got;
    }

protected:
    /** Up to size bytes from offset: the count, 0 at the end, or -1 on a failure. */
    virtual int readAt (juce::int64 offset, char* destination, int size) = 0;

private:
    juce::int64 length, position = 0;
};
