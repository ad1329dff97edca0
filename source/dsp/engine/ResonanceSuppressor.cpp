#include "engine/ResonanceSuppressor.h"

#include "engine/InputBound.h"
#include "spectral/PackedSpectra.h"
#include "spectral/SpectralKernels.h"
#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float pi = 3.1415927f;

/** Power smoothing across frames; 0.4 of the new frame enters per hop. */
constexpr float powerSmoothing = 0.4f;

/** Keeps silence finite in dB (about -176 dB at N = 2048). */
constexpr float powerFloor = 1e-12f;

void zero (std::vector<float>& v, int n) { v.assign (static_cast<size_t> (n), 0.0f); }
} // namespace

double ResonanceSuppressor::usableSampleRate (double hostRate) noexcept
{
    if (! std::isfinite (hostRate) || hostRate <= 0.0)
        return 48000.0;
    return std::clamp (hostRate, 8000.0, 768000.0);
}

void ResonanceSuppressor::prepare (double newSampleRate)
{
    newSampleRate = usableSampleRate (newSampleRate);
    sampleRate = newSampleRate;
    fftSize = newSampleRate > 88000.0 ? 4096 : 2048;
    hopSize = fftSize / 4;
    numBins = fftSize / 2 + 1;
    latencySamples.store (liveSwitch.isLive() ? 0 : fftSize);

    fft.init (fftSize);

    window.resize (static_cast<size_t> (fftSize));
    for (int i = 0; i < fftSize; ++i)
        window[static_cast<size_t> (i)] = std::sin ((static_cast<float> (i) + 0.5f) * pi / static_cast<float> (fftSize));

    const auto w = [this] (int i) { return window[static_cast<size_t> (i)]; };
    overlapNorm = 1.0f / (w (0) * w (0) + w (hopSize) * w (hopSize) + w (2 * hopSize) * w (2 * hopSize) + w (3 * hopSize) * w (3 * hopSize));
    synthesisWindow.resize (static_cast<size_t> (fftSize));
    for (int i = 0; i < fftSize; ++i)
        synthesisWindow[static_cast<size_t> (i)] = w (i) * overlapNorm / static_cast<float> (fftSize);

    // A full-scale sine centred on a bin has magnitude N / pi through this window: call that 0 dB.
    normDb = 20.0f * std::log10 (static_cast<float> (fftSize) / pi);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        zero (inputRing[ch], fftSize);
        zero (outputAccum[ch], fftSize);
        zero (envelopeDb[ch], numBins);
        zero (smoothedPower[ch], numBins);
        zero (levelDb[ch], numBins + 2);
        zero (reductionDb[ch], numBins + 2);
        zero (prefixSum[ch], numBins + 2);
        zero (listenAccum[ch], fftSize);
    }
    zero (fftRe, fftSize);
    zero (fftIm, fftSize);
    zero (targetDb, numBins + 2);
    zero (blurScratch, numBins + 2);
    zero (focusWeight, numBins + 2);
    depthCurve.assign (static_cast<size_t> (numBins + 2), 1.0f);
    zero (depthScales, numBins + 2);
    zero (listenWeights, fftSize);
    zero (listenRe, fftSize);
    zero (listenIm, fftSize);
    zero (binOctave, numBins);
    reduction::binOctaves (binOctave.data(), numBins, fftSize, static_cast<float> (sampleRate));
    for (auto* spectrum : { &leftRe, &leftIm, &rightRe, &rightIm })
        zero (*spectrum, numBins);

    glideCoef = 1.0f - std::exp (-1.0f / (static_cast<float> (sampleRate) * 0.02f));
    liveSwitch.prepare (sampleRate);
    live.prepare (fftSize);
    writePos = 0;
    hopCounter = 0;

    neighbourhood.setNumBins (numBins);
    neighbourhoodRatio = 0.0f;
    focusLowHz = focusHighHz = -1.0f;
    curveKnown = false;
    scaledDepth = -1.0f;
    listenWeightsNode = noListenNode;
    listenAccumHolds = false;

    bandEdges.build (static_cast<float> (sampleRate), fftSize);
    resetDisplayBands (displayBands);
    key.prepare (fftSize, numBins);
    keyInUse = false;
    routing = {};
    historyCoding = channel_coding::Coding::leftRight;

    prepared = true;
    playedSincePrepare = false;
    lastRequestedApplies = false;
    setParameters (settings);
}

