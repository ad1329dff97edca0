// The saved state as a VST3 host holds it: the plug-in's component state, carried inside the
// host's own block ("VST3PluginState" with the component's bytes in base64).
#include "HostedPlugin.h"

namespace
{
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

void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary (state, hostBlock);
    plugin.setStateInformation (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
}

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
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (lengthField));
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST_F (HostedPlugin, SavedStateIsMagicLengthAndOneLineXml)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->getParameters()[parameterIndex::depth]->setValueNotifyingHost (0.7f);
    const auto state = componentState (*plugin);
    ASSERT_GT (state.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    std::uint32_t length = 0;
    std::memcpy (&length, bytes + 4, 4);
    ASSERT_LE (8 + length + 1, state.getSize());
    const auto xml = juce::String::fromUTF8 (bytes + 8, static_cast<int> (length));
    EXPECT_EQ (bytes[8 + length], 0) << "the XML is followed by a zero byte";
    EXPECT_FALSE (xml.containsChar ('\n')) << xml;
    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "PARAMETERS");
    EXPECT_EQ (parsed->getNumChildElements(), static_cast<int> (numParameters));
    EXPECT_EQ (parsed->getChildElement (0)->getTagName(), "PARAM");
    EXPECT_EQ (parsed->getChildByAttribute ("id", "depth")->getDoubleAttribute ("value"), 70.0);
}

TEST_F (HostedPlugin, BrokenStateBlocksChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    for (int i = 0; i < static_cast<int> (numParameters); ++i)
        plugin->getParameters()[i]->setValueNotifyingHost (i % 2 == 0 ? 0.8f : 0.2f);
    const auto before = shownValues (*plugin);

    const juce::String xml ("<PARAMETERS><PARAM id=\"depth\" value=\"5\"/><PARAM id=\"trim\" value=\"-20\"/></PARAMETERS>");
    const auto good = block (xml, static_cast<std::uint32_t> (xml.getNumBytesAsUTF8()));
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[2] = '1';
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
    depth->setValueNotifyingHost (0.9f);
    trim->setValueNotifyingHost (0.1f);

    const juce::String xml ("<SOMETHING><PARAM id=\"depth\"/><PARAM id=\"sharpness\" value=\"25\"/></SOMETHING>");
    setComponentState (*plugin, block (xml, static_cast<std::uint32_t> (xml.getNumBytesAsUTF8())));

    EXPECT_EQ (depth->getText (depth->getValue(), 64), depth->getText (depth->getDefaultValue(), 64)) << "no value: its default";
    EXPECT_EQ (plugin->getParameters()[parameterIndex::sharpness]->getText (plugin->getParameters()[parameterIndex::sharpness]->getValue(), 64).getFloatValue(), 25.0f);
    EXPECT_NEAR (trim->getValue(), 0.1f, 1e-4f) << "a parameter the state does not name keeps its value";

    const auto saved = componentState (*plugin);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (savedXml->getTagName(), "SOMETHING");
}
