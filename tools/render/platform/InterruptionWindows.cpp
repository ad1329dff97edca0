// Stopping a render on Windows: Ctrl-C, Ctrl-Break, or the console window closed.
#include "platform/Interruption.h"

#include <windows.h>

namespace
{
BOOL WINAPI onConsoleEvent (DWORD event)
{
    // Numbered as the signals they stand for, so the exit statuses are Linux's.
    const int number = event == CTRL_CLOSE_EVENT ? 1 : (event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ? 15 : 2;
    const bool first = interruption::noteRequest (number);
    // Ctrl-C and Ctrl-Break: the render stops between two chunks and cleans up. A closed
    // console ends the process as soon as this returns, and a second request wants no waiting:
    // the hidden files are removed here (their handles share deletion, so they go when closed).
    if (first && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT))
        return TRUE;
    interruption::removeLiveFiles ([] (const wchar_t* path) noexcept { DeleteFileW (path); });
    ExitProcess (static_cast<UINT> (128 + number));
    return TRUE;
}
} // namespace

namespace interruption
{
void installHandlers()
{
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
}
} // namespace interruption
