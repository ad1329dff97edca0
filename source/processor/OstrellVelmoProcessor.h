#pragma once

#include "LatencyReport.h"
#include "ParamIDs.h"
#include "PresetLibrary.h"
#include "engine/ResonanceSuppressor.h"
#include "settings/SuppressorSettings.h"
#include "WindowEdits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

/** The plug-in as the host sees it: parameters, buses, latency, processing and saved state. */
class OstrellVelmoProcessor final : public juce::AudioProcessor
{
public:
    /** Builds the window when a host asks for one. The plug-in supplies its window's; a processor
        made without one (the renderer's, a test's) has no window. */
    using EditorFactory = std::function<juce::AudioProcessorEditor* (OstrellVelmoProcessor&)>;

    explicit OstrellVelmoProcessor (EditorFactory makeEditor = {});
    ~OstrellVelmoProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** The host's own bypass switch: the delayed dry signal, through the same glide as the
        Bypass parameter and with delta off, so the track keeps its place in time and the
        analysis keeps running. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** The state of the parameters alone, without the window's other set: what a preset holds. */
    void getParametersState (juce::MemoryBlock& destData);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The XML of a state block as setStateInformation reads it; null for anything it ignores. */
    static std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

    /** The current parameter values as one snapshot for the engine. */
    SuppressorSettings readSettings() const noexcept;

    /** Whether a key reaches the engine: Sidechain on and the host feeding an enabled key bus
        in the last block. Safe from any thread. */
    bool isKeyArriving() const noexcept { return keyArriving.load (std::memory_order_relaxed); }

    /** The input bus of the key (after the main signal's, bus 0). */
    static constexpr int sidechainBus = 1;

    /** The engine, for the editor's latency read-out and display bands. */
    const ResonanceSuppressor& getEngine() const noexcept { return engine; }

    /** Hold-to-listen from the window: plays what is removed in one depth-curve node's region
        alone (0 the low shelf, 1 to 4 the bands, 5 the high shelf), gliding in and out like
        Delta, until clearListenNode. Not a parameter: never saved, automated or told to the
        host. Safe from the message thread (one atomic store); any other node clears it. */
    void setListenNode (int node) noexcept { engine.setListenNode (node); }
    void clearListenNode() noexcept { engine.clearListenNode(); }
    /** The node being listened to, or ResonanceSuppressor::noListenNode. */
    int getListenNode() const noexcept { return engine.getListenNode(); }

    static constexpr float levelFloorDb = -100.0f;

    juce::AudioProcessorValueTreeState parameterTree;

    /** The window's undo history and its A and B sets (after the parameters it reads). */
    WindowEdits windowEdits { *this };
    /** The window's presets and the one loaded last. */
    PresetLibrary presets { *this };

    /** Peak of the last output block in dB, floor -100; written by the audio thread. */
    std::atomic<float> outputLevelDb { levelFloorDb };

    /** For the meters: the highest block peak since the last call, in dB, or the last block's
        when no block came in between. With small blocks many pass between two window refreshes,
        and a clipping peak must not fall between them. */
    float takeOutputPeakDb() noexcept;

    /** The rate of the last prepareToPlay. */
    std::atomic<double> currentSampleRate { 48000.0 };

private:
    static BusesProperties busesProperties();
    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;

    ResonanceSuppressor engine;
    EditorFactory editorFactory;
    LatencyReport latencyReport { *this, [this] { return engine.getLatencySamples(); }, *parameterTree.getParameter (ParamIDs::live) };

    // Each parameter's raw value, in the parameter table's order.
    std::array<std::atomic<float>*, numParameters> rawValues {};

    std::atomic<bool> keyArriving { false };

    // The highest block peak since the meters last took it: raised by the audio thread, reset by the reader.
    std::atomic<float> peakSinceTakenDb { levelFloorDb };
    static_assert (std::atomic<float>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrellVelmoProcessor)
};
