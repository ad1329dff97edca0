// The standalone app's entry point. It answers --help and --version, and refuses to start
// without a display, before the framework starts anything: the framework's standalone window
// reads a null display and crashes when there is none (no DISPLAY, or a server that is gone).
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

juce::JUCEApplicationBase* juce_CreateApplication(); // the framework's standalone app, in its wrapper

namespace
{
constexpr const char* usage =
    "Usage: velmo [--help | --version]\n"
    "\n"
    "Velmo, the resonance suppressor, as an app of its own: it runs the sound card's (or the\n"
    "JACK server's) input through the plug-in and plays the result. The Options button in its\n"
    "window chooses the audio device, the inputs and outputs, the sample rate and the buffer\n"
    "size; the app remembers them in ~/.config/" JucePlugin_Name ".settings. It needs a graphical\n"
    "session.\n"
    "For files, use velmo-render; in a DAW, the VST3 or LV2 plug-in.\n";

/** Whether the window system can be reached, asked the way the framework will ask it. */
bool canOpenDisplay()
{
#if JUCE_LINUX
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    const auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    bool opened = false;
    if (open != nullptr && close != nullptr)
        if (void* display = open (nullptr))
        {
            close (display);
            opened = true;
        }
    dlclose (x11);
    return opened;
#else
    return true;
#endif
}
} // namespace

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::fputs (usage, stdout);
            return std::fflush (stdout) == 0 && std::ferror (stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::printf ("velmo %s\n", JucePlugin_VersionString);
            return std::fflush (stdout) == 0 && std::ferror (stdout) == 0 ? 0 : 1;
        }
        std::fprintf (stderr, "velmo: unknown option %s (velmo --help)\n", argv[i]);
        return 2;
    }

    if (! canOpenDisplay())
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == '\0')
            std::fprintf (stderr, "velmo: cannot open the display: DISPLAY is not set (the app needs a graphical session)\n");
        else
            std::fprintf (stderr, "velmo: cannot open the display DISPLAY=%s (the app needs a graphical session)\n", display);
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
