#include "audio_io/OutputFile.h"

#include "platform/FileSystem.h"
#include "platform/Interruption.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
std::atomic<bool> pipeWasClosed { false };
} // namespace

namespace output_files
{
bool pipeClosed()
{
    return pipeWasClosed;
}

namespace
{
std::mutex standardOutputLock;
juce::String standardOutputFailure;
} // namespace

bool writeStandardOutput (const juce::String& text)
{
    const std::lock_guard<std::mutex> hold (standardOutputLock);
    if (standardOutputFailure.isNotEmpty())
        return false;
    if (file_system::wasClosed (file_system::StandardStream::output))
    {
        standardOutputFailure = "standard output is closed";
        return false;
    }
    const auto whole = native_name::toBytes (file_system::withLineEnds (text));
    if (const auto error = file_system::writeAll (file_system::standardOutput(), whole.data(), whole.size()); error != 0)
    {
        if (file_system::isClosedPipe (error))
        {
            pipeWasClosed = true;
            standardOutputFailure = "standard output was closed (the program reading it stopped)";
        }
        else
        {
            standardOutputFailure = "cannot write standard output: " + file_system::describe (error);
        }
        return false;
    }
    return true;
}

juce::String standardOutputProblem()
{
    const std::lock_guard<std::mutex> hold (standardOutputLock);
    return standardOutputFailure;
}

std::optional<juce::String> checkOutputs (const std::vector<juce::File>& inputs, const std::vector<juce::File>& outputs)
{
    // Each name's identity once, in hash maps: a batch of thousands of files is checked in
    // about as many system calls as it has names.
    std::unordered_map<std::string, size_t> inputIndex, outputIndex;
    for (size_t i = 0; i < inputs.size(); ++i)
        inputIndex.emplace (file_system::identityKey (inputs[i]), i);
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto key = file_system::identityKey (outputs[i]);
        if (const auto input = inputIndex.find (key); input != inputIndex.end())
            return "the output " + outputs[i].getFullPathName() + " is the input " + inputs[input->second].getFullPathName()
                   + "; choose another name";
        if (! outputIndex.emplace (key, i).second)
            return "two outputs would both be written to " + outputs[i].getFullPathName();
    }
    return std::nullopt;
}
} // namespace output_files

//==============================================================================
/** A file behind a buffer, remembering its first failure instead of dropping it. */
class OutputFile::Stream final : public juce::OutputStream
{
public:
    /** hiddenFile: the file to put over the target, with its slot for the interruption
        handler; none when the target is written in place. */
    Stream (file_system::Handle handle, juce::File hiddenFile, int slot)
        : file (handle), hidden (std::move (hiddenFile)), replacesTarget (hidden != juce::File()), cleanupSlot (slot)
    {
        buffer.resize (1 << 20);
    }

    ~Stream() override
    {
        closeFile();
        removeHidden();
    }

    // After a failure the bytes go nowhere, but the position still moves on: the format writers
    // rewrite their headers at positions they worked out themselves.
    bool write (const void* data, size_t size) override
    {
        position += static_cast<juce::int64> (size);
        if (error != 0 || (used + size > buffer.size() && ! flushBuffer()))
            return false;
        if (size >= buffer.size())
            return writeAll (static_cast<const char*> (data), size);
        std::memcpy (buffer.data() + used, data, size);
        used += size;
        return true;
    }