void ResonanceSuppressor::setParameters (const SuppressorSettings& newSettings) noexcept
{
    if (lastRequestedApplies && sameValues (newSettings, lastRequested))
        return;
    lastRequested = newSettings;
    lastRequestedApplies = prepared; // before prepare, prepare itself derives what depends on the rate

    const float previousTrimDb = settings.trimDb;
    settings = sanitised (newSettings, settings);
    const float fs = static_cast<float> (sampleRate);

    mixGlide.target = settings.bypass ? 0.0f : settings.mix * 0.01f;
    deltaGlide.target = settings.delta ? 1.0f : 0.0f;
    activeGlide.target = settings.bypass ? 0.0f : 1.0f;
    if (settings.trimDb != previousTrimDb)
        trimGainTarget = std::pow (10.0f, settings.trimDb * 0.05f);

    // Until audio plays after a prepare there is nothing to glide from: the mix (bypass among
    // it), delta and the trim, set then (a session being loaded, a render being set up, a track
    // bypassed by its host), apply from the first sample. A render or session started bypassed
    // or at mix 0 is the delayed input throughout, with nothing of the processed signal in it.
    // Live too is taken at once then, with no fade; later a change of it fades out and in.
    liveSwitch.request (settings.live);
    if (! playedSincePrepare && liveSwitch.isFading())
    {
        liveSwitch.jumpToRequest();
        enterRequestedMode();
    }
    if (! playedSincePrepare)
    {
        mixGlide.jumpToTarget();
        deltaGlide.jumpToTarget();
        activeGlide.jumpToTarget();
        trimGain = trimGainTarget;
    }

    attackCoef = reduction::attackCoefficient (settings.attackMs, fs, hopSize);
    releaseCoef = reduction::releaseCoefficient (settings.releaseMs, fs, hopSize);
    threshold = reduction::thresholdDb (settings.sensitivity);

    if (! prepared)
        return;

    const float ratio = reduction::windowRatio (settings.sharpness);
    if (ratio != neighbourhoodRatio)
    {
        neighbourhood.update (ratio);
        neighbourhoodRatio = ratio;
    }
}

void ResonanceSuppressor::updateFocusWeightsIfNeeded() noexcept
{
    // A pass over every bin, so it runs once per frame, not per block (automation with small host
    // blocks sends a new focus on every one), and not at all while the focus stands still.
    if (settings.lowFocusHz == focusLowHz && settings.highFocusHz == focusHighHz)
        return;

    focusLowHz = settings.lowFocusHz;
    focusHighHz = settings.highFocusHz;
    reduction::computeFocusWeights (focusWeight.data(), binOctave.data(), numBins, focusLowHz, focusHighHz);
}

void ResonanceSuppressor::updateDepthScalesIfNeeded() noexcept
{
    // The curve costs transcendentals at every bin for every node, so like the focus weights it
    // is rebuilt at most once per frame, and only when a node moved (or prepare cleared it).
    const auto shape = depth_curve::shapeOf (settings);
    const bool curveMoved = ! curveKnown || ! depth_curve::sameShape (shape, curveShape);
    if (curveMoved)
    {
        // The heard node's weights follow its own frequency and width alone: another node moved
        // under automation leaves them as they are.
        if (listenWeightsNode != noListenNode)
        {
            const auto& was = curveShape[static_cast<size_t> (listenWeightsNode)];
            const auto& now = shape[static_cast<size_t> (listenWeightsNode)];
            if (was.frequencyHz != now.frequencyHz || was.widthOctaves != now.widthOctaves)
                listenWeightsNode = noListenNode;
        }
        curveShape = shape;
        curveFlat = depth_curve::isFlat (shape);
        curveKnown = true;
        depth_curve::computeCurve (curveShape, binOctave.data(), depthCurve.data(), numBins);
    }
    if (curveMoved || settings.depth != scaledDepth)
    {
        scaledDepth = settings.depth;
        depth_curve::computeDepthScales (scaledDepth, depthCurve.data(), curveFlat, depthScales.data(), numBins);
    }
}

void ResonanceSuppressor::setListenNode (int node) noexcept
{
    const bool known = node >= 0 && node < depth_curve::numNodes;
    requestedListenNode.store (known ? node : noListenNode, std::memory_order_relaxed);
}

