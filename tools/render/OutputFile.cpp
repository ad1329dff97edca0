#include "OutputFile.h"

#include "Interruption.h"
#include "NativeName.h"
#include "RenderOptions.h"

#include <atomic>
#include <mutex>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<bool> pipeWasClosed { false };

juce::String errnoText (int number)
{
    return juce::String::fromUTF8 (std::strerror (number));
}

/** The path with every symbolic link and ./.. resolved; for a file not there yet, its folder's. */
std::string resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (realpath (native_name::nativePath (file).c_str(), resolved) != nullptr)
        return resolved;
    if (realpath (native_name::nativePath (file.getParentDirectory()).c_str(), resolved) != nullptr)
        return std::string (resolved) + "/" + native_name::toBytes (file.getFileName());
    return native_name::nativePath (file);
}

/** The file a write to this path lands in: a symbolic link is followed (even to a file not
    there yet), so the link stays and its target is replaced, as cp and sox do. */
juce::File writeDestination (const juce::File& target)
{
    auto path = target;
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info = {};
        if (lstat (native_name::nativePath (path).c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;
        char link[PATH_MAX];
        const auto length = readlink (native_name::nativePath (path).c_str(), link, sizeof (link) - 1);
        if (length < 0)
            return path;
        link[length] = '\0';
        path = path.getParentDirectory().getChildFile (native_name::fromBytes (link));
    }
    return path;
}

/** Syncs a folder, so a rename in it survives a crash. Some file systems cannot sync a
    folder at all; that is no failure. */
int syncFolder (const juce::File& folder)
{
    const int fd = ::open (native_name::nativePath (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = fsync (fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close (fd);
    return result;
}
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
    const auto whole = native_name::toBytes (text);
    const char* bytes = whole.data();
    auto left = whole.size();
    while (left > 0)
    {
        const auto n = ::write (STDOUT_FILENO, bytes, left);
        if (n >= 0)
        {
            bytes += n;
            left -= static_cast<size_t> (n);
        }
        else if (errno != EINTR)
        {
            if (errno == EPIPE)
            {
                pipeWasClosed = true;
                standardOutputFailure = "standard output was closed (the program reading it stopped)";
            }
            else
            {
                standardOutputFailure = "cannot write standard output: " + errnoText (errno);
            }
            return false;
        }
    }
    return true;
}

juce::String standardOutputProblem()
{
    const std::lock_guard<std::mutex> hold (standardOutputLock);
    return standardOutputFailure;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    struct stat infoA = {};
    struct stat infoB = {};
    if (stat (native_name::nativePath (a).c_str(), &infoA) == 0 && stat (native_name::nativePath (b).c_str(), &infoB) == 0)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    return resolvedPath (a) == resolvedPath (b);
}

std::optional<juce::String> checkOutputs (const std::vector<juce::File>& inputs, const std::vector<juce::File>& outputs)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        for (const auto& input : inputs)
            if (sameFile (outputs[i], input))
                return "the output " + outputs[i].getFullPathName() + " is the input " + input.getFullPathName() + "; choose another name";
        for (size_t j = 0; j < i; ++j)
            if (sameFile (outputs[j], outputs[i]))
                return "two outputs would both be written to " + outputs[i].getFullPathName();
    }
    return std::nullopt;
}
} // namespace output_files

//==============================================================================
/** A file descriptor behind a buffer, remembering its first failure instead of dropping it. */
class OutputFile::Stream final : public juce::OutputStream
{
public:
    /** hiddenFile: the file to rename over the target, with its slot for the signal handler;
        none when the target is written in place. */
    Stream (int descriptor, juce::File hiddenFile, int slot)
        : fd (descriptor), hidden (std::move (hiddenFile)), renamed (hidden != juce::File()), cleanupSlot (slot)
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
        if (lseek (fd, static_cast<off_t> (newPosition), SEEK_SET) < 0)
        {
            fail (errno);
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

    /** Flushes, syncs (a regular file) and closes: 0, or the errno of the first failure. */
    int finish (bool sync)
    {
        flushBuffer();
        if (error == 0 && sync && fsync (fd) != 0)
            fail (errno);
        if (! closeFile())
            fail (errno);
        return error;
    }

    /** Renames the hidden file over the target: 0 or errno. */
    int replace (const juce::File& destination)
    {
        if (::rename (native_name::nativePath (hidden).c_str(), native_name::nativePath (destination).c_str()) != 0)
            return errno;
        forgetHidden();
        return 0;
    }

    void removeHidden()
    {
        if (renamed && hidden != juce::File())
            ::unlink (native_name::nativePath (hidden).c_str());
        forgetHidden();
    }

    bool writesInPlace() const { return ! renamed; }

    int error = 0;

private:
    bool writeAll (const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                fail (written < 0 ? errno : EIO);
                return false;
            }
            data += written;
            size -= static_cast<size_t> (written);
        }
        return true;
    }

    void fail (int number)
    {
        if (error == 0)
            error = number;
        if (number == EPIPE)
            pipeWasClosed = true;
    }

    bool closeFile()
    {
        if (fd < 0)
            return true;
        const bool closed = ::close (fd) == 0;
        fd = -1;
        return closed;
    }

    void forgetHidden()
    {
        interruption::forget (cleanupSlot);
        cleanupSlot = -1;
        hidden = juce::File();
    }

    int fd;
    juce::File hidden;
    const bool renamed; // false: the target is written in place (a device)
    int cleanupSlot;
    std::vector<char> buffer;
    size_t used = 0;
    juce::int64 position = 0;
};

