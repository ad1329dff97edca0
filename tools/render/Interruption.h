#pragma once

/**
    Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal closed, the ssh session dropped) ask a
    render to stop: the handlers only note the signal, and the render loop looks at it between
    chunks, removes its hidden files and returns. A second signal during that cleanup exits at
    once, after removing the hidden files itself.
*/
namespace interruption
{
void installHandlers();

/** The signal that asked to stop, or 0. */
int signalNumber() noexcept;

inline bool requested() noexcept { return signalNumber() != 0; }

/** The exit status of a program stopped by that signal: 128 + its number (129, 130, 143). */
inline int exitStatus() noexcept { return 128 + signalNumber(); }

/** Notes a hidden file for the second signal to remove; returns its slot, which no other file
    gets in this run (or -1 when there is no memory for it, and then only the normal cleanup
    removes it). */
int removeOnSecondSignal (const char* path) noexcept;

/** The file of this slot is gone or in place; -1 is ignored. */
void forget (int slot) noexcept;
} // namespace interruption