    // A failed seek is reported, but a failed write before it is not the seek's fault: the
    // format writers rewrite their headers after a failed write, and must be able to.
    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition == position)
            return true;
        flushBuffer();
        if (const auto failure = file_system::seek (file, newPosition); failure != 0)
        {
            fail (failure);
            return false;
        }
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }
    void flush() override { flushBuffer(); }

    bool flushBuffer()
    {
        const auto pending = used;
        used = 0;
        return pending == 0 || writeAll (buffer.data(), pending);
    }

    /** Flushes, syncs (a file that replaces the target) and closes: 0, or the first failure. */
    file_system::Error finish (bool sync)
    {
        flushBuffer();
        if (error == 0 && sync)
            if (const auto failure = file_system::sync (file); failure != 0)
                fail (failure);
        if (const auto failure = closeFile(); failure != 0)
            fail (failure);
        return error;
    }

    /** Puts the hidden file over the target: 0 or the error. */
    file_system::Error replace (const juce::File& destination)
    {
        if (const auto failure = file_system::replace (hidden, destination); failure != 0)
            return failure;
        forgetHidden();
        return 0;
    }

    void removeHidden()
    {
        if (replacesTarget && hidden != juce::File())
            file_system::remove (hidden);
        forgetHidden();
    }

    bool writesInPlace() const { return ! replacesTarget; }

    file_system::Error error = 0;

private:
    bool writeAll (const char* data, size_t size)
    {
        if (const auto failure = file_system::writeAll (file, data, size); failure != 0)
        {
            fail (failure);
            return false;
        }
        return true;
    }

    void fail (file_system::Error failure)
    {
        if (error == 0)
            error = failure;
        if (file_system::isClosedPipe (failure))
            pipeWasClosed = true;
    }

    file_system::Error closeFile()
    {
        if (file == file_system::noHandle())
            return 0;
        const auto result = file_system::close (file);
        file = file_system::noHandle();
        return result;
    }

    void forgetHidden()
    {
        interruption::forget (cleanupSlot);
        cleanupSlot = -1;
        hidden = juce::File();
    }

    file_system::Handle file;
    juce::File hidden;
    const bool replacesTarget; // false: the target is written in place (standard output, a device)
    int cleanupSlot;
    std::vector<char> buffer;
    size_t used = 0;
    juce::int64 position = 0;
};

namespace
{
/** The length of a file name as the system counts it against its limit: bytes on Linux,
    UTF-16 units on Windows. */
size_t nativeNameLength (const juce::String& name)
{
#if JUCE_WINDOWS
    return juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType);
#else
    return native_name::toBytes (name).size();
#endif
}

/** The hidden file beside the target: ".NAME.partial.EXT" (".partial2" and on when that is
    taken), with NAME cut short where the whole would pass the longest name a folder holds, so
    that every name the system allows can be written. */
juce::String hiddenNameFor (const juce::File& destination, int attempt)
{
    constexpr size_t longestName = 255; // NAME_MAX on Linux's file systems, and Windows' limit
    const auto suffix = (attempt == 1 ? juce::String (".partial") : ".partial" + juce::String (attempt)) + destination.getFileExtension();
    auto stem = destination.getFileNameWithoutExtension();
    while (stem.isNotEmpty() && nativeNameLength ("." + stem + suffix) > longestName)
        stem = stem.dropLastCharacters (1);
    return "." + stem + suffix;
}

/** Writes into a stream it does not own. */
class BorrowedStream final : public juce::OutputStream
{
public:
    explicit BorrowedStream (juce::OutputStream& s) : target (s) {}
    bool write (const void* data, size_t size) override { return target.write (data, size); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    void flush() override { target.flush(); }

private:
    juce::OutputStream& target;
};
} // namespace

//==============================================================================
OutputFile::OutputFile (const juce::File& targetFile) : target (targetFile) {}

OutputFile::~OutputFile() = default;

