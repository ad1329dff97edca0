/*
 * Turns the words of a command line into a RenderOptions, or into a UsageError for the first word
 * it cannot accept, and writes the help text and the preset list. parseCommandLine gives the words
 * to a CommandLineReader, whose read() walks them once: a word is an input or goes to readOption,
 * which tries the flag table, then the fixed options, then the processor's parameter IDs. The
 * readers share the position i and the name and value split from the current word, so taking the
 * next word as a value also moves the walk past it. Presets and parameter values gather in
 * options.settings.changes in the order given, and the change that a key calls for is added after
 * the last word. The processor is only asked about its parameters, to check values and to generate
 * their part of the help.
 */
#include "cli/RenderOptions.h"

#include "settings/FactoryPresets.h"
#include "PresetFiles.h"
#include "OstrellVelmoProcessor.h"
#include "settings/ParameterTable.h"
#include "platform/FileSystem.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Scans the processor's parameters for an exact, case-sensitive match of the ID. The pointer
// returned belongs to the processor; null means no ranged parameter has that ID, which
// readParameter reports as an unknown option.
const juce::RangedAudioParameter* findParameter (const OstrellVelmoProcessor& processor, const juce::String& id)
{
    // Entries that are not ranged parameters are passed over, since they have no range to check a
    // value against.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID == id)
                return ranged;
    return nullptr;
}

// The parameter's class decides how its value is read and how its help line looks: a bool is a
// switch, a choice is given by name, and the rest are numbers.
bool isSwitch (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

const juce::AudioParameterChoice* asChoice (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
}

/** A choice's names as the command line takes them: lower case, joined by "|". */
juce::String choiceNames (const juce::AudioParameterChoice& choice)
{
    return choice.choices.joinIntoString ("|").toLowerCase();
}

// A value within 0.0001 of a whole number prints without decimals, which hides the small error a
// float picks up when converted from its 0 to 1 form: 19.99999 prints as 20, while 0.5 prints as
// 0.50.
juce::String formatNumber (float value)
{
    if (std::abs (value - std::round (value)) < 1.0e-4f)
        return juce::String (juce::roundToInt (value));
    return juce::String (value, 2);
}
} // namespace

std::optional<float> parseNumber (const juce::String& text)
{
    // Plain decimal only: strtod alone would also take 0x10 for 16, and inf.
    const auto raw = text.trim();
    // The character test lets signs, points and exponents through in any arrangement; whether they
    // form a number is left to strtod. The word is trimmed first, so " 3 " is accepted.
    if (raw.isEmpty() || ! raw.containsOnly ("0123456789+-.eE"))
        return std::nullopt;
    char* end = nullptr;
    const auto value = std::strtod (raw.toRawUTF8(), &end);
    // The whole text must have been used: "1.5.2" stops at ".2", and a lone "-" converts nothing,
    // so end still points at the "-". A value too large for a double, such as 1e999, comes back
    // infinite and is refused as well.
    if (end == nullptr || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return static_cast<float> (value);
}

namespace
{
/** A whole number as digits alone, from lowest to highest: no sign, point or exponent (strtod
    would take 1e2 for 100 and refuse .5 only for not being whole). */
std::optional<int> parseWholeNumber (const juce::String& text, int lowest, int highest)
{
    // Nine digits at most keeps the value within an int (999999999 is below 2147483647), so
    // getIntValue cannot overflow before the range is checked. Leading zeros pass, so "064" is 64,
    // but spaces do not, as nothing is trimmed here.
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto value = text.getIntValue();
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}
} // namespace

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return formatNumber (range.start) + " to " + formatNumber (range.end)
           + (parameter.getLabel().isEmpty() ? juce::String() : " " + parameter.getLabel());
}

