/*
 * Draws a set of flat, rounded buttons: toggling pills, one of them with an indicator light,
 * switches split into two halves, arrow buttons and a preset selector. The painting reads the
 * current state afresh each time, so the show and clear methods store a new value and then ask for
 * a repaint; most return early if nothing would change. Captions get their font from one helper,
 * which looks at the component's current look and feel, and the two-half switches share one
 * painting routine. Boxes sit one pixel inside the component so that their outlines, which
 * straddle the edge, are not clipped.
 */
#include "widgets/OstrelButtons.h"

#include "widgets/OstrelLookAndFeel.h"

namespace
{
/** The display face when the window draws through our look and feel, else the current font resized. */
juce::Font buttonFont (juce::Component& component, juce::Graphics& g, float height, float fallbackHeight)
{
    // The cast is on a pointer, so a different look and feel gives null and falls through to the
    // fallback instead of throwing.
    if (auto* ours = dynamic_cast<OstrelLookAndFeel*> (&component.getLookAndFeel()))
        return ours->getDisplayFont (height);
    return g.getCurrentFont().withHeight (fallbackHeight);
}
} // namespace

OstrelPillButton::OstrelPillButton (const juce::String& buttonText) : juce::Button (buttonText) {}
OstrelPillButton::~OstrelPillButton() = default;

// One pixel is kept free on each side. The widest outline drawn on it, 1.6, reaches 0.8 outside
// this rectangle and so still fits. Sizes are clamped at 0 for a button that has not been laid out
// yet.
juce::Rectangle<float> OstrelPillButton::pillArea() const
{
    const auto w = juce::jmax (0.0f, static_cast<float> (getWidth()) - 2.0f);
    const auto h = juce::jmax (0.0f, static_cast<float> (getHeight()) - 2.0f);
    return { 1.0f, 1.0f, w, h };
}

void OstrelPillButton::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool drawnAsDown)
{
    const auto pill = pillArea();
    // This leaves 4 pixels inside the pill at each end: a button 60 wide has its pill from 1 to 59
    // and its text from 5 to 55.
    const juce::Rectangle<float> textArea { 5.0f, 1.0f, juce::jmax (0.0f, pill.getWidth() - 8.0f), pill.getHeight() };
    const auto on = getToggleState();
    // Greyed out where it can do nothing: its state still shows, faded, and the mouse moves nothing.
    const auto enabled = isEnabled();
    const auto fade = enabled ? 1.0f : 0.45f;
    using LF = OstrelLookAndFeel;

    // The on state wins over hovering, so a lit pill looks the same under the pointer. Its fill is
    // mostly transparent and lets the parent's background through, while the off fills are opaque.
    g.setColour (on ? LF::accent.withAlpha (0.16f * fade) : enabled && drawnAsHighlighted ? panelColour.brighter (0.15f)
                                                                                          : panelColour);
    g.fillRoundedRectangle (pill, 5.0f);

    // The fade multiplies the alpha already chosen: a disabled pill that is off gets an outline of
    // 0.55 * 0.45, about 0.25.
    g.setColour ((on ? LF::accent : dimColour.withAlpha (enabled && drawnAsDown ? 1.0f : 0.55f)).withMultipliedAlpha (fade));
    g.drawRoundedRectangle (pill, 5.0f, on ? 1.6f : 1.0f);

    g.setFont (buttonFont (*this, g, 15.0f, 15.0f));
    g.setColour ((on ? LF::accent : textColour).withMultipliedAlpha (fade));
    g.drawText (getButtonText(), textArea, juce::Justification::centred, true);
}

//==============================================================================
OstrelLightPillButton::~OstrelLightPillButton() = default;

juce::Rectangle<float> OstrelLightPillButton::lightArea() const
{
    const auto pill = pillArea();
    // The light shrinks with the pill to keep 5 pixels above and below: a button 24 high gives the
    // full 8, one 16 high gives 4, and at 12 or less it vanishes.
    const auto diameter = juce::jlimit (0.0f, 8.0f, pill.getHeight() - 10.0f);
    return { pill.getX() + 7.0f, pill.getCentreY() - diameter / 2.0f, diameter, diameter };
}

void OstrelLightPillButton::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool drawnAsDown)
{
    // The text stays centred in the pill, as DELTA's does; the light sits in the room left of it.
    OstrelPillButton::paintButton (g, drawnAsHighlighted, drawnAsDown);

    const auto light = lightArea();
    const auto accent = OstrelLookAndFeel::accent;
    if (lit)
    {
        g.setColour (accent.withAlpha (0.3f));
        // This halo reaches 1.5 beyond the light. The area repainted in showLight must stay larger
        // than that, or a ring would remain after switching off.
        g.fillEllipse (light.expanded (1.5f));
        g.setColour (accent);
        g.fillEllipse (light);
    }
    else
    {
        g.setColour (trackColour);
        g.fillEllipse (light);
        g.setColour (dimColour.withAlpha (0.7f));
        g.drawEllipse (light, 1.0f);
    }
}

