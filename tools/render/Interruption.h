#pragma once

/**
    Ctrl-C (SIGINT) and SIGTERM ask a render to stop: the handlers only note the signal, and the
    render loop looks at it between chunks, removes its partial file and returns.
*/
namespace interruption
{
void installHandlers();

/** The signal that asked to stop, or 0. */
int signalNumber() noexcept;

inline bool requested() noexcept { return signalNumber() != 0; }

/** The exit status of a program stopped by that signal: 128 + its number (130, 143). */
inline int exitStatus() noexcept { return 128 + signalNumber(); }
} // namespace interruption
