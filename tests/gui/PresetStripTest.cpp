// The header's preset menu on a real processor, with the user's home in a temporary folder: a
// preset saved under a name of any letters comes back with every value, one step of the history;
// the arrows go round the factory presets and the user's; a file that cannot be read or holds a
// value a parameter would not take is refused with one line and nothing changed; names a file
// cannot hold on either system are refused; rename and delete act on the file.
#include "EditorFixture.h"
#include "settings/FactoryPresets.h"
#include "PresetFiles.h"

#include <array>

namespace
{
using Values = std::array<float, numParameters>;

// The constructor opens the editor, so a test body starts with a live window and processor. Tests
// act through the window's widgets or straight on the preset library, then call tick() before
// reading the strip, which takes up the new state there.
struct PresetStrip : EditorFixture
{
    PresetStrip() { openEditor(); }

    PresetLibrary& presets() { return processor.presets; }

    // Spelled out here rather than asked of the library, so the file checks would notice if
    // presets were written somewhere else.
    juce::File userFolder() const { return home.getFile().getChildFile (".vst3/presets/OstrelLabs/OstrelLabs Velmo"); }

    Values values()
    {
        // Plain parameter values, not the 0 to 1 form a host uses, in the order of parameterTable;
        // two snapshots can therefore be compared whole with ==.
        Values v {};
        for (size_t i = 0; i < numParameters; ++i)
            v[i] = processor.parameterTree.getRawParameterValue (parameterTable[i].id)->load();
        return v;
    }

    void drag (const juce::String& id, double value)
    {
        auto* slider = findWidget<juce::Slider> (*editor, id);
        // Sends the drag's start now and its end when it leaves scope, so the change below falls
        // inside one gesture, as with a mouse. The synchronous notification runs the slider's
        // listeners before setValue returns.
        const juce::Slider::ScopedDragNotification gesture (*slider);
        slider->setValue (value, juce::sendNotificationSync);
    }

    void click (juce::Button* button)
    {
        // triggerClick only posts the click. Without pumping the messages, the button's action
        // would not have run by the time tick() refreshes the window.
        button->triggerClick();
        pumpMessages();
        tick();
    }

    std::optional<PresetLibrary::Entry> entryNamed (const juce::String& name)
    {
        // Returns a copy of the first match, or nullopt. Callers that dereference the result
        // unchecked rely on the preset being listed.
        for (const auto& entry : presets().entries())
            if (entry.name == name)
                return entry;
        return std::nullopt;
    }

    /** A user preset file holding the state of a processor with these values. */
    void writeUserPreset (const juce::String& name, const juce::String& depthText)
    {
        // Takes the processor's present state and alters one attribute, so the depth text is the
        // only thing in the file that can be objected to. It is passed as text so that "abc" or
        // "nan" can be written too.
        juce::MemoryBlock state;
        processor.getParametersState (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        xml->getChildByAttribute ("id", "depth")->setAttribute ("value", depthText);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        const auto file = presetFiles::vstPresetFromState (edited);
        // A failed ASSERT here leaves this helper only, not the test that called it.
        ASSERT_TRUE (userFolder().createDirectory());
        ASSERT_TRUE (userFolder().getChildFile (name + ".vstpreset").replaceWithData (file.getData(), file.getSize()));
    }
};

const auto leadVocal = juce::String::fromUTF8 ("Lead vocal \xc3\xb1");
} // namespace

TEST_F (PresetStrip, APresetSavedUnderAnyLettersComesBackWithEveryValueInOneStep)
{
    auto w = widgets();
    drag (ParamIDs::depth, 85.0);
    drag (ParamIDs::release, 640.0);
    drag (ParamIDs::trim, -4.5);
    click (w.delta);
    // Taken after three drags and a switch, so the comparison after loading covers a button's
    // parameter as well as sliders.
    const auto saved = values();
    const auto spanishBefore = w.language->showsSpanish;

    // The library's actions return an empty optional on success and a message on failure, hence
    // the ASSERT_FALSE on has_value().
    ASSERT_FALSE (presets().saveAs (leadVocal).has_value());
    tick();
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal);

    // Written under exactly the bytes typed, where hosts look for this plug-in's presets.
    const auto file = userFolder().getChildFile (leadVocal + ".vstpreset");
    ASSERT_TRUE (file.existsAsFile());
    // Compares UTF-8 bytes: a name stored as a plain n followed by a combining tilde would look
    // the same but fail.
    EXPECT_EQ (file.getFileName().toStdString(), std::string ("Lead vocal \xc3\xb1.vstpreset"));

    // Two separate gestures move away from the preset. One undo after the load must restore both
    // at once, so a load recorded parameter by parameter would fail the last check.
    drag (ParamIDs::depth, 20.0);
    drag (ParamIDs::mix, 50.0);
    tick();
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal + " *");
    const auto changed = values();

    const auto entry = entryNamed (leadVocal);
    ASSERT_TRUE (entry.has_value());
    EXPECT_FALSE (presets().load (*entry).has_value());
    tick();
    EXPECT_EQ (values(), saved);
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal);
    EXPECT_EQ (w.language->showsSpanish, spanishBefore);
    EXPECT_FALSE (settingsFile().exists()) << "loading a preset wrote the window's settings";

    // The load is one step back.
    click (w.undo);
    EXPECT_EQ (values(), changed);
}

