#pragma once

// The one thing the engine asks the CPU, and how code for the answer is marked. Every fast path
// (the FFT, the per-bin kernels, the loops built twice in VectorMath.h) runs where the answer is
// yes and is chosen by a branch on it; the shipped build itself needs nothing beyond x86-64.

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
 #define VELMO_AVX2_PATH 1
 /** Code built for AVX2 with fused multiply-adds: called only where cpu::hasAvx2Fma(). */
 #define VELMO_AVX2 __attribute__ ((target ("avx2,fma")))
#else
 #define VELMO_AVX2_PATH 0
#endif

namespace cpu
{
/** Whether the CPU runs AVX2 and FMA instructions. Asked while the library loads; every later
    call (the audio thread's too) only reads the answer. */
bool hasAvx2Fma() noexcept;
} // namespace cpu