namespace
{
/** A switch's value in words users type: on, true, yes, 1 or off, false, no, 0. */
std::optional<float> switchValue (const juce::String& word)
{
    // An empty result means "not a switch word", not an error. readSwitch relies on that to tell a
    // value from the next input.
    const auto w = word.toLowerCase();
    if (w == "on" || w == "true" || w == "yes" || w == "1")
        return 1.0f;
    if (w == "off" || w == "false" || w == "no" || w == "0")
        return 0.0f;
    return std::nullopt;
}

/** The inputs a word of the command line names: "-" for standard input, else a path from
    here (on Windows, with its wildcards expanded). */
juce::Array<juce::File> inputsNamed (const juce::String& word)
{
    // The name for standard input is returned as it is and does not go through the wildcard
    // matching. One word may add several files, so the result is an array that read() appends.
    if (word == "-")
        return { file_system::standardInputName() };
    return file_system::filesMatching (native_name::workingFolder().getChildFile (word));
}

/** The options that take no value, and what each turns on. */
struct FlagOption
{
    const char* shortName; // or nullptr
    const char* longName;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they reach
    // the options through their argument.
    void (*turnOn) (RenderOptions&);
};

// A flag is recognised by its entry here alone, but its help is written by hand in helpText, so a
// new flag needs a line in both places.
const FlagOption flagOptions[] = {
    { "-h", "--help", [] (RenderOptions& o) { o.help = true; } },
    { nullptr, "--version", [] (RenderOptions& o) { o.version = true; } },
    { nullptr, "--list-presets", [] (RenderOptions& o) { o.listPresets = true; } },
    { nullptr, "--demo", [] (RenderOptions& o) { o.demo = true; } },
    { "-q", "--quiet", [] (RenderOptions& o) { o.quiet = true; } },
    { nullptr, "--float", [] (RenderOptions& o) { o.settings.floatOutput = true; } },
    { nullptr, "--dither", [] (RenderOptions& o) { o.settings.dither = true; } },
    { nullptr, "--allow-short", [] (RenderOptions& o) { o.settings.allowShort = true; } },
};

// Names must match exactly, case included. The null test keeps an entry without a short form out
// of the second comparison.
const FlagOption* findFlag (const juce::String& name)
{
    for (const auto& flag : flagOptions)
        if (name == flag.longName || (flag.shortName != nullptr && name == flag.shortName))
            return &flag;
    return nullptr;
}

using Problem = std::optional<UsageError>;

/** Reads a command line word by word into RenderOptions. */
class CommandLineReader
{
public:
    // Both arguments are kept as references, so they must outlive the call to read(). The options
    // build up in a member, so one reader serves one command line.
    CommandLineReader (const juce::StringArray& words, const OstrellVelmoProcessor& parameters) : args (words), processor (parameters) {}

    // Returns at the first problem, and the words after it are not looked at.
    std::variant<RenderOptions, UsageError> read()
    {
        bool optionsEnded = false; // after "--", every word is an input
        // The index is a member because takeValue and readSwitch advance it when they use up the
        // following word; the loop then carries on after the value.
        for (i = 0; i < args.size(); ++i)
        {
            // Only the first "--" is swallowed; a second one is an input like any other word. In
            // "-- -take.wav" the file is an input although it starts with "-". A lone "-" is an
            // input too, as it stands for standard input.
            if (! optionsEnded && args[i] == "--")
                optionsEnded = true;
            else if (! optionsEnded && args[i].startsWith ("-") && args[i] != "-")
            {
                // An empty Problem means the option was accepted and its value, if it took one,
                // was consumed.
                if (const auto problem = readOption())
                    return *problem;
            }
            else
                options.inputs.addArray (inputsNamed (args[i]));
        }
        // Must wait for the end of the loop: --sidechain may stand before or after --key, so only
        // the complete list of changes shows whether it was given.
        turnSidechainOnForTheKey();
        return options;
    }

private:
    /** The option at i: its name, and a value attached to it with "=". */
    Problem readOption()
    {
        // The split is at the first "=", so "--json=a=b.json" gives the name "--json" and the
        // value "a=b.json". hasAttached is kept apart from the text because "--json=" and "--json"
        // both leave attached empty, yet only the second may take its value from the next word.
        arg = args[i].upToFirstOccurrenceOf ("=", false, false);
        hasAttached = args[i].contains ("=");
        attached = args[i].fromFirstOccurrenceOf ("=", false, false);

        if (const auto* flag = findFlag (arg))
        {
            flag->turnOn (options);
            return std::nullopt;
        }
        if (arg == "-o" || arg == "--output")
            return readOutput();
        if (arg == "--plot")
            return readPlot();
        if (arg == "--block")
            return readWholeNumber (1, 65536, "--block", options.settings.blockSize);
        // Passes the name as typed, so an error names -j or --jobs, whichever the user wrote.
        if (arg == "-j" || arg == "--jobs")
            return readWholeNumber (1, 64, arg, options.jobs);
        if (arg == "--json")
            return readJson();
        if (arg == "--preset")
            return readPreset();
        if (arg == "--key")
            return readKey();
        // Comes after the fixed options, so a parameter whose ID equals one of their names could
        // not be reached. Words with a single "-" that match nothing above, such as "-x", fall
        // through to the error.
        if (arg.startsWith ("--"))
            return readParameter();
        return UsageError { "unknown option " + arg + " (see --help)" };
    }