namespace
{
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
    if (target == standardOutput())
    {
        const int fd = ::fcntl (STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return cannot (errnoText (errno));
        file = std::make_unique<Stream> (fd, juce::File(), -1);
        return {};
    }

    const auto destination = writeDestination (target);
    struct stat existing = {};
    const bool exists = stat (native_name::nativePath (destination).c_str(), &existing) == 0;
    if (exists && S_ISDIR (existing.st_mode))
        return cannot ("it is a folder");

    // A device (say /dev/null) is written where it is: there is no file to keep safe, and
    // renaming over it would replace the device.
    if (exists && ! S_ISREG (existing.st_mode))
    {
        const int fd = ::open (native_name::nativePath (destination).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return cannot (errnoText (errno));
        file = std::make_unique<Stream> (fd, juce::File(), -1);
        return {};
    }

    // Renaming over a file needs only its folder's permission; a file the user could not
    // write in place is refused, as cp and sox refuse it.
    if (exists && ::faccessat (AT_FDCWD, native_name::nativePath (destination).c_str(), W_OK, AT_EACCESS) != 0)
        return cannot (errnoText (errno) + "; the old file was left as it was");

    const auto folder = destination.getParentDirectory();
    if (native_name::isFile (folder))
        return cannot ("its folder " + folder.getFullPathName() + " is a file");
    if (const auto problem = native_name::createFolder (folder); problem.isNotEmpty())
        return cannot ("cannot create its folder: " + problem);

    for (int attempt = 1;; ++attempt)
    {
        const auto suffix = attempt == 1 ? juce::String (".partial") : ".partial" + juce::String (attempt);
        const auto hidden = folder.getChildFile ("." + destination.getFileNameWithoutExtension() + suffix + destination.getFileExtension());
        // Noted for a second signal before it exists, so there is no moment in which the file
        // is there and a handler does not know it.
        const int slot = interruption::removeOnSecondSignal (native_name::nativePath (hidden).c_str());
        const int fd = ::open (native_name::nativePath (hidden).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            const int error = errno;
            interruption::forget (slot);
            if (error == EEXIST && attempt < 100)
                continue;
            return cannot ("cannot create a file in " + folder.getFullPathName() + ": " + errnoText (error));
        }
        // A replaced file keeps its owner and group where the user may give them (root both,
        // anyone a group of their own), then its permissions.
        if (exists)
        {
            if (fchown (fd, existing.st_uid, existing.st_gid) != 0)
                juce::ignoreUnused (fchown (fd, static_cast<uid_t> (-1), existing.st_gid));
            fchmod (fd, existing.st_mode & 0777);
        }
        file = std::make_unique<Stream> (fd, hidden, slot);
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
    return file != nullptr && file->error != 0 ? errnoText (file->error) : juce::String();
}

juce::String OutputFile::commit()
{
    if (file == nullptr)
        return "cannot write " + target.getFullPathName() + ": it was never opened";

    const auto destination = writeDestination (target);
    const bool inPlace = file->writesInPlace();
    const auto unchanged = inPlace                      ? juce::String()
                           : native_name::isFile (destination) ? juce::String ("; the old file was left as it was")
                                                        : juce::String ("; nothing was written");

    if (const int error = file->finish (! inPlace); error != 0)
    {
        discard();
        if (error == EPIPE)
            return "standard output was closed (the program reading it stopped); rendering stopped";
        return "cannot write " + target.getFullPathName() + ": " + errnoText (error) + unchanged;
    }
    if (inPlace)
        return {};
    if (const int error = file->replace (destination); error != 0)
    {
        discard();
        return "cannot put " + target.getFullPathName() + " in place: " + errnoText (error) + unchanged;
    }
    if (const int error = syncFolder (destination.getParentDirectory()); error != 0)
        return target.getFullPathName() + " was written, but its folder could not be synced: " + errnoText (error);
    return {};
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
