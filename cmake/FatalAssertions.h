// Included first in every C++ file of a sanitizer tree. Those trees are Debug builds, so every
// jassert is live; JUCE only logs a failed one, and a test would pass over it. Here it logs
// where, then stops the program.
//
// A target may name framework assertions that are shown to be false alarms, as
// VELMO_TOLERATED_ASSERTIONS: a string of "file-name:line" entries, each followed by a space.
// Those are logged and the program goes on.
#pragma once

namespace juce
{
void logAssertion (const char* file, int line) noexcept;
} // namespace juce

namespace velmo_assertions
{
inline bool isTolerated ([[maybe_unused]] const char* file, [[maybe_unused]] int line) noexcept
{
#ifdef VELMO_TOLERATED_ASSERTIONS
    const char* name = file;
    for (const char* c = file; *c != 0; ++c)
        if (*c == '/')
            name = c + 1;

    // "name:line " without the C library (this header comes before every other).
    char entry[256];
    unsigned n = 0;
    for (const char* c = name; *c != 0 && n < 240; ++c)
        entry[n++] = *c;
    entry[n++] = ':';
    char digits[12];
    unsigned d = 0;
    for (unsigned value = static_cast<unsigned> (line); d == 0 || value > 0; value /= 10)
        digits[d++] = static_cast<char> ('0' + value % 10);
    while (d > 0)
        entry[n++] = digits[--d];
    entry[n++] = ' ';
    entry[n] = 0;

    const char* const tolerated = VELMO_TOLERATED_ASSERTIONS;
    for (const char* list = tolerated; *list != 0; ++list)
    {
        const bool atEntryStart = list == tolerated || list[-1] == ' ';
        unsigned i = 0;
        while (atEntryStart && entry[i] != 0 && list[i] == entry[i])
            ++i;
        if (atEntryStart && entry[i] == 0)
            return true;
    }
#endif
    return false;
}
} // namespace velmo_assertions

#define JUCE_LOG_CURRENT_ASSERTION                         \
 juce::logAssertion (__FILE__, __LINE__);                  \
 if (! velmo_assertions::isTolerated (__FILE__, __LINE__)) \
  __builtin_abort();
