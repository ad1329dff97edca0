// The chassis behind the editor's widgets: background, rails, screws, panels, title and footer.
#include "editor/OstrellVelmoEditor.h"

namespace
{
// The layers go from back to front: body, diagonal sheen, outline, highlight. The body fills the
// whole rounded rectangle, so it has to come first.
void drawChassis (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    // The bottom colour is reached at 60% of the height and held from there: in a window 500 high
    // the blend ends at 300.
    juce::ColourGradient body (partColours::chassisTop, r.getX(), r.getY(), partColours::chassisBottom, r.getX(), r.getBottom(), false);
    body.addColour (0.6, partColours::chassisBottom);
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, radius);

    // The sheen runs from the top left corner to the bottom right and is clear except between 42%
    // and 58% of the way, where it rises to 5% white at the middle.
    juce::ColourGradient sheen (juce::Colours::transparentWhite, r.getX(), r.getY(),
                                juce::Colours::transparentWhite, r.getRight(), r.getBottom(), false);
    sheen.addColour (0.42, juce::Colours::transparentWhite);
    sheen.addColour (0.5, juce::Colours::white.withAlpha (0.05f));
    sheen.addColour (0.58, juce::Colours::transparentWhite);
    g.setGradientFill (sheen);
    g.fillRoundedRectangle (r, radius);

    // A stroke is centred on its path, so the half pixel inset puts a one pixel outline wholly
    // inside the rectangle. The size is held at zero or above for a window less than a pixel
    // across.
    g.setColour (partColours::edge);
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                            juce::jmax (0.0f, r.getHeight() - 1.0f), radius, 1.0f);

    // The highlight stops one radius short of either side, where the rounded corners begin.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawLine (r.getX() + radius, r.getY() + 1.0f, r.getRight() - radius, r.getY() + 1.0f, 1.0f);
}

/** Two striped rails, half outside the window so that only their inner halves show. */
void drawRails (juce::Graphics& g, juce::Rectangle<float> r)
{
    // In a window 900 wide the rails span -8 to 8 and 892 to 908, and the window's own bounds cut
    // off the outer halves.
    for (const auto railX : { r.getX() - 8.0f, r.getRight() - 8.0f })
    {
        const juce::Rectangle<float> rail (railX, r.getY() + 10.0f, 16.0f, r.getHeight() - 20.0f);
        g.setColour (partColours::railGroove);
        g.fillRoundedRectangle (rail, 5.0f);

        g.setColour (partColours::railStripe);
        // Stripes 3 high repeat every 6, so the groove colour filled above shows as the gaps
        // between them.
        for (auto y = rail.getY() + 3.0f; y < rail.getBottom(); y += 6.0f)
            g.fillRect (rail.getX() + 1.0f, y, rail.getWidth() - 2.0f, 3.0f);

        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (rail, 5.0f, 1.0f);
    }
}

// A screw in each corner of the rectangle, its head 13 across and inset from both sides it is
// near.
void drawScrews (juce::Graphics& g, juce::Rectangle<float> r, float inset)
{
    // These are the top left corners of the heads, so the right and bottom ones also give up the
    // head's 13: at 900 wide with an inset of 12, the right heads span 875 to 888.
    const juce::Point<float> corners[] = { { r.getX() + inset, r.getY() + inset },
                                           { r.getRight() - inset - 13.0f, r.getY() + inset },
                                           { r.getX() + inset, r.getBottom() - inset - 13.0f },
                                           { r.getRight() - inset - 13.0f, r.getBottom() - inset - 13.0f } };
    for (const auto corner : corners)
    {
        const auto x = corner.x, y = corner.y;
        const juce::Rectangle<float> head (x, y, 13.0f, 13.0f);

        // The gradient is radial and centred up and left of the head's middle, so the metal looks
        // lit from the upper left.
        juce::ColourGradient metal (partColours::screwLight, x + 4.16f, y + 3.64f, partColours::screwDark, x + 13.0f, y + 13.0f, true);
        metal.addColour (0.55, partColours::screwMid);
        g.setGradientFill (metal);
        g.fillEllipse (head);

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (head, 1.0f);

        // The slots reach 4.16 along both axes, about 5.9 along the diagonal, which keeps them
        // inside the head's radius of 6.5.
        const auto cx = x + 6.5f, cy = y + 6.5f;
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawLine (cx - 4.16f, cy - 4.16f, cx + 4.16f, cy + 4.16f, 1.0f);
        g.drawLine (cx - 4.16f, cy + 4.16f, cx + 4.16f, cy - 4.16f, 1.0f);
    }
}

// An accented panel differs only in its fill and edge colours; the shadow and the highlight are
// the same for both kinds.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, bool accented, float radius)
{
    const auto accentDark = OstrelLookAndFeel::accentDark;
    // One less than the panel, to suit the half pixel inset of the strokes below, and never
    // negative, so an empty area is harmless to them.
    const auto w = juce::jmax (0.0f, r.getWidth() - 1.0f), h = juce::jmax (0.0f, r.getHeight() - 1.0f);

    g.setColour (accented ? accentDark.withAlpha (0.1f) : juce::Colours::white.withAlpha (0.015f));
    g.fillRoundedRectangle (r, radius);

    // The shadow sits one pixel lower than the edge and is twice as thick. The edge is drawn over
    // it, leaving a dark line just inside the top.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 1.5f, w, h, radius, 2.0f);

    g.setColour (accented ? accentDark.withAlpha (0.3f) : partColours::edge);
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, w, h, radius, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawLine (r.getX() + radius, r.getY() + 1.0f, r.getRight() - radius, r.getY() + 1.0f, 1.0f);
}
} // namespace

