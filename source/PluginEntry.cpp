#include "editor/OstrellVelmoEditor.h"
#include "OstrellVelmoProcessor.h"

// The plug-in as the formats create it: the processor, with its window.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstrellVelmoProcessor ([] (OstrellVelmoProcessor& processor) -> juce::AudioProcessorEditor* {
        return new OstrellVelmoEditor (processor);
    });
}
