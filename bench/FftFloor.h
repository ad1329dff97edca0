#pragma once

#include <benchmark/benchmark.h>
#include <fftw3.h>

/**
    The "FFT floor": the least any STFT engine of this shape must spend on a stretch of stereo
    audio, FFTW's two 2048-point complex transforms (one forward, one inverse, both channels
    packed into one) per 512-sample hop.
*/
namespace bench_fft_floor
{
inline void run (benchmark::State& state, int numSamples)
{
    constexpr int n = 2048, hop = 512;
    auto* data = fftwf_alloc_complex (n);
    const auto forward = fftwf_plan_dft_1d (n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    const auto inverse = fftwf_plan_dft_1d (n, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    for (int i = 0; i < n; ++i)
        data[i][0] = data[i][1] = 0.001f * static_cast<float> (i % 17);

    const int frames = numSamples / hop;
    for (auto _ : state)
    {
        for (int f = 0; f < frames; ++f)
        {
            fftwf_execute (forward);
            fftwf_execute (inverse);
            data[0][0] *= 1.0f / n; // keep the values bounded
        }
        benchmark::DoNotOptimize (data);
    }
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (data);
}
} // namespace bench_fft_floor
