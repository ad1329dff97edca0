#pragma once

#include <cstddef>

/** How deep a saved state's elements may nest: a state of ours is two levels deep (the
    parameter tree and its PARAM children); hand-written presets have no reason to go further. */
constexpr int maxStateXmlDepth = 16;

/**
    Whether the framework's XML reader, given this text, nests elements no deeper than maxDepth.

    Its reader recurses once per level (and so do the walks over the tree it builds): text
    nested tens of thousands deep takes seconds, then overflows the stack. This is one linear
    pass over the bytes, before any reader sees them. It follows the framework's reader where it
    opens and closes elements, skipping what that reader skips (quoted values, comments, CDATA,
    processing instructions), and counts as too deep whatever it cannot follow the same way: a
    DOCTYPE (whose entities can expand to elements), an entity other than the five named ones and
    character references (the reader parses an unknown one's name as elements), and anything in a
    tag that is not a name, an attribute with a quoted value, "/>" or ">", and an overlong UTF-8
    sequence (which the reader decodes to the character it spells). Nothing a state of ours holds
    is among those.
*/
bool xmlNestsWithin (const char* text, std::size_t numBytes, int maxDepth);

/** Whether the text holds an overlong UTF-8 sequence ("\xc0\xbc" for '<'). The framework's
    UTF-8 check lets them pass, its reader decodes them to the character they spell, and its
    strings, sized for the shortest form, overflow their buffer when copying one. */
bool hasOverlongUtf8 (const char* text, std::size_t numBytes);
