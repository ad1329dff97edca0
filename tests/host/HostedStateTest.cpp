// The saved state as a VST3 host holds it: the plug-in's component state, carried inside the
// host's own block ("VST3PluginState" with the component's bytes in base64).
#include "HostedPlugin.h"

namespace
{
// Asks the plug-in for its state the way a host does, then unpacks the host's block: outer XML,
// IComponent child, base64 text. If the outer block does not parse or has no such child, the
// result is an empty block, so callers check the size or the parsed XML before going on.
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostBlock;
    plugin.getStateInformation (hostBlock);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
    juce::MemoryBlock component;
    if (xml != nullptr)
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

// The way back from componentState: wraps the bytes as they are, broken or not, in a well-formed
// host block. The outer layer therefore decodes normally, and what a test sees comes from how the
// component bytes themselves are read.
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary (state, hostBlock);
    plugin.setStateInformation (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
}

// Values as display text, at most 64 characters each, so two lists compare equal when a user would
// see the same settings. It covers the first numParameters entries, which the plug-in must have;
// bypass is read separately where a test needs it.
juce::StringArray shownValues (juce::AudioPluginInstance& plugin)
{
    juce::StringArray values;
    for (int i = 0; i < static_cast<int> (numParameters); ++i)
        values.add (plugin.getParameters()[i]->getText (plugin.getParameters()[i]->getValue(), 64));
    return values;
}

/** "VC2!", a length field, the XML and a zero byte: the shape of the block the plug-in writes. */
juce::MemoryBlock block (const juce::String& xml, std::uint32_t lengthField)
{
    // The length field is independent of the text, so a test can state a wrong one. With n bytes
    // of XML the block has 4 + 4 + n + 1 bytes, and the cast to int keeps the bit pattern, top bit
    // included.
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (lengthField));
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A file of the crafted states' corpus (tests/fuzz/make_seeds.py writes it). */
juce::MemoryBlock corpusState (const char* name)
{
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. An unreadable file fails the test, which then carries on with whatever was
    // read.
    juce::MemoryBlock data;
    EXPECT_TRUE (juce::File (buildPaths::stateCorpus).getChildFile (name).loadFileAsData (data)) << name;
    return data;
}

/** The component state as the VST3 wrapper writes it: the plug-in's block, a zero int64, the
    wrapper's private data (a binary value tree), that data's size and an identifier. */
juce::MemoryBlock withPrivateData (const juce::MemoryBlock& state, const juce::MemoryBlock& privateData)
{
    // The size comes after the data and counts the private data alone, not the zero int64 before
    // it. Around n bytes of private data the wrapper part adds 8 + n + 8 + 15 bytes to the state.
    juce::MemoryOutputStream out;
    out << state;
    out.writeInt64 (0);
    out << privateData;
    out.writeInt64 (static_cast<juce::int64> (privateData.getSize()));
    out.write ("JUCEPrivateData", 15);
    return out.getMemoryBlock();
}

/** Private data of value trees each holding the next, `levels` deep. */
juce::MemoryBlock nestedTrees (int levels)
{
    // Each tree is its type name, a property count and a child count, with the children following
    // directly, so nesting needs no closing bytes. Three levels give JUCEPrivateData 0 1, then a 0
    // 1, then a 0 0. The loop keeps the test itself from recursing.
    juce::MemoryOutputStream out;
    for (int level = 0; level < levels; ++level)
    {
        out.writeString (level == 0 ? "JUCEPrivateData" : "a");
        out.writeCompressedInt (0);
        out.writeCompressedInt (level + 1 < levels ? 1 : 0);
    }
    return out.getMemoryBlock();
}

/** Private data whose "Bypass" holds arrays each holding the next, `levels` deep, every size
    as written. */
juce::MemoryBlock nestedArrays (int levels)
{
    // Bytes that writeCompressedInt uses for a number that is not negative: one byte for the
    // count, then as many as the value needs. 0 takes 1, 255 takes 2 and 256 takes 3.
    const auto compressedSize = [] (int n) { return n == 0 ? 1 : n < 0x100 ? 2 : n < 0x10000 ? 3 : n < 0x1000000 ? 4 : 5; };
    std::vector<int> sizes (static_cast<size_t> (levels) + 1); // bytes of each level's value, innermost last
    sizes.back() = 2;                                           // true: its size (1) and its marker
    // Works from the inside out, because an array's size includes the element it holds, while the
    // bytes are written from the outside in. Hence the table, filled before anything is written.
    for (auto level = levels; --level >= 0;)
    {
        const auto body = 1 + 2 + sizes[static_cast<size_t> (level) + 1]; // marker, count 1, the element
        // The prefix grows with the body. A body of 255 bytes makes a value of 2 + 255 = 257; the
        // array around it has a body of 3 + 257 = 260 and makes 3 + 260 = 263.
        sizes[static_cast<size_t> (level)] = compressedSize (body) + body;
    }
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    for (int level = 0; level < levels; ++level)
    {
        // The same sum as the body above: the size prefix does not count itself.
        out.writeCompressedInt (1 + 2 + sizes[static_cast<size_t> (level) + 1]);
        out.writeByte (7); // an array
        out.writeCompressedInt (1);
    }
    out.writeCompressedInt (1);
    out.writeByte (2); // true
    // The root's child count, which ends the tree. The arrays need no end marks, since their sizes
    // and counts close them.
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

std::string repeated (const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Puts the first twelve parameters at 0.8 and 0.2 in turn, so that a value found after a load
// cannot be left over from an earlier case. The plug-in must have at least twelve.
void moveAwayFromDefaults (juce::AudioPluginInstance& plugin)
{
    for (int i = 0; i < 12; ++i)
        plugin.getParameters()[i]->setValueNotifyingHost (i % 2 == 0 ? 0.8f : 0.2f);
}
} // namespace

// Reads the component state byte by byte instead of through getXmlFromBinary, so a change of the
// saved format shows here even if saving and loading still agree with each other.
TEST_F (HostedPlugin, SavedStateIsMagicLengthAndOneLineXml)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->getParameters()[parameterIndex::depth]->setValueNotifyingHost (0.7f);
    const auto state = componentState (*plugin);
    // Nine bytes are the magic, the length and the closing zero with no XML at all, so a usable
    // state must be longer.
    ASSERT_GT (state.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    std::uint32_t length = 0;
    std::memcpy (&length, bytes + 4, 4);
    // At most, not equal: the wrapper may append its own private data after the plug-in's block.
    ASSERT_LE (8 + length + 1, state.getSize());
    const auto xml = juce::String::fromUTF8 (bytes + 8, static_cast<int> (length));
    EXPECT_EQ (bytes[8 + length], 0) << "the XML is followed by a zero byte";
    EXPECT_FALSE (xml.containsChar ('\n')) << xml;
    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "PARAMETERS");
    EXPECT_EQ (parsed->getNumChildElements(), static_cast<int> (numParameters));
    EXPECT_EQ (parsed->getChildElement (0)->getTagName(), "PARAM");
    // The XML holds the parameter's own unit, not the normalised value: 0.7 is saved as 70,
    // compared without a tolerance.
    EXPECT_EQ (parsed->getChildByAttribute ("id", "depth")->getDoubleAttribute ("value"), 70.0);
}

TEST_F (HostedPlugin, BrokenStateBlocksChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    for (int i = 0; i < static_cast<int> (numParameters); ++i)
        plugin->getParameters()[i]->setValueNotifyingHost (i % 2 == 0 ? 0.8f : 0.2f);
    // Taken once for all the broken blocks. None may change anything, so there is no reset between
    // them, and a case that did load would also fail the ones after it.
    const auto before = shownValues (*plugin);

    const juce::String xml ("<PARAMETERS><PARAM id=\"depth\" value=\"5\"/><PARAM id=\"trim\" value=\"-20\"/></PARAMETERS>");
    const auto good = block (xml, static_cast<std::uint32_t> (xml.getNumBytesAsUTF8()));
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[2] = '1';
    // The cut falls just after id="depth" and its space, inside the first PARAM tag. The length
    // field says 30 as well, so the header is consistent and the refusal has to come from parsing
    // the XML.
    const auto truncated = block (xml.substring (0, 30), 30);
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", block (xml, 0) },
        { "top bit set", block (xml, 0x80000000u | static_cast<std::uint32_t> (xml.getNumBytesAsUTF8())) },
        { "truncated XML", truncated },
    };
    for (const auto& [name, data] : cases)
    {
        setComponentState (*plugin, data);
        EXPECT_EQ (shownValues (*plugin), before) << name;
    }

