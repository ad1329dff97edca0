// The header strip's preset menu: the current preset's name, the previous and next arrows, and
// the menu's commands with their dialogs.
#include "editor/ComponentIds.h"
#include "editor/OstrellVelmoEditor.h"
#include "OstrellVelmoProcessor.h"
#include "PresetFiles.h"

namespace
{
// A juce::String made straight from a char pointer expects plain ASCII, so texts with other
// characters, such as the menu's ellipsis, have to pass through here.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// A message on the preset button stays about five seconds (ticks of 33 ms).
constexpr int messageTicks = 150;

// The menu's item IDs: each preset by its place in the list, the commands above them.
constexpr int firstCommandId = 100000;
} // namespace

// Both arrows hand the result of their step to showPresetOutcome, so a failure is shown on the
// preset button and a success updates the name without waiting for a tick.
void OstrellVelmoEditor::setupPresetButtons()
{
    previousPresetButton.onClick = [this] { showPresetOutcome (processorRef.presets.step (-1)); };
    nextPresetButton.onClick = [this] { showPresetOutcome (processorRef.presets.step (1)); };
    presetButton.onClick = [this] { showPresetMenu(); };
    for (auto* button : std::initializer_list<juce::Button*> { &previousPresetButton, &presetButton, &nextPresetButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
    tooltips.add (previousPresetButton, tooltipTexts::previousPreset);
    tooltips.add (presetButton, tooltipTexts::presetMenu);
    tooltips.add (nextPresetButton, tooltipTexts::nextPreset);
    // Fills in the name now, ahead of the first tick.
    showPresetState();
}

/** The arrows either side of the name, from the strip's left; the name takes up to 220. */
void OstrellVelmoEditor::layoutPresetButtons (juce::Rectangle<int> strip)
{
    constexpr int arrow = 22, gap = 2, smallestName = 60;
    // The least width is 2 * (22 + 2) + 60 = 108. In a narrower strip all three buttons are hidden
    // together and keep their old bounds.
    const auto fits = strip.getWidth() >= 2 * (arrow + gap) + smallestName;
    for (auto* button : std::initializer_list<juce::Component*> { &previousPresetButton, &presetButton, &nextPresetButton })
        button->setVisible (fits);
    if (! fits)
        return;
    const auto height = juce::jmin (strip.getHeight(), 26);
    strip = strip.withSizeKeepingCentre (strip.getWidth(), height);
    previousPresetButton.setBounds (strip.removeFromLeft (arrow));
    strip.removeFromLeft (gap);
    // Room for the second gap and arrow is held back before the name takes its share. A strip 300
    // wide leaves 252, so the name gets its full 220; one 108 wide leaves exactly 60.
    presetButton.setBounds (strip.removeFromLeft (juce::jmin (220, strip.getWidth() - arrow - gap)));
    strip.removeFromLeft (gap);
    nextPresetButton.setBounds (strip.removeFromLeft (arrow));
}

/** The name and its mark follow the parameters on each tick; a message fades after a while. */
void OstrellVelmoEditor::showPresetState()
{
    // The name is set on the button even while a message is up; only the countdown below, or a
    // later success, clears the message.
    const auto& presets = processorRef.presets;
    presetButton.showPreset (presets.currentName(), presets.isModified());
    if (presetMessageTicks > 0 && --presetMessageTicks == 0)
        presetButton.clearMessage();
}

// The common end of the preset actions: an empty problem means success, otherwise it holds the
// text to show. The closing showPresetState call already takes one tick off a new message's count.
void OstrellVelmoEditor::showPresetOutcome (const PresetLibrary::Problem& problem)
{
    if (problem)
    {
        presetButton.showMessage (*problem);
        presetMessageTicks = messageTicks;
    }
    else
    {
        // A success drops an earlier failure's message at once, and the zero count keeps the
        // countdown from running on.
        presetButton.clearMessage();
        presetMessageTicks = 0;
    }
    showPresetState();
}

// Decides whether the menu offers Show Folder. Outside Windows and macOS that depends on xdg-open
// being present at this path.
bool OstrellVelmoEditor::canShowPresetFolder()
{
#if JUCE_WINDOWS || JUCE_MAC
    return true;
#else
    return juce::File ("/usr/bin/xdg-open").existsAsFile();
#endif
}

void OstrellVelmoEditor::showPresetMenu()
{
    const auto& presets = processorRef.presets;
    // One copy of the list serves both the menu and its callback, so a chosen ID still means the
    // same preset if the library's list changes while the menu is open.
    const auto entries = presets.entries();
    juce::PopupMenu menu;
    menu.addSectionHeader ("FACTORY");
    auto yoursShown = false;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The second heading goes in once, before the first entry without a factory preset, which
        // relies on the factory entries coming first in the list.
        if (entries[i].factory == nullptr && ! yoursShown)
        {
            menu.addSectionHeader ("YOURS");
            yoursShown = true;
        }
        // IDs start at 1 because a menu closed without a choice returns 0. The tick is found by
        // comparing names.
        menu.addItem (static_cast<int> (i) + 1, entries[i].name, true, entries[i].name == presets.currentName());
    }
    menu.addSeparator();
    // Save, Rename and Delete are greyed out unless the current preset is the user's own; Save As
    // stays open to factory presets too.
    const auto own = presets.currentIsUserPreset();
    menu.addItem (firstCommandId + static_cast<int> (PresetCommand::save), "Save", own);
    menu.addItem (firstCommandId + static_cast<int> (PresetCommand::saveAs), utf8 ("Save As\xe2\x80\xa6"));
    menu.addItem (firstCommandId + static_cast<int> (PresetCommand::rename), utf8 ("Rename\xe2\x80\xa6"), own);
    menu.addItem (firstCommandId + static_cast<int> (PresetCommand::remove), utf8 ("Delete\xe2\x80\xa6"), own);
    if (canShowPresetFolder())
        menu.addItem (firstCommandId + static_cast<int> (PresetCommand::showFolder), "Show Folder");

    // The menu returns at once and answers later, when the editor may have been closed; the
    // pointer is null by then.
    juce::Component::SafePointer<OstrellVelmoEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton), [safe, entries] (int result) {
        if (safe == nullptr || result <= 0)
            return;
        // Commands are tested first, as their IDs lie above the presets': 100000 and up is a
        // command, while 3 loads entries[2].
        if (result >= firstCommandId)
            safe->runPresetCommand (static_cast<PresetCommand> (result - firstCommandId));
        else if (static_cast<size_t> (result) <= entries.size())
            safe->showPresetOutcome (safe->processorRef.presets.load (entries[static_cast<size_t> (result - 1)]));
    });
}

