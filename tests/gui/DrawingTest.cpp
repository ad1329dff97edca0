#include "EditorFixture.h"
#include "painting/ShadowCache.h"

#include <cmath>

namespace
{
/** Widgets drawn alone, in the editor's theme, with the software renderer. */
struct Drawing : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    OstrelLookAndFeel lookAndFeel { velmoTheme };

    static bool isAccent (juce::Colour c) { return c.getGreen() > 180 && c.getRed() < 200 && c.getAlpha() > 200; }
    static bool isRed (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 130; }
    static float brightness (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / (3.0f * 255.0f); }
};
} // namespace

TEST_F (Drawing, LadderMeterLightsThreeDecibelsPerSegment)
{
    OstrelLadderMeter meter;
    meter.setSize (16, 494); // opening layout: 29-pixel segments, the top 15 pixels black
    const std::pair<float, int> cases[] = { { -100.0f, 0 }, { -46.5f, 0 }, { -40.0f, 3 }, { -15.0f, 11 }, { -6.0f, 14 }, { -3.0f, 15 }, { 0.0f, 16 }, { 6.0f, 16 } };
    for (const auto& [level, expectedLit] : cases)
    {
        meter.meterLevelDb = level;
        const auto image = render (meter);
        for (int i = 0; i < 16; ++i)
        {
            const auto pixel = image.getPixelAt (8, 494 + 1 - (i + 1) * 30 + 14);
            const auto expected = i <= 10 ? OstrelLookAndFeel::accent : i <= 13 ? juce::Colour (0xffffff00)
                                                                                : alertColour;
            if (i < expectedLit)
                EXPECT_EQ (pixel, expected) << level << " dB, segment " << i;
            else
                EXPECT_LT (brightness (pixel), 0.15f) << level << " dB, segment " << i << " should be dark";
        }
        EXPECT_EQ (image.getPixelAt (8, 7), juce::Colours::black) << "the 15 pixels above the stack stay black";
    }
}

TEST_F (Drawing, VuNeedlePointsAtTheLevel)
{
    OstrelVuArc vu;
    vu.setSize (92, 34); // opening layout: pivot at (46, 24.7), scale radius 18.7
    const std::pair<float, float> cases[] = { { -100.0f, -90.0f }, { -36.0f, -90.0f }, { -20.0f, -16.2f }, { -8.7f, 36.0f }, { 0.0f, 76.2f }, { 3.0f, 90.0f }, { 12.0f, 90.0f } };
    const auto pixelAlong = [] (const juce::Image& image, float degrees) {
        const auto a = juce::degreesToRadians (degrees);
        return image.getPixelAt (juce::roundToInt (46.0f + 11.0f * std::sin (a) - 0.5f),
                                 juce::roundToInt (24.7f - 11.0f * std::cos (a) - 0.5f));
    };
    for (const auto& [level, degrees] : cases)
    {
        vu.meterLevelDb = level;
        const auto image = render (vu);
        EXPECT_GT (brightness (pixelAlong (image, degrees)), 0.5f) << level << " dB";
        EXPECT_LT (brightness (pixelAlong (image, degrees > 0.0f ? degrees - 60.0f : degrees + 60.0f)), 0.2f) << level << " dB";
    }
}

TEST_F (Drawing, SpectrumGridAndFocusShadingSitAtTheirPositions)
{
    SpectrumView view;
    view.setSize (920, 318); // opening layout: plot from x 42 to 912, y 8 to 294
    auto image = render (view);
    // Probed on a row clear of the depth curve, which lies flat on its zero line at y 151.
    const auto blue = [&image] (int x, int y) { return image.getPixelAt (x, y).getBlue(); };

    for (const int y : { 8, 65, 122, 179, 236 })
        EXPECT_GT (blue (400, y), blue (400, y + 2)) << "level line at y " << y;
    for (const int x : { 157, 244, 332, 447, 534, 622, 737, 824 })
        EXPECT_GT (blue (x, 100), blue (x + 2, 100)) << "frequency line at x " << x;

    // Default focus 80 Hz to 16 kHz: shaded up to x 216.6 and from x 883.9.
    EXPECT_LT (blue (214, 100), blue (219, 100));
    EXPECT_LT (blue (887, 100), blue (880, 100));

    view.lowFocusHz = 2000.0f;
    image = render (view);
    EXPECT_LT (blue (619, 100), blue (625, 100));
    EXPECT_LT (blue (400, 100), blue (625, 100));
}