TEST_F (PresetStrip, TheArrowsGoRoundTheFactoryPresetsThenTheUsersOwn)
{
    auto w = widgets();
    // Saved in reverse alphabetical order, so the expected list below shows that the user's
    // presets are sorted by name, not by time of saving.
    ASSERT_FALSE (presets().saveAs ("Zz mine").has_value());
    ASSERT_FALSE (presets().saveAs ("Aa mine").has_value());
    const auto& factory = factoryPresets();
    const auto names = [&] {
        juce::StringArray list;
        for (const auto& preset : factory)
            list.add (preset.name);
        list.add ("Aa mine");
        list.add ("Zz mine");
        return list;
    }();
    click (w.nextPreset); // from "Aa mine", the last saved
    EXPECT_EQ (w.presetMenu->shownText(), "Zz mine");
    // The strip stands on "Zz mine", the end of the list, so the first click must wrap round to
    // names[0]. After names.size() clicks it is on "Zz mine" again, which is why one step back
    // gives "Aa mine".
    for (int i = 0; i < names.size(); ++i)
    {
        click (w.nextPreset);
        EXPECT_EQ (w.presetMenu->shownText(), names[i]);
    }
    click (w.previousPreset);
    EXPECT_EQ (w.presetMenu->shownText(), "Aa mine");
    // A factory preset's values, exactly.
    click (w.nextPreset);
    click (w.nextPreset);
    // The local name hides the member function, hence this->values() below.
    const auto values = rawValuesOf (factory.front().settings);
    for (size_t i = 0; i < numParameters; ++i)
        EXPECT_FLOAT_EQ (this->values()[i], values[i]) << parameterTable[i].id;
}

TEST_F (PresetStrip, AFileThatCannotBeReadOrHoldsAValueNoParameterTakesIsRefusedAndNothingChanges)
{
    auto w = widgets();
    drag (ParamIDs::depth, 33.0);
    const auto before = values();
    ASSERT_TRUE (userFolder().createDirectory());
    // Each entry's function writes its file when its turn comes. "Garbage" begins with the real
    // format's four opening letters, so checking those alone would not refuse it. "Cut" is first
    // written whole with an acceptable depth, then halved, so only the missing bytes can be the
    // reason. 250 is over depth's maximum of 100.
    const std::pair<const char*, std::function<void()>> damaged[] = {
        { "Garbage", [&] { userFolder().getChildFile ("Garbage.vstpreset").replaceWithText ("VST3 and then nothing useful"); } },
        { "Cut", [&] {
             writeUserPreset ("Cut", "10");
             juce::MemoryBlock bytes;
             userFolder().getChildFile ("Cut.vstpreset").loadFileAsData (bytes);
             userFolder().getChildFile ("Cut.vstpreset").replaceWithData (bytes.getData(), bytes.getSize() / 2);
         } },
        { "Too deep", [&] { writeUserPreset ("Too deep", "250"); } },
        { "Not a number", [&] { writeUserPreset ("Not a number", "abc"); } },
        { "Not finite", [&] { writeUserPreset ("Not finite", "nan"); } },
    };
    for (const auto& [name, make] : damaged)
    {
        make();
        // A damaged file must still be listed; it is refused on loading, not hidden.
        const auto entry = entryNamed (name);
        ASSERT_TRUE (entry.has_value()) << name;
        const auto problem = presets().load (*entry);
        ASSERT_TRUE (problem.has_value()) << name;
        EXPECT_TRUE (problem->startsWith (juce::String ("Preset \"") + name + "\"")) << *problem;
        EXPECT_FALSE (problem->containsAnyOf ("\r\n")) << *problem;
        EXPECT_EQ (values(), before) << name;
        // The arrow step after the loop starts from no preset, so a refused load must not become
        // the current one.
        EXPECT_EQ (presets().currentName(), juce::String()) << name;
    }
    tick();

    // Reached by the arrow, the refusal is the one line the strip shows, for a while.
    click (w.previousPreset); // from no preset: the last in the list, "Too deep"
    EXPECT_TRUE (w.presetMenu->showsMessage());
    EXPECT_TRUE (w.presetMenu->shownText().startsWith ("Preset \"Too deep\" is refused")) << w.presetMenu->shownText();
    EXPECT_EQ (values(), before);
    for (int i = 0; i < 200; ++i)
        tick();
    EXPECT_FALSE (w.presetMenu->showsMessage());
    click (w.undo); // the history holds the drag alone
    // Undo takes depth from 33 back to its default of 50, and nothing is left to undo: the refused
    // loads added no steps.
    EXPECT_EQ (values()[parameterIndex::depth], 50.0f);
    EXPECT_FALSE (w.undo->isEnabled());
}

