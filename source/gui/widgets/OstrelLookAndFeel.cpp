/*
 * Draws the stock JUCE widgets in the plug-in's own style and supplies their fonts and tooltip
 * boxes. The constructor copies the theme's accents into static members, loads the two embedded
 * typefaces and fills the colour table; after that JUCE calls the draw, font and bounds methods as
 * widgets are laid out and painted. Fonts handed to widgets go through makeFont, so a typeface
 * that failed to load changes the lettering but not its height. Tooltips are measured and painted
 * from one shared text layout, which keeps the box and its contents in step.
 */
#include "widgets/OstrelLookAndFeel.h"

#include "BinaryData.h"

#include <cmath>

// Static so that other widgets, such as the meters, can read them without holding a look and feel.
// Until one has been constructed they are default colours, which are fully transparent.
juce::Colour OstrelLookAndFeel::accent;
juce::Colour OstrelLookAndFeel::accentDark;
juce::Colour OstrelLookAndFeel::accentMid;

namespace
{
// Turns a distance and an angle in radians, clockwise from 12 o'clock, into a point. The cosine is
// subtracted because y grows downwards: angle 0 gives (cx, cy - distance) and pi/2 gives (cx +
// distance, cy). JUCE's rotary angles and addCentredArc count the same way, so ticks, arc and
// pointer line up.
juce::Point<float> pointAt (float cx, float cy, float distance, float angle)
{
    return { cx + distance * std::sin (angle), cy - distance * std::cos (angle) };
}
} // namespace

OstrelLookAndFeel::OstrelLookAndFeel (const Theme& theme)
{
    // The accents are stored first because the popup highlight below already reads accentDark.
    accent = theme.accent;
    accentDark = theme.accentDark;
    accentMid = theme.accentMid;

    regularTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::ChakraPetchRegular_ttf,
                                                               static_cast<size_t> (BinaryData::ChakraPetchRegular_ttfSize));
    displayTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::VT323Regular_ttf,
                                                               static_cast<size_t> (BinaryData::VT323Regular_ttfSize));

    // These entries serve the parts JUCE draws itself, such as popup menus and slider text boxes.
    // The draw methods below take the palette directly, so changing an entry here does not
    // recolour them.
    setColour (juce::ResizableWindow::backgroundColourId, backgroundColour);
    setColour (juce::Label::textColourId, textColour);
    setColour (juce::ComboBox::backgroundColourId, panelColour);
    setColour (juce::ComboBox::textColourId, textColour);
    setColour (juce::ComboBox::outlineColourId, dimColour);
    setColour (juce::PopupMenu::backgroundColourId, panelColour);
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentDark);
    setColour (juce::Slider::textBoxTextColourId, textColour);
    setColour (juce::Slider::textBoxBackgroundColourId, panelColour);
    setColour (juce::Slider::textBoxOutlineColourId, dimColour);
    setColour (juce::TextButton::textColourOffId, textColour);
    setColour (juce::TextButton::textColourOnId, backgroundColour);
}

OstrelLookAndFeel::~OstrelLookAndFeel()
{
    displayTypeface = nullptr;
    regularTypeface = nullptr;
}

// A null typeface gives JUCE's default font at the same height. A font made from a typeface starts
// at a standard height, so withHeight has to follow.
juce::Font OstrelLookAndFeel::makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height);
}

juce::Font OstrelLookAndFeel::getDisplayFont (float height) const
{
    return makeFont (displayTypeface, height);
}

//==============================================================================
void OstrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool drawnAsHighlighted, bool drawnAsDown)
{
    const auto r = button.getLocalBounds().toFloat();
    // Pressed wins over hovered. The colour JUCE passes in is ignored, so one set on a single
    // button does not reach its face.
    g.setColour (drawnAsDown ? accentDark : drawnAsHighlighted ? panelColour.brighter (0.2f)
                                                               : panelColour);
    g.fillRect (r);
    g.setColour (dimColour);
    g.drawRect (r, 1.0f);
}