void ResonanceSuppressor::updateListenWeightsIfNeeded() noexcept
{
    if (listenNode == noListenNode || listenNode == listenWeightsNode)
        return;
    // The packed transform holds bin k at k and its mirror at N - k: both take the bin's g.
    float* weights = listenWeights.data();
    depth_curve::computeNodeWeights (curveShape, static_cast<depth_curve::Node> (listenNode), binOctave.data(), weights,
                                     numBins);
    for (int k = 1; k < numBins - 1; ++k)
        weights[fftSize - k] = weights[k];
    listenWeightsNode = listenNode;
}


void ResonanceSuppressor::process (float* left, float* right, const float* keyLeft, const float* keyRight,
                                   int numSamples) noexcept
{
    if (numSamples <= 0 || ! prepared)
        return;

    // The listened node is taken once per block; until audio plays there is nothing to glide from.
    listenNode = requestedListenNode.load (std::memory_order_relaxed);
    listenGlide.target = listenNode != noListenNode ? 1.0f : 0.0f;
    if (! playedSincePrepare)
        listenGlide.jumpToTarget();

    playedSincePrepare = true;
    const float gainStep = (trimGainTarget - trimGain) / static_cast<float> (numSamples);
    input_bound::apply (left, numSamples);
    if (right != nullptr)
        input_bound::apply (right, numSamples);

    followChannelMode (right == nullptr);
    const bool midSide = routing.coding == channel_coding::Coding::midSide;
    if (midSide)
        channel_coding::encodeMidSide (left, right, numSamples);
    followKey (keyLeft != nullptr);
    const KeyDetection::Mapping keyMapping { routing.coding, right == nullptr };

    // Frames fall every hop samples wherever the block boundaries are.
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (hopSize - hopCounter, numSamples - done);
        if (keyInUse)
            key.take (keyLeft, keyRight, done, writePos, count, keyMapping);
        streamSamples (left + done, right != nullptr ? right + done : nullptr, count, gainStep);
        if (liveSwitch.isFading())
            liveSwitch.apply (left + done, right != nullptr ? right + done : nullptr, count);
        done += count;

        if (hopCounter >= hopSize)
        {
            hopCounter = 0;
            processFrame();
        }
    }
    trimGain = trimGainTarget; // exactly, whatever the ramp's rounding
    if (midSide)
        channel_coding::decodeMidSide (left, right, numSamples);
}

void ResonanceSuppressor::followChannelMode (bool mono) noexcept
{
    routing = channel_coding::routingFor (settings.channelMode(), mono);
    if (routing.coding == historyCoding)
        return;

    // The dry delay, the pending overlap-add and the listened region's hold the last frame's
    // samples in the old coding: taken into the new one, the dry path carries on without a
    // step, and the reductions move to their new channels frame by frame, under the windows.
    const auto recodeBoth = [&] (ChannelArrays& arrays) {
        channel_coding::recode (arrays[0].data(), arrays[1].data(), fftSize, historyCoding, routing.coding);
    };
    recodeBoth (inputRing);
    recodeBoth (outputAccum);
    if (listenAccumHolds)
        recodeBoth (listenAccum);
    if (liveSwitch.isLive())
        live.recode (historyCoding, routing.coding); // the live filters hold input history too
    historyCoding = routing.coding;
}

void ResonanceSuppressor::followKey (bool keyGiven) noexcept
{
    const bool use = keyGiven && settings.sidechain;
    if (use == keyInUse)
        return;
    keyInUse = use;
    if (use)
        key.restart();
    else
        key.clearDisplay();
}

const float* ResonanceSuppressor::detectionLevels (int channel) const noexcept
{
    return keyInUse ? key.levelDb (channel) : levelDb[static_cast<size_t> (channel)].data();
}

namespace
{
enum class OutputMode
{
    mix,
    delta,
    silence
};

/**
    One channel of a run while the mix is settled: the dry sample is the input ring's entry
    from N samples ago (the ring is the dry delay line too), the change the reduction makes to
    it (wet minus dry) comes out of the overlap-add accumulator.
*/
template <OutputMode mode>
VELMO_VECTOR_BODY void streamSettledBody (float* __restrict io, float* __restrict ring, float* __restrict change,
                                         int numSamples, float mix, float gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = io[i];
        const float dry = ring[i];
        const float c = change[i];
        ring[i] = x;
        change[i] = 0.0f;
        const float out = mode == OutputMode::silence ? 0.0f : mode == OutputMode::delta ? -c : dry + c * mix;
        io[i] = out * gain;
    }
}

VELMO_VECTOR_CLONES (template <OutputMode mode>, streamSettled, <mode>,
                     (float* __restrict io, float* __restrict ring, float* __restrict change, int numSamples, float mix,
                      float gain),
                     (io, ring, change, numSamples, mix, gain))