juce::String OutputFile::open()
{
    const auto cannot = [this] (const juce::String& why) { return "cannot write " + target.getFullPathName() + ": " + why; };
    file_system::Error error = 0;
    if (file_system::isStandardOutput (target))
    {
        const auto handle = file_system::duplicateStandardOutput (error);
        if (handle == file_system::noHandle())
            return cannot (file_system::describe (error));
        file = std::make_unique<Stream> (handle, juce::File(), -1);
        return {};
    }

    const auto destination = file_system::writeDestination (target);
    const auto kind = file_system::kindOf (destination);
    if (kind == file_system::Kind::folder)
        return cannot ("it is a folder");

    // A device (say /dev/null) is written where it is: there is no file to keep safe, and
    // replacing it would replace the device.
    if (kind == file_system::Kind::other)
    {
        const auto handle = file_system::openInPlace (destination, error);
        if (handle == file_system::noHandle())
            return cannot (file_system::describe (error));
        file = std::make_unique<Stream> (handle, juce::File(), -1);
        return {};
    }

    // Replacing a file needs only its folder's permission; a file the user could not write
    // in place is refused, as cp and sox refuse it.
    const bool exists = kind == file_system::Kind::file;
    if (exists)
        if (const auto refusal = file_system::mayReplace (destination); refusal != 0)
            return cannot (file_system::describe (refusal) + "; the old file was left as it was");

    const auto folder = destination.getParentDirectory();
    if (file_system::isFile (folder))
        return cannot ("its folder " + folder.getFullPathName() + " is a file");
    if (const auto problem = file_system::createFolder (folder); problem.isNotEmpty())
        return cannot ("cannot create its folder: " + problem);

    for (int attempt = 1;; ++attempt)
    {
        const auto hidden = folder.getChildFile (hiddenNameFor (destination, attempt));
        // Noted for a second interruption before it exists, so there is no moment in which the
        // file is there and a handler does not know it.
        const int slot = interruption::removeOnSecondSignal (native_name::nativePath (hidden).c_str());
        const auto handle = file_system::createNew (hidden, error);
        if (handle == file_system::noHandle())
        {
            interruption::forget (slot);
            if (file_system::isAlreadyThere (error) && attempt < 100)
            {
                // Left by a render that was killed, or another render's file now: never removed
                // here, only reported.
                otherHiddenFiles.add (hidden.getFileName());
                continue;
            }
            return cannot ("cannot create a file in " + folder.getFullPathName() + ": " + file_system::describe (error));
        }
        if (exists)
            file_system::keepAttributes (handle, destination);
        file = std::make_unique<Stream> (handle, hidden, slot);
        return {};
    }
}

juce::OutputStream& OutputFile::stream()
{
    jassert (file != nullptr);
    return *file;
}

std::unique_ptr<juce::OutputStream> OutputFile::borrowStream()
{
    return std::make_unique<BorrowedStream> (stream());
}

juce::String OutputFile::failure() const
{
    return file != nullptr && file->error != 0 ? file_system::describe (file->error) : juce::String();
}

juce::String OutputFile::commit()
{
    if (file == nullptr)
        return "cannot write " + target.getFullPathName() + ": it was never opened";

    const auto destination = file_system::writeDestination (target);
    const bool inPlace = file->writesInPlace();
    const auto unchanged = inPlace                             ? juce::String()
                           : file_system::isFile (destination) ? juce::String ("; the old file was left as it was")
                                                               : juce::String ("; nothing was written");

    if (const auto error = file->finish (! inPlace); error != 0)
    {
        discard();
        if (file_system::isClosedPipe (error))
            return "standard output was closed (the program reading it stopped); rendering stopped";
        return "cannot write " + target.getFullPathName() + ": " + file_system::describe (error) + unchanged;
    }
    if (inPlace)
        return {};
    if (const auto error = file->replace (destination); error != 0)
    {
        discard();
        return "cannot put " + target.getFullPathName() + " in place: " + file_system::describe (error) + unchanged;
    }
    if (const auto error = file_system::syncFolder (destination.getParentDirectory()); error != 0)
        return target.getFullPathName() + " was written, but its folder could not be synced: " + file_system::describe (error);
    return {};
}

juce::StringArray OutputFile::hiddenFilesFound() const
{
    return otherHiddenFiles;
}

void OutputFile::discard()
{
    if (file != nullptr)
        file->removeHidden();
}

juce::String output_files::writeText (const juce::File& target, const juce::String& text)
{
    OutputFile out (target);
    if (auto problem = out.open(); problem.isNotEmpty())
        return problem;
    out.stream().writeText (text, false, false, nullptr);
    return out.commit();
}
