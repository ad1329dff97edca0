/*
 * Keeps a component's picture in an image measured in physical pixels and copies it back at
 * logical size. A separate function draws a parent's picture behind its child.
 */
#include "painting/CachedLayer.h"

bool CachedLayer::isUpToDate (int width, int height, float scale) const
{
    // A dropped picture is a null image, so it fails here whatever its size.
    return image.isValid() && width == paintedWidth && height == paintedHeight && scale == paintedScale;
}

void CachedLayer::prepareImage (int width, int height, float scale)
{
    paintedWidth = width;
    paintedHeight = height;
    paintedScale = scale;
    // Software pixels: the picture is read back on every copy.
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (static_cast<float> (width) * scale)),
                         juce::jmax (1, juce::roundToInt (static_cast<float> (height) * scale)), true, juce::SoftwareImageType());
}

void CachedLayer::blit (juce::Graphics& g) const
{
    g.saveState();
    g.setOpacity (1.0f);
    // At scale 2, a 100 by 50 layer is a 200 by 100 image, halved here.
    if (paintedScale == 1.0f)
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / paintedScale));
    g.restoreState();
}

void paintParentBehind (const juce::Component& component, juce::Graphics& g)
{
    if (auto* parent = component.getParentComponent())
    {
        g.saveState();
        // For a child at (30, 10), the parent's corner lies at (-30, -10).
        g.setOrigin (-component.getPosition());
        parent->paint (g);
        g.restoreState();
    }
}
