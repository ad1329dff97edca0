#include "OstrellVelmoProcessor.h"
#include "SavedNumber.h"
#include "XmlNesting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace
{
/**
    A parameter that a loaded state does not name keeps its current value. Left alone, the
    framework would add an empty child for it and reset it to its default, so such a child
    is added here, carrying the current value.
*/
void addChildrenForUnnamedParameters (juce::ValueTree& state, const juce::AudioProcessor& processor)
{
    static const juce::Identifier idKey ("id"), valueKey ("value"), childType ("PARAM");
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || state.getChildWithProperty (idKey, ranged->paramID).isValid())
            continue;
        juce::ValueTree child (childType);
        child.setProperty (idKey, ranged->paramID, nullptr);
        child.setProperty (valueKey, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        state.appendChild (child, nullptr);
    }
}

/**
    A "value" that is not a finite number ("nan", "inf", 1e999) would reach the engine as a
    non-finite setting and silence the output; such a value counts as missing (the default).
*/
void dropNonFiniteValues (juce::ValueTree& state)
{
    static const juce::Identifier valueKey ("value");
    for (auto child : state)
        if (child.hasProperty (valueKey) && ! std::isfinite (static_cast<float> (child.getProperty (valueKey))))
            child.removeProperty (valueKey, nullptr);
}
/** A state this plug-in writes has at most two attributes on an element (a parameter's id and
    value). Far more than that is no state of ours, and bounding it keeps the checks here and the
    framework's tree building (each linear per attribute) linear in the size of the block. */
constexpr int maxAttributesPerElement = 64;
/** A state holds a few dozen attributes in all; a block of thousands is no state of ours. */
constexpr std::ptrdiff_t maxAttributesPerState = 4096;

/**
    XML in which an element names an attribute twice is not well-formed; the framework's lenient
    reader keeps both, and the parameter and the saved tree would then disagree on which one
    holds. Such a block counts as unreadable, and so does one with an element of more attributes
    than any state has.
*/
bool hasRepeatedOrTooManyAttributes (const juce::XmlElement& element)
{
    const int count = element.getNumAttributes();
    if (count > maxAttributesPerElement)
        return true;
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
    {
        if (names.contains (element.getAttributeName (i)))
            return true;
        names.add (element.getAttributeName (i));
    }
    for (const auto* child : element.getChildIterator())
        if (hasRepeatedOrTooManyAttributes (*child))
            return true;
    return false;
}
} // namespace

namespace
{
/**
    The framework writes a parameter's value into the tree only when the number the tree's text
    reads as differs from it: a loaded "abc", "" or "0x10" reads as 0, and with the parameter at
    0 that text would be saved back, which no reader takes as a number. Every child that names a
    parameter (a second one for the same parameter included) gets the value the parameter holds.
*/
void writeHeldValues (juce::ValueTree& state, const juce::AudioProcessor& processor)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");
    for (auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            for (auto child : state)
                if (child.getProperty (idKey).toString() == ranged->paramID)
                    child.setProperty (valueKey, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
}
} // namespace

namespace
{
/**
    The set of settings that is not active, inside the parameters' tree. Its element has no "id",
    so the framework's loader (which matches each direct child by its "id") passes over it: a
    build without sets loads the active set alone. "active" says which letter the parameters are.
*/
const juce::Identifier otherSetType ("OTHER_SET"), activeKey ("active");

/** The preset the window loaded or saved last, by name; like the other set, an element without
    "id", written only when there is one. */
const juce::Identifier presetType ("PRESET"), nameKey ("name");

void addOtherSet (juce::ValueTree& state, const WindowEdits::Sets& sets, const WindowEdits::Values& active,
                  const juce::AudioProcessor& processor)
{
    juce::ValueTree other (otherSetType);
    other.setProperty (activeKey, sets.active == 0 ? "A" : "B", nullptr);
    const auto& parameters = processor.getParameters();
    const auto values = sets.other.value_or (active);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->paramID, nullptr);
        child.setProperty ("value", ranged->convertFrom0to1 (values[i]), nullptr);
        other.appendChild (child, nullptr);
    }
    state.appendChild (other, nullptr);
}

/** The sets a loaded state gives: without an other set (a state from before sets), B is A. A
    value that is missing or no finite number in the other set takes the active set's. */
WindowEdits::Sets readOtherSet (const juce::ValueTree& other, const juce::AudioProcessor& processor, const WindowEdits::Values& active)
{
    if (! other.isValid())
        return {};
    WindowEdits::Sets sets { other.getProperty (activeKey).toString() == "B" ? 1 : 0, active };
    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < active.size(); ++i)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        if (const auto value = savedNumber (other.getChildWithProperty ("id", ranged->paramID).getProperty ("value").toString()))
            (*sets.other)[i] = ranged->convertTo0to1 (*value);
    }
    return sets;
}
} // namespace

void OstrellVelmoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterTree.copyState();
    writeHeldValues (state, *this);
    // With A active and B the same, the state is the parameters alone, as before there were sets.
    if (! windowEdits.setsAreNeutral())
        addOtherSet (state, windowEdits.sets(), windowEdits.currentValues(), *this);
    if (const auto name = presets.currentName(); name.isNotEmpty())
        state.appendChild (juce::ValueTree (presetType, { { nameKey, name } }), nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OstrellVelmoProcessor::getParametersState (juce::MemoryBlock& destData)
{
    auto state = parameterTree.copyState();
    writeHeldValues (state, *this);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
/** A state has elements and attributes only. Text between elements has no place in a value
    tree (JUCE drops it there, and asserts): it is taken out first. */
void removeTextContent (juce::XmlElement& xml)
{
    xml.deleteAllTextElements();
    for (auto* child : xml.getChildIterator())
        removeTextContent (*child);
}

/** The framework's reading of a state block, refusing what its XML reader mishandles. */
std::unique_ptr<juce::XmlElement> parseGuarded (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto textBytes = juce::jmin (sizeInBytes - 8, length);

    // It runs past the end of its buffer on text that is not valid UTF-8 (a stray 0xff
    // announces bytes that are not there), and its strings overflow theirs on an overlong form.
    if (length > 0
        && (! juce::CharPointer_UTF8::isValidString (bytes + 8, textBytes)
            || hasOverlongUtf8 (bytes + 8, static_cast<std::size_t> (juce::jmax (0, textBytes)))))
        return {};

    // It loops for ever on a processing instruction ("<?") inside an element; the only one a
    // state has is the XML declaration at its start.
    if (length > 0)
    {
        const auto text = juce::String::fromUTF8 (bytes + 8, textBytes).trimStart();
        const auto afterDeclaration = text.startsWith ("<?") ? 2 : 0;
        if (text.indexOf (afterDeclaration, "<?") >= 0)
            return {};
    }

    // Its reader files every attribute name in one sorted table shared by the whole process,
    // under a lock, moving the table's tail for each new name: a block of many thousand distinct
    // names takes seconds (growing as the square of their number) before any check below could
    // refuse it. Each attribute has an "=", so counting them first bounds that work.
    if (std::count (bytes + 8, bytes + 8 + juce::jmax (0, textBytes), '=') > maxAttributesPerState)
        return {};

    // It recurses once per level of nesting (as do the walks over the tree below): text nested
    // some ten thousand deep stalls it, then overflows the stack.
    if (! xmlNestsWithin (bytes + 8, static_cast<std::size_t> (juce::jmax (0, textBytes)), maxStateXmlDepth))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml != nullptr && hasRepeatedOrTooManyAttributes (*xml))
        return {};
    if (xml != nullptr)
        removeTextContent (*xml);
    return xml;
}
} // namespace

std::unique_ptr<juce::XmlElement> OstrellVelmoProcessor::readStateXml (const void* data, int sizeInBytes)
{
    auto xml = parseGuarded (data, sizeInBytes);
    if (xml == nullptr)
        return {};

    // A state is only taken if the tree it becomes can be saved and read back as the same tree;
    // otherwise the next save would write what no later load can read (names of odd bytes, say).
    const auto tree = juce::ValueTree::fromXml (*xml);
    const auto written = tree.createXml();
    if (written == nullptr)
        return {};
    juce::MemoryBlock saved;
    copyXmlToBinary (*written, saved);
    const auto reread = parseGuarded (saved.getData(), static_cast<int> (saved.getSize()));
    if (reread == nullptr || ! juce::ValueTree::fromXml (*reread).isEquivalentTo (tree))
        return {};
    return xml;
}

void OstrellVelmoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (state);
    addChildrenForUnnamedParameters (state, *this);
    // The other set and the preset's name are the window's to keep; left in the parameters' tree
    // they would be saved twice.
    const auto otherSet = state.getChildWithName (otherSetType);
    const auto preset = state.getChildWithName (presetType);
    state.removeChild (otherSet, nullptr);
    state.removeChild (preset, nullptr);
    parameterTree.replaceState (state);
    windowEdits.restoreSets (readOtherSet (otherSet, *this, windowEdits.currentValues()));
    presets.restoreCurrent (preset.getProperty (nameKey).toString());
}
