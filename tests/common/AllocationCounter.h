#pragma once

#include <cstdint>

/**
    Counts heap allocations (and mutex locks) made by the current thread while a Scope is alive,
    and the processes the whole program starts. Linking
    AllocationCounter.cpp into a test program replaces malloc and friends for the whole
    process (shared libraries loaded later included), so operator new, the standard
    containers and anything inside a dlopen'ed plug-in are all seen.
*/
namespace allocation_counter
{
/** False in sanitizer builds, whose runtime owns malloc: allocation tests skip there. */
bool isAvailable() noexcept;

/** Allocations counted so far on any thread that had counting switched on. */
std::int64_t count() noexcept;

/** Processes started so far (fork, vfork, posix_spawn, posix_spawnp) by any thread of this
    program, the plug-ins it loads included; always counted, without a Scope. */
std::int64_t processStarts() noexcept;

class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

    /** Allocations made on this thread since the scope began. */
    std::int64_t allocations() const noexcept;

    /** Mutexes locked (pthread_mutex_lock) on this thread since the scope began. */
    std::int64_t locks() const noexcept;

private:
    std::int64_t startCount, startLocks;
    bool wasCounting;
};
} // namespace allocation_counter
