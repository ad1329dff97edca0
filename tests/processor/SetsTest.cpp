// The two sets of settings (A and B) in the saved state, and through the engine: a swap is the
// same change to the audio as the host making it, both sets come back with a session, a state
// from before there were sets loads with B the same as A, and a loader that knows nothing of
// sets (the framework's, as earlier builds ran it) takes the active set alone.
#include "BuildPaths.h"
#include "ProcessorFixture.h"

#include <cmath>
#include <functional>

namespace
{
struct Sets : ProcessorFixture
{
    void setA()
    {
        set (ParamIDs::depth, 80.0f);
        set (ParamIDs::release, 900.0f);
        set (ParamIDs::trim, -3.5f);
    }

    /** A with the settings above, then B made from it with other values: B is active. */
    void makeSetsDiffer()
    {
        setA();
        processor.windowEdits.swapSets();
        set (ParamIDs::depth, 20.0f);
        set (ParamIDs::mix, 40.0f);
        set (ParamIDs::delta, 1.0f);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
};

/** A second instance, as a host reopening a session makes one. */
struct Reopened : HostedProcessor
{
    explicit Reopened (const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }
};

/** The loading code of a build without sets: its checks, then the framework's own loader. */
struct LoaderWithoutSets final : juce::AudioProcessor
{
    LoaderWithoutSets() : tree (*this, nullptr, "PARAMETERS", OstrellVelmoProcessor::createParameterLayout()) {}

    void load (const juce::MemoryBlock& block)
    {
        const auto xml = OstrellVelmoProcessor::readStateXml (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (xml, nullptr);
        tree.replaceState (juce::ValueTree::fromXml (*xml));
    }

    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

std::vector<float> valuesOf (OstrellVelmoProcessor& processor)
{
    std::vector<float> values;
    for (const auto& parameter : parameterTable)
        values.push_back (processor.parameterTree.getRawParameterValue (parameter.id)->load());
    return values;
}

/** A noise burst through the processor in 256-sample blocks; change(block) runs before each. */
std::vector<float> play (OstrellVelmoProcessor& processor, const std::function<void (int)>& change)
{
    juce::Random random (7);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int b = 0; b < 120; ++b)
    {
        change (b);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                block.setSample (ch, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
        processor.processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + 256);
        output.insert (output.end(), block.getReadPointer (1), block.getReadPointer (1) + 256);
    }
    return output;
}
} // namespace

TEST_F (Sets, ASwapIsTheSameChangeToTheAudioAsTheHostMakingIt)
{
    makeSetsDiffer();
    processor.windowEdits.swapSets(); // A active again, B kept
    const auto setA = valuesOf (processor);
    processor.windowEdits.swapSets();
    const auto setB = valuesOf (processor);
    processor.windowEdits.swapSets();
    ASSERT_NE (setA, setB);

    prepare (48000.0, 256);
    HostedProcessor host;
    host.prepare (48000.0, 256);
    for (size_t i = 0; i < numParameters; ++i)
        host.set (parameterTable[i].id, setA[i]);

    const auto swapped = play (processor, [this] (int b) {
        if (b == 60)
            processor.windowEdits.swapSets();
    });
    const auto automated = play (host.processor, [&] (int b) {
        if (b == 60)
            for (size_t i = 0; i < numParameters; ++i)
                host.set (parameterTable[i].id, setB[i]);
    });
    EXPECT_EQ (swapped, automated);
    EXPECT_EQ (valuesOf (processor), setB);
}

TEST_F (Sets, ASessionReopensWithBothSetsAndTheActiveOne)
{
    makeSetsDiffer();
    const auto setB = valuesOf (processor);
    const auto state = save();

    Reopened reopened (state);
    EXPECT_EQ (valuesOf (reopened.processor), setB);
    EXPECT_EQ (reopened.processor.windowEdits.activeSet(), 1);
    reopened.processor.windowEdits.swapSets();
    processor.windowEdits.swapSets();
    EXPECT_EQ (valuesOf (reopened.processor), valuesOf (processor));
    EXPECT_EQ (reopened.processor.windowEdits.activeSet(), 0);

    // Saved again, the same bytes: nothing of the sets is lost or added on the way.
    reopened.processor.windowEdits.swapSets();
    juce::MemoryBlock again;
    reopened.processor.getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST_F (Sets, UntilTheSetsDifferTheStateIsTheParametersAloneAndBFollowsA)
{
    setA();
    processor.windowEdits.copyActiveToOther(); // B is A already: nothing to keep
    const auto state = save();
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (numParameters));

    const auto before = valuesOf (processor);
    processor.windowEdits.swapSets();
    EXPECT_EQ (valuesOf (processor), before);
    EXPECT_EQ (processor.windowEdits.activeSet(), 1);
}

TEST_F (Sets, AStateFromBeforeSetsLoadsWithBTheSameAsA)
{
    // Today's states, as release 0.0.1 gave them to its host (its trailer after the block).
    const juce::File fixtures (buildPaths::savedStates);
    const auto states = fixtures.findChildFiles (juce::File::findFiles, false, "*.state");
    ASSERT_FALSE (states.isEmpty()) << fixtures.getFullPathName();
    for (const auto& file : states)
    {
        makeSetsDiffer(); // what was there before is no part of the loaded session
        juce::MemoryBlock state;
        ASSERT_TRUE (file.loadFileAsData (state));
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        const auto loaded = valuesOf (processor);
        EXPECT_EQ (processor.windowEdits.activeSet(), 0) << file.getFileName();
        EXPECT_FALSE (processor.windowEdits.canUndo()) << file.getFileName();

        processor.windowEdits.swapSets();
        EXPECT_EQ (valuesOf (processor), loaded) << file.getFileName() << ": B is not A";
        processor.windowEdits.swapSets();
    }
}

TEST_F (Sets, ALoaderWithoutSetsTakesTheActiveSetAlone)
{
    ASSERT_FALSE (processor.presets.load (processor.presets.entries().front()).has_value()); // its name is saved too
    makeSetsDiffer();
    const auto setB = valuesOf (processor);
    LoaderWithoutSets earlier;
    earlier.load (save());
    for (size_t i = 0; i < numParameters; ++i)
        EXPECT_EQ (earlier.tree.getRawParameterValue (parameterTable[i].id)->load(), setB[i]) << parameterTable[i].id;
}

TEST_F (Sets, BrokenValuesInTheOtherSetTakeTheActiveSetsAndTheRestLoads)
{
    makeSetsDiffer();
    auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (save().getData()) + 8));
    ASSERT_NE (xml, nullptr);
    auto* other = xml->getChildByName ("OTHER_SET");
    ASSERT_NE (other, nullptr);
    other->getChildByAttribute ("id", "depth")->setAttribute ("value", "nan");
    other->getChildByAttribute ("id", "release")->setAttribute ("value", "abc");
    other->getChildByAttribute ("id", "mix")->setAttribute ("value", "1e999");
    other->removeChildElement (other->getChildByAttribute ("id", "trim"), true);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    Reopened reopened (state);
    const auto active = valuesOf (reopened.processor);
    reopened.processor.windowEdits.swapSets();
    const auto loadedA = valuesOf (reopened.processor);
    for (const auto index : { parameterIndex::depth, parameterIndex::release, parameterIndex::mix, parameterIndex::trim })
        EXPECT_EQ (loadedA[index], active[index]) << parameterTable[index].id;
    EXPECT_EQ (reopened.get (ParamIDs::sharpness), 50.0f);
    for (const auto value : loadedA)
        EXPECT_TRUE (std::isfinite (value));
}

