/*
 * Lists, loads and writes presets, and remembers which one is current. Loading turns an entry into
 * a full set of normalised values before windowEdits writes the first parameter, so a refused file
 * leaves the settings alone. Saving goes the other way, from the parameters through
 * getParametersState and vstPresetFromState to a file. Both end in makeCurrent, which keeps the
 * entry with the values the parameters then hold, and isModified compares against those.
 */
#include "PresetLibrary.h"
#include "SavedNumber.h"

#include "OstrellVelmoProcessor.h"
#include "PresetFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String extension (".vstpreset");

bool isFactoryName (const juce::String& name)
{
    return findFactoryPreset (name.toStdString()) != nullptr;
}

/** The values a preset's state gives the parameters (those it does not name keep theirs), or
    why a parameter would not take them. */
std::variant<WindowEdits::Values, juce::String> valuesOfState (const juce::MemoryBlock& block, const juce::AudioProcessor& processor,
                                                               WindowEdits::Values values)
{
    const auto xml = OstrellVelmoProcessor::readStateXml (block.getData(), static_cast<int> (block.getSize()));
    if (xml == nullptr)
        return juce::String ("it cannot be read");
    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        const auto* child = xml->getChildByAttribute ("id", ranged->paramID);
        if (child == nullptr)
            continue;
        // A child with no value attribute gives an empty text, which savedNumber refuses: only a
        // missing child keeps the old value.
        const auto text = child->getStringAttribute ("value");
        const auto value = savedNumber (text);
        // What the plug-in writes can sit a rounding step beyond an end.
        const auto& range = ranged->getNormalisableRange();
        // For a range of 0 to 100 the slack is 0.01: 100.005 is accepted and 100.02 refused.
        // convertTo0to1 then brings an accepted value back inside 0 to 1.
        const auto slack = 1.0e-4f * (range.end - range.start);
        if (! value || *value < range.start - slack || *value > range.end + slack)
            return ranged->name + " would not take " + text.quoted();
        values[i] = ranged->convertTo0to1 (*value);
    }
    return values;
}
} // namespace

PresetLibrary::PresetLibrary (OstrellVelmoProcessor& owner) : processor (owner) {}

std::vector<PresetLibrary::Entry> PresetLibrary::entries() const
{
    std::vector<Entry> list;
    for (const auto& preset : factoryPresets())
        list.push_back ({ juce::String (preset.name), &preset, {} });

    // Kept apart from list until sorted, so that the factory presets stay in their own order.
    std::vector<Entry> users;
    for (const auto& file : presetFiles::userFolder().findChildFiles (juce::File::findFiles, false, "*" + extension))
        if (! isFactoryName (file.getFileNameWithoutExtension()))
            users.push_back ({ file.getFileNameWithoutExtension(), nullptr, file });
    // Natural order compares runs of digits as numbers: "Pad 2" comes before "Pad 10".
    std::sort (users.begin(), users.end(), [] (const Entry& a, const Entry& b) { return a.name.compareNatural (b.name) < 0; });
    list.insert (list.end(), users.begin(), users.end());
    return list;
}

// Starts from the values passed in and overwrites those whose id the preset lists, so the rest
// keep theirs. The preset's values are in each parameter's own units and are normalised here.
WindowEdits::Values PresetLibrary::factoryValues (const FactoryPreset& preset, WindowEdits::Values values) const
{
    const auto& parameters = processor.getParameters();
    for (const auto& [id, value] : preset.values)
        for (size_t i = 0; i < values.size(); ++i)
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]); ranged->paramID == id)
                values[i] = ranged->convertTo0to1 (value);
    return values;
}

std::variant<WindowEdits::Values, juce::String> PresetLibrary::userValues (const Entry& entry, const WindowEdits::Values& values) const
{
    juce::MemoryBlock data;
    if (! entry.file.loadFileAsData (data))
        return "Preset \"" + entry.name + "\" cannot be read.";
    auto state = presetFiles::stateFromVstPreset (data);
    if (const auto* reason = std::get_if<juce::String> (&state))
        return "Preset \"" + entry.name + "\" is refused: " + *reason + ".";
    auto read = valuesOfState (std::get<juce::MemoryBlock> (state), processor, values);
    if (const auto* reason = std::get_if<juce::String> (&read))
        return "Preset \"" + entry.name + "\" is refused: " + *reason + ".";
    return read;
}

PresetLibrary::Problem PresetLibrary::load (const Entry& entry)
{
    auto values = processor.windowEdits.currentValues();
    if (entry.factory != nullptr)
        values = factoryValues (*entry.factory, values);
    else
    {
        auto read = userValues (entry, values);
        if (const auto* reason = std::get_if<juce::String> (&read))
            return *reason;
        values = std::get<WindowEdits::Values> (read);
    }
    // Order matters: makeCurrent reads the parameters back, so they must be set first.
    processor.windowEdits.applyValues (values);
    makeCurrent (entry);
    return std::nullopt;
}

PresetLibrary::Problem PresetLibrary::step (int places)
{
    const auto list = entries();
    if (list.empty())
        return std::nullopt;
    const auto name = currentName();
    const auto here = std::find_if (list.begin(), list.end(), [&name] (const Entry& e) { return e.name == name; });
    const auto size = static_cast<int> (list.size());
    // With no current preset in the list, one step forward lands on the first entry (1 - 1 = 0)
    // and one step back on the last (size - 1).
    const auto index = here == list.end() ? (places > 0 ? places - 1 : size + places)
                                          : static_cast<int> (here - list.begin()) + places;
    // % keeps the sign of a negative index, hence the second round: with 5 entries, -1 gives (-1 +
    // 5) % 5 = 4, and 5 gives 0.
    return load (list[static_cast<size_t> (((index % size) + size) % size)]);
}

