// File names on Windows: UTF-16, which the framework's strings hold as they are.
#include "NativeName.h"

#include "FileSystem.h"

#include <windows.h>

namespace native_name
{
namespace
{
/** A file read with positioned reads, so it can seek anywhere. */
class FileReader final : public juce::InputStream
{
public:
    explicit FileReader (HANDLE file) : handle (file)
    {
        LARGE_INTEGER size {};
        length = GetFileSizeEx (handle, &size) ? static_cast<juce::int64> (size.QuadPart) : -1;
    }
    ~FileReader() override { CloseHandle (handle); }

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
            OVERLAPPED at {};
            at.Offset = static_cast<DWORD> (position & 0xffffffff);
            at.OffsetHigh = static_cast<DWORD> (position >> 32);
            DWORD n = 0;
            if (! ReadFile (handle, static_cast<char*> (destination) + got, static_cast<DWORD> (size - got), &n, &at) || n == 0)
                break;
            got += static_cast<int> (n);
            position += n;
        }
        return got;
    }

private:
    HANDLE handle;
    juce::int64 length = -1, position = 0;
};

DWORD attributesOf (const juce::File& file)
{
    return GetFileAttributesW (nativePath (file).c_str());
}
} // namespace

juce::String fromBytes (const char* bytes)
{
    return juce::String::fromUTF8 (bytes);
}

std::string toBytes (const juce::String& text)
{
    return text.toStdString();
}

NativePath nativePath (const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}

std::string libraryPath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

juce::File workingFolder()
{
    return juce::File::getCurrentWorkingDirectory();
}

bool isFile (const juce::File& file)
{
    const auto attributes = attributesOf (file);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool isFolder (const juce::File& file)
{
    const auto attributes = attributesOf (file);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists (const juce::File& file)
{
    return attributesOf (file) != INVALID_FILE_ATTRIBUTES;
}

juce::String makeOneFolder (const juce::File& folder)
{
    if (! CreateDirectoryW (nativePath (folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return file_system::describe (static_cast<file_system::Error> (GetLastError()));
    return {};
}

std::unique_ptr<juce::InputStream> openForReading (const juce::File& file)
{
    const auto handle = CreateFileW (nativePath (file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<FileReader> (handle);
}
} // namespace native_name
