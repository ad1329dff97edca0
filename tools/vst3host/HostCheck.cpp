// velmo-host-check: loads the VST3 plug-in the way a DAW does (by scanning a VST3 folder) and
// reports what a host sees, in files and lines that another build of this program, on another
// platform, can be compared with. The cross-platform tests (tests/windows) run it under Wine on
// the Windows build and natively on the Linux build.
//
//   velmo-host-check FOLDER parameters
//   velmo-host-check FOLDER render RATE CHANNELS INPUT.f32 OUTPUT_FOLDER [--key KEY.f32 KEY_CHANNELS] CASE...
//   velmo-host-check FOLDER restore STATE RATE CHANNELS INPUT.f32 OUTPUT.f32
//   velmo-host-check FOLDER window
//
// Audio files are raw 32-bit float, little-endian, channels interleaved. A CASE is
// NAME[:PARAMETER=TEXT,...]: each parameter, named as the host shows it ("Low Focus", or
// "Low%20Focus" where a space would split the word), is set as a host's generic editor does,
// from text.
// `render` writes NAME.f32, NAME.state (the saved state) and NAME.txt (every parameter's text).
// With --key, the plug-in's sidechain bus is enabled with KEY_CHANNELS (1 or 2) and fed KEY.f32,
// silence after its end (a CASE then sets Sidechain=On to use it).
// `restore` loads a saved state, prints every parameter's text and renders.
// `window` opens the plug-in's window with audio running and follows commands on its input, one
// per line (see WindowSession below).
#include "HostWindowSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <iostream>

namespace juce
{
// The message loop step of juce_events; a console host has no dispatch loop of its own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int blockSize = 512;

int fail (const juce::String& message)
{
    std::cerr << "velmo-host-check: " << message << std::endl;
    return 1;
}

void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    }
}

/** The one plug-in found in FOLDER, scanned the way hosts scan their VST3 folders. */
std::unique_ptr<juce::AudioPluginInstance> loadFrom (const juce::File& folder, double rate, juce::String& error)
{
    juce::VST3PluginFormat format;
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
    juce::OwnedArray<juce::PluginDescription> types;
    for (const auto& file : found)
        format.findAllTypesForFile (types, file);
    if (types.size() != 1)
    {
        error = "found " + juce::String (types.size()) + " plug-ins in " + folder.getFullPathName() + " ("
                + found.joinIntoString (", ") + ")";
        return nullptr;
    }
    return format.createInstanceFromDescription (*types[0], rate, blockSize, error);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

/** Prepares a freshly loaded plug-in as a host does, then lets its latency report arrive
    through the message loop, as it does in a host (a fresh instance reports none before). With
    Live on there is none to wait for. */
bool prepare (juce::AudioPluginInstance& plugin, double rate, int channels, int keyChannels = 0)
{
    const auto setOf = [] (int n) {
        return n == 0 ? juce::AudioChannelSet::disabled() : n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (setOf (channels));
    layout.inputBuses.add (setOf (keyChannels)); // the sidechain
    layout.outputBuses.add (setOf (channels));
    if (! plugin.setBusesLayout (layout))
        return false;
    plugin.prepareToPlay (rate, blockSize);
    if (const auto* live = parameterNamed (plugin, "Live"); live != nullptr && live->getValue() >= 0.5f)
        return true;
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    while (plugin.getLatencySamples() == 0 && juce::Time::getMillisecondCounter() < deadline)
        runMessageLoopFor (5);
    return plugin.getLatencySamples() > 0;
}

juce::String parameterTexts (juce::AudioPluginInstance& plugin)
{
    juce::String lines;
    for (auto* parameter : plugin.getParameters())
        lines << parameter->getName (64) << " = " << parameter->getCurrentValueAsText() << "\n";
    return lines;
}

bool readRaw (const juce::File& file, int channels, juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() % (sizeof (float) * static_cast<size_t> (channels)) != 0)
        return false;
    const auto frames = static_cast<int> (data.getSize() / (sizeof (float) * static_cast<size_t> (channels)));
    audio.setSize (channels, frames);
    const auto* samples = static_cast<const float*> (data.getData());
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, samples[i * channels + ch]);
    return true;
}

bool writeRaw (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock data (sizeof (float) * static_cast<size_t> (audio.getNumSamples() * audio.getNumChannels()));
    auto* samples = static_cast<float*> (data.getData());
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            samples[i * audio.getNumChannels() + ch] = audio.getSample (ch, i);
    return file.replaceWithData (data.getData(), data.getSize());
}

/** Runs the whole input through in blocks, as a host plays a track; the key, if any, after the
    main channels in each block, as the host hands a bus after the main one. */
void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>& key = {})
{
    juce::MidiBuffer midi;
    const int mainChannels = audio.getNumChannels();
    const int channels = mainChannels + key.getNumChannels();
    juce::AudioBuffer<float> block (channels, blockSize);
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        block.setSize (channels, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < mainChannels; ++ch)
            block.copyFrom (ch, 0, audio, ch, start, n);
        const auto keyLeft = juce::jmax (0, juce::jmin (n, key.getNumSamples() - start));
        for (int ch = 0; ch < key.getNumChannels() && keyLeft > 0; ++ch)
            block.copyFrom (mainChannels + ch, 0, key, ch, start, keyLeft);
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < mainChannels; ++ch)
            audio.copyFrom (ch, start, block, ch, 0, n);
    }
}