    setComponentState (*plugin, good); // and a sound block does load
    EXPECT_NE (shownValues (*plugin), before);
}

TEST_F (HostedPlugin, StateWithoutValueTakesDefaultAndOtherRootLoadsAndIsSavedBack)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* depth = plugin->getParameters()[parameterIndex::depth];
    auto* trim = plugin->getParameters()[parameterIndex::trim];
    // Both start away from the values checked later, so a parameter reset to its default can be
    // told from one left alone.
    depth->setValueNotifyingHost (0.9f);
    trim->setValueNotifyingHost (0.1f);

    // One state with three cases: depth named without a value, sharpness with one, and trim not
    // named at all. The root's name differs from the usual PARAMETERS too.
    const juce::String xml ("<SOMETHING><PARAM id=\"depth\"/><PARAM id=\"sharpness\" value=\"25\"/></SOMETHING>");
    setComponentState (*plugin, block (xml, static_cast<std::uint32_t> (xml.getNumBytesAsUTF8())));

    EXPECT_EQ (depth->getText (depth->getValue(), 64), depth->getText (depth->getDefaultValue(), 64)) << "no value: its default";
    EXPECT_EQ (plugin->getParameters()[parameterIndex::sharpness]->getText (plugin->getParameters()[parameterIndex::sharpness]->getValue(), 64).getFloatValue(), 25.0f);
    EXPECT_NEAR (trim->getValue(), 0.1f, 1e-4f) << "a parameter the state does not name keeps its value";

    const auto saved = componentState (*plugin);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (savedXml, nullptr);
    // The root's name survives the round trip.
    EXPECT_EQ (savedXml->getTagName(), "SOMETHING");
}