TEST_F (Drawing, ReductionBarsHangFromTheTopUpToThirtyPercent)
{
    SpectrumView view;
    view.setSize (920, 318);
    std::array<float, SpectrumView::numBands> levels {}, reductions {};
    levels.fill (-120.0f);
    reductions[10] = 0.1f; // below the 0.2 dB threshold: no bar
    reductions[64] = 24.0f; // full bar: 85.8 pixels
    reductions[100] = 30.0f; // limited to the same height
    view.setBands (levels, reductions);
    const auto image = render (view);

    for (const int band : { 64, 100 })
    {
        const auto x = juce::roundToInt (42.0f + (static_cast<float> (band) + 0.5f) * 870.0f / static_cast<float> (SpectrumView::numBands));
        EXPECT_TRUE (isRed (image.getPixelAt (x, 12))) << band;
        EXPECT_TRUE (isRed (image.getPixelAt (x, 92))) << band;
        EXPECT_FALSE (isRed (image.getPixelAt (x, 96))) << band;
    }
    EXPECT_FALSE (isRed (image.getPixelAt (juce::roundToInt (42.0f + 10.5f * 870.0f / static_cast<float> (SpectrumView::numBands)), 12)));
}

TEST_F (Drawing, TheKeysLineIsDrawnWhereItsLevelsAreAndOnlyWhileThereIsAKey)
{
    SpectrumView view;
    view.setSize (920, 318); // opening layout: plot from x 42 to 912, y 8 to 294
    std::array<float, SpectrumView::numBands> silence {}, none {}, key {};
    silence.fill (-120.0f);
    for (int i = 0; i < 40; ++i) // the input falls to the plot's floor
        view.setBands (silence, none);
    const auto keyless = render (view);

    key.fill (-40.0f); // y 122.4
    key[64] = -10.0f; // y 36.6
    view.setKeyBands (key);
    const auto keyed = render (view);
    const auto plot = view.getPlot();
    const auto rowsChangedIn = [&] (int x) {
        juce::Range<int> rows;
        for (int y = 0; y < keyed.getHeight(); ++y)
            if (keyed.getPixelAt (x, y) != keyless.getPixelAt (x, y))
                rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith (y);
        return rows;
    };
    for (const int band : { 5, 30, 100, 120 })
    {
        const auto rows = rowsChangedIn (juce::roundToInt (plot.xForBand (band)));
        EXPECT_GE (rows.getStart(), 119) << band;
        EXPECT_LE (rows.getEnd(), 126) << band;
        const auto pixel = keyed.getPixelAt (juce::roundToInt (plot.xForBand (band)), 122);
        EXPECT_GT (pixel.getBlue(), pixel.getGreen() + 30) << band << ": a violet line";
    }
    const auto peak = rowsChangedIn (juce::roundToInt (plot.xForBand (64)));
    EXPECT_LE (peak.getStart(), 38);
    EXPECT_GE (peak.getStart(), 33);
    EXPECT_EQ (view.shownKeyLevelDb[64], -10.0f) << "the first key levels are shown as they are";

    // Nothing else changes: above and below the line the view is as it was.
    for (int y : { 20, 200, 280 })
        EXPECT_EQ (keyed.getPixelAt (300, y), keyless.getPixelAt (300, y)) << y;

    view.clearKeyBands();
    const auto cleared = render (view);
    auto differing = 0;
    for (int y = 0; y < cleared.getHeight(); ++y)
        for (int x = 0; x < cleared.getWidth(); ++x)
            differing += cleared.getPixelAt (x, y) != keyless.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "without a key, no trace of its line";
}