namespace
{
/** What the host hears of parameter changes, in order: "begin depth", "set depth", "end depth". */
struct HostEar final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        heard.push_back ("set " + p->getParameters()[index]->getName (64));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        heard.push_back ("begin " + p->getParameters()[index]->getName (64));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        heard.push_back ("end " + p->getParameters()[index]->getName (64));
    }
    std::vector<juce::String> heard;
};
} // namespace

TEST_F (Sets, APresetASwapAndAnUndoReachTheHostAsChangesEachWithinItsGesture)
{
    makeSetsDiffer(); // B active, and A differing from it
    HostEar ear;
    processor.addListener (&ear);
    const auto expectGestures = [&ear] (const char* what) {
        ASSERT_FALSE (ear.heard.empty()) << what;
        ASSERT_EQ (ear.heard.size() % 3, 0u) << what;
        for (size_t i = 0; i < ear.heard.size(); i += 3)
        {
            const auto name = ear.heard[i].fromFirstOccurrenceOf (" ", false, false);
            EXPECT_EQ (ear.heard[i], "begin " + name) << what;
            EXPECT_EQ (ear.heard[i + 1], "set " + name) << what;
            EXPECT_EQ (ear.heard[i + 2], "end " + name) << what;
        }
        ear.heard.clear();
    };
    ASSERT_FALSE (processor.presets.load (processor.presets.entries().front()).has_value());
    expectGestures ("a preset");
    processor.windowEdits.swapSets();
    expectGestures ("a swap");
    processor.windowEdits.undo();
    expectGestures ("an undo");
    processor.windowEdits.redo();
    expectGestures ("a redo");
    processor.removeListener (&ear);
}
