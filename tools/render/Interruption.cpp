#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace
{
std::atomic<int> received { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void noteSignal (int number)
{
    received.store (number);
}
} // namespace

namespace interruption
{
void installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

int signalNumber() noexcept
{
    return received.load();
}
} // namespace interruption
