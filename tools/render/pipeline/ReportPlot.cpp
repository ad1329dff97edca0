/*
 * Draws the picture of one render into an image in memory and then writes it as a PNG. The title
 * goes on top, the two long-term spectra below it, and the map of reduction over time with its
 * colour scale at the bottom. The drawing functions share no state: each gets its own rectangle
 * and places labels outside it, so the rectangles chosen in drawReportPlot must leave margins for
 * them. The file is opened only once the picture is complete, and the text returned is empty when
 * it was written.
 */
#include "pipeline/ReportPlot.h"

#include "audio_io/OutputFile.h"
#include "BinaryData.h"
#include "display/DisplayAnalysis.h"
#include "Theme.h"

#include <cmath>

namespace
{
constexpr int width = 1400, height = 900;
constexpr float mapTopDb = 12.0f; // the colour scale of the reduction map

// Three blends meet at 6 dB and 9 dB, each starting on the colour where the one before ends. So 3
// dB (t = 0.25) is halfway from the panel colour to the dark accent, 9 dB (t = 0.75) is the plain
// accent, and 12 dB or more is the full alert colour.
juce::Colour reductionColour (float db)
{
    // Dark to the theme's greens and on to the alert colour, without a step.
    const auto t = juce::jlimit (0.0f, 1.0f, db / mapTopDb);
    if (t < 0.5f)
        return panelColour.interpolatedWith (velmoTheme.accentDark, t * 2.0f);
    if (t < 0.75f)
        return velmoTheme.accentDark.interpolatedWith (velmoTheme.accent, (t - 0.5f) * 4.0f);
    return velmoTheme.accent.interpolatedWith (alertColour, (t - 0.75f) * 4.0f);
}

// Rounds to whole numbers, which suits the round frequencies passed here: 500 gives "500" and 2000
// gives "2k".
juce::String frequencyLabel (float hz)
{
    return hz >= 1000.0f ? juce::String (juce::roundToInt (hz / 1000.0f)) + "k" : juce::String (juce::roundToInt (hz));
}

void drawFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (backgroundColour);
    g.fillRect (area);
    g.setColour (dimColour.withAlpha (0.6f));
    g.drawRect (area, 1.0f);
}

// The grid lines and the traces of the spectra both take their x from here, so they stay aligned.
float xForFrequency (juce::Rectangle<float> area, float hz)
{
    return area.getX() + FrequencyAxis::full().clampedProportionOf (hz) * area.getWidth();
}

