// The renderer's system calls on Linux (and any POSIX system).
#include "platform/FileSystem.h"

#include "platform/Interruption.h"
#include "platform/PositionedReader.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_system
{
namespace
{
// The pointer returned points into holder, so holder must outlive its use and stay unchanged
// meanwhile.
const char* path (const juce::File& file, std::string& holder)
{
    holder = native_name::nativePath (file);
    return holder.c_str();
}

/** A file read with pread(2). */
class FileReader final : public PositionedReader
{
public:
    FileReader (int descriptor, juce::int64 size) : PositionedReader (size), fd (descriptor) {}
    // The reader owns the descriptor it was given and closes it here.
    ~FileReader() override { ::close (fd); }

private:
    // pread takes the offset with each call and leaves the descriptor's own position alone. It may
    // return fewer bytes than asked, 0 at the end of the file, or -1 on failure; only an
    // interrupted call is repeated.
    int readAt (juce::int64 offset, char* destination, int size) override
    {
        for (;;)
        {
            const auto n = ::pread (fd, destination, static_cast<size_t> (size), static_cast<off_t> (offset));
            if (n < 0 && errno == EINTR)
                continue;
            return static_cast<int> (n);
        }
    }

    int fd;
};

/** The path with every symbolic link and ./.. resolved; for a file not there yet, its folder's. */
std::string resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (realpath (native_name::nativePath (file).c_str(), resolved) != nullptr)
        return resolved;
    // The file is not there yet, so its folder is resolved and the name put back: with link
    // leading to /data, link/new.wav becomes /data/new.wav. If the folder cannot be resolved
    // either, the path is used as it stands.
    if (realpath (native_name::nativePath (file.getParentDirectory()).c_str(), resolved) != nullptr)
        return std::string (resolved) + "/" + native_name::toBytes (file.getFileName());
    return native_name::nativePath (file);
}
} // namespace

Handle noHandle() noexcept
{
    return -1;
}

Error lastError() noexcept
{
    return errno;
}

