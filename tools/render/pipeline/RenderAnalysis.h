#pragma once

#include "display/DisplayBands.h"
#include "spectral/Fft.h"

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

    /** The reduction over time for the picture: each row the maximum over rowSpan captures in a
        row. Whenever the rows reach maxRows, neighbours are merged pairwise and the span doubles,
        so memory does not grow with the file's length and a short reduction still shows. */
    static constexpr size_t maxRows = 2048;
    std::vector<Row> rows;
    int rowSpan = 1;

    float meanStrongestDb() const { return captures > 0 ? static_cast<float> (strongestSumDb / captures) : 0.0f; }

    /** Adds the engine's reduction per bin (the larger of two channels), once per capture. */
    void addBins (const float* first, const float* second, int numBins, double binWidthHz);

    struct Place
    {
        float hz; // the peak's frequency, interpolated between bins and rounded to precisionHz
        float precisionHz; // a power of ten, about a quarter of a bin or coarser
        float meanReductionDb; // at the peak, averaged over the whole file
    };

    /** The reduction needed, averaged over the whole file, for a frequency to be named among the
        most removed, both in itself and above the typical (median) reduction within a third of
        an octave around it: below that lie the small, passing cuts the processor makes all over
        any busy signal. */
    static constexpr float meaningfulDb = 1.0f;

    /** Up to three peaks of the per-bin reduction averaged over the file, largest first, each
        meaningful (see meaningfulDb) and a quarter of an octave from a larger one. */
    std::vector<Place> mostRemoved() const;

private:
    int capturesInLastRow = 0;
    std::vector<double> binSumDb;
    int binCaptures = 0;
    double binHz = 0.0;
};
