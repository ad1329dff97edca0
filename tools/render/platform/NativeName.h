#pragma once

#include <juce_core/juce_core.h>

#include <string>

#if JUCE_WINDOWS
using NativeChar = wchar_t; // Windows names its files in UTF-16
#else
using NativeChar = char;
#endif
using NativePath = std::basic_string<NativeChar>;

/**
    On Windows a name is UTF-16, which the framework's strings hold as they are. On Linux file
    names are bytes, and not every name is valid UTF-8 (an old Latin-1 "lat\xe9n.wav").
    Such a name is carried through the program as text with each stray byte taken as a code
    point of its own, U+DC80 to U+DCFF (as Python's "surrogateescape" does), and turned back
    into the same bytes wherever it meets the system: each file call, and what is printed.
    The JSON report writes such a code point as "\udce9", which Python reads back as the byte.

    Every system call the renderer makes on a user's path goes through nativePath(): the
    framework's own file calls would pass the text's UTF-8 instead of the name.
*/
namespace native_name
{
/** Text for bytes from the system (an argument, a link's target). */
juce::String fromBytes (const char* bytes);

/** The bytes a text stands for. */
std::string toBytes (const juce::String& text);

/** The path as the system's calls take it. */
NativePath nativePath (const juce::File& file);

/** The path for libraries that take a char* name (libFLAC): the bytes on Linux, UTF-8 on
    Windows, which libFLAC turns into the wide name itself. */
std::string libraryPath (const juce::File& file);

/** The folder the program was started in. */
juce::File workingFolder();

} // namespace native_name
