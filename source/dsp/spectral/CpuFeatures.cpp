#include "spectral/CpuFeatures.h"

namespace
{
bool askTheCpu() noexcept
{
#if VELMO_AVX2_PATH
    __builtin_cpu_init(); // this may run before the runtime's own constructors
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}
} // namespace

bool cpu::hasAvx2Fma() noexcept
{
    // Other files' load-time constants (the kernels' table) may ask before this file's own are
    // made, in an order no one chooses: whoever asks first asks the CPU.
    static const bool answer = askTheCpu();
    return answer;
}

namespace
{
// Asked while the library loads, so that no first question, with its guard, falls on the
// audio thread.
[[maybe_unused]] const bool askedWhileLoading = cpu::hasAvx2Fma();
} // namespace