void PresetLibrary::makeCurrent (const Entry& entry)
{
    // A parameter may snap a value it is given; comparing with what was asked for would then show
    // a fresh load as modified.
    const auto values = processor.windowEdits.currentValues(); // as the parameters took them
    {
        const juce::ScopedLock locked (lock);
        current = entry;
        currentValues = values;
    }
    // Raised last, so whoever sees the new count finds the new preset already in place.
    ++changes;
}

juce::String PresetLibrary::currentName() const
{
    const juce::ScopedLock locked (lock);
    return current.name;
}

bool PresetLibrary::currentIsUserPreset() const
{
    const juce::ScopedLock locked (lock);
    // With no preset current, factory is null as well, so the name has to be tested too.
    return current.name.isNotEmpty() && current.factory == nullptr;
}

bool PresetLibrary::isModified() const
{
    const auto values = processor.windowEdits.currentValues();
    const juce::ScopedLock locked (lock);
    return current.name.isNotEmpty() && values != currentValues;
}

// Sets no parameter: setStateInformation has already done so. It only works out which values the
// named preset would give, for isModified to compare with.
void PresetLibrary::restoreCurrent (const juce::String& name)
{
    Entry found;
    // The starting point when the preset's file is gone or refused: the settings just loaded then
    // count as its values, and isModified stays false until one changes.
    auto values = processor.windowEdits.currentValues();
    for (const auto& entry : name.isEmpty() ? std::vector<Entry>() : entries())
    {
        if (entry.name != name)
            continue;
        found = entry;
        if (entry.factory != nullptr)
            values = factoryValues (*entry.factory, values);
        else if (auto read = userValues (entry, values); std::holds_alternative<WindowEdits::Values> (read))
            values = std::get<WindowEdits::Values> (read);
        break;
    }
    if (name.isNotEmpty() && found.name.isEmpty())
        found = { name, nullptr, presetFiles::userFolder().getChildFile (name + extension) }; // gone since: Save writes it again
    {
        const juce::ScopedLock locked (lock);
        current = found;
        currentValues = values;
    }
    ++changes;
}

//==============================================================================
PresetLibrary::Problem PresetLibrary::checkNewName (const juce::String& name) const
{
    if (const auto problem = presetFiles::nameProblem (name))
        return problem;
    // entries() leaves out a user file with a factory name, so a preset saved under one would not
    // be listed.
    if (isFactoryName (name))
        return "\"" + name + "\" is a factory preset's name.";
    return std::nullopt;
}

PresetLibrary::Problem PresetLibrary::write (const juce::File& file) const
{
    juce::MemoryBlock state;
    // A preset holds the parameters alone: unlike getStateInformation, this adds neither the other
    // set nor the current preset's name.
    processor.getParametersState (state);
    const auto bytes = presetFiles::vstPresetFromState (state);
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
        return "Cannot write " + file.getFullPathName() + ".";
    return std::nullopt;
}

PresetLibrary::Problem PresetLibrary::saveAs (const juce::String& name)
{
    if (const auto problem = checkNewName (name))
        return problem;
    const auto file = presetFiles::userFolder().getChildFile (name + extension);
    if (const auto problem = write (file))
        return problem;
    makeCurrent ({ name, nullptr, file });
    return std::nullopt;
}

PresetLibrary::Problem PresetLibrary::save()
{
    if (! currentIsUserPreset())
        return juce::String ("Only a preset of your own can be saved over; use Save As.");
    if (const auto problem = write (current.file))
        return problem;
    // The preset stays the same, but its values are now those just written, so isModified turns
    // false and the count goes up.
    makeCurrent (current);
    return std::nullopt;
}

PresetLibrary::Problem PresetLibrary::renameCurrent (const juce::String& newName)
{
    if (! currentIsUserPreset())
        return juce::String ("Only a preset of your own can be renamed.");
    if (newName == current.name)
        return std::nullopt;
    if (const auto problem = checkNewName (newName))
        return problem;
    const auto target = current.file.getSiblingFile (newName + extension);
    // A name that differs only in case is the same file on Windows: that rename is allowed.
    if (target.exists() && ! target.getFullPathName().equalsIgnoreCase (current.file.getFullPathName()))
        return "A preset named \"" + newName + "\" exists already.";
    if (! current.file.moveFileTo (target))
        return "Cannot rename " + current.file.getFullPathName() + ".";
    {
        const juce::ScopedLock locked (lock);
        // currentValues is left as it was: unsaved changes still show as modified after a rename.
        current.name = newName;
        current.file = target;
    }
    ++changes;
    return std::nullopt;
}

PresetLibrary::Problem PresetLibrary::deleteCurrent()
{
    if (! currentIsUserPreset())
        return juce::String ("Only a preset of your own can be deleted.");
    if (! current.file.deleteFile())
        return "Cannot delete " + current.file.getFullPathName() + ".";
    {
        const juce::ScopedLock locked (lock);
        // currentValues keeps its old contents, which isModified ignores while the name is empty.
        current = {};
    }
    ++changes;
    return std::nullopt;
}