int listParameters (const juce::File& folder)
{
    juce::String error;
    auto plugin = loadFrom (folder, 48000.0, error);
    if (plugin == nullptr)
        return fail (error);
    for (auto* parameter : plugin->getParameters())
    {
        std::cout << parameter->getName (64) << " | " << parameter->getLabel() << " | steps "
                  << parameter->getNumSteps() << " | default " << parameter->getDefaultValue() << " |";
        for (const auto value : { 0.0f, 0.25f, 0.5f, 1.0f })
            std::cout << " " << parameter->getText (value, 64);
        std::cout << " | automatable " << parameter->isAutomatable() << "\n";
    }
    // One instance per rate, each prepared once: how long a later change of latency takes to
    // arrive is the host's business, and no wait for it would be sure.
    std::cout << "latency";
    for (const auto rate : { 48000.0, 96000.0 })
    {
        auto prepared = loadFrom (folder, rate, error);
        if (prepared == nullptr)
            return fail (error);
        std::cout << " at " << rate / 1000.0 << " kHz " << (prepare (*prepared, rate, 2) ? prepared->getLatencySamples() : -1);
    }
    std::cout << std::endl;
    return 0;
}

struct KeyInput
{
    juce::File file;
    int channels = 0;
};

int render (const juce::File& folder, double rate, int channels, const juce::File& input, const juce::File& outputs,
            const KeyInput& keyInput, const juce::StringArray& cases)
{
    juce::AudioBuffer<float> source, key;
    if (! readRaw (input, channels, source))
        return fail ("cannot read " + input.getFullPathName());
    if (keyInput.channels > 0 && ! readRaw (keyInput.file, keyInput.channels, key))
        return fail ("cannot read " + keyInput.file.getFullPathName() + " as " + juce::String (keyInput.channels) + " channel(s)");
    outputs.createDirectory();
    for (const auto& spec : cases)
    {
        const auto name = spec.upToFirstOccurrenceOf (":", false, false);
        juce::String error;
        auto plugin = loadFrom (folder, rate, error);
        if (plugin == nullptr)
            return fail (error);
        for (const auto& setting : juce::StringArray::fromTokens (spec.fromFirstOccurrenceOf (":", false, false), ",", {}))
        {
            auto* parameter = parameterNamed (*plugin, juce::URL::removeEscapeChars (setting.upToFirstOccurrenceOf ("=", false, false)));
            if (parameter == nullptr)
                return fail ("no parameter for " + setting);
            parameter->setValueNotifyingHost (parameter->getValueForText (setting.fromFirstOccurrenceOf ("=", false, false)));
        }
        if (! prepare (*plugin, rate, channels, keyInput.channels))
            return fail ("the plug-in does not take " + juce::String (channels) + " channels at " + juce::String (rate)
                         + (keyInput.channels > 0 ? " with a key of " + juce::String (keyInput.channels) : juce::String()));
        auto audio = source;
        process (*plugin, audio, key);
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        if (! writeRaw (outputs.getChildFile (name + ".f32"), audio)
            || ! outputs.getChildFile (name + ".state").replaceWithData (state.getData(), state.getSize())
            || ! outputs.getChildFile (name + ".txt").replaceWithText (parameterTexts (*plugin)))
            return fail ("cannot write into " + outputs.getFullPathName());
        plugin->releaseResources();
        std::cout << name << std::endl;
    }
    return 0;
}

int restore (const juce::File& folder, const juce::File& stateFile, double rate, int channels, const juce::File& input,
             const juce::File& output)
{
    juce::AudioBuffer<float> audio;
    juce::MemoryBlock state;
    if (! readRaw (input, channels, audio) || ! stateFile.loadFileAsData (state))
        return fail ("cannot read " + input.getFullPathName() + " or " + stateFile.getFullPathName());
    juce::String error;
    auto plugin = loadFrom (folder, rate, error);
    if (plugin == nullptr)
        return fail (error);
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    runMessageLoopFor (50); // the controller hears of the new values through the message loop
    std::cout << parameterTexts (*plugin) << std::flush;
    if (! prepare (*plugin, rate, channels))
        return fail ("the plug-in does not take " + juce::String (channels) + " channels");
    process (*plugin, audio);
    return writeRaw (output, audio) ? 0 : fail ("cannot write " + output.getFullPathName());
}

int window (const juce::File& folder)
{
    juce::String error;
    auto plugin = loadFrom (folder, 48000.0, error);
    if (plugin == nullptr)
        return fail (error);
    if (! prepare (*plugin, 48000.0, 2))
        return fail ("the plug-in was not prepared");
    return velmo_host_check::runWindowSession (*plugin, runMessageLoopFor) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.size() < 2)
        return fail ("usage: velmo-host-check FOLDER parameters | render ... | restore ... | window");

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    const auto command = args[1];
    const auto here = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };
    if (command == "parameters" && args.size() == 2)
        return listParameters (folder);
    if (command == "render" && args.size() >= 6)
    {
        KeyInput key;
        int firstCase = 6;
        if (args.size() >= 9 && args[6] == "--key")
        {
            key = { here (args[7]), args[8].getIntValue() };
            if (key.channels != 1 && key.channels != 2)
                return fail ("a key has 1 or 2 channels, not " + args[8]);
            firstCase = 9;
        }
        return render (folder, args[2].getDoubleValue(), args[3].getIntValue(), here (args[4]), here (args[5]), key,
                       juce::StringArray (args.begin() + firstCase, args.size() - firstCase));
    }
    if (command == "restore" && args.size() == 7)
        return restore (folder, here (args[2]), args[3].getDoubleValue(), args[4].getIntValue(), here (args[5]),
                        here (args[6]));
    if (command == "window" && args.size() == 2)
        return window (folder);
    return fail ("unknown command or wrong arguments: " + args.joinIntoString (" "));
}
