#include "ProcessorFixture.h"

#include <cstring>
#include <string>

namespace
{
struct AudioProcessorAccess : juce::AudioProcessor
{
    static std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    }
};

/** A block around bytes as they are, valid UTF-8 or not. */
juce::MemoryBlock rawBlock (const std::string& bytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (bytes.size()));
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    out.flush();
    return block;
}

juce::MemoryBlock blockWithXml (const juce::String& xml)
{
    return rawBlock (xml.toStdString());
}

struct State : ProcessorFixture
{
    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void load (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (dynamic_cast<juce::RangedAudioParameter*> (p)->convertFrom0to1 (p->getValue()));
        return values;
    }

    void setNonDefaults()
    {
        set (ParamIDs::depth, 73.0f);
        set (ParamIDs::attack, 10.3f);
        set (ParamIDs::release, 900.0f);
        set (ParamIDs::lowFocus, 200.0f);
        set (ParamIDs::highFocus, 9000.0f);
        set (ParamIDs::trim, -3.5f);
        set (ParamIDs::delta, 1.0f);
    }
};

TEST_F (State, SavedBlockIsMagicLengthOneLineXmlAndZero)
{
    setNonDefaults();
    const auto block = save();
    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");

    juce::uint32 length = 0;
    std::memcpy (&length, bytes + 4, 4);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String xml = juce::String::fromUTF8 (bytes + 8, static_cast<int> (length));
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS"));
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));

    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getNumChildElements(), static_cast<int> (numParameters));
    const auto* trim = parsed->getChildByAttribute ("id", "trim");
    ASSERT_NE (trim, nullptr);
    EXPECT_EQ (trim->getTagName(), "PARAM");
    EXPECT_FLOAT_EQ (static_cast<float> (trim->getDoubleAttribute ("value")), -3.5f);
}

TEST_F (State, AnotherInstanceLoadsTheSameValues)
{
    setNonDefaults();
    const auto block = save();
    const auto expected = allValues();

    OstrellVelmoProcessor other;
    other.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    for (size_t i = 0; i < numParameters; ++i)
        EXPECT_FLOAT_EQ (dynamic_cast<juce::RangedAudioParameter*> (other.getParameters()[(int) i])->convertFrom0to1 (other.getParameters()[(int) i]->getValue()),
                         expected[i])
            << i;
}

TEST_F (State, BrokenBlocksChangeNothing)
{
    setNonDefaults();
    const auto good = save();
    const auto before = allValues();

    const auto withBytes = [&] (const std::function<void (juce::MemoryBlock&)>& change) {
        auto b = blockWithXml ("<PARAMETERS><PARAM id=\"depth\" value=\"5\"/></PARAMETERS>");
        change (b);
        return b;
    };
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "8 bytes", juce::MemoryBlock (good.getData(), 8) },
        { "empty", juce::MemoryBlock() },
        { "wrong magic", withBytes ([] (auto& b) { static_cast<char*> (b.getData())[0] = 'X'; }) },
        { "length 0", withBytes ([] (auto& b) { std::memset (static_cast<char*> (b.getData()) + 4, 0, 4); }) },
        { "length with top bit", withBytes ([] (auto& b) { static_cast<unsigned char*> (b.getData())[7] = 0x80; }) },
        { "truncated xml", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "not xml", blockWithXml ("depth=5") },
        { "a processing instruction inside", blockWithXml ("<PARAMETERS><PARAM id=\"depth\" value=\"5\"/><?x y?></PARAMETERS>") },
        { "an attribute given twice", blockWithXml ("<PARAMETERS><PARAM id=\"lowFocus\" value=\"2\" value=\"40\"/></PARAMETERS>") },
        // Bytes that are not UTF-8 inside an attribute: JUCE's XML reader would read past the
        // end of its buffer (the fuzzer's find; ASan builds see it).
        { "invalid UTF-8", rawBlock (std::string ("<PARAMETERS><PARAM id=\"d") + std::string (120, '\xff')
                                     + "epth\"/><PARAM id=\"trim\" value=\"4\"/></PARAMETE\xffRS>") },
        // An overlong form ("\xc0\xbc" for '<') passes JUCE's UTF-8 check, then overflows the
        // buffer of a string copied from it (the fuzzer's find).
        { "overlong UTF-8", rawBlock ("\f<PARAMETERS>\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc"
                                      "</PARAMETERS>") },
    };
    for (const auto& [name, block] : cases)
    {
        load (block);
        EXPECT_EQ (allValues(), before) << name;
    }
}