void drawSpectra (juce::Graphics& g, juce::Rectangle<float> area, const RenderResult& r, const juce::Font& font)
{
    drawFrame (g, area);
    float loudest = -150.0f;
    for (const auto* spectrum : { &r.inputSpectrumDb, &r.outputSpectrumDb })
        for (const float db : *spectrum)
            loudest = std::max (loudest, db);
    // Rounds up to a multiple of ten with at least 3 dB of headroom: a loudest bin of -14.2 dB
    // gives -11.2, so the top is -10 and the bottom -100. With no frame analysed, the levels of
    // -150 give a top of -140.
    const float top = std::ceil ((loudest + 3.0f) / 10.0f) * 10.0f, bottom = top - 90.0f;
    // Levels are clamped to the scale, so a very quiet bin runs along the bottom edge instead of
    // leaving the frame.
    const auto yForDb = [&] (float db) { return area.getY() + (top - juce::jlimit (bottom, top, db)) / (top - bottom) * area.getHeight(); };

    g.setFont (font);
    // Top and bottom are whole multiples of ten, which float holds exactly, so the loop reaches
    // bottom and draws ten lines.
    for (float db = top; db >= bottom; db -= 10.0f)
    {
        const auto y = yForDb (db);
        g.setColour (dimColour.withAlpha (0.18f));
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
        g.setColour (dimColour);
        g.drawText (juce::String (juce::roundToInt (db)), juce::Rectangle<float> (area.getX() - 46.0f, y - 8.0f, 40.0f, 16.0f),
                    juce::Justification::centredRight);
    }
    for (const float hz : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
    {
        const auto x = xForFrequency (area, hz);
        g.setColour (dimColour.withAlpha (0.18f));
        g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());
        g.setColour (dimColour);
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (x - 25.0f, area.getBottom() + 4.0f, 50.0f, 16.0f),
                    juce::Justification::centred);
    }

    // At 48 kHz a bin is about 11.7 Hz wide, so with an axis from 20 Hz the first point drawn is
    // bin 2, at 23.4 Hz.
    const auto binHz = r.sampleRate / LongTermSpectrum::fftSize;
    // Builds the curve of one spectrum. A closed path also runs down to the bottom edge at both
    // ends, so that it can be filled as an area; an open one is only stroked.
    const auto tracePath = [&] (const std::vector<float>& levels, bool closed) {
        juce::Path path;
        bool started = false;
        for (size_t k = 1; k < levels.size(); ++k)
        {
            const auto hz = static_cast<float> (static_cast<double> (k) * binHz);
            if (hz < FrequencyAxis::full().lowHz || hz > FrequencyAxis::full().highHz)
                continue;
            const juce::Point<float> point (xForFrequency (area, hz), yForDb (levels[k]));
            if (! started)
            {
                // The closed path starts on the bottom edge straight below the first point, and
                // the lineTo that follows draws its left side.
                path.startNewSubPath (closed ? juce::Point<float> (point.x, area.getBottom()) : point);
                started = true;
            }
            path.lineTo (point);
        }
        // When no bin fell inside the axis there is no current position to drop a line from, and
        // the path stays empty.
        if (closed && started)
        {
            path.lineTo (path.getCurrentPosition().x, area.getBottom());
            path.closeSubPath();
        }
        return path;
    };

    // Painted from back to front: the input's area, its outline, then the output, which stays
    // visible where the two overlap.
    g.setColour (dimColour.withAlpha (0.35f));
    g.fillPath (tracePath (r.inputSpectrumDb, true));
    g.setColour (dimColour);
    g.strokePath (tracePath (r.inputSpectrumDb, false), juce::PathStrokeType (1.0f));
    g.setColour (velmoTheme.accent);
    g.strokePath (tracePath (r.outputSpectrumDb, false), juce::PathStrokeType (1.6f));

    g.setColour (textColour);
    g.drawText ("Level (dB, long-term average)", juce::Rectangle<float> (area.getX(), area.getY() - 22.0f, 400.0f, 18.0f),
                juce::Justification::centredLeft);
    g.drawText ("Frequency (Hz)", juce::Rectangle<float> (area.getX(), area.getBottom() + 20.0f, area.getWidth(), 18.0f),
                juce::Justification::centred);
    g.setColour (dimColour);
    g.drawText ("input", juce::Rectangle<float> (area.getRight() - 190.0f, area.getY() - 22.0f, 80.0f, 18.0f),
                juce::Justification::centredRight);
    g.setColour (velmoTheme.accent);
    g.drawText ("output", juce::Rectangle<float> (area.getRight() - 90.0f, area.getY() - 22.0f, 80.0f, 18.0f),
                juce::Justification::centredRight);
}