void OstrelLightPillButton::showLight (bool shouldBeLit)
{
    if (shouldBeLit == lit)
        return;
    lit = shouldBeLit;
    // Only the light is redrawn. The 2 pixel margin covers the halo and the unlit outline, and
    // rounding outwards to whole pixels keeps partly covered edge pixels in.
    repaint (lightArea().expanded (2.0f).getSmallestIntegerContainer());
}

OstrelLangSwitch::OstrelLangSwitch (const juce::String& name) : juce::Button (name) {}
OstrelLangSwitch::~OstrelLangSwitch() = default;

namespace
{
/** A switch of two halves, each with its caption, the chosen one marked with the accent. */
void paintTwoHalves (juce::Component& component, juce::Graphics& g, bool drawnAsHighlighted, const juce::String& left,
                     const juce::String& right, bool rightMarked, float fontHeight)
{
    const auto width = static_cast<float> (component.getWidth()), height = static_cast<float> (component.getHeight());
    const auto w = juce::jmax (0.0f, width - 2.0f);
    const auto h = juce::jmax (0.0f, height - 2.0f);
    const auto half = w / 2.0f;
    const auto accent = OstrelLookAndFeel::accent;

    g.setColour (drawnAsHighlighted ? panelColour.brighter (0.15f) : panelColour);
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 4.0f);
    // Set once here, for both captions drawn below.
    g.setFont (buttonFont (component, g, fontHeight, fontHeight - 1.0f));

    const auto drawHalf = [&] (const juce::String& caption, float x, float halfWidth, bool marked) {
        if (marked)
        {
            g.setColour (accent.withAlpha (0.22f));
            // The mark is inset by 1.5 on each side of its half. In a switch 60 wide the halves
            // run 1 to 30 and 30 to 59, so the marks cover 2.5 to 28.5 or 31.5 to 57.5 and never
            // touch the outline.
            g.fillRoundedRectangle (x + 1.5f, 2.5f, juce::jmax (0.0f, halfWidth - 3.0f), juce::jmax (0.0f, h - 3.0f), 3.0f);
        }
        g.setColour (marked ? accent : dimColour);
        g.drawText (caption, juce::Rectangle<float> (x, 1.0f, halfWidth, h), juce::Justification::centred, true);
    };
    drawHalf (left, 1.0f, half, ! rightMarked);
    drawHalf (right, half + 1.0f, w - half, rightMarked);

    // The outline comes last so that the fills do not cover its inner edge.
    g.setColour (dimColour.withAlpha (0.55f));
    g.drawRoundedRectangle (1.0f, 1.0f, w, h, 4.0f, 1.0f);
}
} // namespace

void OstrelLangSwitch::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool)
{
    paintTwoHalves (*this, g, drawnAsHighlighted, "EN", "ES", showsSpanish, 13.0f);
}

//==============================================================================
OstrelArrowButton::OstrelArrowButton (const juce::String& name, Direction d) : juce::Button (name), direction (d) {}
OstrelArrowButton::~OstrelArrowButton() = default;