juce::String describe (Error error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

bool isClosedPipe (Error error) noexcept
{
    return error == EPIPE;
}

//==============================================================================
namespace
{
// Indexed by descriptor number when filled and by StandardStream when read, so the order of that
// enum must stay input, output, error.
bool closedAtStart[3] = {};
} // namespace

void holdClosedStandardStreams() noexcept
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    {
        // Only EBADF says that the descriptor is closed; in every other case the stream is left as
        // it is.
        if (::fcntl (fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Noted now, because once the null device holds the number the stream looks open.
        closedAtStart[fd] = true;
        // The lowest free number is this one: every lower one is open by now.
        const int held = ::open ("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (held != fd && held >= 0)
            ::close (held); // cannot happen; never leave a stray descriptor
    }
}

bool wasClosed (StandardStream stream) noexcept
{
    return closedAtStart[static_cast<int> (stream)];
}

juce::File standardInputName()
{
    return juce::File ("/dev/stdin");
}

juce::File standardOutputName()
{
    return juce::File ("/dev/stdout");
}

Handle standardInput() noexcept
{
    return STDIN_FILENO;
}

Handle openForReadingInOrder (const juce::File& file)
{
    std::string holder;
    return ::open (path (file, holder), O_RDONLY | O_CLOEXEC);
}

bool canSeek (const juce::File& file)
{
    struct stat info {};
    std::string holder;
    return ::stat (path (file, holder), &info) == 0 && S_ISREG (info.st_mode);
}

// A request to stop is returned as a failure with EINTR. Other interruptions go back to the top of
// the loop, where the request is checked again before the next read.
long readSome (Handle handle, void* destination, size_t size, Error& error) noexcept
{
    for (;;)
    {
        // A signal that asks to stop ends the wait: a pipe that sends nothing would hold it for ever.
        if (interruption::requested())
        {
            error = EINTR;
            return -1;
        }
        const auto n = ::read (handle, destination, size);
        if (n >= 0)
            return static_cast<long> (n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            // Left non-blocking by whoever opened it: wait until there is more, as a blocking read would.
            pollfd readable { handle, POLLIN, 0 };
            // Waits without a time limit until the handle is ready, poll fails otherwise, or a
            // stop is requested. The outer loop then sorts out which it was.
            while (::poll (&readable, 1, -1) < 0 && errno == EINTR && ! interruption::requested())
            {
            }
            continue;
        }
        error = errno;
        return -1;
    }
}

//==============================================================================
Handle duplicateStandardOutput (Error& error)
{
    // The copy has a number of its own, so closing it leaves standard output open.
    const int fd = ::fcntl (STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        error = errno;
    return fd;
}

Handle standardOutput() noexcept
{
    return STDOUT_FILENO;
}

Handle createNew (const juce::File& file, Error& error)
{
    std::string holder;
    // O_EXCL makes the check and the creation one step, so of two programs creating the same name
    // only one succeeds. The user's umask narrows the mode 0666.
    const int fd = ::open (path (file, holder), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        error = errno;
    return fd;
}

bool isAlreadyThere (Error error) noexcept
{
    return error == EEXIST;
}

Handle openInPlace (const juce::File& file, Error& error)
{
    std::string holder;
    // Without O_CREAT a missing name is an error, not a new file.
    const int fd = ::open (path (file, holder), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    return fd;
}

Error writeAll (Handle handle, const char* data, size_t size) noexcept
{
    // A write may take only part of the data: if 4096 of 10000 bytes are accepted, the next round
    // sends the remaining 5904.
    while (size > 0)
    {
        const auto written = ::write (handle, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that accepts nothing and sets no error is reported as EIO; repeating it could
        // loop for ever.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        data += written;
        size -= static_cast<size_t> (written);
    }
    return 0;
}

Error seek (Handle handle, juce::int64 position) noexcept
{
    return lseek (handle, static_cast<off_t> (position), SEEK_SET) < 0 ? errno : 0;
}

Error sync (Handle handle) noexcept
{
    return fsync (handle) == 0 ? 0 : errno;
}

Error close (Handle handle) noexcept
{
    return ::close (handle) == 0 ? 0 : errno;
}

//==============================================================================
Kind kindOf (const juce::File& file)
{
    struct stat info {};
    std::string holder;
    // Links are followed, so a link whose target does not exist counts as missing.
    if (::stat (path (file, holder), &info) != 0)
        return Kind::missing;
    return S_ISREG (info.st_mode) ? Kind::file : S_ISDIR (info.st_mode) ? Kind::folder : Kind::other;
}

juce::File writeDestination (const juce::File& target)
{
    auto destination = target;
    // The limit ends a ring of links such as a to b to a; the name reached by then is returned.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info = {};
        std::string holder;
        // lstat looks at the link itself, not its target. A name that does not exist ends the walk
        // too, which is how a link to a file yet to be made yields that file.
        if (lstat (path (destination, holder), &info) != 0 || ! S_ISLNK (info.st_mode))
            return destination;
        char link[PATH_MAX];
        // readlink adds no terminator, so one byte is kept back for it.
        const auto length = readlink (holder.c_str(), link, sizeof (link) - 1);
        if (length < 0)
            return destination;
        link[length] = '\0';
        // A relative link counts from the folder that holds it: /music/out.wav pointing to
        // takes/1.wav gives /music/takes/1.wav. An absolute one replaces the whole path.
        destination = destination.getParentDirectory().getChildFile (native_name::fromBytes (link));
    }
    return destination;
}

Error mayReplace (const juce::File& existing)
{
    std::string holder;
    // AT_EACCESS asks with the effective user and group, the ones that opening the file would be
    // judged by.
    return ::faccessat (AT_FDCWD, path (existing, holder), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void keepAttributes (Handle newFile, const juce::File& replaced)
{
    struct stat existing = {};
    std::string holder;
    if (::stat (path (replaced, holder), &existing) != 0)
        return;
    // Owner and group where the user may give them (root both, anyone a group of their own),
    // then the permissions.
    if (fchown (newFile, existing.st_uid, existing.st_gid) != 0)
        juce::ignoreUnused (fchown (newFile, static_cast<uid_t> (-1), existing.st_gid));
    // The mask keeps the read, write and execute bits and drops set-user-ID, set-group-ID and
    // sticky.
    fchmod (newFile, existing.st_mode & 0777);
}

Error replace (const juce::File& newFile, const juce::File& target)
{
    // rename swaps the name in one step, but only within one file system, so the new file must be
    // created on the target's.
    return ::rename (native_name::nativePath (newFile).c_str(), native_name::nativePath (target).c_str()) == 0 ? 0 : errno;
}

void remove (const juce::File& file) noexcept
{
    ::unlink (native_name::nativePath (file).c_str());
}

Error syncFolder (const juce::File& folder)
{
    // Some file systems cannot sync a folder at all; that is no failure.
    std::string holder;
    const int fd = ::open (path (folder, holder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The result is taken before the close, which could overwrite errno.
    const Error result = fsync (fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close (fd);
    return result;
}

std::string identityKey (const juce::File& file)
{
    struct stat info = {};
    std::string holder;
    // Hard links and symbolic links to one file give the same device and inode, hence the same
    // key. The prefixes keep a key made from numbers from ever equalling one made from a path.
    if (stat (path (file, holder), &info) == 0)
        return "id:" + std::to_string (info.st_dev) + ":" + std::to_string (info.st_ino);
    return "path:" + resolvedPath (file);
}

juce::String makeOneFolder (const juce::File& folder)
{
    std::string holder;
    // EEXIST passes even when the name belongs to a file; createFolder checks for that afterwards.
    if (::mkdir (path (folder, holder), 0777) != 0 && errno != EEXIST)
        return describe (errno);
    return {};
}

juce::Array<juce::File> filesMatching (const juce::File& named)
{
    return { named };
}

std::unique_ptr<juce::InputStream> openForReading (const juce::File& file)
{
    std::string holder;
    const int fd = ::open (path (file, holder), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // The reader takes over the descriptor. If the size cannot be read it is given -1.
    return std::make_unique<FileReader> (fd, fstat (fd, &info) == 0 ? static_cast<juce::int64> (info.st_size) : -1);
}

//==============================================================================
juce::String withLineEnds (const juce::String& text)
{
    return text;
}

bool standardErrorIsTerminal()
{
    return ::isatty (STDERR_FILENO) != 0;
}

const char* eraseLine() noexcept
{
    // The carriage return goes back to the first column, and the escape sequence clears from there
    // to the end of the line.
    return "\r\033[K";
}
} // namespace file_system