TEST_F (Drawing, TheKeyPillsLightIsLitOnlyWhenTold)
{
    OstrelLightPillButton pill ("KEY");
    pill.setLookAndFeel (&lookAndFeel);
    pill.setSize (98, 24);
    const auto centre = pill.lightArea().getCentre().roundToInt();
    const auto text = render (pill).getPixelAt (49, 12);

    EXPECT_FALSE (isAccent (render (pill).getPixelAt (centre.x, centre.y))) << "dark at first";
    pill.showLight (true);
    EXPECT_TRUE (pill.isLit());
    auto image = render (pill);
    EXPECT_TRUE (isAccent (image.getPixelAt (centre.x, centre.y)));
    EXPECT_EQ (image.getPixelAt (49, 12), text) << "the text stays where it was";
    EXPECT_LT (pill.lightArea().getRight(), 30.0f) << "left of the centred text";

    // The pill's own state (KEY on) and its light are independent.
    pill.setToggleState (true, juce::dontSendNotification);
    pill.showLight (false);
    image = render (pill);
    EXPECT_FALSE (isAccent (image.getPixelAt (centre.x, centre.y)));
    EXPECT_TRUE (isAccent (image.getPixelAt (49, 0).withAlpha (1.0f))) << "the pill shows KEY on";

    // Greyed out (no key can arrive): still on, its outline faded.
    pill.setEnabled (false);
    const auto faded = render (pill).getPixelAt (49, 0);
    EXPECT_LT (faded.getAlpha(), image.getPixelAt (49, 0).getAlpha() - 60);
    EXPECT_TRUE (isAccent (faded.withAlpha (1.0f)));
    pill.setLookAndFeel (nullptr);
}

TEST_F (Drawing, SpectrumFollowsRisesAtOnceAndFallsByAQuarter)
{
    SpectrumView view;
    std::array<float, SpectrumView::numBands> levels {}, reductions {};
    levels.fill (-20.0f);
    view.setBands (levels, reductions);
    EXPECT_FLOAT_EQ (view.shownLevelDb[0], -5.0f); // from the initial 0 dB, a quarter of the way
    levels.fill (10.0f);
    view.setBands (levels, reductions);
    EXPECT_FLOAT_EQ (view.shownLevelDb[0], 10.0f);
    levels.fill (-30.0f);
    view.setBands (levels, reductions);
    EXPECT_FLOAT_EQ (view.shownLevelDb[0], 0.0f);
    view.setBands (levels, reductions);
    EXPECT_FLOAT_EQ (view.shownLevelDb[0], -7.5f);
    EXPECT_TRUE (view.hasData);
}

TEST_F (Drawing, PillShowsItsStateInFaceAndOutline)
{
    OstrelPillButton pill ("DELTA");
    pill.setLookAndFeel (&lookAndFeel);
    pill.setSize (98, 40);

    auto image = render (pill);
    EXPECT_EQ (image.getPixelAt (10, 20), panelColour);
    const auto outlineOff = image.getPixelAt (49, 0); // the face covers row 1; row 0 holds half the outline
    EXPECT_LT (outlineOff.getAlpha(), 100) << "outline at alpha 0.55 when off";

    pill.setToggleState (true, juce::dontSendNotification);
    image = render (pill);
    const auto face = image.getPixelAt (10, 20);
    EXPECT_NEAR (face.getAlpha(), 41, 2);
    EXPECT_TRUE (isAccent (face.withAlpha (1.0f)));
    const auto outlineOn = image.getPixelAt (49, 0);
    EXPECT_GT (outlineOn.getAlpha(), outlineOff.getAlpha() + 80) << "a thicker, opaque outline when on";
    EXPECT_TRUE (isAccent (outlineOn.withAlpha (1.0f)));
    pill.setLookAndFeel (nullptr);
}

TEST_F (Drawing, LanguageSwitchMarksOneHalf)
{
    OstrelLangSwitch languageSwitch ("language");
    languageSwitch.setLookAndFeel (&lookAndFeel);
    languageSwitch.setSize (60, 17);
    const auto tinted = [] (juce::Colour c) { return c.getGreen() > panelColour.getGreen() + 20; };

    auto image = render (languageSwitch);
    EXPECT_TRUE (tinted (image.getPixelAt (4, 4)));
    EXPECT_FALSE (tinted (image.getPixelAt (33, 4)));

    languageSwitch.showsSpanish = true;
    image = render (languageSwitch);
    EXPECT_FALSE (tinted (image.getPixelAt (4, 4)));
    EXPECT_TRUE (tinted (image.getPixelAt (33, 4)));
    languageSwitch.setLookAndFeel (nullptr);
}