TEST_F (HostedPlugin, HostileComponentStatesLoadTheirPluginBlockOrNothingAndNeverCrash)
{
    // Each would crash the host, stall it for seconds or reserve gigabytes, read as written.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto partial = corpusState ("partial"); // depth 12, mix 30
    // The tags are balanced and the length field given below is right, 12 + 150000 + 200000 + 13 =
    // 350025 bytes, so the depth of nesting is what has to be refused.
    const auto deepXml = "<PARAMETERS>" + repeated ("<a>", 50000) + repeated ("</a>", 50000) + "</PARAMETERS>";
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
        // True: the plug-in's block must still take effect and set depth to 12, whatever is wrong
        // with the data behind it. False: the shown values must stay as they were.
        bool loads;
    } cases[] = {
        { "private-data-beyond-block", corpusState ("private-data-beyond-block"), false },
        { "private-data-size-beyond-state", corpusState ("private-data-size-beyond-state"), true },
        { "private-data-size-leaves-no-zero", corpusState ("private-data-size-leaves-no-zero"), true },
        { "private-data-many-children", corpusState ("private-data-many-children"), true },
        { "private-data-many-properties", corpusState ("private-data-many-properties"), true },
        { "private-data-huge-binary", corpusState ("private-data-huge-binary"), true },
        { "private-data-huge-array", corpusState ("private-data-huge-array"), true },
        { "private data nested 200 000 deep", withPrivateData (partial, nestedTrees (200000)), true },
        { "private data's arrays nested 150 000 deep", withPrivateData (partial, nestedArrays (150000)), true },
        { "XML nested 50 000 deep", block (juce::String (deepXml), static_cast<std::uint32_t> (deepXml.size())), false },
        { "nested-past-bound", corpusState ("nested-past-bound"), false },
        { "nested-in-entity-name", corpusState ("nested-in-entity-name"), false },
        { "nested-in-doctype-entity", corpusState ("nested-in-doctype-entity"), false },
        { "nested-overlong-brackets", corpusState ("nested-overlong-brackets"), false },
    };
    auto* depth = plugin->getParameters()[0];
    for (const auto& c : cases)
    {
        // Done before each case, as several expect depth 12: without it, a state that loaded
        // nothing would pass on the value of the case before.
        moveAwayFromDefaults (*plugin);
        const auto before = shownValues (*plugin);
        setComponentState (*plugin, c.state);
        if (c.loads)
            EXPECT_EQ (depth->getText (depth->getValue(), 64).getFloatValue(), 12.0f) << c.name;
        else
            EXPECT_EQ (shownValues (*plugin), before) << c.name;
    }

    // The private data the wrapper writes still reaches its bypass.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Switched off first, so the 1 expected below can only come from the loaded state.
    bypass->setValueNotifyingHost (0.0f);
    setComponentState (*plugin, corpusState ("private-data-bypass"));
    EXPECT_EQ (bypass->getValue(), 1.0f);
}

