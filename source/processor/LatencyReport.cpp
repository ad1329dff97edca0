#include "LatencyReport.h"

/**
    The timer. Its lock is held while it looks and while the host is told (setLatencySamples runs
    on the message thread and in prepare, which a host may call from another thread: one at a
    time; re-entrant, as a host may prepare again from inside the restart it is told), and while
    the report lets go of it.
*/
struct LatencyReport::Watch final : juce::Timer
{
    explicit Watch (LatencyReport& owner) : report (&owner) {}
    ~Watch() override { stopTimer(); }

    void timerCallback() override
    {
        const juce::ScopedLock held (lock);
        if (report != nullptr)
            report->look();
    }

    juce::CriticalSection lock;
    LatencyReport* report; // null once the report is gone
    bool started = false;
};

LatencyReport::LatencyReport (juce::AudioProcessor& processorToTell, std::function<int()> latencyOfEngine,
                              juce::AudioProcessorParameter& switchOfLatency)
    : processor (processorToTell),
      engineLatency (std::move (latencyOfEngine)),
      latencySwitch (switchOfLatency),
      watch (std::make_shared<Watch> (*this))
{
    latencySwitch.addListener (this);
}

LatencyReport::~LatencyReport()
{
    latencySwitch.removeListener (this);
    bool started = false;
    {
        const juce::ScopedLock held (watch->lock);
        watch->report = nullptr;
        started = watch->started;
    }
    watch->stopTimer();
    // The timer thread may have sent a callback on its way just before: off the message thread,
    // the watch goes there, after it, and meanwhile finds no report.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (started && messages != nullptr && ! messages->isThisTheMessageThread() && ! messages->currentThreadHasLockedMessageManager())
        juce::MessageManager::callAsync ([doomed = watch] {});
}

void LatencyReport::prepared()
{
    const juce::ScopedLock held (watch->lock);
    processor.setLatencySamples (engineLatency()); // tells the host only when it changed
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || processor.isNonRealtime())
        return;
    watching = true;
    watch->started = true;
    // The engine may take a Live the state asked for with its first block.
    quickUntilMs = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (quickForMs);
    watch->startTimer (quickIntervalMs);
}

void LatencyReport::released()
{
    watching = false;
    watch->stopTimer();
}

void LatencyReport::expectChange() noexcept
{
    if (watching && juce::MessageManager::existsAndIsCurrentThread())
        beQuick();
}

void LatencyReport::beQuick()
{
    quickUntilMs = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (quickForMs);
    if (watch->getTimerInterval() != quickIntervalMs)
        watch->startTimer (quickIntervalMs);
}

bool LatencyReport::tellIfChanged()
{
    const juce::ScopedLock held (watch->lock);
    const int latency = engineLatency();
    if (latency == processor.getLatencySamples())
        return false;
    processor.setLatencySamples (latency);
    return true;
}

void LatencyReport::look()
{
    if (! watching)
        return;
    const bool audioCame = audioSinceLastLook.exchange (false, std::memory_order_relaxed);
    if (tellIfChanged())
    {
        beQuick();
        return;
    }
    if (watch->getTimerInterval() == quickIntervalMs && juce::Time::getMillisecondCounter() < quickUntilMs)
        return;
    if (const int interval = audioCame ? regularIntervalMs : idleIntervalMs; interval != watch->getTimerInterval())
        watch->startTimer (interval);
}
