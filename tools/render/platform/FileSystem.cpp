// What both systems share of the file calls, on each system's own primitives.
#include "platform/FileSystem.h"

namespace file_system
{
juce::String createFolder (const juce::File& folder)
{
    if (isFolder (folder))
        return {};
    const auto parent = folder.getParentDirectory();
    // The root is its own parent, which ends the recursion.
    if (parent != folder)
        if (const auto problem = createFolder (parent); problem.isNotEmpty())
            return problem;
    if (const auto problem = makeOneFolder (folder); problem.isNotEmpty())
        return problem;
    // An existing name passes makeOneFolder, so a plain file there is told apart here.
    return isFolder (folder) ? juce::String() : juce::String ("a file has that name");
}

bool loadWhole (const juce::File& file, juce::MemoryBlock& into)
{
    auto stream = openForReading (file);
    // A negative length means the size is unknown; converted to size_t it would ask for a huge
    // block.
    if (stream == nullptr || stream->getTotalLength() < 0)
        return false;
    into.setSize (static_cast<size_t> (stream->getTotalLength()));
    return stream->read (into.getData(), static_cast<int> (into.getSize())) == static_cast<int> (into.getSize());
}
} // namespace file_system