TEST_F (PresetStrip, NamesAFileCannotHoldOnEitherSystemAreRefusedWithAMessage)
{
    // Covers characters that cannot be in file names, endings that Windows strips, blank names and
    // a control character. "Mix Bus" is refused although a file could have that name.
    const char* const refused[] = { "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "ends in a dot.", "ends in a space ", "", "   ", "Mix Bus", "tab\there" };
    for (const auto* name : refused)
    {
        const auto problem = presets().saveAs (juce::String::fromUTF8 (name));
        EXPECT_TRUE (problem.has_value()) << name;
    }
    // Passes if the folder was never made or is empty. The search is recursive and includes
    // folders, so an "a/b" taken as a path would be caught.
    EXPECT_FALSE (userFolder().exists() && ! userFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    // Dots and spaces are refused at the end of a name only; at the start or in the middle they
    // are kept as typed.
    for (const auto* name : { "Lead vocal \xc3\xb1", ".starts with a dot", "V2.0 final", "  spaces before", "\xe6\xad\x8c" })
    {
        EXPECT_FALSE (presets().saveAs (juce::String::fromUTF8 (name)).has_value()) << name;
        EXPECT_TRUE (userFolder().getChildFile (juce::String::fromUTF8 (name) + ".vstpreset").existsAsFile()) << name;
    }
}

TEST_F (PresetStrip, RenameAndDeleteActOnTheCurrentUserPresetsFile)
{
    auto w = widgets();
    EXPECT_TRUE (presets().renameCurrent ("x").has_value()); // no preset of the user's yet
    ASSERT_FALSE (presets().saveAs ("First").has_value());
    ASSERT_FALSE (presets().saveAs ("Other").has_value());
    // Saving "Other" made it the current preset, so "First" has to be loaded before it can be
    // renamed.
    ASSERT_FALSE (presets().load (*entryNamed ("First")).has_value());
    EXPECT_TRUE (presets().renameCurrent ("Other").has_value()) << "renamed over another preset";
    EXPECT_TRUE (presets().renameCurrent ("bad|name").has_value());
    // This still moves First.vstpreset, so the two refused renames must have left "First" current
    // and its file in place.
    ASSERT_FALSE (presets().renameCurrent (leadVocal).has_value());
    tick();
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal);
    EXPECT_FALSE (userFolder().getChildFile ("First.vstpreset").exists());
    EXPECT_TRUE (userFolder().getChildFile (leadVocal + ".vstpreset").existsAsFile());

    // Save writes the settings over it.
    drag (ParamIDs::sharpness, 77.0);
    tick();
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal + " *");
    ASSERT_FALSE (presets().save().has_value());
    tick();
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal);
    // Moves sharpness off 77 so that the load has to fetch it from the file, which proves that
    // save() wrote it.
    drag (ParamIDs::sharpness, 10.0);
    ASSERT_FALSE (presets().load (*entryNamed (leadVocal)).has_value());
    EXPECT_EQ (values()[parameterIndex::sharpness], 77.0f);

    // Deleting removes the file and the shown name but leaves the sound as it is.
    const auto settings = values();
    ASSERT_FALSE (presets().deleteCurrent().has_value());
    tick();
    EXPECT_FALSE (userFolder().getChildFile (leadVocal + ".vstpreset").exists());
    EXPECT_EQ (values(), settings);
    EXPECT_EQ (w.presetMenu->shownText(), "PRESETS");
    EXPECT_FALSE (entryNamed (leadVocal).has_value());
    EXPECT_TRUE (entryNamed ("Other").has_value());
}

TEST_F (PresetStrip, ASessionReopensShowingItsPresetAndWhetherTheSettingsStillMatchIt)
{
    auto w = widgets();
    const auto save = [this] {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };
    const auto reopen = [this] (const juce::MemoryBlock& state) {
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        tick();
    };
    // Four sessions are kept: no preset, a factory preset as loaded, the same with depth moved,
    // and a user preset. They are reopened in another order on the same processor, so each must
    // replace the name left by the one before; "none" has to clear it.
    const auto none = save();
    ASSERT_FALSE (presets().load (*entryNamed ("Cymbals")).has_value());
    const auto asLoaded = save();
    drag (ParamIDs::depth, 12.0);
    const auto changed = save();
    // Saving makes the moved depth part of the new preset, so this session reopens without the
    // star.
    ASSERT_FALSE (presets().saveAs (leadVocal).has_value());
    const auto own = save();

    reopen (asLoaded);
    EXPECT_EQ (w.presetMenu->shownText(), "Cymbals");
    reopen (changed);
    EXPECT_EQ (w.presetMenu->shownText(), "Cymbals *");
    reopen (none);
    EXPECT_EQ (w.presetMenu->shownText(), "PRESETS");
    reopen (own);
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal);
    EXPECT_TRUE (presets().currentIsUserPreset());

    // The user's own preset deleted since: still named, and Save writes it again.
    userFolder().getChildFile (leadVocal + ".vstpreset").deleteFile();
    // The name appears without a star even though there is no file left to compare with.
    reopen (own);
    EXPECT_EQ (w.presetMenu->shownText(), leadVocal);
    EXPECT_FALSE (presets().save().has_value());
    EXPECT_TRUE (userFolder().getChildFile (leadVocal + ".vstpreset").existsAsFile());
}
