// libFuzzer target: any bytes handed to setStateInformation either load as a whole state or
// change nothing, and never leave a parameter outside its range.
#include "OstrellVelmoProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}

std::vector<float> plainValues (const OstrellVelmoProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    return values;
}

/** Non-default values everywhere, so that a reset to defaults is told apart from "unchanged". */
void moveAwayFromDefaults (OstrellVelmoProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
}

void checkInRange (const OstrellVelmoProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            fail ("a parameter is not ranged");
        const auto normalised = ranged->getValue();
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail ("a parameter left its range");
    }
}
} // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::MessageManager::getInstance();
    // The parameter state runs a timer: let a first processor make the framework's timer
    // thread now, so that the shutdown below (registered after it) takes it down before the
    // framework counts leaked objects at exit.
    {
        OstrellVelmoProcessor warmUp;
    }
    std::atexit ([] {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    OstrellVelmoProcessor processor;
    moveAwayFromDefaults (processor);
    const auto before = plainValues (processor);

    processor.setStateInformation (data, static_cast<int> (size));
    checkInRange (processor);

    const auto parses = OstrellVelmoProcessor::readStateXml (data, static_cast<int> (size)) != nullptr;
    const auto after = plainValues (processor);
    if (! parses && after != before)
        fail ("a block that does not parse changed the parameters");

    // Whatever was loaded must survive a save and a load into a fresh instance unchanged.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    OstrellVelmoProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    if (plainValues (reloaded) != after)
        fail ("a loaded state did not survive a save and reload");
    return 0;
}
