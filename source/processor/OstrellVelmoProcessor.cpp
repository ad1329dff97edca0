#include "OstrellVelmoProcessor.h"

#include "ParamIDs.h"

#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>

/** The main bus in and out, and the key's bus, off until a host switches it on. (In LV2 the key's
    ports follow every other port, marked as a sidechain: cmake/patches/juce-lv2-without-shifting-
    ports-for-a-sidechain.patch.) */
juce::AudioProcessor::BusesProperties OstrellVelmoProcessor::busesProperties()
{
    return juce::AudioProcessor::BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

OstrellVelmoProcessor::OstrellVelmoProcessor (EditorFactory makeEditor)
    : AudioProcessor (busesProperties()),
      parameterTree (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout()),
      editorFactory (std::move (makeEditor))
{
    // Looked up once here so a block costs one atomic load per parameter and no searches.
    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        rawValues[i] = parameterTree.getRawParameterValue (parameterTable[i].id);
        jassert (rawValues[i] != nullptr);
    }
}

OstrellVelmoProcessor::~OstrellVelmoProcessor() = default;

const juce::String OstrellVelmoProcessor::getName() const
{
    return JucePlugin_Name; // cmake/Product.cmake's
}

void OstrellVelmoProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate.store (ResonanceSuppressor::usableSampleRate (sampleRate));
    engine.prepare (sampleRate);
    engine.setParameters (readSettings());
    latencyReport.prepared();
}

void OstrellVelmoProcessor::releaseResources()
{
    latencyReport.released();
}

void OstrellVelmoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void OstrellVelmoProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

namespace
{
/** The largest magnitude in the block. With small host blocks this runs once per call, so it is
    written out four lanes at a time twice over: the compiler kept the plain loop scalar. A NaN
    sample never raises the peak, as std::max (peak, |x|) would not. */
float blockPeak (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;
#if VELMO_VECTOR_MATH_SSE2
    const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 peakA = _mm_setzero_ps(), peakB = _mm_setzero_ps();
#endif
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        int i = 0;
#if VELMO_VECTOR_MATH_SSE2
        // maxps returns its second operand when either is NaN: the magnitude goes first.
        for (; i + 8 <= numSamples; i += 8)
        {
            peakA = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples + i), magnitudeMask), peakA);
            peakB = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples + i + 4), magnitudeMask), peakB);
        }
#endif
        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));
    }
#if VELMO_VECTOR_MATH_SSE2
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (peakA, peakB));
    for (const float lane : lanes)
        peak = std::max (peak, lane);
#endif
    return peak;
}
} // namespace

void OstrellVelmoProcessor::process (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // The main bus's channels come first; the key's, when its bus is enabled, follow them.
    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min (getMainBusNumOutputChannels(), buffer.getNumChannels());
    if (numSamples < 1 || numChannels < 1)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    auto settings = readSettings();
    const float* keyLeft = nullptr;
    const float* keyRight = nullptr;
    const int keyChannels = getBusCount (true) > sidechainBus ? getChannelCountOfBus (true, sidechainBus) : 0;
    const int firstKeyChannel = keyChannels > 0 ? getChannelIndexInProcessBlockBuffer (true, sidechainBus, 0) : 0;
    if (keyChannels > 0 && firstKeyChannel + keyChannels <= buffer.getNumChannels())
    {
        keyLeft = buffer.getReadPointer (firstKeyChannel);
        keyRight = keyChannels > 1 ? buffer.getReadPointer (firstKeyChannel + 1) : keyLeft;
    }

    if (hostBypassed)
    {
        // The host's switch means "the plug-in is not there": the delayed input, whatever
        // delta says (delta with the plug-in's own bypass is silence, what is removed then).
        settings.bypass = true;
        settings.delta = false;
    }
    engine.setParameters (settings);
    engine.process (left, right, keyLeft, keyRight, numSamples);
    keyArriving.store (engine.isKeyInUse(), std::memory_order_relaxed);
    latencyReport.blockProcessed();

    const auto peak = blockPeak (buffer, numChannels, numSamples);
    const auto peakDb = juce::Decibels::gainToDecibels (peak, levelFloorDb);
    outputLevelDb.store (peakDb);
    for (auto highest = peakSinceTakenDb.load(); peakDb > highest;)
        if (peakSinceTakenDb.compare_exchange_weak (highest, peakDb))
            break;
}

float OstrellVelmoProcessor::takeOutputPeakDb() noexcept
{
    return std::max (peakSinceTakenDb.exchange (levelFloorDb), outputLevelDb.load());
}

double OstrellVelmoProcessor::getTailLengthSeconds() const
{
    return static_cast<double> (engine.getLatencySamples()) / currentSampleRate.load();
}

bool OstrellVelmoProcessor::acceptsMidi() const { return false; }
bool OstrellVelmoProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* OstrellVelmoProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

bool OstrellVelmoProcessor::hasEditor() const { return editorFactory != nullptr; }

int OstrellVelmoProcessor::getNumPrograms() { return 1; }
int OstrellVelmoProcessor::getCurrentProgram() { return 0; }
void OstrellVelmoProcessor::setCurrentProgram (int) {}
const juce::String OstrellVelmoProcessor::getProgramName (int) { return {}; }
void OstrellVelmoProcessor::changeProgramName (int, const juce::String&) {}

bool OstrellVelmoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    if (layouts.getMainInputChannelSet() != output)
        return false;
    // The key, mono or stereo with either main layout, or off: a host may switch it off at will.
    if (layouts.inputBuses.size() <= sidechainBus)
        return true;
    const auto key = layouts.getChannelSet (true, sidechainBus);
    return key.isDisabled() || key == juce::AudioChannelSet::mono() || key == juce::AudioChannelSet::stereo();
}
