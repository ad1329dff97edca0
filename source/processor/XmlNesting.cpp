/*
 * Decides whether XML text opens elements deeper than a limit by moving a cursor over the bytes
 * and keeping a depth count, without building a tree. An opening tag raises the depth and a
 * closing tag lowers it; comments, CDATA and processing instructions leave it alone. A reference
 * or tag that cannot be read ends the walk with a refusal. The walk uses up its cursor, so each
 * query builds a new scan.
 */
#include "XmlNesting.h"

#include <cstring>

namespace
{
bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

/** The framework reader's name characters below 128; a byte above is refused in a tag (its
    reader takes some code points there as names, others as errors, after which it reads on). */
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isHexDigit (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char toLower (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; }

/** A walk over the text, which ends at its first zero byte as the framework's string does. */
class NestingScan
{
public:
    NestingScan (const char* text, std::size_t numBytes) : p (text), end (text + numBytes)
    {
        if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
            end = zero;
    }

    bool nestsWithin (int maxDepth)
    {
        // Must come first: the steps below compare single bytes, so a '<' spelled in two bytes
        // would pass them as plain text.
        if (hasOverlongUtf8 (p, static_cast<std::size_t> (end - p)))
            return false;
        int depth = 0;
        while (p < end)
        {
            if (*p == '&')
            {
                if (! skipReference())
                    return false;
                continue;
            }
            if (*p != '<')
            {
                ++p;
                continue;
            }
            // These go before the tag branch, since they also start with '<'. Another "<!", such
            // as a DOCTYPE, falls through to readTag, where '!' is no name character and the text
            // is refused.
            if (skipMarkup ("<!--", "-->") || skipMarkup ("<![CDATA[", "]]>") || skipMarkup ("<?", "?>"))
                continue;
            if (startsWith ("</"))
            {
                if (depth == 0)
                    return false;
                // The closing name is not compared with the opening one; only the count matters
                // here.
                skipPast (">");
                if (--depth == 0)
                    return true; // the reader stops after the document's element
                continue;
            }
            ++p;
            const auto tag = readTag();
            // An empty element counts as a level too: with maxDepth 2, "<a><b><c/>" reaches c at
            // depth 2, and 2 + 1 > 2 refuses it.
            if (tag == Tag::unreadable || depth + 1 > maxDepth)
                return false;
            // An empty element leaves the depth as it was; at depth 0 it is the whole document, so
            // the walk is over.
            if (tag == Tag::opens)
                ++depth;
            else if (depth == 0)
                return true;
        }
        // Text that ends with elements still open passes, as the limit was never exceeded.
        return true;
    }

private:
    enum class Tag
    {
        opens,
        empty,
        unreadable
    };

    bool startsWith (const char* marker) const
    {
        const auto length = std::strlen (marker);
        // The length test comes first so that memcmp never reads past end.
        return static_cast<std::size_t> (end - p) >= length && std::memcmp (p, marker, length) == 0;
    }

    /** Moves past the first `marker`, or to the end when there is none (the reader stops there too). */
    void skipPast (const char* marker)
    {
        const auto length = std::strlen (marker);
        for (; p < end; ++p)
            if (startsWith (marker))
            {
                p += length;
                return;
            }
    }

    bool skipMarkup (const char* opening, const char* closing)
    {
        if (! startsWith (opening))
            return false;
        // The opening is passed before the closing is sought, so the two cannot share characters:
        // "<!-->" does not close its own comment.
        p += std::strlen (opening);
        skipPast (closing);
        return true;
    }

    // The word must be given in lower case, since only the text's side is lowered.
    bool startsWithIgnoringCase (const char* word) const
    {
        const auto length = std::strlen (word);
        if (static_cast<std::size_t> (end - p) < length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if (toLower (p[i]) != word[i])
                return false;
        return true;
    }

    /** Moves past "&name;" or "&#...;" at p, or returns false when it is no reference the
        reader turns into one character. */
    bool skipReference()
    {
        ++p;
        // The names include their semicolon, so "&ampx;" does not match "amp;".
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoringCase (name))
            {
                p += std::strlen (name);
                return true;
            }
        if (p == end || *p != '#')
            return false;
        ++p;
        const auto hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        const auto* digits = p;
        while (p < end && (hex ? isHexDigit (*p) : isDigit (*p)))
            ++p;
        const auto count = p - digits;
        // "&#x3C;" has two hex digits and passes; "&#;" has none and is refused, as is a number
        // without its semicolon.
        if (count == 0 || count > (hex ? 8 : 12) || p == end || *p != ';')
            return false;
        ++p;
        return true;
    }

    void skipSpaces()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    bool skipName()
    {
        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        return p != start;
    }

    // Takes either quote, closed by the same one. A '<' or '>' inside is content, so title="a>b"
    // does not end the tag, but references are still checked.
    bool skipQuotedValue()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;
        const auto quote = *p++;
        while (p < end && *p != quote)
        {
            if (*p != '&')
                ++p;
            else if (! skipReference())
                return false;
        }
        if (p == end)
            return false;
        ++p;
        return true;
    }

    /** Reads a tag from its name on: the name, attributes with quoted values, then ">" or "/>". */
    Tag readTag()
    {
        if (! skipName())
            return Tag::unreadable;
        for (;;)
        {
            skipSpaces();
            if (startsWith ("/>"))
            {
                p += 2;
                return Tag::empty;
            }
            if (startsWith (">"))
            {
                ++p;
                return Tag::opens;
            }
            if (! skipName())
                return Tag::unreadable;
            skipSpaces();
            if (! startsWith ("="))
                return Tag::unreadable;
            ++p;
            skipSpaces();
            if (! skipQuotedValue())
                return Tag::unreadable;
        }
    }

    // Next byte to read; it only moves forward and never passes end.
    const char* p;
    const char* end;
};
} // namespace

bool hasOverlongUtf8 (const char* text, std::size_t numBytes)
{
    for (std::size_t i = 0; i < numBytes; ++i)
    {
        // Unsigned, because where char is signed a byte such as 0xc0 would be negative and match
        // none of the tests below.
        const auto byte = static_cast<unsigned char> (text[i]);
        // A lead byte at the very end gets 0x80 as its follower, so a final 0xe0 or 0xf0 counts as
        // overlong.
        const auto next = i + 1 < numBytes ? static_cast<unsigned char> (text[i + 1]) : 0x80u;
        // 0xc0 and 0xc1 can only spell characters below 0x80, 0xe0 with a follower under 0xa0
        // those below 0x800, and 0xf0 with one under 0x90 those below 0x10000; each has a shorter
        // form.
        if (byte == 0xc0 || byte == 0xc1 || (byte == 0xe0 && next < 0xa0) || (byte == 0xf0 && next < 0x90))
            return true;
    }
    return false;
}

bool xmlNestsWithin (const char* text, std::size_t numBytes, int maxDepth)
{
    return NestingScan (text, numBytes).nestsWithin (maxDepth);
}