juce::Font OstrelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont (displayTypeface, 18.0f);
}

// Toggle on means bypassed: a steady dim light and BYPASS. Off gives the pulsing alert colour and
// REC. The text starts 4 pixels after a square of the shorter side and ends 4 before the right
// edge: in an 80 by 24 switch it runs from 28 to 76.
void OstrelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto on = button.getToggleState();
    const auto s = juce::jmin (w, h);

    // While the effect runs the light pulses; it moves at every repaint the editor's refresh asks for.
    const auto alpha = on ? 1.0f
                          : static_cast<float> (0.55 + 0.45 * std::sin (0.003 * juce::Time::getMillisecondCounterHiRes()));
    // The sine moves alpha between 0.1 and 1.0, once in about 2.1 seconds (2 pi / 0.003 ms). It is
    // read from the clock, not counted up per paint, so uneven repaints do not change the speed.
    g.setColour ((on ? dimColour : alertColour).withAlpha (alpha));
    g.fillEllipse (bypassLightArea (bounds));

    g.setColour (on ? dimColour : textColour);
    g.setFont (makeFont (displayTypeface, 18.0f));
    g.drawText (on ? "BYPASS" : "REC", juce::Rectangle<float> (x + s + 4.0f, y, juce::jmax (0.0f, w - s - 8.0f), h),
                juce::Justification::centredLeft, true);
}

// drawToggleButton fills this same area, so a caller that repaints only this rectangle covers the
// whole pulse. The inset is 5 pixels: an 80 by 24 switch gives a 14 by 14 circle at (5, 5). A side
// shorter than 10 gives size 0, not a negative one.
juce::Rectangle<float> OstrelLookAndFeel::bypassLightArea (juce::Rectangle<float> switchBounds)
{
    const auto s = juce::jmin (switchBounds.getWidth(), switchBounds.getHeight());
    return { switchBounds.getX() + 5.0f, switchBounds.getY() + 5.0f, juce::jmax (0.0f, s - 10.0f),
             juce::jmax (0.0f, switchBounds.getHeight() - 10.0f) };
}

//==============================================================================
void OstrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                      juce::ComboBox& box)
{
    // A rounded box like the window's buttons, its arrow in the accent colour.
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    // Inset by a pixel so that the outline, which straddles the edge of the face, is not clipped
    // by the component.
    const juce::Rectangle<float> face (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    // The argument true counts child components too; the text label covers much of the box and
    // would otherwise end the hover.
    g.setColour (box.isMouseOver (true) ? panelColour.brighter (0.15f) : panelColour);
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (dimColour.withAlpha (isButtonDown ? 1.0f : 0.55f));
    g.drawRoundedRectangle (face, 4.0f, 1.0f);

    // The arrow is centred 11 pixels from the right edge once the box is 18 or wider. At width 100
    // it spans 85 to 93, clear of the label, which positionComboBoxText ends at 80.
    const auto m = juce::jmin (w, 18.0f);
    const auto cx = w - m / 2.0f - 2.0f, cy = h / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (accent);
    g.fillPath (arrow);
}

juce::Font OstrelLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (displayTypeface, 20.0f);
}

/** The text takes the whole box but for the arrow's room at the right (drawComboBox's). */
void OstrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (4, 1, juce::jmax (0, box.getWidth() - 4 - 20), juce::jmax (0, box.getHeight() - 2));
    // A label has a border of its own by default, which would take more of the narrow text area.
    label.setBorderSize ({});
    label.setFont (getComboBoxFont (box));
}

juce::Font OstrelLookAndFeel::getLabelFont (juce::Label&)
{
    return makeFont (regularTypeface, 15.0f);
}

