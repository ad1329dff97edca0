#include "pipeline/RenderAnalysis.h"

#include <algorithm>
#include <cmath>

LongTermSpectrum::LongTermSpectrum()
    : window (fftSize), frame (fftSize), re (fftSize), im (fftSize), powerSum (fftSize / 2 + 1, 0.0)
{
    fft.init (fftSize);
    for (int i = 0; i < fftSize; ++i)
        window[static_cast<size_t> (i)] = 0.5f - 0.5f * std::cos (6.2831853f * static_cast<float> (i) / fftSize);
}

void LongTermSpectrum::push (const float* const* channels, int numChannels, int startSample, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            sum += channels[ch][startSample + i];
        frame[static_cast<size_t> (filled++)] = sum / static_cast<float> (numChannels);
        if (filled == fftSize)
        {
            analyseFrame();
            // Half overlap: the second half becomes the first.
            std::copy (frame.begin() + fftSize / 2, frame.end(), frame.begin());
            filled = fftSize / 2;
        }
    }
}

void LongTermSpectrum::analyseFrame()
{
    for (size_t i = 0; i < frame.size(); ++i)
    {
        re[i] = frame[i] * window[i];
        im[i] = 0.0f;
    }
    fft.transform (re.data(), im.data());
    for (size_t k = 0; k < powerSum.size(); ++k)
        powerSum[k] += static_cast<double> (re[k]) * re[k] + static_cast<double> (im[k]) * im[k];
    ++frames;
}

std::vector<float> LongTermSpectrum::levelsDb() const
{
    // A full-scale sine on a bin reads N/4 through a Hann window.
    const double reference = static_cast<double> (fftSize) / 4.0;
    std::vector<float> levels (powerSum.size(), -150.0f);
    if (frames == 0)
        return levels;
    for (size_t k = 0; k < levels.size(); ++k)
    {
        const double power = powerSum[k] / frames;
        levels[k] = static_cast<float> (std::max (-150.0, 10.0 * std::log10 (power / (reference * reference) + 1e-30)));
    }
    return levels;
}

void ReductionHistory::add (const Row& reductionDb, bool keepRow)
{
    float strongest = 0.0f;
    for (const float db : reductionDb)
        strongest = std::max (strongest, db);
    largestDb = std::max (largestDb, strongest);
    strongestSumDb += strongest;
    ++captures;
    if (! keepRow)
        return;

    if (! rows.empty() && capturesInLastRow < rowSpan)
    {
        auto& last = rows.back();
        for (size_t j = 0; j < last.size(); ++j)
            last[j] = std::max (last[j], reductionDb[j]);
        ++capturesInLastRow;
        return;
    }
    if (rows.size() == maxRows)
    {
        // Halve the rows: each new one the maximum of two neighbours, spanning twice the time.
        for (size_t i = 0; i < maxRows / 2; ++i)
            for (size_t j = 0; j < rows[i].size(); ++j)
                rows[i][j] = std::max (rows[2 * i][j], rows[2 * i + 1][j]);
        rows.resize (maxRows / 2);
        rowSpan *= 2;
    }
    rows.push_back (reductionDb);
    capturesInLastRow = 1;
}

void ReductionHistory::addBins (const float* first, const float* second, int numBins, double binWidthHz)
{
    if (binSumDb.size() != static_cast<size_t> (numBins))
    {
        binSumDb.assign (static_cast<size_t> (numBins), 0.0);
        binCaptures = 0;
    }
    binHz = binWidthHz;
    for (size_t k = 0; k < binSumDb.size(); ++k)
        binSumDb[k] += std::max (first[k], second[k]);
    ++binCaptures;
}

std::vector<ReductionHistory::Place> ReductionHistory::mostRemoved() const
{
    if (binCaptures == 0 || binSumDb.size() < 3)
        return {};
    std::vector<double> mean (binSumDb.size());
    for (size_t k = 0; k < mean.size(); ++k)
        mean[k] = binSumDb[k] / binCaptures;

    // The typical reduction within a third of an octave either side: a busy signal at strong
    // settings loses a dB or two everywhere, and no frequency of that is worth naming.
    const auto typicalAround = [&mean] (size_t k) {
        const auto from = static_cast<size_t> (std::floor (static_cast<double> (k) / 1.26));
        const auto to = std::min (mean.size() - 1, static_cast<size_t> (std::ceil (static_cast<double> (k) * 1.26)));
        std::vector<double> around (mean.begin() + static_cast<std::ptrdiff_t> (from), mean.begin() + static_cast<std::ptrdiff_t> (to) + 1);
        std::nth_element (around.begin(), around.begin() + static_cast<std::ptrdiff_t> (around.size() / 2), around.end());
        return around[around.size() / 2];
    };

    // Peaks: bins above both neighbours (the first of a flat top), meaningful ones only.
    std::vector<size_t> peaks;
    for (size_t k = 1; k + 1 < mean.size(); ++k)
        if (mean[k] >= meaningfulDb && mean[k] > mean[k - 1] && mean[k] >= mean[k + 1] && mean[k] - typicalAround (k) >= meaningfulDb)
            peaks.push_back (k);
    std::stable_sort (peaks.begin(), peaks.end(), [&mean] (size_t a, size_t b) { return mean[a] > mean[b]; });

    // A parabola through the peak and its neighbours finds the top between bins; a Hann
    // window's lobe in dB is close to one. The result is good to about a quarter of a bin.
    const auto precision = static_cast<float> (std::pow (10.0, std::ceil (std::log10 (binHz / 4.0))));
    std::vector<Place> found;
    for (const auto k : peaks)
    {
        const double a = mean[k - 1], b = mean[k], c = mean[k + 1];
        const double curvature = a - 2.0 * b + c;
        const double offset = curvature < 0.0 ? std::clamp (0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0;
        const auto hz = static_cast<float> ((static_cast<double> (k) + offset) * binHz);
        const bool nearALargerOne = std::any_of (found.begin(), found.end(), [hz] (const Place& p) {
            return std::abs (std::log2 (hz / p.hz)) < 0.25f;
        });
        if (nearALargerOne)
            continue;
        found.push_back ({ std::round (hz / precision) * precision, precision, static_cast<float> (b) });
        if (found.size() == 3)
            break;
    }
    return found;
}