    /** The option's value: attached, or the next word. */
    std::optional<juce::String> takeValue()
    {
        // An attached value is returned even when it is empty; it is the caller that decides
        // whether empty will do.
        if (hasAttached)
            return attached;
        // The next word is taken whatever it starts with. This is what lets a negative number
        // follow its option, as in "--ID -6", instead of being read as an option itself.
        if (i + 1 < args.size())
            return args[++i];
        return std::nullopt;
    }

    /** A value that may not be empty. */
    std::optional<juce::String> takeName()
    {
        auto value = takeValue();
        // An empty value counts as no value, so "--output=" ends in the same message as "--output"
        // at the end of the line.
        return value && value->isNotEmpty() ? value : std::nullopt;
    }

    // Uses arg, so it names the option that readOption split last.
    UsageError missing() const { return UsageError { arg + " needs a value" }; }

    Problem readOutput()
    {
        const auto value = takeName();
        if (! value)
            return missing();
        // A repeated -o replaces the earlier one. getChildFile keeps an absolute path as it is and
        // resolves a relative one from the working folder.
        options.output = *value == "-" ? file_system::standardOutputName() : native_name::workingFolder().getChildFile (*value);
        // Looks at the word as typed, because a juce::File drops a trailing separator: "out/" and
        // "out" become the same path. The backslash counts only where it is the separator;
        // elsewhere it is an ordinary character in a file name.
        options.outputIsFolder = value->endsWithChar ('/') || (juce::File::getSeparatorChar() == '\\' && value->endsWithChar ('\\'));
        return std::nullopt;
    }

    Problem readPlot()
    {
        const auto value = takeName();
        if (! value)
            return missing();
        // It draws into a file, never standard output (its name is checked with the other outputs').
        if (*value == "-")
            return UsageError { "--plot writes a PNG file, not standard output; give a .png name" };
        options.plot = native_name::workingFolder().getChildFile (*value);
        return std::nullopt;
    }

    // Writes to into only once the number has passed, so a refused value leaves the earlier
    // setting alone. Both limits are allowed values.
    Problem readWholeNumber (int lowest, int highest, const juce::String& name, int& into)
    {
        const auto value = takeValue();
        if (! value)
            return missing();
        const auto number = parseWholeNumber (*value, lowest, highest);
        if (! number)
            return UsageError { name + ": \"" + *value + "\" is not a whole number from " + juce::String (lowest) + " to "
                                + juce::String (highest) };
        into = *number;
        return std::nullopt;
    }

    Problem readJson()
    {
        const auto value = takeName();
        if (! value)
            return missing();
        // Kept as typed, "-" included, where --output and --plot are turned into files straight
        // away.
        options.json = *value;
        return std::nullopt;
    }

    Problem readPreset()
    {
        const auto value = takeName();
        if (! value)
            return missing();
        // A file by that name first, as before factory presets existed; then a factory preset's
        // name; then one of the user's own, saved from the window into the user preset folder.
        SettingChange change;
        // Set before the lookups, so it stays in place when a factory preset is found and when
        // nothing is. In the first case both preset and factoryPreset are filled in.
        change.preset = native_name::workingFolder().getChildFile (*value);
        if (! file_system::exists (change.preset))
        {
            change.factoryPreset = findFactoryPreset (value->trim().toStdString());
            const auto userPreset = presetFiles::userFolder().getChildFile (*value + ".vstpreset");
            // A word with "/" or "." that matches nothing is kept as a path from the working
            // folder, without an error here; a plain word is refused with the list of presets. Say
            // neither exists: "old.xml" goes through as a file, while "old" is reported. A user
            // preset is still tried first, so the name "my.take" finds my.take.vstpreset in the
            // user folder. That folder is searched only for names nameProblem does not object to.
            const bool looksLikeAPath = value->containsAnyOf ("/.");
            if (change.factoryPreset == nullptr && ! presetFiles::nameProblem (*value) && file_system::exists (userPreset))
                change.preset = userPreset;
            else if (change.factoryPreset == nullptr && ! looksLikeAPath)
                return UsageError { "--preset: there is no preset \"" + *value + "\"; the factory presets are "
                                    + juce::String (factoryPresetNames()) + ", your own are in "
                                    + presetFiles::userFolder().getFullPathName() + " (or give a preset file's path)" };
        }
        // Each --preset adds a change of its own, so the order in which several were given is
        // kept.
        options.settings.changes.push_back (change);
        return std::nullopt;
    }

