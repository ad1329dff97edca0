#include "Interruption.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
std::atomic<int> received { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "set from a signal handler");

// The hidden files being written, for a handler to remove: slots in blocks that are never freed,
// so a handler can read them whatever the other threads do. A slot is used once in a run and
// never handed out again: its name stays as it was written, so a handler that reads it while
// its file is being forgotten can at worst remove a file that is already gone, never a name
// another thread is writing.
enum SlotState : int
{
    unused,
    filling,
    live,
    forgotten
};
struct HiddenFile
{
    std::atomic<int> state { unused };
    char path[PATH_MAX] = {};
};
struct SlotBlock
{
    static constexpr int size = 64;
    std::array<HiddenFile, size> files;
    std::atomic<SlotBlock*> next { nullptr };
};
SlotBlock firstBlock;
std::atomic<int> slotsHandedOut { 0 };
std::mutex growing; // taken by the threads that add blocks, never by a handler

/** The block holding slot `index`, added (and never freed) when the run first gets there. */
SlotBlock* blockFor (int index, bool add)
{
    auto* block = &firstBlock;
    for (int i = 0; i < index / SlotBlock::size; ++i)
    {
        auto* next = block->next.load (std::memory_order_acquire);
        if (next == nullptr)
        {
            if (! add)
                return nullptr;
            const std::lock_guard<std::mutex> hold (growing);
            next = block->next.load (std::memory_order_acquire);
            if (next == nullptr)
            {
                next = new SlotBlock(); // NOLINT: lives as long as the program, for the handler
                block->next.store (next, std::memory_order_release);
            }
        }
        block = next;
    }
    return block;
}

extern "C"
{
static void noteSignal (int number)
{
    int none = 0;
    if (received.compare_exchange_strong (none, number))
        return;
    // Asked twice: no waiting for the cleanup.
    for (auto* block = &firstBlock; block != nullptr; block = block->next.load (std::memory_order_acquire))
        for (auto& file : block->files)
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
    const int slot = slotsHandedOut.fetch_add (1);
    SlotBlock* block = nullptr;
    try
    {
        block = blockFor (slot, true);
    }
    catch (...) // no memory for another block: this file is then removed by the normal cleanup only
    {
        return -1;
    }
    auto& file = block->files[static_cast<size_t> (slot % SlotBlock::size)];
    file.state.store (filling, std::memory_order_relaxed);
    std::strcpy (file.path, path);
    file.state.store (live, std::memory_order_release);
    return slot;
}

void forget (int slot) noexcept
{
    if (slot < 0)
        return;
    if (auto* block = blockFor (slot, false))
        block->files[static_cast<size_t> (slot % SlotBlock::size)].state.store (forgotten, std::memory_order_release);
}
} // namespace interruption