/** One channel of a run while a node's region is heard and nothing glides: what is removed there. */
VELMO_VECTOR_BODY void streamListenedBody (float* __restrict io, float* __restrict ring, float* __restrict change,
                                          float* __restrict listened, int numSamples, float active, float gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float removed = -listened[i] * active;
        ring[i] = io[i];
        change[i] = 0.0f;
        listened[i] = 0.0f;
        io[i] = removed * gain;
    }
}
VELMO_VECTOR_CLONES (, streamListened, ,
                     (float* __restrict io, float* __restrict ring, float* __restrict change, float* __restrict listened,
                      int numSamples, float active, float gain),
                     (io, ring, change, listened, numSamples, active, gain))

/** One output sample while any glide moves: the mix, blended by delta towards what is removed. */
float glidingOutput (float dry, float change, float mix, float delta, float active) noexcept
{
    const float mixed = dry + change * mix;
    if (delta == 0.0f)
        return mixed;
    const float removed = -change * active;
    return delta == 1.0f ? removed : mixed + (removed - mixed) * delta;
}

/** That output blended by listen towards what is removed in the listened region alone. */
float listenedOutput (float output, float listenChange, float listen, float active) noexcept
{
    if (listen == 0.0f)
        return output;
    const float removed = -listenChange * active;
    return listen == 1.0f ? removed : output + (removed - output) * listen;
}
} // namespace

using packed_spectra::multiply;
using packed_spectra::multiplyAdd;

void ResonanceSuppressor::streamSamples (float* left, float* right, int numSamples, float gainStep) noexcept
{
    // A run never crosses a frame, and frames fall on multiples of the hop, so it never
    // wraps the rings either.
    const int start = writePos;
    float* ringL = inputRing[0].data() + start;
    float* ringR = inputRing[1].data() + start;
    float* changeL = outputAccum[0].data() + start;
    float* changeR = outputAccum[1].data() + start;

    float* listenL = listenAccum[0].data() + start;
    float* listenR = listenAccum[1].data() + start;
    if (liveSwitch.isLive())
        runLive (left, right, numSamples, ringL, ringR, changeL, changeR, listenL, listenR);

    const bool outputSettled = mixGlide.arrived() && deltaGlide.arrived() && activeGlide.arrived() && gainStep == 0.0f
                               && listenGlide.arrived();
    const bool settled = outputSettled && listenGlide.now == 0.0f;

    if (outputSettled && listenGlide.now == 1.0f)
    {
        // A node's region heard alone, the glide in done: only its own change plays.
        if (right == nullptr)
        {
            std::copy (left, left + numSamples, ringR);
            std::fill (changeR, changeR + numSamples, 0.0f);
            std::fill (listenR, listenR + numSamples, 0.0f);
        }
        else
            streamListened (right, ringR, changeR, listenR, numSamples, activeGlide.now, trimGain);
        streamListened (left, ringL, changeL, listenL, numSamples, activeGlide.now, trimGain);
    }
    else if (settled)
    {
        // Nothing moves: each channel runs on its own, in the one formula that applies. Mono
        // feeds its input to both analysis channels and has one output.
        const float mixNow = mixGlide.now;
        const float gain = trimGain;
        const auto run = [&] (auto streamChannel) {
            if (right == nullptr)
            {
                std::copy (left, left + numSamples, ringR);
                std::fill (changeR, changeR + numSamples, 0.0f);
                streamChannel (left, ringL, changeL, numSamples, mixNow, gain);
                return;
            }
            streamChannel (left, ringL, changeL, numSamples, mixNow, gain);
            streamChannel (right, ringR, changeR, numSamples, mixNow, gain);
        };
        if (deltaGlide.now == 1.0f && activeGlide.now == 0.0f)
            run (streamSettled<OutputMode::silence>);
        else if (deltaGlide.now == 1.0f)
            run (streamSettled<OutputMode::delta>);
        else
            run (streamSettled<OutputMode::mix>);
    }
    else
    {
        float gain = trimGain;
        for (int i = 0; i < numSamples; ++i)
        {
            const float xL = left[i];
            const float xR = right != nullptr ? right[i] : xL;

            const float dL = ringL[i];
            const float dR = ringR[i];
            ringL[i] = xL;
            ringR[i] = xR;

            const float cL = changeL[i];
            const float cR = changeR[i];
            changeL[i] = 0.0f;
            changeR[i] = 0.0f;

            const float mix = mixGlide.step (glideCoef);
            const float delta = deltaGlide.step (glideCoef);
            const float active = activeGlide.step (glideCoef);
            const float listen = listenGlide.step (glideCoef);
            gain += gainStep;

            const float lL = listenL[i];
            const float lR = listenR[i];
            listenL[i] = 0.0f;
            listenR[i] = 0.0f;

            left[i] = listenedOutput (glidingOutput (dL, cL, mix, delta, active), lL, listen, active) * gain;
            if (right != nullptr)
                right[i] = listenedOutput (glidingOutput (dR, cR, mix, delta, active), lR, listen, active) * gain;
        }
        trimGain = gain;
    }

    hopCounter += numSamples;
    writePos = (start + numSamples) & (fftSize - 1);
}

