/*
 * Converts between the system's byte names and text so that a name read here comes back as the
 * same bytes. Decoding takes the longest route it can prove valid and falls back to one byte at a
 * time; encoding reverses both cases. The two directions must keep to the same code point range.
 * Nothing is shared between calls.
 */
#include "platform/NativeName.h"

#include <climits>
#include <unistd.h>

namespace native_name
{
namespace
{
constexpr juce::juce_wchar strayByteBase = 0xdc00;

/** The length of the valid UTF-8 sequence at p (shortest form, no surrogates, at most U+10FFFF), or 0. */
int validSequence (const unsigned char* p)
{
    const auto continuation = [] (unsigned char c) { return (c & 0xc0) == 0x80; };
    if (p[0] < 0x80)
        return 1;
    if (p[0] >= 0xc2 && p[0] <= 0xdf)
        return continuation (p[1]) ? 2 : 0;
    if (p[0] >= 0xe0 && p[0] <= 0xef)
    {
        // Checked left to right, so a name cut short stops at its terminating zero, which is no
        // continuation byte, and nothing after it is read.
        if (! continuation (p[1]) || ! continuation (p[2]))
            return 0;
        const auto code = ((p[0] & 0x0fu) << 12) | ((p[1] & 0x3fu) << 6) | (p[2] & 0x3fu);
        // Surrogates must be refused: ED B3 A9 would decode to U+DCE9, which toBytes() turns into
        // the single byte E9.
        return code >= 0x800 && ! (code >= 0xd800 && code <= 0xdfff) ? 3 : 0;
    }
    if (p[0] >= 0xf0 && p[0] <= 0xf4)
    {
        if (! continuation (p[1]) || ! continuation (p[2]) || ! continuation (p[3]))
            return 0;
        const auto code = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3fu) << 12) | ((p[2] & 0x3fu) << 6) | (p[3] & 0x3fu);
        return code >= 0x10000 && code <= 0x10ffff ? 4 : 0;
    }
    return 0;
}
} // namespace

juce::String fromBytes (const char* bytes)
{
    juce::String text;
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    while (*p != 0)
    {
        const int n = validSequence (p);
        if (n == 0)
        {
            // Only bytes from 0x80 up get here, since validSequence() accepts all lower ones; E9
            // becomes U+DCE9.
            text += juce::String::charToString (strayByteBase + *p);
            ++p;
            continue;
        }
        text += juce::String::fromUTF8 (reinterpret_cast<const char*> (p), n);
        p += n;
    }
    return text;
}

std::string toBytes (const juce::String& text)
{
    std::string bytes;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= strayByteBase + 0x80 && c <= strayByteBase + 0xff)
        {
            bytes += static_cast<char> (c - strayByteBase);
            continue;
        }
        char utf8[8] = {};
        juce::CharPointer_UTF8 out (utf8);
        out.write (c);
        bytes.append (utf8, static_cast<size_t> (out.getAddress() - utf8));
    }
    return bytes;
}

NativePath nativePath (const juce::File& file)
{
    return toBytes (file.getFullPathName());
}

std::string libraryPath (const juce::File& file)
{
    return nativePath (file);
}

juce::File workingFolder()
{
    char buffer[PATH_MAX];
    if (::getcwd (buffer, sizeof (buffer)) == nullptr)
        return juce::File::getCurrentWorkingDirectory();
    // Through fromBytes(), so stray bytes in the folder's own name survive too.
    return juce::File (fromBytes (buffer));
}
} // namespace native_name