TEST_F (Drawing, KnobPointsAtItsValue)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setRange (0.0, 1.0);
    knob.setSize (84, 84);
    const auto centre = juce::Point<int> (42, 42);
    const auto radius = 39.0f;
    const auto pixelTowards = [&] (const juce::Image& image, float radians) {
        return image.getPixelAt (centre.x + juce::roundToInt (0.45f * radius * std::sin (radians)),
                                 centre.y - juce::roundToInt (0.45f * radius * std::cos (radians)));
    };
    constexpr auto pi = juce::MathConstants<float>::pi;
    const std::pair<double, float> cases[] = { { 0.0, 1.2f * pi }, { 0.5, 2.0f * pi }, { 1.0, 2.8f * pi } };
    for (const auto& [value, angle] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        const auto image = render (knob);
        EXPECT_TRUE (isAccent (pixelTowards (image, angle))) << value;
        EXPECT_FALSE (isAccent (pixelTowards (image, angle + pi / 2.0f))) << value;
    }
    knob.setLookAndFeel (nullptr);
}

TEST_F (Drawing, BypassSwitchShowsRunningOrBypassed)
{
    juce::ToggleButton bypass;
    bypass.setLookAndFeel (&lookAndFeel);
    bypass.setSize (110, 38);

    bypass.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (render (bypass).getPixelAt (19, 19), dimColour) << "steady grey light when bypassed";

    bypass.setToggleState (false, juce::dontSendNotification);
    const auto light = render (bypass).getPixelAt (19, 19);
    EXPECT_GT (light.getRed(), light.getGreen()) << "red light while the effect runs";
    bypass.setLookAndFeel (nullptr);
}

TEST_F (Drawing, ShadowsDrawnFromTheCacheMatchTheFrameworksPixelForPixel)
{
    // A knob body and a fader thumb at fractional positions, whole and cut by the clip, at one
    // and two physical pixels per point; each drawn twice (a blur made, then one reused).
    juce::Path ellipse, thumb;
    ellipse.addEllipse (10.3f, 12.7f, 47.5f, 47.5f);
    thumb.addRoundedRectangle (20.0f, 33.25f, 26.0f, 11.0f, 2.0f, 2.0f);
    struct Case { const juce::Path* shape; juce::DropShadow shadow; juce::Rectangle<int> clip; float scale; };
    const juce::DropShadow knobShadow (juce::Colours::black.withAlpha (0.6f), 8, { 0, 3 });
    const juce::DropShadow thumbShadow (juce::Colours::black.withAlpha (0.55f), 5, { 0, 2 });
    const Case cases[] = { { &ellipse, knobShadow, { 0, 0, 80, 80 }, 1.0f },
                           { &ellipse, knobShadow, { 30, 5, 20, 60 }, 1.0f },
                           { &ellipse, knobShadow, { 0, 0, 80, 80 }, 2.0f },
                           { &thumb, thumbShadow, { 0, 0, 80, 80 }, 1.0f },
                           { &thumb, thumbShadow, { 0, 38, 80, 30 }, 2.0f } };

    const auto draw = [] (const Case& c, auto&& drawShadow) {
        const auto side = juce::roundToInt (80 * c.scale);
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2a3040));
        g.addTransform (juce::AffineTransform::scale (c.scale));
        g.reduceClipRegion (c.clip);
        drawShadow (g);
        return image;
    };
    ShadowCache cache;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto expected = draw (c, [&] (juce::Graphics& g) { c.shadow.drawForPath (g, *c.shape); });
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto cached = draw (c, [&] (juce::Graphics& g) { cache.drawForPath (g, c.shadow, *c.shape); });
            auto differing = 0;
            for (int y = 0; y < expected.getHeight(); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                    differing += expected.getPixelAt (x, y) != cached.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << "case " << i << ", pass " << pass;
        }
    }
}