void ResonanceSuppressor::processFrame() noexcept
{
    changeModeIfDue();
    updateFocusWeightsIfNeeded();
    updateDepthScalesIfNeeded();
    analyseFrame();
    if (keyInUse)
        key.analyse (fft, window.data(), writePos, powerSmoothing, powerFloor, normDb);
    reduction::runningSums (detectionLevels (0), prefixSum[0].data(), detectionLevels (1), prefixSum[1].data(), numBins);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (routing.reduces[channel])
            computeReduction (channel);
        else
        {
            // A channel the mode leaves alone: no reduction at any bin, and none to release from later.
            std::fill (reductionDb[static_cast<size_t> (channel)].begin(), reductionDb[static_cast<size_t> (channel)].end(), 0.0f);
            std::fill (envelopeDb[static_cast<size_t> (channel)].begin(), envelopeDb[static_cast<size_t> (channel)].end(), 0.0f);
        }
    }
    if (routing.linked)
        reduction::linkChannels (reductionDb[0].data(), reductionDb[1].data(), numBins, settings.link);
    updateDisplay();
    if (liveSwitch.isLive())
    {
        updateLivePath();
        return;
    }
    applyGains();
    recombineSpectra();
    resynthesiseListenedRegion();
    resynthesise (fftRe.data(), fftIm.data(), outputAccum);
}

void ResonanceSuppressor::analyseFrame() noexcept
{
    // Oldest sample first: the ring's oldest entry sits at writePos.
    const int n = fftSize;
    const int firstPart = n - writePos;
    const float* w = window.data();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* ring = inputRing[ch].data();
        float* out = ch == 0 ? fftRe.data() : fftIm.data();
        multiply (ring + writePos, w, out, firstPart);
        multiply (ring, w + firstPart, out + firstPart, n - firstPart);
    }

    fft.transform (fftRe.data(), fftIm.data());
    separateSpectra();
    measureLevels (0, leftRe.data(), leftIm.data());
    measureLevels (1, rightRe.data(), rightIm.data());
}

void ResonanceSuppressor::separateSpectra() noexcept
{
    packed_spectra::unpack (fftRe.data(), fftIm.data(), leftRe.data(), leftIm.data(), rightRe.data(), rightIm.data(),
                   fftSize, numBins);
}

void ResonanceSuppressor::measureLevels (int channel, const float* re, const float* im) noexcept
{
    // A non-finite power (a NaN or infinite input sample) restarts that bin's smoothing from
    // zero; otherwise it would stay non-finite for good and poison every later frame.
    kernels::selected().measureLevels (re, im, smoothedPower[channel].data(), levelDb[channel].data(), numBins,
                                       powerSmoothing, powerFloor, normDb);
}

void ResonanceSuppressor::computeReduction (int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    float* target = targetDb.data();
    float* reductionOut = reductionDb[ch].data();
    reduction::targetsFromRunningSum (detectionLevels (channel), prefixSum[ch].data(), neighbourhood, focusWeight.data(),
                                      threshold, depthScales.data(), target);
    reduction::smoothAcrossFrequencyAndTime (target, blurScratch.data(), envelopeDb[ch].data(), reductionOut, numBins,
                                             attackCoef, releaseCoef);
}

void ResonanceSuppressor::applyGains() noexcept
{
    // Only what the gains change goes on to be resynthesised: a bin they leave alone adds
    // exactly nothing, so where nothing is turned down the dry signal comes out bit for bit
    // (a resynthesis of the whole spectrum would be off by the transforms' rounding).
    reduction::gainChanges (reductionDb[0].data(), leftRe.data(), leftIm.data(), numBins);
    reduction::gainChanges (reductionDb[1].data(), rightRe.data(), rightIm.data(), numBins);
}

