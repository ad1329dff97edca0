#include "spectral/Fft.h"
#include "RatioReport.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<float> randomValues (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (static_cast<size_t> (n));
    for (auto& x : v)
        x = dist (rng);
    return v;
}

void ownFft (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    Fft fft;
    fft.init (n);
    auto re = randomValues (n, 1), im = randomValues (n, 2);
    for (auto _ : state)
    {
        fft.transform (re.data(), im.data());
        benchmark::DoNotOptimize (re.data());
        benchmark::ClobberMemory();
    }
}

void fftwComplex (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    auto* data = fftwf_alloc_complex (static_cast<size_t> (n));
    const auto plan = fftwf_plan_dft_1d (n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    const auto values = randomValues (2 * n, 3);
    for (int i = 0; i < n; ++i)
    {
        data[i][0] = values[static_cast<size_t> (2 * i)];
        data[i][1] = values[static_cast<size_t> (2 * i + 1)];
    }
    for (auto _ : state)
    {
        fftwf_execute (plan);
        benchmark::DoNotOptimize (data);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan (plan);
    fftwf_free (data);
}

BENCHMARK (ownFft)->Arg (2048)->Arg (4096);
BENCHMARK (fftwComplex)->Arg (2048)->Arg (4096);

const bool registered = [] {
    for (const char* n : { "2048", "4096" })
        ratio_report::addRatio (std::string ("own Fft / FFTW at N = ") + n, std::string ("ownFft/") + n,
                                std::string ("fftwComplex/") + n, 1.5);
    return true;
}();
} // namespace
