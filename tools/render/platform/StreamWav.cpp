/*
 * Wraps a file handle as a forward-only stream. Both factories pass the handle to a
 * SequentialInput with a flag saying whether its destructor closes it, and reading stops for good
 * once the end or an error is met.
 */
#include "platform/StreamWav.h"

#include "platform/FileSystem.h"

SequentialInput::SequentialInput (file_system::Handle source, bool owned) : handle (source), ownsHandle (owned) {}

SequentialInput::~SequentialInput()
{
    if (ownsHandle && handle != file_system::noHandle())
        file_system::close (handle);
}

int SequentialInput::read (void* destination, int size)
{
    auto* bytes = static_cast<char*> (destination);
    int got = 0;
    // A short read is not the end: 4096 bytes from a pipe yielding 1000 at a time take five calls,
    // the last for 96.
    while (got < size && ! ended)
    {
        const auto n = file_system::readSome (handle, bytes + got, static_cast<size_t> (size - got), failure);
        if (n > 0)
            got += static_cast<int> (n);
        else
            ended = true; // the end, or a failure that readError() tells
    }
    // Bytes that arrived before a failure still count and are returned.
    position += got;
    return got;
}

juce::String SequentialInput::readError() const
{
    return failure == 0 ? juce::String() : file_system::describe (failure);
}

std::unique_ptr<SequentialInput> makeStandardInputStream()
{
    return std::make_unique<SequentialInput> (file_system::standardInput(), false);
}

std::unique_ptr<SequentialInput> openSequentialInput (const juce::File& file)
{
    const auto handle = file_system::openForReadingInOrder (file);
    if (handle == file_system::noHandle())
        return nullptr;
    return std::make_unique<SequentialInput> (handle, true);
}
