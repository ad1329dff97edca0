#pragma once

#include "DisplayBands.h"
#include "Fft.h"

#include <array>
#include <vector>

/** Average power spectrum of a signal (channels summed), 4096-point Hann frames, half overlap. */
class LongTermSpectrum
{
public:
    static constexpr int fftSize = 4096;

    LongTermSpectrum();

    void push (const float* const* channels, int numChannels, int startSample, int numSamples);

    /** Level per bin (fftSize / 2 + 1 bins) in dB relative to a full-scale sine; -150 with no frame yet. */
    std::vector<float> levelsDb() const;

private:
    void analyseFrame();

    Fft fft;
    std::vector<float> window, frame, re, im;
    std::vector<double> powerSum;
    int filled = 0;
    int frames = 0;
};

/** What the engine's display bands showed while a file was rendered. */
struct ReductionHistory
{
    static constexpr int numBands = DisplayBands::numBands;

    using Row = std::array<float, numBands>;

    void add (const Row& reductionDb, bool keepRow);

    float largestDb = 0.0f;
    double strongestSumDb = 0.0;
    int captures = 0;
    std::array<double, numBands> sumDb {};

    /** The reduction over time for the picture: each row the maximum over rowSpan captures in a
        row. Whenever the rows reach maxRows, neighbours are merged pairwise and the span doubles,
        so memory does not grow with the file's length and a short reduction still shows. */
    static constexpr size_t maxRows = 2048;
    std::vector<Row> rows;
    int rowSpan = 1;

    float meanStrongestDb() const { return captures > 0 ? static_cast<float> (strongestSumDb / captures) : 0.0f; }

    /** Up to three bands with the most reduction over time, at least three bands apart. */
    std::vector<int> topBands() const;

private:
    int capturesInLastRow = 0;
};
