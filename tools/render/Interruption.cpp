#include "Interruption.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
std::atomic<int> received { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "set from a signal handler");

// The hidden files being written, for a handler to remove: fixed storage that is never freed,
// so a handler can read it whatever the other threads do.
enum SlotState : int
{
    freeSlot,
    filling,
    live
};
struct HiddenFile
{
    std::atomic<int> state { freeSlot };
    char path[PATH_MAX] = {};
};
std::array<HiddenFile, 128> hiddenFiles;

extern "C"
{
static void noteSignal (int number)
{
    int none = 0;
    if (received.compare_exchange_strong (none, number))
        return;
    // Asked twice: no waiting for the cleanup.
    for (auto& file : hiddenFiles)
        if (file.state.load (std::memory_order_acquire) == live)
            ::unlink (file.path);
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

int signalNumber() noexcept
{
    return received.load();
}

int removeOnSecondSignal (const char* path) noexcept
{
    if (std::strlen (path) >= PATH_MAX)
        return -1;
    for (size_t i = 0; i < hiddenFiles.size(); ++i)
    {
        int expected = freeSlot;
        if (hiddenFiles[i].state.compare_exchange_strong (expected, filling))
        {
            std::strcpy (hiddenFiles[i].path, path);
            hiddenFiles[i].state.store (live, std::memory_order_release);
            return static_cast<int> (i);
        }
    }
    return -1;
}

void forget (int slot) noexcept
{
    if (slot >= 0 && static_cast<size_t> (slot) < hiddenFiles.size())
        hiddenFiles[static_cast<size_t> (slot)].state.store (freeSlot, std::memory_order_release);
}
} // namespace interruption