void drawReductionMap (juce::Graphics& g, juce::Rectangle<float> area, const RenderResult& r, const juce::Font& font)
{
    drawFrame (g, area);
    const auto& rows = r.reduction.rows;
    constexpr int bands = ReductionHistory::numBands;
    if (! rows.empty())
    {
        // One pixel per capture and band, then scaled into the frame.
        juce::Image map (juce::Image::RGB, static_cast<int> (rows.size()), bands, false, juce::SoftwareImageType());
        // Image rows count downwards, so band 0 goes to the bottom row and the highest band to row
        // 0. Since history rows are merged before they pass maxRows, the image stays at most 2048
        // pixels wide.
        for (int x = 0; x < map.getWidth(); ++x)
            for (int band = 0; band < bands; ++band)
                map.setPixelAt (x, bands - 1 - band, reductionColour (rows[static_cast<size_t> (x)][static_cast<size_t> (band)]));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // One pixel is left free on each side so that the map does not cover the frame's outline.
        g.drawImage (map, area.reduced (1.0f), juce::RectanglePlacement::stretchToFit);
    }

    g.setFont (font);
    for (const float hz : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
    {
        // The bands have an axis that depends on the sample rate, unlike the fixed one of the
        // spectra. A frequency beyond its top has no place on the map and gets no label.
        const auto position = FrequencyAxis::bandsAt (static_cast<float> (r.sampleRate)).proportionOf (hz);
        if (position > 1.0f)
            continue;
        const auto y = area.getBottom() - position * area.getHeight();
        g.setColour (dimColour);
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (area.getX() - 46.0f, y - 8.0f, 40.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    // Keeps the division by seconds below finite for a render of no length.
    const auto seconds = std::max (r.seconds, 1e-3);
    double step = 0.1;
    for (const double candidate : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0, 300.0, 600.0 })
        if (seconds / candidate <= 12.0)
        {
            step = candidate;
            break;
        }
    // The small allowance keeps the last tick when repeated adding of a step such as 0.1 ends a
    // hair above the duration.
    for (double t = 0.0; t <= seconds + 1e-9; t += step)
    {
        const auto x = area.getX() + static_cast<float> (t / seconds) * area.getWidth();
        g.setColour (dimColour);
        g.drawVerticalLine (juce::roundToInt (x), area.getBottom(), area.getBottom() + 4.0f);
        g.drawText (juce::String (t, step < 1.0 ? 1 : 0), juce::Rectangle<float> (x - 25.0f, area.getBottom() + 5.0f, 50.0f, 16.0f),
                    juce::Justification::centred);
    }

    g.setColour (textColour);
    g.drawText ("Reduction by frequency (Hz) over time", juce::Rectangle<float> (area.getX(), area.getY() - 22.0f, 500.0f, 18.0f),
                juce::Justification::centredLeft);
    g.drawText ("Time (s)", juce::Rectangle<float> (area.getX(), area.getBottom() + 20.0f, area.getWidth(), 18.0f),
                juce::Justification::centred);

    // Colour scale beside the map.
    const juce::Rectangle<float> scale (area.getRight() + 24.0f, area.getY(), 16.0f, area.getHeight());
    // Paints the scale in strips one pixel high with the map's own colour function, so the two
    // cannot drift apart. For a height of 350, y = 0 shows 12 dB and y = 175 shows 6 dB.
    for (int y = 0; y < static_cast<int> (scale.getHeight()); ++y)
    {
        g.setColour (reductionColour (mapTopDb * (1.0f - static_cast<float> (y) / scale.getHeight())));
        g.fillRect (scale.getX(), scale.getY() + static_cast<float> (y), scale.getWidth(), 1.0f);
    }
    g.setColour (dimColour);
    for (const float db : { 0.0f, 3.0f, 6.0f, 9.0f, 12.0f })
    {
        const auto y = scale.getBottom() - db / mapTopDb * scale.getHeight();
        // The top label reads "12+ dB" because every larger reduction has the same colour.
        g.drawText (juce::String (juce::roundToInt (db)) + (db == mapTopDb ? "+ dB" : ""),
                    juce::Rectangle<float> (scale.getRight() + 4.0f, y - 8.0f, 50.0f, 16.0f), juce::Justification::centredLeft);
    }
}
} // namespace

juce::String drawReportPlot (const RenderResult& result, const juce::File& pngFile)
{
    // The window's display face, for the title line.
    const auto displayTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::VT323Regular_ttf,
                                                                         static_cast<size_t> (BinaryData::VT323Regular_ttfSize));
    // Falls back to the default font at the same height when the embedded typeface could not be
    // created.
    const auto displayFont = [&displayTypeface] (float fontHeight) {
        return displayTypeface != nullptr ? juce::Font (displayTypeface).withHeight (fontHeight) : juce::Font (fontHeight);
    };
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        // The graphics context lives in its own block, so drawing has ended before the image is
        // encoded.
        juce::Graphics g (image);
        g.fillAll (partColours::chassisBottom);

        g.setColour (velmoTheme.accent);
        g.setFont (displayFont (30.0f));
        g.drawText ("VELMO", juce::Rectangle<int> (30, 14, 200, 36), juce::Justification::centredLeft);
        g.setColour (textColour);
        g.setFont (displayFont (22.0f));
        g.drawText (result.input.getFileName() + "  -  " + juce::String (result.seconds, 1) + " s, largest reduction "
                        + juce::String (result.reduction.largestDb, 1) + " dB",
                    juce::Rectangle<int> (150, 14, width - 180, 36), juce::Justification::centredLeft, true);

        const juce::Font labels (14.0f);
        drawSpectra (g, { 90.0f, 92.0f, 1270.0f, 300.0f }, result, labels);
        // Narrower than the spectra to leave room for the colour scale: its labels end 94 pixels
        // right of the map, at 1384 of 1400.
        drawReductionMap (g, { 90.0f, 482.0f, 1200.0f, 350.0f }, result, labels);
    }

    OutputFile out (pngFile);
    if (auto problem = out.open(); problem.isNotEmpty())
        return problem;
    // The encoder is blamed only when the stream itself has no failure. Otherwise control falls
    // through to commit(), whose answer is returned.
    if (! juce::PNGImageFormat().writeImageToStream (image, out.stream()) && out.failure().isEmpty())
    {
        out.discard();
        return "cannot write the picture " + pngFile.getFullPathName() + ": the PNG encoder failed";
    }
    return out.commit();
}
