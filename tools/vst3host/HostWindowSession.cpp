#include "HostWindowSession.h"

#include "LiveAudio.h"

#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include "LenientXErrors.h"
#endif

namespace velmo_host_check
{
namespace
{
struct HostWindow : juce::DocumentWindow
{
    HostWindow() : juce::DocumentWindow ("Velmo host", juce::Colours::black, 0) { setUsingNativeTitleBar (false); }
    void closeButtonPressed() override {}
};

/** Lines from standard input, read on a thread of their own so the message loop keeps turning. */
class CommandReader
{
public:
    CommandReader()
    {
        std::thread ([this] {
            std::string line;
            while (std::getline (std::cin, line))
            {
                const std::lock_guard<std::mutex> hold (lock);
                lines.push_back (line);
            }
            const std::lock_guard<std::mutex> hold (lock);
            lines.push_back ("quit"); // the input closed: nobody is left to ask for more
        }).detach();
    }

    bool next (juce::String& line)
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (lines.empty())
            return false;
        line = juce::String (lines.front());
        lines.pop_front();
        return true;
    }

private:
    std::mutex lock;
    std::deque<std::string> lines;
};

/** A left click as the window system delivers it, to the window under the point. */
bool click (juce::Point<int> screenPoint)
{
#if JUCE_WINDOWS
    const POINT point { screenPoint.x, screenPoint.y };
    auto* target = WindowFromPoint (point);
    if (target == nullptr)
        return false;
    POINT local = point;
    ScreenToClient (target, &local);
    const auto where = MAKELPARAM (local.x, local.y);
    PostMessage (target, WM_MOUSEMOVE, 0, where);
    PostMessage (target, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessage (target, WM_LBUTTONUP, 0, where);
    return true;
#else
    juce::ignoreUnused (screenPoint);
    return false; // the Linux tests click through X instead
#endif
}

struct OpenWindow
{
    explicit OpenWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
    }

    ~OpenWindow()
    {
        if (editor == nullptr)
            return;
        window.clearContentComponent();
        if (auto* processor = editor->getAudioProcessor())
            processor->editorBeingDeleted (editor.get());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    HostWindow window;
};
} // namespace

bool runWindowSession (juce::AudioPluginInstance& plugin, const std::function<void (int)>& runMessageLoopFor)
{
#if ! JUCE_WINDOWS
    installLenientXErrorHandler();
#endif
    LiveAudio audio (plugin);
    auto open = std::make_unique<OpenWindow> (plugin);
    if (open->editor == nullptr)
    {
        std::cerr << "velmo-host-check: the plug-in gave no window" << std::endl;
        return false;
    }
    runMessageLoopFor (2500);
    const auto area = open->editor->getScreenBounds();
    std::cout << "open " << area.getX() << " " << area.getY() << " " << area.getWidth() << " " << area.getHeight()
              << std::endl;

    CommandReader commands;
    for (;;)
    {
        juce::String line;
        if (! commands.next (line))
        {
            runMessageLoopFor (10);
            continue;
        }
        const auto words = juce::StringArray::fromTokens (line, false);
        const auto& command = words[0];
        if (command == "click" && words.size() == 3)
        {
            const auto origin = open->editor->getScreenPosition();
            if (! click (origin + juce::Point<int> (words[1].getIntValue(), words[2].getIntValue())))
                std::cerr << "velmo-host-check: no window to click" << std::endl;
            runMessageLoopFor (500);
            std::cout << "clicked" << std::endl;
        }
        else if (command == "wait" && words.size() == 2)
        {
            runMessageLoopFor (words[1].getIntValue());
            std::cout << "waited" << std::endl;
        }
        else if (command == "reopen" && words.size() == 2)
        {
            for (int i = 0; i < words[1].getIntValue(); ++i)
            {
                open.reset();
                runMessageLoopFor (100);
                open = std::make_unique<OpenWindow> (plugin);
                if (open->editor == nullptr)
                    return false;
                runMessageLoopFor (300);
            }
            std::cout << "reopened" << std::endl;
        }
        else if (command == "quit")
        {
            open.reset();
            runMessageLoopFor (100);
            std::cout << "closed" << std::endl;
            return true;
        }
        else
        {
            std::cerr << "velmo-host-check: unknown command " << line << std::endl;
            std::cout << "unknown" << std::endl;
        }
    }
}
} // namespace velmo_host_check