void ResonanceSuppressor::updateDisplay() noexcept
{
    // The channels being processed: in a one-channel mode, that channel's levels and reduction alone.
    const int shown = routing.onlyChannel();
    const size_t first = shown == 1 ? 1 : 0;
    const size_t second = shown == 0 ? 0 : 1;
    updateDisplayBands (displayBands, bandEdges, levelDb[first].data(), levelDb[second].data(),
                        reductionDb[first].data(), reductionDb[second].data());
    if (keyInUse)
        key.publish (bandEdges, shown);
}

void ResonanceSuppressor::recombineSpectra() noexcept
{
    packed_spectra::pack (leftRe.data(), leftIm.data(), rightRe.data(), rightIm.data(), fftRe.data(), fftIm.data(), fftSize,
                 numBins);
}

void ResonanceSuppressor::resynthesiseListenedRegion() noexcept
{
    if (! listening())
    {
        // Heard no more: what is left in the accumulator would play at the next listen.
        if (listenAccumHolds)
            for (auto& accumulator : listenAccum)
                std::fill (accumulator.begin(), accumulator.end(), 0.0f);
        listenAccumHolds = false;
        return;
    }
    // Gliding out after release, the last node's weights go on applying.
    updateListenWeightsIfNeeded();
    multiply (fftRe.data(), listenWeights.data(), listenRe.data(), fftSize);
    multiply (fftIm.data(), listenWeights.data(), listenIm.data(), fftSize);
    resynthesise (listenRe.data(), listenIm.data(), listenAccum);
    listenAccumHolds = true;
}

void ResonanceSuppressor::resynthesise (float* re, float* im, ChannelArrays& accumulator) noexcept
{
    const int n = fftSize;

    // Inverse transform by swapping the real and imaginary parts on the way in and out:
    // swap (FFT (swap Z)) / N, the same as conj (FFT (conj Z)) / N without the negations.
    fft.transform (im, re);

    // Undo the scale and conjugation while windowing for overlap-add; frame sample i lands
    // where its input sample sat, so it is read back exactly N samples after it arrived.
    const float* w = synthesisWindow.data();
    // Frame samples [from, to) go to the ring from ringStart on (pointers stay inside the ring).
    const auto addSegment = [&] (int from, int to, int ringStart) {
        multiplyAdd (re + from, w + from, accumulator[0].data() + ringStart, to - from);
        multiplyAdd (im + from, w + from, accumulator[1].data() + ringStart, to - from);
    };
    addSegment (0, n - writePos, writePos);
    addSegment (n - writePos, n, 0);
}

void ResonanceSuppressor::enterRequestedMode() noexcept
{
    liveSwitch.change();
    latencySamples.store (liveSwitch.isLive() ? 0 : fftSize);
    if (! prepared)
        return;
    if (liveSwitch.isLive())
    {
        live.restart ({ inputRing[0].data(), inputRing[1].data(), writePos });
        return;
    }
    // Back to the delayed output: what the accumulators held is from before Live, and the
    // frames from now on fill them again, the reduction growing in over one frame.
    for (auto* accumulators : { &outputAccum, &listenAccum })
        for (auto& accumulator : *accumulators)
            std::fill (accumulator.begin(), accumulator.end(), 0.0f);
    listenAccumHolds = false;
}

void ResonanceSuppressor::changeModeIfDue() noexcept
{
    if (liveSwitch.changeDue())
        enterRequestedMode();
}

void ResonanceSuppressor::runLive (float* left, float* right, int numSamples, float*& dryL, float*& dryR,
                                   float*& changeL, float*& changeR, float*& listenL, float*& listenR) noexcept
{
    // The analysis ring takes the input as always; the output stage then reads the input itself
    // as its dry signal, and the live filters' change to it, instead of the delayed ones.
    const float* r = right != nullptr ? right : left;
    std::copy (left, left + numSamples, dryL);
    std::copy (r, r + numSamples, dryR);
    live.run (left, r, numSamples);
    changeL = live.change (0);
    changeR = live.change (1);
    listenL = live.heard (0);
    listenR = live.heard (1);
}

void ResonanceSuppressor::updateLivePath() noexcept
{
    const bool heard = listening();
    if (heard)
        updateListenWeightsIfNeeded();
    live.setReductions (reductionDb[0].data(), reductionDb[1].data(), heard ? listenWeights.data() : nullptr,
                        { inputRing[0].data(), inputRing[1].data(), writePos });
}
