#include "widgets/OstrelTooltips.h"

#include "editor/TooltipTexts.h"

namespace
{
juce::File settingsFile()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (appData == juce::File())
        return {};
    return appData.getChildFile ("ostrellabs").getChildFile ("suite-settings.txt");
}

bool readLanguageIsSpanish()
{
    const auto file = settingsFile();
    return file != juce::File() && file.existsAsFile() && file.loadFileAsString().contains ("tooltips=es");
}

/** Failures are ignored: the language then changes in the open window only. */
void saveLanguage (bool spanish)
{
    const auto file = settingsFile();
    if (file == juce::File())
        return;
    file.getParentDirectory().createDirectory();
    // Written beside the file and moved into place only when the write worked (the folder may
    // be read-only), so the old file stays whole either way.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    if (temp.getFile().appendText (spanish ? "tooltips=es\n" : "tooltips=en\n", false, false, "\r\n"))
        temp.overwriteTargetFileWithTemporary();
}
} // namespace

OstrelTooltips::OstrelTooltips (juce::Component& parent)
    : tooltipWindow (&parent, 450), useSpanish (readLanguageIsSpanish())
{
    // The framework's tooltip window says it is opaque, but the tip is a rounded, slightly
    // translucent card: the window behind must be painted under its corners, or they keep
    // whatever was drawn there last.
    tooltipWindow.setOpaque (false);
    showLanguageOnSwitch();
    langSwitch.onClick = [this] { toggleLanguage(); };
    add (langSwitch, tooltipTexts::language);
}

void OstrelTooltips::showLanguageOnSwitch()
{
    if (langSwitch.showsSpanish != useSpanish)
    {
        langSwitch.showsSpanish = useSpanish;
        langSwitch.repaint();
    }
}

void OstrelTooltips::toggleLanguage()
{
    useSpanish = ! useSpanish;
    saveLanguage (useSpanish);
    showLanguageOnSwitch();
    for (const auto& entry : entries)
        entry.apply (useSpanish ? entry.spanish : entry.english);
}
