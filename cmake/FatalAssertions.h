// Included first in every C++ file of a sanitizer tree. Those trees are Debug builds, so every
// jassert is live; JUCE only logs a failed one, and a test would pass over it. Here it logs
// where, then stops the program.
//
// A target may name one framework assertion that it shows to be a false alarm, as
// VELMO_TOLERATED_ASSERTION_FILE (the file's name) and VELMO_TOLERATED_ASSERTION_LINE: that one
// is logged and the program goes on.
#pragma once

namespace juce
{
void logAssertion (const char* file, int line) noexcept;
} // namespace juce

namespace velmo_assertions
{
inline bool isTolerated ([[maybe_unused]] const char* file, [[maybe_unused]] int line) noexcept
{
#ifdef VELMO_TOLERATED_ASSERTION_FILE
    const char* name = file;
    for (const char* c = file; *c != 0; ++c)
        if (*c == '/')
            name = c + 1;
    return line == VELMO_TOLERATED_ASSERTION_LINE && __builtin_strcmp (name, VELMO_TOLERATED_ASSERTION_FILE) == 0;
#else
    return false;
#endif
}
} // namespace velmo_assertions

#define JUCE_LOG_CURRENT_ASSERTION                                     \
    juce::logAssertion (__FILE__, __LINE__);                           \
    if (! velmo_assertions::isTolerated (__FILE__, __LINE__))          \
        __builtin_abort();
