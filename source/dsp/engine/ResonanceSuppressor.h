#pragma once

#include "engine/ChannelCoding.h"
#include "engine/DepthCurve.h"
#include "display/DisplayAnalysis.h"
#include "display/DisplayBands.h"
#include "spectral/Fft.h"
#include "engine/Glide.h"
#include "engine/InputBound.h"
#include "engine/KeyDetection.h"
#include "live/LivePath.h"
#include "live/LiveSwitch.h"
#include "engine/ReductionLaw.h"
#include "settings/SuppressorSettings.h"

#include <array>
#include <atomic>
#include <vector>

/**
    The spectral engine: a 75 %-overlap STFT with sine windows that carries both channels
    in one complex FFT, measures each bin against its neighbourhood, turns resonant bins
    down with their own attack and release, and resynthesises what that changes, which is
    added to the dry path, delayed by the frame length: mix, delta and bypass stay aligned,
    and where nothing is turned down the input comes out bit for bit.

    prepare() is the only call that allocates; setParameters() and process() are safe on
    the audio thread.
*/
class ResonanceSuppressor
{
public:
    ResonanceSuppressor() = default;

    /** Picks the frame size for the rate (4096 strictly above 88 kHz, else 2048) and clears all state. */
    void prepare (double newSampleRate);

    /** The rate prepare works at for what a host passed: 8 kHz to 768 kHz, and 48 kHz in place
        of zero, a negative rate, NaN or infinity, which no arithmetic here could use. */
    static double usableSampleRate (double hostRate) noexcept;

    /** Takes a full snapshot of the settings, called before every block: values outside their
        range are clamped, and a NaN or infinity keeps the field's last good value. Until the
        first block after prepare the output stage takes the settings at once; later, mix, delta
        and bypass glide to a new value in 20 ms, and the trim ramps across one block. */
    void setParameters (const SuppressorSettings& newSettings) noexcept;

    /** Processes a block in place; a null right channel means mono. The output stays finite
        for any input: a sample that is not a number (NaN, an infinity) is taken as silence,
        and a finite one beyond largestInputMagnitude as that bound, with its sign. */
    void process (float* left, float* right, int numSamples) noexcept { process (left, right, nullptr, nullptr, numSamples); }

    /** The same, with an external key: while Sidechain is on and keyLeft is not null, the
        detector measures the key's levels instead of the signal's (a mono key passes the same
        pointer twice), through the same frames; the gains still act on left and right. Null
        key pointers: no key this block. */
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept;

    /** The largest input magnitude the engine takes as it is: 2^50, about 1.1e15 or 301 dB
        above full scale. A frame's levels are squared sums of up to 4096 windowed samples, and
        inputs above about 2^52 would overflow them; audio never comes near the bound. */
    static constexpr float largestInputMagnitude = input_bound::largestMagnitude;

    /** The delay through the engine: one frame, or 0 while Live is in force (settings.live asks
        for it; the engine changes over at the bottom of a 20 ms fade out, and fades back in).
        Safe to read from any thread. */
    int getLatencySamples() const noexcept { return latencySamples.load (std::memory_order_relaxed); }

    const DisplayBands& getDisplayBands() const noexcept { return displayBands; }

    /** The key's levels per band, on the same bands and floor as the input's; published while a
        key is listened to, at the floor otherwise. */
    const DisplayBands& getKeyDisplayBands() const noexcept { return key.displayBands(); }
    /** Whether the last block's detection listened to the key (Sidechain on and a key given).
        Read on the thread that calls process(), between calls. */
    bool isKeyInUse() const noexcept { return keyInUse; }

    /** Plays what is being removed in one node's region alone (depth_curve::Node: 0 the low
        shelf, 1 to 4 the bands, 5 the high shelf): the delta weighted bin by bin by that node's
        own g, gliding in and out in 20 ms as delta does. A state of the window, not a setting:
        safe to call from any thread (an atomic the audio thread reads once per block). A node
        outside 0 to 5 is the same as clearListenNode. */
    void setListenNode (int node) noexcept;
    void clearListenNode() noexcept { setListenNode (noListenNode); }
    /** The node last asked for, or noListenNode. */
    int getListenNode() const noexcept { return requestedListenNode.load (std::memory_order_relaxed); }
    static constexpr int noListenNode = -1;

    /** Each bin's reduction in the last frame, in dB (0 or more), for channel 0 or 1: what an
        offline report sums up. Read on the thread that calls process(), between calls. */
    const float* getBinReductionDb (int channel) const noexcept { return reductionDb[static_cast<size_t> (channel)].data(); }
    int getNumBins() const noexcept { return numBins; }
    double getBinWidthHz() const noexcept { return sampleRate / fftSize; }

    static constexpr int numChannels = 2;

private:
    using ChannelArrays = std::array<std::vector<float>, numChannels>;

