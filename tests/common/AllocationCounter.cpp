#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>
#include <spawn.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VELMO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define VELMO_COUNT_ALLOCATIONS 0
 #endif
#endif
#ifndef VELMO_COUNT_ALLOCATIONS
 #define VELMO_COUNT_ALLOCATIONS 1
#endif

// glibc's own allocator entry points, which the replacements below forward to.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
// glibc keeps this alias of pthread_mutex_lock for compatibility only: it is reached by version.
int velmo_glibc_mutex_lock (pthread_mutex_t*);
__asm__(".symver velmo_glibc_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
}
// NOLINTEND(bugprone-reserved-identifier)

namespace
{
thread_local bool countingOnThisThread = false;
thread_local std::int64_t threadCount = 0;
thread_local std::int64_t threadLocks = 0;
std::atomic<std::int64_t> totalCount { 0 };
std::atomic<std::int64_t> processStartCount { 0 };

/** The C library's own definition of a function replaced below. */
template <typename Function>
Function next (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

inline void noteAllocation() noexcept
{
    if (countingOnThisThread)
    {
        ++threadCount;
        totalCount.fetch_add (1, std::memory_order_relaxed);
    }
}
} // namespace

#if VELMO_COUNT_ALLOCATIONS
// Every allocation path of the C and C++ runtimes ends in one of these.
extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
}

void free (void* pointer)
{
    __libc_free (pointer);
}

// Processes started: the framework's ChildProcess forks; a plug-in may also spawn. vfork runs as
// fork, which is always a valid vfork.
pid_t fork()
{
    processStartCount.fetch_add (1);
    static const auto libcFork = next<pid_t (*)()> ("fork");
    return libcFork();
}

pid_t vfork()
{
    return fork();
}

int posix_spawn (pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    processStartCount.fetch_add (1);
    static const auto libcSpawn = next<decltype (&posix_spawn)> ("posix_spawn");
    return libcSpawn (pid, path, actions, attributes, argv, envp);
}

int posix_spawnp (pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                  const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    processStartCount.fetch_add (1);
    static const auto libcSpawn = next<decltype (&posix_spawnp)> ("posix_spawnp");
    return libcSpawn (pid, file, actions, attributes, argv, envp);
}

// Locks taken: every mutex of the framework (CriticalSection) and of the C++ library ends here.
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (countingOnThisThread)
        ++threadLocks;
    return velmo_glibc_mutex_lock (mutex);
}
}
#endif

namespace allocation_counter
{
bool isAvailable() noexcept
{
    return VELMO_COUNT_ALLOCATIONS != 0;
}

std::int64_t count() noexcept
{
    return totalCount.load();
}

std::int64_t processStarts() noexcept
{
    return processStartCount.load();
}

Scope::Scope() noexcept : startCount (threadCount), startLocks (threadLocks), wasCounting (countingOnThisThread)
{
    countingOnThisThread = true;
}

Scope::~Scope()
{
    countingOnThisThread = wasCounting;
}

std::int64_t Scope::allocations() const noexcept
{
    return threadCount - startCount;
}

std::int64_t Scope::locks() const noexcept
{
    return threadLocks - startLocks;
}
} // namespace allocation_counter
