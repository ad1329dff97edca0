#include "LatencyReport.h"

LatencyReport::LatencyReport (juce::AudioProcessor& processorToTell, std::function<int()> latencyOfEngine,
                              juce::AudioProcessorParameter& switchOfLatency)
    : processor (processorToTell), engineLatency (std::move (latencyOfEngine)), latencySwitch (switchOfLatency)
{
    latencySwitch.addListener (this);
}

LatencyReport::~LatencyReport()
{
    latencySwitch.removeListener (this);
    // The formats delete the processor with the message thread locked, so no callback runs now.
    watching = false;
    stopTimer();
}

void LatencyReport::prepared()
{
    {
        const juce::ScopedLock told (telling);
        processor.setLatencySamples (engineLatency()); // tells the host only when it changed
    }
    // The renderer and some tests run no message loop: nothing to watch for there.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    watching = true;
    // The engine may take a Live the state asked for with its first block.
    quickUntilMs = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (quickForMs);
    startTimer (quickIntervalMs);
}

void LatencyReport::released()
{
    watching = false;
    stopTimer();
}

void LatencyReport::expectChange() noexcept
{
    if (watching && juce::MessageManager::existsAndIsCurrentThread())
        beQuick();
}

void LatencyReport::beQuick()
{
    quickUntilMs = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (quickForMs);
    if (getTimerInterval() != quickIntervalMs)
        startTimer (quickIntervalMs);
}

bool LatencyReport::tellIfChanged()
{
    const juce::ScopedLock told (telling);
    const int latency = engineLatency();
    if (latency == processor.getLatencySamples())
        return false;
    processor.setLatencySamples (latency);
    return true;
}

void LatencyReport::timerCallback()
{
    if (! watching)
        return;
    const bool audioCame = audioSinceLastLook.exchange (false, std::memory_order_relaxed);
    if (tellIfChanged())
    {
        beQuick();
        return;
    }
    if (getTimerInterval() == quickIntervalMs && juce::Time::getMillisecondCounter() < quickUntilMs)
        return;
    if (const int interval = audioCame ? regularIntervalMs : idleIntervalMs; interval != getTimerInterval())
        startTimer (interval);
}