    Problem readKey()
    {
        const auto value = takeName();
        if (! value)
            return missing();
        if (*value == "-")
            return UsageError { "--key reads a file (WAV, AIFF or FLAC), not standard input" };
        // Records the path without checking that the file exists. A second --key replaces the
        // first.
        options.settings.key = native_name::workingFolder().getChildFile (*value);
        return std::nullopt;
    }

    /** A key turns Sidechain on, unless the command line sets it itself (--sidechain off
        renders with the key given but not used, as a host with the switch off plays). */
    void turnSidechainOnForTheKey()
    {
        if (! options.settings.key)
            return;
        // Only changes made by parameter options have their parameterId set in this reader, so a
        // --preset does not count as setting Sidechain, whatever the preset holds. Both
        // "--sidechain on" and "--sidechain off" leave the list as it is.
        for (const auto& change : options.settings.changes)
            if (change.parameterId == ParamIDs::sidechain)
                return;
        SettingChange on;
        on.parameterId = ParamIDs::sidechain;
        on.value = 1.0f;
        options.settings.changes.push_back (on);
    }

    /** --ID VALUE for one of the plug-in's parameters, in its own units. */
    Problem readParameter()
    {
        // substring (2) drops the "--"; what remains must be the parameter's ID in its exact case.
        const auto* parameter = findParameter (processor, arg.substring (2));
        if (parameter == nullptr)
            return UsageError { "unknown option " + arg + " (see --help)" };
        SettingChange change;
        // The value stored beside the ID is in the parameter's own units, not 0 to 1: 0 or 1 for a
        // switch, the position in the list for a choice, the number itself otherwise.
        change.parameterId = parameter->paramID;
        const auto* choice = asChoice (*parameter);
        // Only the reader chosen here runs, so the words after the option are consumed once, by
        // the rule for that type. A change whose value was refused is not added to the list.
        const auto problem = isSwitch (*parameter) ? readSwitch (change.value)
                             : choice != nullptr   ? readChoice (*choice, change.value)
                                                   : readNumber (*parameter, change.value);
        if (problem)
            return problem;
        options.settings.changes.push_back (change);
        return std::nullopt;
    }

    /** A bare switch turns it on. A value may follow, as after any option: attached
        (--delta=off) or as the next word (--delta off). */
    Problem readSwitch (float& value)
    {
        // An attached value must be a switch word, but a following word is taken only if it is
        // one. "--delta song.wav" therefore turns delta on and leaves song.wav as an input, while
        // "--delta off song.wav" uses up "off" first. An input actually named "on" has to be
        // written another way after a bare switch, such as "./on".
        if (hasAttached)
        {
            const auto given = switchValue (attached);
            if (! given)
                return UsageError { arg + ": \"" + attached + "\" is not on or off (or true, false, yes, no, 1, 0)" };
            value = *given;
        }
        else if (const auto next = i + 1 < args.size() ? switchValue (args[i + 1]) : std::nullopt)
        {
            value = *next;
            // Steps past the value, or read() would treat it as an input file.
            ++i;
        }
        else
        {
            value = 1.0f;
        }
        return std::nullopt;
    }

    Problem readNumber (const juce::RangedAudioParameter& parameter, float& into)
    {
        const auto value = takeValue();
        if (! value)
            return missing();
        const auto number = parseNumber (*value);
        if (! number)
            return UsageError { arg + ": \"" + *value + "\" is not a number; allowed " + rangeText (parameter) };
        const auto& range = parameter.getNormalisableRange();
        // Both ends of the range are allowed. A value outside is refused, not clamped, so a typing
        // mistake does not turn into a render at the limit.
        if (*number < range.start || *number > range.end)
            return UsageError { arg + ": " + *value + " is out of range; allowed " + rangeText (parameter) };
        into = *number;
        return std::nullopt;
    }