void OstrellVelmoEditor::paint (juce::Graphics& g)
{
    // Nothing here moves: it is painted once per size and copied whenever a widget above repaints.
    chassisLayer.draw (g, getWidth(), getHeight(), [this] (juce::Graphics& layer) { paintChassis (layer); });
}

// Reads the panel rectangles, the title area and showWordmark as they stand when the layer is
// painted.
void OstrellVelmoEditor::paintChassis (juce::Graphics& g) const
{
    // The chassis fills the whole window, so it goes first; the translucent panels tint what is
    // already there, and the texts come last.
    const auto bounds = getLocalBounds().toFloat();
    drawChassis (g, bounds, 14.0f);
    drawRails (g, bounds);
    drawScrews (g, bounds, 12.0f);

    drawPanel (g, headerArea.toFloat(), false, 8.0f);
    drawPanel (g, spectrumArea.toFloat(), false, 8.0f);
    drawPanel (g, knobArea.toFloat(), true, 8.0f);
    drawPanel (g, sideArea.toFloat(), true, 8.0f);

    drawTitle (g);
    drawFooter (g);
}

namespace
{
// Shared by titleWidth and drawTitle, so that the name is measured in the font it is drawn in.
constexpr float titleFontHeight = 22.0f;

/** The wordmark's width drawn in a title of this height (7 above and below it), at most 200. */
int wordmarkWidth (const juce::Image& wordmark, int titleHeight)
{
    // With a title 40 high the wordmark is 26 high, and a 400 by 100 picture comes out 104 wide.
    // The lower bound of 1 on the picture's height avoids a division by zero.
    const auto height = juce::jmax (0, titleHeight - 14);
    return juce::jmin (200, juce::roundToInt (static_cast<float> (height) * static_cast<float> (wordmark.getWidth())
                                              / static_cast<float> (juce::jmax (1, wordmark.getHeight()))));
}
} // namespace

/** How far from the title's left the emblem, the wordmark and the name reach. */
int OstrellVelmoEditor::titleWidth (bool withWordmark) const
{
    // Adds up the same widths and gaps that drawTitle uses, so the two must change together. At a
    // height of 40, an emblem and a wordmark 104 wide give 48 + 122 = 170, before the name and its
    // margin of 12.
    const auto height = titleArea.getHeight();
    auto width = 0;
    if (logoImage.isValid())
        width += juce::jmin (titleArea.getWidth(), height) + 8;
    if (withWordmark && wordmarkImage.isValid())
        width += wordmarkWidth (wordmarkImage, height) + 18;
    return width + juce::roundToInt (lookAndFeel.getDisplayFont (titleFontHeight).getStringWidthFloat ("VELMO")) + 12;
}

/** Emblem, wordmark and product name, left to right; a picture that did not decode takes no room,
    nor the wordmark in a window too narrow for it beside the header's strip. */
void OstrellVelmoEditor::drawTitle (juce::Graphics& g) const
{
    // A copy that loses its left part as each piece is drawn; whatever is left is the room for the
    // next piece.
    auto t = titleArea;
    // Images take the context's opacity; the panels above leave it at a few percent.
    g.setOpacity (1.0f);
    if (logoImage.isValid())
    {
        const auto side = juce::jmin (t.getWidth(), t.getHeight());
        g.drawImage (logoImage, juce::Rectangle<int> (t.getX(), t.getY(), side, t.getHeight()).toFloat(),
                     juce::RectanglePlacement::centred);
        t.removeFromLeft (side);
        t.removeFromLeft (8);
    }
    if (showWordmark && wordmarkImage.isValid())
    {
        // The room left may be less than the wordmark wants. The placement keeps the picture's
        // proportions, so it then shrinks within its box, against the left and centred in height.
        const auto w = juce::jmin (t.getWidth(), wordmarkWidth (wordmarkImage, t.getHeight()));
        g.drawImage (wordmarkImage,
                     juce::Rectangle<int> (t.getX(), t.getY() + 7, juce::jmax (0, w), juce::jmax (0, t.getHeight() - 14)).toFloat(),
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        t.removeFromLeft (w);
        t.removeFromLeft (18);
    }
    g.setColour (OstrelLookAndFeel::accent);
    g.setFont (lookAndFeel.getDisplayFont (titleFontHeight));
    g.drawText ("VELMO", t, juce::Justification::centredLeft, true);
}

/** The maker line on the left and the web address on the right; the language switch sits between. */
void OstrellVelmoEditor::drawFooter (juce::Graphics& g) const
{
    // The footer is the window's lowest 22 pixels with 3 kept free above and below: at 600 high
    // the text box runs from 581 to 597.
    const auto f = juce::jmin (getHeight(), 22);
    const juce::Rectangle<int> footer (16, getHeight() - f + 3, juce::jmax (0, getWidth() - 32), juce::jmax (0, f - 6));
    g.setColour (dimColour);
    g.setFont (lookAndFeel.getDisplayFont (13.0f));
    g.drawText ("OSTRELLABS - VELMO " JucePlugin_VersionString, footer, juce::Justification::centredLeft, true);
    g.drawText ("ostrellabs.com", footer, juce::Justification::centredRight, true);
}
