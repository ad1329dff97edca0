/*
 * Paints two custom buttons from their current state and leaves the clicks to juce::Button. Both
 * take their font from one helper and are inset by a unit, with sizes held at zero or more so that
 * a tiny button yields no negative rectangle. The on/off button reads JUCE's toggle state, while
 * the language switch reads its own flag.
 */
#include "OstrelButtons.h"

#include "OstrelLookAndFeel.h"

namespace
{
/** The display face when the window draws through our look and feel, else the current font resized. */
juce::Font buttonFont (juce::Component& component, juce::Graphics& g, float height, float fallbackHeight)
{
    // The cast gives null under any other look and feel; the fallback then keeps the context's
    // face, at a height of its own.
    if (auto* ours = dynamic_cast<OstrelLookAndFeel*> (&component.getLookAndFeel()))
        return ours->getDisplayFont (height);
    return g.getCurrentFont().withHeight (fallbackHeight);
}
} // namespace

OstrelPillButton::OstrelPillButton (const juce::String& buttonText) : juce::Button (buttonText) {}
OstrelPillButton::~OstrelPillButton() = default;

void OstrelPillButton::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool drawnAsDown)
{
    const auto w = juce::jmax (0.0f, static_cast<float> (getWidth()) - 2.0f);
    const auto h = juce::jmax (0.0f, static_cast<float> (getHeight()) - 2.0f);
    const juce::Rectangle<float> pill (1.0f, 1.0f, w, h);
    const auto on = getToggleState();
    using LF = OstrelLookAndFeel;

    // On is tested first, so hovering or pressing changes nothing while the button is on. While it
    // is off, hovering brightens the fill and pressing strengthens the outline.
    g.setColour (on ? LF::accent.withAlpha (0.16f) : drawnAsHighlighted ? panelColour.brighter (0.15f)
                                                                        : panelColour);
    g.fillRoundedRectangle (pill, 5.0f);

    g.setColour (on ? LF::accent : dimColour.withAlpha (drawnAsDown ? 1.0f : 0.55f));
    g.drawRoundedRectangle (pill, 5.0f, on ? 1.6f : 1.0f);

    g.setFont (buttonFont (*this, g, 15.0f, 15.0f));
    g.setColour (on ? LF::accent : textColour);
    // Starts at 5 and is 8 narrower than the pill, which leaves 4 units free on both sides.
    g.drawText (getButtonText(), juce::Rectangle<float> (5.0f, 1.0f, juce::jmax (0.0f, w - 8.0f), h),
                juce::Justification::centred, true);
}

OstrelLangSwitch::OstrelLangSwitch (const juce::String& name) : juce::Button (name) {}
OstrelLangSwitch::~OstrelLangSwitch() = default;

void OstrelLangSwitch::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool)
{
    const auto width = static_cast<float> (getWidth()), height = static_cast<float> (getHeight());
    const auto w = juce::jmax (0.0f, width - 2.0f);
    const auto h = juce::jmax (0.0f, height - 2.0f);
    // At width 62, w is 60 and half is 30: EN spans 1 to 31 and ES 31 to 61.
    const auto half = w / 2.0f;
    const auto accent = OstrelLookAndFeel::accent;

    g.setColour (drawnAsHighlighted ? panelColour.brighter (0.15f) : panelColour);
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 4.0f);
    g.setFont (buttonFont (*this, g, 13.0f, 12.0f));

    // The tint goes under the caption and stays 1.5 units inside its half, so it does not touch
    // the middle or the outline.
    const auto drawHalf = [&] (const juce::String& caption, float left, float halfWidth, bool marked) {
        if (marked)
        {
            g.setColour (accent.withAlpha (0.22f));
            g.fillRoundedRectangle (left + 1.5f, 2.5f, juce::jmax (0.0f, halfWidth - 3.0f), juce::jmax (0.0f, h - 3.0f), 3.0f);
        }
        g.setColour (marked ? accent : dimColour);
        g.drawText (caption, juce::Rectangle<float> (left, 1.0f, halfWidth, h), juce::Justification::centred, true);
    };
    // Setting showsSpanish does not repaint by itself; whoever changes it must also ask for a
    // repaint.
    drawHalf ("EN", 1.0f, half, ! showsSpanish);
    drawHalf ("ES", half + 1.0f, w - half, showsSpanish);

    g.setColour (dimColour.withAlpha (0.55f));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f), 4.0f, 1.0f);
}
