// The renderer's system calls on Windows: wide-character names, handles, and the console.
#include "platform/FileSystem.h"

#include "platform/Interruption.h"
#include "platform/PositionedReader.h"

#include <windows.h>

#include <algorithm>

namespace file_system
{
namespace
{
HANDLE asHandle (Handle handle) noexcept
{
    return static_cast<HANDLE> (handle);
}

/** A file read with ReadFile at an offset. */
class FileReader final : public PositionedReader
{
public:
    FileReader (HANDLE file, juce::int64 size) : PositionedReader (size), handle (file) {}
    ~FileReader() override { CloseHandle (handle); }

private:
    int readAt (juce::int64 offset, char* destination, int size) override
    {
        OVERLAPPED at {};
        at.Offset = static_cast<DWORD> (offset & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD> (offset >> 32);
        DWORD n = 0;
        return ReadFile (handle, destination, static_cast<DWORD> (size), &n, &at) ? static_cast<int> (n) : -1;
    }

    HANDLE handle;
};

DWORD attributesOf (const juce::File& file)
{
    return GetFileAttributesW (native_name::nativePath (file).c_str());
}

/** A handle that asks for nothing but the file's identity (folders included). */
HANDLE openForIdentity (const juce::File& file)
{
    return CreateFileW (native_name::nativePath (file).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

/** Whether a text matches a pattern of `*` (any run) and `?` (any one character). */
bool matchesPattern (const juce::String& p, const juce::String& n)
{
    int pi = 0, ni = 0, starAt = -1, resumeAt = 0;
    while (ni < n.length())
    {
        if (pi < p.length() && (p[pi] == '?' || p[pi] == n[ni]))
        {
            ++pi;
            ++ni;
        }
        else if (pi < p.length() && p[pi] == '*')
        {
            starAt = pi++;
            resumeAt = ni;
        }
        else if (starAt >= 0)
        {
            pi = starAt + 1; // the last star takes one character more
            ni = ++resumeAt;
        }
        else
        {
            return false;
        }
    }
    while (pi < p.length() && p[pi] == '*')
        ++pi;
    return pi == p.length();
}

/** A file name against a wildcard pattern, as cmd's own commands match them: without case, and
    a name without a dot also as if it ended in one, so that `*.*` is every file and `*.` those
    without an extension. */
bool matchesWildcards (const juce::String& pattern, const juce::String& name)
{
    const auto p = pattern.toUpperCase(), n = name.toUpperCase();
    return matchesPattern (p, n) || (! n.containsChar ('.') && matchesPattern (p, n + "."));
}

/** The full path, case folded as Windows compares names, for names that are not there yet. */
juce::String comparablePath (const juce::File& file)
{
    wchar_t full[32768];
    const auto length = GetFullPathNameW (native_name::nativePath (file).c_str(), 32768, full, nullptr);
    const juce::String path = length > 0 && length < 32768 ? juce::String (full) : file.getFullPathName();
    return path.toLowerCase();
}
} // namespace

Handle noHandle() noexcept
{
    return INVALID_HANDLE_VALUE;
}

Error lastError() noexcept
{
    return static_cast<Error> (GetLastError());
}

juce::String describe (Error error)
{
    wchar_t* text = nullptr;
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD> (error), 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    juce::String message = length > 0 && text != nullptr ? juce::String (text).trim().trimCharactersAtEnd (".")
                                                         : "Windows error " + juce::String (error);
    if (text != nullptr)
        LocalFree (text);
    return message;
}

bool isClosedPipe (Error error) noexcept
{
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA;
}

//==============================================================================
namespace
{
bool closedAtStart[3] = {};
} // namespace

// A Windows handle the program opens never becomes a standard one, so there is nothing to hold:
// only which were missing (no handle, or one that names nothing) is kept.
void holdClosedStandardStreams() noexcept
{
    const DWORD streams[] = { STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE };
    for (int i = 0; i < 3; ++i)
    {
        const auto handle = GetStdHandle (streams[i]);
        SetLastError (NO_ERROR);
        closedAtStart[i] = handle == nullptr || handle == INVALID_HANDLE_VALUE
                           || (GetFileType (handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR);
    }
}

bool wasClosed (StandardStream stream) noexcept
{
    return closedAtStart[static_cast<int> (stream)];
}

// Names in the device namespace, which no file can have.
juce::File standardInputName()
{
    return juce::File ("\\\\.\\velmo-standard-input");
}

juce::File standardOutputName()
{
    return juce::File ("\\\\.\\velmo-standard-output");
}

Handle standardInput() noexcept
{
    return GetStdHandle (STD_INPUT_HANDLE);
}

Handle openForReadingInOrder (const juce::File& file)
{
    return CreateFileW (native_name::nativePath (file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool canSeek (const juce::File& file)
{
    const auto attributes = attributesOf (file);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    const auto handle = openForIdentity (file);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool disk = GetFileType (handle) == FILE_TYPE_DISK;
    CloseHandle (handle);
    return disk;
}

namespace
{
enum class PipeWait
{
    dataWaiting,
    ended,
    stopRequested,
    notAPipe
};

/** Waits until a pipe has bytes to read, or its writer is gone, or a stop is requested, and
    says how many bytes wait. A blocking read of a pipe that sends nothing would hold the render
    for ever, and Ctrl-C, whose handler runs on a thread of its own, could not end it. */
PipeWait waitForPipe (HANDLE pipe, DWORD& waiting) noexcept
{
    if (GetFileType (pipe) != FILE_TYPE_PIPE)
        return PipeWait::notAPipe;
    for (;;)
    {
        if (interruption::requested())
            return PipeWait::stopRequested;
        if (! PeekNamedPipe (pipe, nullptr, 0, nullptr, &waiting, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE ? PipeWait::ended : PipeWait::notAPipe;
        if (waiting > 0)
            return PipeWait::dataWaiting;
        Sleep (2);
    }
}
} // namespace

long readSome (Handle handle, void* destination, size_t size, Error& error) noexcept
{
    DWORD waiting = 0;
    switch (waitForPipe (asHandle (handle), waiting))
    {
        case PipeWait::stopRequested:
            error = ERROR_OPERATION_ABORTED;
            return -1;
        case PipeWait::ended:
            return 0;
        case PipeWait::dataWaiting:
            size = std::min<size_t> (size, waiting);
            break;
        case PipeWait::notAPipe:
            break;
    }
    DWORD n = 0;
    if (ReadFile (asHandle (handle), destination, static_cast<DWORD> (std::min<size_t> (size, 1u << 30)), &n, nullptr))
        return static_cast<long> (n);
    const auto failure = GetLastError();
    // The writing end of a pipe closed: the stream's end, as on Linux.
    if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF)
        return 0;
    error = static_cast<Error> (failure);
    return -1;
}

//==============================================================================
Handle duplicateStandardOutput (Error& error)
{
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (! DuplicateHandle (GetCurrentProcess(), GetStdHandle (STD_OUTPUT_HANDLE), GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    {
        error = lastError();
        return INVALID_HANDLE_VALUE;
    }
    return copy;
}

Handle standardOutput() noexcept
{
    return GetStdHandle (STD_OUTPUT_HANDLE);
}

Handle createNew (const juce::File& file, Error& error)
{
    // Shared for deletion, so that a second Ctrl-C can remove it while it is being written.
    const auto handle = CreateFileW (native_name::nativePath (file).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        error = lastError();
    return handle;
}

bool isAlreadyThere (Error error) noexcept
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

Handle openInPlace (const juce::File& file, Error& error)
{
    const auto handle = CreateFileW (native_name::nativePath (file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        error = lastError();
    return handle;
}

Error writeAll (Handle handle, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        DWORD written = 0;
        if (! WriteFile (asHandle (handle), data, static_cast<DWORD> (std::min<size_t> (size, 1u << 30)), &written, nullptr))
            return lastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        data += written;
        size -= written;
    }
    return 0;
}

Error seek (Handle handle, juce::int64 position) noexcept
{
    LARGE_INTEGER to {};
    to.QuadPart = position;
    return SetFilePointerEx (asHandle (handle), to, nullptr, FILE_BEGIN) ? 0 : lastError();
}

Error sync (Handle handle) noexcept
{
    return FlushFileBuffers (asHandle (handle)) ? 0 : lastError();
}

Error close (Handle handle) noexcept
{
    return CloseHandle (asHandle (handle)) ? 0 : lastError();
}

//==============================================================================
Kind kindOf (const juce::File& file)
{
    const auto attributes = attributesOf (file);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : canSeek (file) ? Kind::file : Kind::other;
    // A device (NUL) may give no attributes, but opens. So does a file or folder made since the
    // attributes were asked for (another job making the -o folder): the handle says which.
    const auto handle = openForIdentity (file);
    if (handle == INVALID_HANDLE_VALUE)
        return Kind::missing;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool disk = GetFileType (handle) == FILE_TYPE_DISK;
    const bool folder = disk && GetFileInformationByHandle (handle, &information) && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle (handle);
    return folder ? Kind::folder : disk ? Kind::file : Kind::other;
}

juce::File writeDestination (const juce::File& target)
{
    return target;
}

Error mayReplace (const juce::File& existing)
{
    const auto attributes = attributesOf (existing);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? ERROR_ACCESS_DENIED : 0;
}

void keepAttributes (Handle, const juce::File&)
{
    // The new file takes its folder's permissions, as a file saved by any Windows program does.
}

Error replace (const juce::File& newFile, const juce::File& target)
{
    return MoveFileExW (native_name::nativePath (newFile).c_str(), native_name::nativePath (target).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : lastError();
}

void remove (const juce::File& file) noexcept
{
    DeleteFileW (native_name::nativePath (file).c_str());
}

Error syncFolder (const juce::File&)
{
    return 0; // MOVEFILE_WRITE_THROUGH has put the new name on the disk
}

std::string identityKey (const juce::File& file)
{
    // By identity when it exists: the volume's serial number and the file's index, whatever
    // the spelling (case, short names, ..\, another drive letter for the same volume).
    const auto handle = openForIdentity (file);
    if (handle != INVALID_HANDLE_VALUE)
    {
        BY_HANDLE_FILE_INFORMATION info {};
        const bool known = GetFileInformationByHandle (handle, &info) != 0;
        CloseHandle (handle);
        if (known)
            return "id:" + std::to_string (info.dwVolumeSerialNumber) + ":" + std::to_string (info.nFileIndexHigh) + ":"
                   + std::to_string (info.nFileIndexLow);
    }
    return "path:" + comparablePath (file).toStdString();
}

juce::String makeOneFolder (const juce::File& folder)
{
    if (! CreateDirectoryW (native_name::nativePath (folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return describe (lastError());
    return {};
}

juce::Array<juce::File> filesMatching (const juce::File& named)
{
    const auto pattern = named.getFileName();
    const auto folder = named.getParentDirectory();
    if (! pattern.containsAnyOf ("*?") || folder.getFullPathName().containsAnyOf ("*?"))
        return { named };

    juce::StringArray names;
    WIN32_FIND_DATAW found {};
    const auto search = FindFirstFileExW ((native_name::nativePath (folder) + L"\\*").c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE)
    {
        constexpr DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        do
            if ((found.dwFileAttributes & skipped) == 0 && matchesWildcards (pattern, juce::String (found.cFileName)))
                names.add (juce::String (found.cFileName));
        while (FindNextFileW (search, &found));
        FindClose (search);
    }
    if (names.isEmpty())
        return { named };

    // By name as Windows orders names (without case, code unit by code unit), ties by case.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) {
        const auto order = CompareStringOrdinal (a.toWideCharPointer(), -1, b.toWideCharPointer(), -1, TRUE);
        return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
    });
    juce::Array<juce::File> files;
    for (const auto& name : names)
        files.add (folder.getChildFile (name));
    return files;
}

std::unique_ptr<juce::InputStream> openForReading (const juce::File& file)
{
    const auto handle = CreateFileW (native_name::nativePath (file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER size {};
    return std::make_unique<FileReader> (handle, GetFileSizeEx (handle, &size) ? static_cast<juce::int64> (size.QuadPart) : -1);
}

//==============================================================================
juce::String withLineEnds (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool standardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode (GetStdHandle (STD_ERROR_HANDLE), &mode) != 0;
}

const char* eraseLine() noexcept
{
    // Consoles that take no escape sequences (before Windows 10) get spaces over the old line.
    static const bool escapes = [] {
        const auto console = GetStdHandle (STD_ERROR_HANDLE);
        DWORD mode = 0;
        return GetConsoleMode (console, &mode) && SetConsoleMode (console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }();
    return escapes ? "\r\033[K" : "\r                                                                               \r";
}
} // namespace file_system