TEST_F (State, ChildrenWithoutValueTakeTheDefaultAndMissingChildrenKeepTheirs)
{
    set (ParamIDs::trim, -6.0f);
    set (ParamIDs::depth, 20.0f);
    load (blockWithXml ("<PARAMETERS><PARAM id=\"depth\"/><PARAM id=\"mix\" value=\"40\"/></PARAMETERS>"));
    EXPECT_EQ (get (ParamIDs::depth), 50.0f) << "named without value: default";
    EXPECT_EQ (get (ParamIDs::mix), 40.0f);
    EXPECT_EQ (get (ParamIDs::trim), -6.0f) << "not named: keeps its value";

    // ... and the next save still carries every value, the kept one included.
    const auto xml = AudioProcessorAccess::xmlOf (save());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (numParameters));
    ASSERT_NE (xml->getChildByAttribute ("id", "trim"), nullptr);
    EXPECT_TRUE (xml->getChildByAttribute ("id", "trim")->hasAttribute ("value"));
    EXPECT_FLOAT_EQ (static_cast<float> (xml->getChildByAttribute ("id", "trim")->getDoubleAttribute ("value")), -6.0f);
}

TEST_F (State, AnyRootNameLoadsAndIsSavedBack)
{
    load (blockWithXml ("<Preset extra=\"1\"><Knob id=\"depth\" value=\"12\"/><Note text=\"hi\"/></Preset>"));
    EXPECT_EQ (get (ParamIDs::depth), 12.0f);
    const auto xml = AudioProcessorAccess::xmlOf (save());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Preset");
    EXPECT_NE (xml->getChildByName ("Note"), nullptr) << "unknown children are kept";
}

TEST_F (State, TextBetweenElementsIsIgnored)
{
    load (blockWithXml ("<PARAMETERS>note<PARAM id=\"depth\" value=\"12\">x</PARAM>"
                        "<PARAM id=\"mix\" value=\"40\"/>tail</PARAMETERS>"));
    EXPECT_EQ (get (ParamIDs::depth), 12.0f);
    EXPECT_EQ (get (ParamIDs::mix), 40.0f);
    const auto xml = AudioProcessorAccess::xmlOf (save());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (numParameters)) << "no text children are saved back";
}

TEST_F (State, NonFiniteValuesCountAsMissing)
{
    set (ParamIDs::depth, 20.0f);
    load (blockWithXml ("<PARAMETERS><PARAM id=\"depth\" value=\"nan\"/><PARAM id=\"mix\" value=\"inf\"/>"
                        "<PARAM id=\"trim\" value=\"-1e999\"/></PARAMETERS>"));
    const auto s = processor.readSettings();
    EXPECT_EQ (s.depth, 50.0f);
    EXPECT_EQ (s.mix, 100.0f);
    EXPECT_EQ (s.trimDb, 0.0f);
}
} // namespace

TEST_F (State, AHundredThousandAttributesAreRefusedOnOneElementOrSpreadOverMany)
{
    // Far more than any state this plug-in writes, each name new to the process; refusing them
    // must not stall the loading thread. Spread over many elements, no element looks odd alone.
    for (const int perElement : { 100000, 50 })
    {
        SCOPED_TRACE (perElement);
        setNonDefaults();
        const auto before = allValues();
        std::string xml = "<PARAMETERS>";
        for (int element = 0, name = 0; element < 100000 / perElement; ++element)
        {
            xml += "<PARAM id=\"depth\" value=\"5\"";
            for (int i = 0; i < perElement; ++i, ++name)
                xml += " n" + std::to_string (perElement) + "_" + std::to_string (name) + "=\"1\"";
            xml += "/>";
        }
        xml += "</PARAMETERS>";
        load (rawBlock (xml));
        EXPECT_EQ (allValues(), before);
    }
}

