#pragma once

#include "platform/NativeName.h"

/**
    Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal closed, the ssh session dropped) ask a
    render to stop; on Windows, Ctrl-C, Ctrl-Break and a closed console window, as numbered
    here like the signals they stand for (2, 2, 1). The handlers only note the request, and the
    render loop looks at it between chunks, removes its hidden files and returns. A second
    request during that cleanup exits at once, after removing the hidden files itself.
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
int removeOnSecondSignal (const NativeChar* path) noexcept;

/** The file of this slot is gone or in place; -1 is ignored. */
void forget (int slot) noexcept;

/** For the handlers: notes a request, true if it is the first. */
bool noteRequest (int number) noexcept;

/** For the handlers: removes every hidden file still noted, with a call safe where they run. */
void removeLiveFiles (void (*removeFile) (const NativeChar*) noexcept) noexcept;
} // namespace interruption