    /** One of a choice's names, in any case: --channels mid/side. */
    Problem readChoice (const juce::AudioParameterChoice& choice, float& into)
    {
        const auto value = takeValue();
        if (! value)
            return missing();
        // The value stored is the name's position, counted from 0, so the second name gives 1.0.
        // Spaces around the word are ignored, and a word that matches no name, the empty one
        // included, gets the list of names.
        for (int index = 0; index < choice.choices.size(); ++index)
            if (choice.choices[index].equalsIgnoreCase (value->trim()))
            {
                into = static_cast<float> (index);
                return std::nullopt;
            }
        return UsageError { arg + ": \"" + *value + "\" is not one of " + choiceNames (choice) };
    }

    const juce::StringArray& args;
    const OstrellVelmoProcessor& processor;
    RenderOptions options;
    int i = 0; // the word being read
    juce::String arg, attached; // the option's name, and what followed "=" in its word
    bool hasAttached = false;
};
} // namespace

std::variant<RenderOptions, UsageError> parseCommandLine (const juce::StringArray& args, const OstrellVelmoProcessor& processor)
{
    // Each call makes a fresh reader, so nothing carries over from one command line to the next.
    return CommandLineReader (args, processor).read();
}

namespace
{
/** One entry per parameter: its option, range or names and default, and what it does. */
juce::String parametersHelp (const OstrellVelmoProcessor& processor)
{
    juce::String text;
    // The option's name and value in a column of its own, a space after a long one.
    const auto column = [] (const juce::String& option) { return option.length() < 22 ? option.paddedRight (' ', 22) : option + " "; };
    const auto& parameters = processor.getParameters();
    // Counts by index because the help for parameter i comes from row i of parameterTable: the
    // table and the processor's parameters must keep the same order, or the descriptions end up
    // under the wrong options.
    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        if (parameter == nullptr)
            continue;
        // getDefaultValue gives the default on the 0 to 1 scale; this turns it back into the units
        // the user types.
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // The text for the left column: a switch with a five-letter ID comes to 18 characters with
        // " [on|off]", so column adds four spaces. At 22 or more it adds one, and the description
        // starts further right.
        auto line = "  --" + parameter->paramID;
        if (isSwitch (*parameter))
            text << column (line + " [on|off]") << parameter->getName (64)
                 << ": a switch, off unless given; on alone, or on or off after it (--" << parameter->paramID
                 << " off)\n";
        else if (const auto* choice = asChoice (*parameter))
            text << column (line + " NAME") << parameter->getName (64) << ": " << choiceNames (*choice)
                 << " (default " << choice->choices[0].toLowerCase() << ")\n";
        else
            text << column (line + " N") << parameter->getName (64) << ": " << rangeText (*parameter)
                 << " (default " << formatNumber (defaultValue) << ")\n";
        // The 22 spaces match the width used by column, so the second line sits under the
        // description; change them together.
        text << juce::String().paddedRight (' ', 22) << parameterTable[i].help << "\n";
        if (parameter->paramID == ParamIDs::sidechain)
            text << juce::String().paddedRight (' ', 22) << "(--key FILE feeds the key and turns it on; with no key it does nothing)\n";
    }
    return text;
}
} // namespace

