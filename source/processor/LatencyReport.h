#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/**
    Tells the host the engine's latency whenever it changes: in prepare, and when Live comes into
    force or leaves it, which the engine does on the audio thread in the block that switches.

    Telling the host from the audio thread would post a message to the framework's queue (a lock,
    and on Linux an allocation whenever the queue's storage grows back) and run the host's
    restart there, so the message thread looks instead, with a timer that runs only while the
    plug-in is prepared: every few milliseconds for a while after a change is expected (the
    window's switch, a loaded state or preset) or found, at a slower pace otherwise, which is how
    a switch the host sent with its audio is found, and seldom while no audio comes (the engine's
    latency changes only in a block).
*/
class LatencyReport final : private juce::AudioProcessorParameter::Listener
{
public:
    /** engineLatency is read from the message thread: the engine keeps its latency atomically.
        A change of the switch (the Live parameter) makes the watch quick. */
    LatencyReport (juce::AudioProcessor& processor, std::function<int()> engineLatency, juce::AudioProcessorParameter& latencySwitch);
    ~LatencyReport() override;

    /** After the engine is prepared (any thread but the audio thread): tells the host the
        engine's latency if it differs from the last one told, and starts watching (not for an
        offline render, which runs no message loop and switches nothing while it renders). */
    void prepared();
    /** When processing stops: stops watching. */
    void released();
    /** A change of latency is on its way (the Live switch moved). Safe from any thread; on the
        message thread it makes the watch quick for a while, elsewhere it does nothing, as the
        regular watch finds the change. */
    void expectChange() noexcept;
    /** From the audio thread, after each block: one relaxed store. */
    void blockProcessed() noexcept { audioSinceLastLook.store (true, std::memory_order_relaxed); }

    /** How often the message thread looks: while quick, while audio comes, and while none does. */
    static constexpr int quickIntervalMs = 5, regularIntervalMs = 50, idleIntervalMs = 500;
    /** How long the watch stays quick after a change was expected or found. */
    static constexpr int quickForMs = 500;

private:
    struct Watch;

    /** One look, on the message thread, with the watch's lock held. */
    void look();
    void parameterValueChanged (int, float) override { expectChange(); }
    void parameterGestureChanged (int, bool) override {}
    /** Tells the host the engine's latency when it is not the one told last; true if it told. */
    bool tellIfChanged();
    void beQuick();

    juce::AudioProcessor& processor;
    std::function<int()> engineLatency;
    juce::AudioProcessorParameter& latencySwitch;
    // The timer, apart: a host may delete the plug-in from another thread than the message
    // thread (LV2 hosts do), and a callback already on its way must find the watch alive.
    std::shared_ptr<Watch> watch;
    std::atomic<bool> watching { false };
    std::atomic<bool> audioSinceLastLook { false };
    std::atomic<juce::uint32> quickUntilMs { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyReport)
};
