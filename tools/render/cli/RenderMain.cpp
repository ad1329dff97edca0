// velmo-render: Velmo's processor, offline, on audio files.
#include "cli/RenderCommand.h"
#include "platform/FileSystem.h"
#include "platform/Interruption.h"
#include "platform/NativeName.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace
{
/** The arguments as the user gave them: on Windows from the wide command line (argv holds them
    in the console's code page, which loses what it cannot show), on Linux their bytes. */
juce::StringArray arguments ([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    juce::StringArray args;
#if JUCE_WINDOWS
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (wide[i]));
        LocalFree (wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        args.add (native_name::fromBytes (argv[i])); // a name's bytes, whatever they are
#endif
    return args;
}
} // namespace

int main (int argc, char** argv)
{
    file_system::holdClosedStandardStreams(); // before the framework opens its message socket
#if JUCE_WINDOWS
    // What is printed is UTF-8, names included.
    SetConsoleOutputCP (CP_UTF8);
#endif
    // Fonts and images for the picture; nothing here opens a window.
    juce::ScopedJuceInitialiser_GUI framework;
    interruption::installHandlers();
    return runRenderCommand (arguments (argc, argv));
}
