// File names on Windows: UTF-16, which the framework's strings hold as they are.
#include "platform/NativeName.h"

#include <windows.h>

namespace native_name
{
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
} // namespace native_name
