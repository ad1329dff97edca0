// File names on Windows: UTF-16, which the framework's strings hold as they are.
#include "NativeName.h"

#include "FileSystem.h"
#include "PositionedReader.h"

#include <windows.h>

namespace native_name
{
namespace
{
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
    LARGE_INTEGER size {};
    return std::make_unique<FileReader> (handle, GetFileSizeEx (handle, &size) ? static_cast<juce::int64> (size.QuadPart) : -1);
}
} // namespace native_name