// Save and Show Folder act right here. The other commands only open a dialog, and their work is
// done in its callback.
void OstrellVelmoEditor::runPresetCommand (PresetCommand command)
{
    auto& presets = processorRef.presets;
    switch (command)
    {
        case PresetCommand::save:
            showPresetOutcome (presets.save());
            break;
        case PresetCommand::saveAs:
            // A user preset's name is offered as the starting text; for a factory preset the field
            // starts empty.
            askForPresetName ("Save the settings as a preset", presets.currentIsUserPreset() ? presets.currentName() : juce::String(),
                              [&presets] (const juce::String& name) { return presets.saveAs (name); });
            break;
        case PresetCommand::rename:
            askForPresetName ("Rename the preset", presets.currentName(),
                              [&presets] (const juce::String& name) { return presets.renameCurrent (name); });
            break;
        case PresetCommand::remove:
            confirmDeletingPreset();
            break;
        case PresetCommand::showFolder:
        {
            const auto folder = presetFiles::userFolder();
            // The folder may not exist yet, and it has to before the system can open it.
            folder.createDirectory();
            if (! folder.startAsProcess())
                showPresetOutcome ("Cannot show " + folder.getFullPathName() + ".");
            break;
        }
    }
}

// Returns while the dialog is still open. The given function runs only if OK is chosen, and the
// problem it returns goes to showPresetOutcome.
void OstrellVelmoEditor::askForPresetName (const juce::String& title, const juce::String& initialName,
                                           const std::function<PresetLibrary::Problem (const juce::String&)>& use)
{
    // The editor's member owns the window, since it must outlive this call and its text is read in
    // the callback.
    presetDialog = std::make_unique<juce::AlertWindow> (title, "Name:", juce::MessageBoxIconType::NoIcon, this);
    presetDialog->addTextEditor ("name", initialName);
    presetDialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    presetDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component::SafePointer<OstrellVelmoEditor> safe (this);
    presetDialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe, use] (int result) {
        // The editor is checked before its dialog, because the dialog is reached through it.
        // Cancel gives 0 and changes nothing.
        if (safe == nullptr || safe->presetDialog == nullptr || result != 1)
            return;
        // The name exactly as typed: no trimming, no change of case.
        safe->showPresetOutcome (use (safe->presetDialog->getTextEditorContents ("name")));
    }));
    // Typing goes into the name at once, as in any save dialog.
    if (auto* nameEditor = presetDialog->getTextEditor ("name"))
    {
        // With the suggested name selected, the first key typed replaces it. This follows
        // enterModalState because a component can take the focus only once it is showing.
        nameEditor->selectAll();
        nameEditor->grabKeyboardFocus();
    }
}

// The question names the preset and the folder its file is in; nothing is deleted until the
// callback gets the answer.
void OstrellVelmoEditor::confirmDeletingPreset()
{
    const auto& presets = processorRef.presets;
    juce::Component::SafePointer<OstrellVelmoEditor> safe (this);
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Delete the preset",
                                        "Delete \"" + presets.currentName() + "\"? Its file is removed from "
                                            + presetFiles::userFolder().getFullPathName() + ".",
                                        "Delete", "Cancel", this, juce::ModalCallbackFunction::create ([safe] (int result) {
                                            // The box reports 1 for its first button, Delete, and
                                            // 0 for Cancel.
                                            if (safe != nullptr && result == 1)
                                                safe->showPresetOutcome (safe->processorRef.presets.deleteCurrent());
                                        }));
}