void OstrelArrowButton::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool drawnAsDown)
{
    const auto w = juce::jmax (0.0f, static_cast<float> (getWidth()) - 2.0f);
    const auto h = juce::jmax (0.0f, static_cast<float> (getHeight()) - 2.0f);
    const juce::Rectangle<float> box (1.0f, 1.0f, w, h);
    const auto enabled = isEnabled();

    g.setColour (enabled && drawnAsHighlighted ? panelColour.brighter (0.15f) : panelColour);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (dimColour.withAlpha (enabled && drawnAsDown ? 1.0f : 0.55f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    const auto colour = enabled ? textColour : dimColour.withAlpha (0.45f);
    g.setColour (colour);
    if (direction == Direction::previous || direction == Direction::next)
    {
        const auto c = box.getCentre();
        const auto size = juce::jmin (w, h) * 0.2f;
        // The sign mirrors the triangle about the centre: the point lies at +size for next and at
        // -size for previous, with the flat side opposite.
        const auto sign = direction == Direction::next ? 1.0f : -1.0f;
        juce::Path triangle;
        triangle.addTriangle (c.x - sign * size, c.y - size * 1.2f, c.x - sign * size, c.y + size * 1.2f, c.x + sign * size, c.y);
        g.fillPath (triangle);
        return;
    }

    // A half turn over the top: the usual undo and redo marks.
    const auto centre = box.getCentre().translated (0.0f, 2.0f);
    const auto radius = juce::jmin (w, h) * 0.26f;
    const auto back = direction == Direction::back;
    // The arc ends at 9 o'clock for back and 3 o'clock for forward, its head pointing down there.
    juce::Path arc;
    // Angles are in radians clockwise from 12 o'clock, so 1.6 is just past 3 o'clock and -1.6 just
    // past 9. Swapping start and end reverses the drawing direction, which decides where the path
    // finishes.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, back ? 1.6f : -1.6f, back ? -1.6f : 1.6f, true);
    // The path's current position is the end of the arc, which is where the head belongs.
    const auto tip = arc.getCurrentPosition();
    const auto headSize = radius * 0.75f;
    juce::Path head;
    head.addTriangle (tip.x - headSize, tip.y, tip.x + headSize, tip.y, tip.x, tip.y + headSize * 1.2f);

    g.strokePath (arc, juce::PathStrokeType (1.6f));
    g.fillPath (head);
}

//==============================================================================
OstrelSetSwitch::OstrelSetSwitch (const juce::String& name) : juce::Button (name) {}
OstrelSetSwitch::~OstrelSetSwitch() = default;

void OstrelSetSwitch::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool)
{
    // Set 1 marks B; any other value marks A.
    paintTwoHalves (*this, g, drawnAsHighlighted, "A", "B", activeSet == 1, 15.0f);
}

void OstrelSetSwitch::showActiveSet (int set)
{
    if (set == activeSet)
        return;
    activeSet = set;
    repaint();
}

//==============================================================================
OstrelPresetButton::OstrelPresetButton (const juce::String& name) : juce::Button (name) {}
OstrelPresetButton::~OstrelPresetButton() = default;

juce::String OstrelPresetButton::shownText() const
{
    // A message hides the preset name without losing it, so the name returns once the message is
    // cleared. The colour choice in paintButton tests in the same order and has to stay in step
    // with this.
    if (message.isNotEmpty())
        return message;
    if (presetName.isEmpty())
        return "PRESETS";
    return presetModified ? presetName + " *" : presetName;
}

void OstrelPresetButton::paintButton (juce::Graphics& g, bool drawnAsHighlighted, bool drawnAsDown)
{
    const auto w = juce::jmax (0.0f, static_cast<float> (getWidth()) - 2.0f);
    const auto h = juce::jmax (0.0f, static_cast<float> (getHeight()) - 2.0f);
    const juce::Rectangle<float> box (1.0f, 1.0f, w, h);
    g.setColour (drawnAsHighlighted ? panelColour.brighter (0.15f) : panelColour);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (dimColour.withAlpha (drawnAsDown ? 1.0f : 0.55f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // A small downward triangle on the right says it opens a menu.
    const auto arrowX = w - 10.0f, arrowY = h / 2.0f + 1.0f;
    juce::Path arrow;
    // In a button 120 wide the arrow spans 104 to 112, while the text below ends at 100, so a long
    // name cannot run into it.
    arrow.addTriangle (arrowX - 4.0f, arrowY - 2.0f, arrowX + 4.0f, arrowY - 2.0f, arrowX, arrowY + 3.0f);
    g.setColour (dimColour);
    g.fillPath (arrow);

    g.setFont (buttonFont (*this, g, 14.0f, 13.0f));
    g.setColour (message.isNotEmpty() ? juce::Colour (0xffff7a59) : presetName.isEmpty() ? dimColour : textColour);
    // One line only: a long name is first squeezed to as little as 80 % of its width, then cut
    // with an ellipsis.
    g.drawFittedText (shownText(), juce::Rectangle<int> (8, 1, juce::jmax (0, getWidth() - 28), getHeight() - 2),
                      juce::Justification::centredLeft, 1, 0.8f);
}

// This leaves a current message in place; the new name is stored and appears after clearMessage.
void OstrelPresetButton::showPreset (const juce::String& name, bool modified)
{
    if (name == presetName && modified == presetModified)
        return;
    presetName = name;
    presetModified = modified;
    repaint();
}

// The message stays until it is replaced or cleared, as nothing here times it out. An empty string
// has the same effect as clearMessage.
void OstrelPresetButton::showMessage (const juce::String& newMessage)
{
    message = newMessage;
    repaint();
}

void OstrelPresetButton::clearMessage()
{
    if (message.isEmpty())
        return;
    message.clear();
    repaint();
}
