#include "platform/Interruption.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>

// The part of the interruption rules every system shares: the table of hidden files, and the
// request. Installing the handlers is each system's own (InterruptionPosix, InterruptionWindows).
namespace
{
constexpr std::size_t maxPath = 4096;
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
    NativeChar path[maxPath] = {};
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

} // namespace

namespace interruption
{
bool noteRequest (int number) noexcept
{
    int none = 0;
    return received.compare_exchange_strong (none, number);
}

void removeLiveFiles (void (*removeFile) (const NativeChar*) noexcept) noexcept
{
    for (auto* block = &firstBlock; block != nullptr; block = block->next.load (std::memory_order_acquire))
        for (auto& file : block->files)
            if (file.state.load (std::memory_order_acquire) == live)
                removeFile (file.path);
}

int signalNumber() noexcept
{
    return received.load();
}

int removeOnSecondSignal (const NativeChar* path) noexcept
{
    const auto length = std::char_traits<NativeChar>::length (path);
    if (length >= maxPath)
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
    std::char_traits<NativeChar>::copy (file.path, path, length + 1);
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
