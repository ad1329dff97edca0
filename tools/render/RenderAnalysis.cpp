/*
 * Gathers two running measurements while audio passes through, to be read out at the end.
 * LongTermSpectrum mixes the channels to mono, cuts the mix into overlapping windowed frames and
 * sums their power per bin; levelsDb() divides by the frame count and converts to decibels.
 * ReductionHistory keeps totals per band and a row list of bounded length, from which topBands()
 * picks the bands that worked hardest. Both hold state between calls, so blocks and captures must
 * arrive in time order.
 */
#include "RenderAnalysis.h"

#include <algorithm>
#include <cmath>

LongTermSpectrum::LongTermSpectrum()
    : window (fftSize), frame (fftSize), re (fftSize), im (fftSize), powerSum (fftSize / 2 + 1, 0.0)
{
    fft.init (fftSize);
    // Dividing by fftSize rather than fftSize - 1 makes the window periodic, so two windows half a
    // frame apart add up to one.
    for (int i = 0; i < fftSize; ++i)
        window[static_cast<size_t> (i)] = 0.5f - 0.5f * std::cos (6.2831853f * static_cast<float> (i) / fftSize);
}

void LongTermSpectrum::push (const float* const* channels, int numChannels, int startSample, int numSamples)
{
    // The fill count outlives the call, so block sizes do not matter: 8192 samples give three
    // frames however they are split. Samples short of a full frame at the end stay unanalysed.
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
        // The 1e-30 keeps the logarithm finite for silence, which would read -300 dB and is lifted
        // to the -150 floor.
        levels[k] = static_cast<float> (std::max (-150.0, 10.0 * std::log10 (power / (reference * reference) + 1e-30)));
    }
    return levels;
}

void ReductionHistory::add (const Row& reductionDb, bool keepRow)
{
    float strongest = 0.0f;
    for (size_t j = 0; j < reductionDb.size(); ++j)
    {
        strongest = std::max (strongest, reductionDb[j]);
        sumDb[j] += reductionDb[j];
    }
    largestDb = std::max (largestDb, strongest);
    strongestSumDb += strongest;
    ++captures;
    if (! keepRow)
        return;

    // A row still short of rowSpan captures takes the new one in by maximum.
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

std::vector<int> ReductionHistory::topBands() const
{
    std::vector<int> order (numBands);
    for (int j = 0; j < numBands; ++j)
        order[static_cast<size_t> (j)] = j;
    // Stable, so bands with equal sums stay in ascending order.
    std::stable_sort (order.begin(), order.end(), [this] (int a, int b) {
        return sumDb[static_cast<size_t> (a)] > sumDb[static_cast<size_t> (b)];
    });

    std::vector<int> chosen;
    for (const int band : order)
    {
        if (chosen.size() == 3 || sumDb[static_cast<size_t> (band)] <= 0.0)
            break;
        // With band 10 chosen, 11 and 12 are passed over and 13 is allowed.
        if (std::none_of (chosen.begin(), chosen.end(), [band] (int c) { return std::abs (c - band) < 3; }))
            chosen.push_back (band);
    }
    return chosen;
}
