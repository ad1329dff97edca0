#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A picture that only changes when its component is resized: painted once into an image at
    the screen's pixel scale, then copied on every repaint. Painting into a cleared image and
    copying it gives the same pixels as painting straight into the window wherever the layer is
    opaque, which is everywhere but its anti-aliased outer edges.
*/
class CachedLayer
{
public:
    /** Draws the layer with its top-left corner at the context's origin, painting it afresh first
        if it was dropped or was painted at another size or pixel scale. */
    template <typename PaintFunction>
    void draw (juce::Graphics& g, int width, int height, PaintFunction&& paintLayer)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (! isUpToDate (width, height, scale))
        {
            prepareImage (width, height, scale);
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale (scale));
            paintLayer (layer);
        }
        blit (g);
    }

    /** Forgets the picture: the next draw paints it afresh. */
    void invalidate() { image = {}; }

private:
    bool isUpToDate (int width, int height, float scale) const;
    void prepareImage (int width, int height, float scale);
    void blit (juce::Graphics&) const;

    juce::Image image;
    int paintedWidth = 0, paintedHeight = 0;
    float paintedScale = 1.0f;
};

/** Paints what the component's parent draws behind it (the parent's own picture, not its other
    children), in the component's coordinates: the first layer of an opaque component's cache
    whose corners let its parent show. */
void paintParentBehind (const juce::Component&, juce::Graphics&);