// The fixed options are described by hand, while the parameters come from the processor through
// parametersHelp and need no edit here. The limits quoted for --block and --jobs repeat the
// numbers in readOption, so a change to one needs the other.
juce::String helpText (const OstrellVelmoProcessor& processor)
{
    // The demo folder's name and what stops a render, as each system has them.
#if JUCE_WINDOWS
    const char* demoFolder = "velmo-demo\\";
    const char* stoppedBy = "130 stopped by Ctrl-C or Ctrl-Break, 129 by closing the console window,\n"
                            "143 by logging off or shutting down.\n";
#else
    const char* demoFolder = "./velmo-demo";
    const char* stoppedBy = "129, 130, 143 stopped by SIGHUP, Ctrl-C, SIGTERM.\n";
#endif
    juce::String text;
    text << "velmo-render: runs audio files through Velmo, the resonance suppressor, offline.\n\n"
         << "Usage: velmo-render IN [IN...] [-o OUT] [options]\n"
         << "  or:  velmo-render - -o - [options]   (a WAV stream through a pipe)\n"
         << "  or:  velmo-render --demo [-o DIR]\n\n"
         << "Reads WAV (8 to 32-bit integer, 32 and 64-bit float, RF64), AIFF, AIFF-C and FLAC, mono\n"
         << "or stereo. Writes the container the output's name gives, with the input's sample rate,\n"
         << "channel count, bit depth and integer or float samples wherever it holds them (float AIFF\n"
         << "is AIFF-C; FLAC holds integers up to 24 bits), aligned with the input sample for sample\n"
         << "(the plug-in's latency is compensated). The metadata goes on to an output of the same\n"
         << "container: WAV's broadcast extension (bext, its time stamp), LIST/INFO tags, cue points,\n"
         << "iXML, axml, cart, smpl and inst; AIFF's NAME, AUTH, (c), ANNO, COMT, MARK, INST, APPL\n"
         << "and ID3; FLAC's tags (Vorbis comments), pictures, cue sheet and application blocks.\n"
         << "OUT is a file for one input, a folder for several (or when it ends in a slash or is an\n"
         << "existing folder); without -o each output goes beside its input as NAME-velmo.EXT.\n"
         << "No output may be an input, by any name or link. An existing file is only replaced once\n"
         << "the new one is complete. IN may be - for a WAV stream on standard input.\n\n"
         << "Options:\n"
         << "  -o, --output PATH   output file (one input) or folder (several, or PATH/; created if needed);\n"
         << "                      - writes WAV to standard output (the report then goes to stderr)\n"
         << "  --preset NAME|FILE  apply a factory preset by name (any case; see --list-presets), one of\n"
         << "                      your own by its name (saved from the window in the user preset folder), or\n"
         << "                      load a saved state: the plug-in's state block, its XML, or a\n"
         << "                      .vstpreset saved by a DAW. Presets are applied first (in the order\n"
         << "                      given), then the parameter options over them, wherever they stand;\n"
         << "                      a preset file naming an unknown parameter or a value out of range\n"
         << "                      is refused\n"
         << "  --list-presets      the factory presets' names, each with what it is for\n"
         << "  --block N           host block size, 1 to 65536 (default 512); the sound does not depend on it\n"
         << "  --float             write 32-bit float (WAV, or AIFF-C for an AIFF name)\n"
         << "  --dither            add TPDF dither (+-1 LSB) before integer samples are rounded;\n"
         << "                      without it they are rounded to the nearest value, so a render\n"
         << "                      that changes nothing gives back the input's own samples\n"
         << "  --allow-short       render an input that ends before its header says (a cut copy)\n"
         << "                      as far as it goes, instead of refusing it\n"
         << "  --plot FILE.png     draw the input and output spectra and a time x frequency map of\n"
         << "                      the reduction (one input only)\n"
         << "  --key FILE          feed FILE (WAV, AIFF or FLAC, mono or stereo, at the input's sample\n"
         << "                      rate) to the plug-in's sidechain input, for every input, and turn\n"
         << "                      Sidechain on (unless --sidechain off is given): the reductions are\n"
         << "                      found in the key and applied to the input. A key shorter than the\n"
         << "                      input is silence after its end, and the report says so\n"
         << "  -j, --jobs N        render N files at once, 1 to 64 (default: one per core)\n"
         << "  --json FILE         also write a report for scripts as JSON (- for standard output)\n"
         << "  --demo              render the built-in demo into OUT (default " << demoFolder << ")\n"
         << "  -q, --quiet         no progress bar and no report\n"
         << "  -h, --help          this text\n"
         << "  --version           the program's version\n\n"
         << "The plug-in's parameters, in their own units (--name VALUE or --name=VALUE):\n";

    text << parametersHelp (processor);
    text << "\nExit status: 0 done, 1 a file could not be rendered or what goes to standard output\n"
         << "could not be written (a full disk), 2 the command line is wrong,\n"
         << "141 standard output was closed (the next program in the pipe stopped reading),\n"
         << stoppedBy;
    return text;
}

// One line per factory preset, its use starting at column 18. paddedRight does not shorten, so a
// name needs to stay under 18 characters to keep a space before the use.
juce::String presetList()
{
    juce::String text;
    for (const auto& preset : factoryPresets())
        text << juce::String (preset.name).paddedRight (' ', 18) << preset.use << "\n";
    return text;
}