//==============================================================================
void OstrelLookAndFeel::drawLinearSlider (juce::Graphics& g, int xi, int yi, int widthi, int heighti, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                          juce::Slider& slider)
{
    const auto x = static_cast<float> (xi), y = static_cast<float> (yi);
    const auto width = static_cast<float> (widthi), height = static_cast<float> (heighti);

    // The fader is vertical: a 6 pixel track in the middle of the width, with the thumb as wide as
    // the whole area.
    const auto tx = x + (width - 6.0f) / 2.0f;
    const juce::Rectangle<float> track (tx, y, 6.0f, height);
    g.setColour (trackColour);
    g.fillRect (track);
    g.setColour (dimColour.withAlpha (0.5f));
    g.drawRect (track, 1.0f);

    // Both are pixel rows, so lo is the upper end whichever argument holds it. The fill runs from
    // the clamped position down to hi, its gradient spanning the full travel, so a given height
    // has the same colour at any setting.
    const auto lo = juce::jmin (minSliderPos, maxSliderPos);
    const auto hi = juce::jmax (minSliderPos, maxSliderPos);
    const auto p = juce::jlimit (lo, hi, sliderPos);

    g.setGradientFill (juce::ColourGradient (accentDark, tx, hi, accent, tx, lo, false));
    g.fillRect (tx, p, 6.0f, juce::jmax (0.0f, hi - p));

    // A zero line is drawn only when the range has values on both sides of zero. The proportion
    // follows the slider's skew: with zero halfway along, lo = 10 and hi = 210, the line falls on
    // row 110.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
    {
        const auto z = static_cast<float> (slider.valueToProportionOfLength (0.0));
        const auto zy = hi + z * (lo - hi);
        g.setColour (dimColour.withAlpha (0.8f));
        g.drawLine (x, zy, x + width, zy, 1.0f);
    }

    juce::Path thumb;
    thumb.addRoundedRectangle (x, sliderPos - 5.5f, width, 11.0f, 2.0f, 2.0f);
    // The shadow goes down before the thumb, which then covers all but its rim.
    shadows.drawForPath (g, juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 5, { 0, 2 }), thumb);

    const auto bottomColour = slider.isMouseOverOrDragging (false) ? accentMid : partColours::faderThumbBottom;
    // The gradient spans exactly the thumb's 11 pixels and so moves with it; the stops are
    // fractions of that height.
    juce::ColourGradient thumbFill (juce::Colours::white, x, sliderPos - 5.5f, bottomColour, x, sliderPos + 5.5f, false);
    thumbFill.addColour (0.18, partColours::faderThumbHigh);
    thumbFill.addColour (0.46, partColours::faderThumbLow);
    thumbFill.addColour (0.58, partColours::faderThumbMid);
    g.setGradientFill (thumbFill);
    g.fillPath (thumb);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (thumb, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // This line marks the exact row of the value, at the middle of the thumb.
    g.setColour (backgroundColour.withAlpha (0.6f));
    g.drawLine (x + 2.0f, sliderPos, x + width - 2.0f, sliderPos, 1.5f);
}

void OstrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int xi, int yi, int widthi, int heighti,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider&)
{
    const auto x = static_cast<float> (xi), y = static_cast<float> (yi);
    // A 3 pixel margin is kept on each side, and the knob uses the largest circle that fits: a 66
    // by 66 area gives radius 30. The rings below are fractions of that radius, from the outside
    // in: ticks 0.86 to 0.98, value arc 0.78, body 0.66, pointer 0.6.
    const auto w = juce::jmax (0.0f, static_cast<float> (widthi) - 6.0f);
    const auto h = juce::jmax (0.0f, static_cast<float> (heighti) - 6.0f);
    const auto radius = juce::jmin (w, h) / 2.0f;
    const auto cx = x + 3.0f + w / 2.0f, cy = y + 3.0f + h / 2.0f;
    const auto sweep = rotaryEndAngle - rotaryStartAngle;
    const auto angle = rotaryStartAngle + sliderPosProportional * sweep;

    g.setColour (dimColour.withAlpha (0.5f));
    // The bound is inclusive: 21 ticks make 20 equal steps, with one tick on each end of the
    // sweep.
    for (int i = 0; i <= 20; ++i)
    {
        const auto tickAngle = rotaryStartAngle + (static_cast<float> (i) / 20.0f) * sweep;
        g.drawLine (juce::Line<float> (pointAt (cx, cy, 0.86f * radius, tickAngle),
                                       pointAt (cx, cy, 0.98f * radius, tickAngle)),
                    1.0f);
    }

    juce::Path arc;
    // The arc runs from the start angle to the current one, so at proportion 0 it has no length.
    arc.addCentredArc (cx, cy, 0.78f * radius, 0.78f * radius, 0.0f, rotaryStartAngle, angle, true);
    g.setGradientFill (juce::ColourGradient (accentDark, cx - radius, cy, accent, cx + radius, cy, false));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The diameter, twice the 0.66 used for the body's corner.
    const auto d = 1.32f * radius;
    const juce::Rectangle<float> body (cx - 0.66f * radius, cy - 0.66f * radius, d, d);
    juce::Path bodyPath;
    bodyPath.addEllipse (body);
    shadows.drawForPath (g, juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, { 0, 3 }), bodyPath);

    g.setGradientFill (juce::ColourGradient (partColours::knobLight, body.getTopLeft(), partColours::knobDark, body.getBottomRight(), false));
    g.fillEllipse (body);

    // The highlight is a radial gradient centred up and left of the middle. The second point sets
    // its radius, 0.75 - 0.26 = 0.49 of the diameter; beyond that it is transparent, so filling
    // the whole body adds nothing there.
    const auto glowX = body.getX() + 0.32f * d;
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), glowX, body.getY() + 0.26f * d,
                                             juce::Colours::transparentWhite, glowX, body.getY() + 0.75f * d, true));
    g.fillEllipse (body);

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (body, 1.0f);

    const auto tip = pointAt (cx, cy, 0.6f * radius, angle);
    const juce::Line<float> pointer ({ cx, cy }, tip);
    // A wide faint line under a narrow solid one gives the pointer its glow.
    g.setColour (accent.withAlpha (0.4f));
    g.drawLine (pointer, 4.0f);
    g.setGradientFill (juce::ColourGradient (accent, cx, cy, accentMid, tip.x, tip.y, false));
    g.drawLine (pointer, 2.0f);
}

//==============================================================================
juce::TextLayout OstrelLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (text, juce::Font (13.0f), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 340.0f);
    return layout;
}

// The layout size is rounded up and padded by 20 and 14. A 200.3 by 30.5 layout gives a 221 by 45
// box; drawTooltip insets that by 18 and 12, leaving 203 by 33, so the text still fits. Change the
// padding and the insets together.
juce::Rectangle<int> OstrelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, textColour);
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 20;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + 14;

    // The tip opens towards the middle of the parent, away from the nearer edge. With a parent
    // from 0 to 800 and a tip 221 wide, a pointer at 700 puts it at 467, ending 12 pixels short of
    // the pointer; a pointer at 100 puts it at 124.
    const auto x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - w - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - 6 : screenPos.y + 8;
    // Shifts the box into the parent area, and shrinks it if it is larger than that area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void OstrelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int widthi, int heighti)
{
    const auto width = static_cast<float> (widthi), height = static_cast<float> (heighti);
    g.setColour (backgroundColour.withAlpha (0.98f));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 5.0f);
    g.setColour (accent.withAlpha (0.75f));
    // The half pixel offset centres the 1 pixel line on whole pixels, which keeps it sharp.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f), 5.0f, 1.0f);

    layoutTooltipText (text, textColour)
        .draw (g, { 9.0f, 6.0f, juce::jmax (0.0f, width - 18.0f), juce::jmax (0.0f, height - 12.0f) });
}
