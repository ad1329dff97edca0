// Stopping a render on a signal, on Linux.
#include "platform/Interruption.h"

#include <csignal>
#include <unistd.h>

namespace
{
extern "C"
{
static void noteSignal (int number)
{
    if (interruption::noteRequest (number))
        return;
    // Asked twice: no waiting for the cleanup.
    interruption::removeLiveFiles ([] (const char* path) noexcept { ::unlink (path); });
    _exit (128 + number);
}
}
} // namespace

namespace interruption
{
void installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset (&action.sa_mask);
    for (const int number : { SIGINT, SIGTERM, SIGHUP })
        sigaction (number, &action, nullptr);
    // A file size limit (ulimit -f) then fails the write, which is reported, instead of killing
    // the program with its hidden file left behind.
    std::signal (SIGXFSZ, SIG_IGN);
    // The same for a closed pipe downstream: the write fails with EPIPE and the run ends with
    // one line and its own status.
    std::signal (SIGPIPE, SIG_IGN);
}
} // namespace interruption
