#include "painting/ShadowCache.h"

#include <algorithm>

void ShadowCache::drawForPath (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
{
    // The framework crops the blurred area to the clip; the whole shape is blurred here so that
    // one mask serves every clip. Inside the clip the pixels are the same either way.
    const auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (shadow.radius + 1);
    if (area.getWidth() <= 2 || area.getHeight() <= 2 || ! g.getClipBounds().intersects (area))
        return;

    auto shapeInMask = path;
    shapeInMask.applyTransform (juce::AffineTransform::translation (static_cast<float> (shadow.offset.x - area.getX()),
                                                                    static_cast<float> (shadow.offset.y - area.getY())));

    auto found = std::find_if (blurs.begin(), blurs.end(), [&] (const Blurred& b) {
        return b.radius == shadow.radius && b.shapeInMask == shapeInMask;
    });
    if (found == blurs.end())
    {
        if (blurs.size() >= capacity)
            blurs.erase (blurs.begin());

        // The framework's own blur, drawn in white onto a cleared mask: the mask holds its alpha.
        juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics maskGraphics (mask);
            juce::DropShadow (juce::Colours::white, shadow.radius, {}).drawForPath (maskGraphics, shapeInMask);
        }
        blurs.push_back ({ std::move (shapeInMask), shadow.radius, mask });
        found = std::prev (blurs.end());
    }

    g.setColour (shadow.colour);
    g.drawImageAt (found->mask, area.getX(), area.getY(), true);
}