TEST_F (State, XmlNestedDeeperThanAStateIsRefusedHoweverItIsWritten)
{
    // The framework's reader recurses once per level: tens of thousands of levels stall it and
    // then overflow the stack (ASan builds from about ten thousand). Each way of writing them
    // must be refused before it reads, the hidden ones included.
    const auto repeat = [] (const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    constexpr int deep = 30000;
    const std::string param = "<PARAM id=\"depth\" value=\"5\"/>";
    const std::pair<const char*, std::string> refused[] = {
        { "nested and closed", "<PARAMETERS>" + param + repeat ("<a>", deep) + repeat ("</a>", deep) + "</PARAMETERS>" },
        { "never closed", "<PARAMETERS>" + param + repeat ("<a x='1'>", deep) },
        { "inside an entity's name, which the reader parses", "<PARAMETERS>" + param + "&" + repeat ("<a>", deep) + ";</PARAMETERS>" },
        { "after closes inside a comment", "<PARAMETERS>" + param + "<!--" + repeat ("</a>", deep) + "-->" + repeat ("<a>", deep) },
        { "after closes inside CDATA", "<PARAMETERS>" + param + "<![CDATA[" + repeat ("</a>", deep) + "]]>" + repeat ("<a>", deep) },
        { "inside a value after a name the reader stops at", "<PARAMETERS>" + param + "<a\xe2\x82\xac b=\"" + repeat ("<a>", deep) + "\"/>" },
        { "after closes inside an entity that runs past its quote", "<PARAMETERS>" + param + "<a b=\"&x\">" + repeat ("</a>", deep) + ";\">" + repeat ("<a>", deep) },
        { "in a DTD's entity", "<!DOCTYPE p [<!ENTITY e \"" + repeat ("<a>", deep) + "\">]><PARAMETERS>" + param + "&e;</PARAMETERS>" },
        { "as overlong UTF-8 brackets", "<PARAMETERS>" + param + repeat ("\xc0\xbc" "a>", deep) + "</PARAMETERS>" },
        { "seventeen levels", "<PARAMETERS>" + param + repeat ("<a>", 15) + "<a/>" + repeat ("</a>", 15) + "</PARAMETERS>" },
    };
    for (const auto& [name, xml] : refused)
    {
        setNonDefaults();
        const auto before = allValues();
        load (rawBlock (xml));
        EXPECT_EQ (allValues(), before) << name;
    }

    // What a hand-written state may hold within the bound still loads.
    const std::pair<const char*, std::string> taken[] = {
        { "sixteen levels", "<PARAMETERS>" + param + repeat ("<a>", 14) + "<a/>" + repeat ("</a>", 14) + "</PARAMETERS>" },
        { "a declaration, comments, CDATA and references",
          "<?xml version=\"1.0\"?><!-- <a><a> --><PARAMETERS><!-- </PARAMETERS> -->" + param
              + "<![CDATA[</PARAMETERS>]]><Note text=\"&lt;&amp;&#233;&#xE9;&quot;&apos;&GT;\" other='a\"b'/></PARAMETERS>" },
    };
    for (const auto& [name, xml] : taken)
    {
        setNonDefaults();
        load (rawBlock (xml));
        EXPECT_EQ (get (ParamIDs::depth), 5.0f) << name;
    }
}

TEST_F (State, AValueThatIsNoNumberIsSavedAsTheNumberTheParameterHolds)
{
    // The parameter reads each of these as a number (0, or 12 for "12abc"); the saved state
    // must say that number, or no reader of it takes the state.
    for (const char* text : { "abc", "", "0x10", "12abc", " 7" })
    {
        setNonDefaults();
        load (blockWithXml (juce::String ("<PARAMETERS><PARAM id=\"depth\" value=\"") + text
                            + "\"/><PARAM id=\"depth\" value=\"30\"/></PARAMETERS>"));
        const auto held = get (ParamIDs::depth);
        const auto xml = AudioProcessorAccess::xmlOf (save());
        ASSERT_NE (xml, nullptr);
        for (const auto* child : xml->getChildIterator())
        {
            if (child->getStringAttribute ("id") != "depth")
                continue;
            const auto saved = child->getStringAttribute ("value");
            EXPECT_TRUE (saved.isNotEmpty() && saved.containsOnly ("0123456789.-")) << text << " saved as " << saved;
            EXPECT_EQ (saved.getFloatValue(), held) << text;
        }
    }
}