TEST_F (HostedPlugin, AStateValueThatIsNoNumberIsSavedAsTheNumberTheParameterHolds)
{
    // The parameter takes "abc", "" and "0x10" as 0; saved back as written, no reader (velmo-render
    // among them) would take the state.
    auto plugin = load();
    auto reloaded = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (reloaded, nullptr);
    for (const char* name : { "value-not-a-number", "value-twice" })
    {
        moveAwayFromDefaults (*plugin);
        setComponentState (*plugin, corpusState (name));
        const auto saved = componentState (*plugin);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr) << name;
        for (const auto* child : xml->getChildIterator())
        {
            // A missing attribute reads as an empty string and fails the check, as do letters, so
            // "0x10" is caught by its x.
            const auto value = child->getStringAttribute ("value");
            EXPECT_TRUE (value.isNotEmpty() && value.containsOnly ("0123456789.-")) << name << ": " << child->toString();
        }
        // The second instance starts from other values, so agreement with the first has to come
        // from the saved bytes.
        moveAwayFromDefaults (*reloaded);
        setComponentState (*reloaded, saved);
        EXPECT_EQ (shownValues (*reloaded), shownValues (*plugin)) << name;
    }
}

TEST_F (HostedPlugin, EveryCraftedStateLeavesTheParametersInRangeAndSavesWhatReloadsAlike)
{
    auto plugin = load();
    auto reloaded = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (reloaded, nullptr);
    auto files = juce::File (buildPaths::stateCorpus).findChildFiles (juce::File::findFiles, false);
    // The file system gives no fixed order. As both plug-ins are reused for all files, sorting
    // makes a failure that depends on an earlier state repeatable.
    files.sort();
    // An empty or wrong folder would otherwise let the loop pass without testing anything.
    ASSERT_GT (files.size(), 20);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock state;
        ASSERT_TRUE (file.loadFileAsData (state));
        moveAwayFromDefaults (*plugin);
        setComponentState (*plugin, state);
        // Goes through all the plug-in's parameters, not just the first numParameters. Both
        // comparisons are false for NaN, so that fails as well.
        for (auto* parameter : plugin->getParameters())
            EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << parameter->getName (64);

        moveAwayFromDefaults (*reloaded);
        setComponentState (*reloaded, componentState (*plugin));
        EXPECT_EQ (shownValues (*reloaded), shownValues (*plugin));
        EXPECT_EQ (reloaded->getBypassParameter()->getValue(), plugin->getBypassParameter()->getValue());
    }
}
