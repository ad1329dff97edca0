// velmo-render: Velmo's processor, offline, on audio files.
#include "Interruption.h"
#include "NativeName.h"
#include "RenderCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Fonts and images for the picture; nothing here opens a window.
    juce::ScopedJuceInitialiser_GUI framework;
    interruption::installHandlers();
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (native_name::fromBytes (argv[i])); // a name's bytes, whatever they are
    return runRenderCommand (args);
}