    void streamSamples (float* left, float* right, int numSamples, float gainStep) noexcept;
    void processFrame() noexcept;
    void followChannelMode (bool mono) noexcept;
    void followKey (bool keyGiven) noexcept;
    const float* detectionLevels (int channel) const noexcept;
    void analyseFrame() noexcept;
    void separateSpectra() noexcept;
    void measureLevels (int channel, const float* re, const float* im) noexcept;
    void computeReduction (int channel) noexcept;
    void applyGains() noexcept;
    void updateDisplay() noexcept;
    void recombineSpectra() noexcept;
    void updateFocusWeightsIfNeeded() noexcept;
    void updateDepthScalesIfNeeded() noexcept;
    void updateListenWeightsIfNeeded() noexcept;
    void resynthesise (float* re, float* im, ChannelArrays& accumulator) noexcept;
    void resynthesiseListenedRegion() noexcept;
    void enterRequestedMode() noexcept;
    void changeModeIfDue() noexcept;
    void runLive (float* left, float* right, int numSamples, float*& dryL, float*& dryR, float*& changeL,
                  float*& changeR, float*& listenL, float*& listenR) noexcept;
    void updateLivePath() noexcept;
    bool listening() const noexcept { return listenNode != noListenNode || listenGlide.now != 0.0f || ! listenGlide.arrived(); }

    double sampleRate = 48000.0;
    SuppressorSettings settings;
    // The snapshot last given, as given: hosts send the same one block after block, and an
    // identical one changes nothing (cleared by prepare, which derives everything afresh).
    SuppressorSettings lastRequested;
    bool lastRequestedApplies = false;
    int fftSize = 2048;
    int hopSize = 512;
    int numBins = 1025;
    std::atomic<int> latencySamples { 2048 };

    Fft fft;
    std::vector<float> window;
    std::vector<float> synthesisWindow; // the window with the inverse transform's 1/N and the overlap norm
    float overlapNorm = 0.5f;
    float normDb = 0.0f;

    ChannelArrays inputRing, outputAccum; // the input ring doubles as the dry delay line; the output is the change to it
    ChannelArrays envelopeDb, smoothedPower;

    std::vector<float> fftRe, fftIm;
    std::vector<float> leftRe, leftIm, rightRe, rightIm;
    ChannelArrays levelDb, reductionDb;
    ChannelArrays prefixSum; // each channel's running sum of its levels
    std::vector<float> targetDb, focusWeight;
    std::vector<float> depthCurve; // s at each bin: 1 where the curve is flat
    std::vector<float> depthScales; // the gain law's depth scale at each bin, from the depth and the curve
    std::vector<float> binOctave; // each bin's frequency in octaves, for the focus weights
    std::vector<float> blurScratch; // the first of the two passes across frequency

    int writePos = 0;
    int hopCounter = 0;
    float attackCoef = 0.0f, releaseCoef = 0.0f;

    // The output stage's glides (20 ms each): the mix (bypass glides it to 0), delta's blend
    // towards what is removed, and how much of that delta plays (bypass silences it).
    Glide mixGlide, deltaGlide, activeGlide;
    float glideCoef = 0.0f;

    // The trim ramps linearly across a block in which it changed.
    float trimGain = 1.0f, trimGainTarget = 1.0f; // the target follows settings.trimDb

    // Derived per-bin data, rebuilt only when what it depends on changes.
    reduction::Neighbourhood neighbourhood;
    float neighbourhoodRatio = 0.0f;
    float focusLowHz = -1.0f, focusHighHz = -1.0f;
    float threshold = 7.0f;
    depth_curve::Shape curveShape {};
    bool curveKnown = false, curveFlat = true;
    float scaledDepth = -1.0f; // the depth depthScales were computed for

    // Listening to one node's region: its own change, weighted by the node's g, resynthesised
    // into an accumulator of its own only while it is heard or gliding out.
    std::atomic<int> requestedListenNode { noListenNode };
    int listenNode = noListenNode; // what the audio thread took for this block
    int listenWeightsNode = noListenNode; // the node listenWeights hold (mirrored for the full transform)
    Glide listenGlide;
    ChannelArrays listenAccum;
    bool listenAccumHolds = false;
    std::vector<float> listenWeights, listenRe, listenIm;

    // The channel mode in force this block, and the coding the rings' history is held in.
    channel_coding::Routing routing;
    channel_coding::Coding historyCoding = channel_coding::Coding::leftRight;

    KeyDetection key;
    bool keyInUse = false;
    // Live: no delay. The dry signal is the input itself, and each frame's reductions act on it
    // through causal filters; the analysis is the same.
    LiveSwitch liveSwitch;
    LivePath live;

    DisplayBandEdges bandEdges;
    DisplayBands displayBands;
    bool prepared = false;
    bool playedSincePrepare = false;
};
