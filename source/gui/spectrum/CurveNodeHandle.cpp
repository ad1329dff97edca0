/*
 * Turns mouse input on a node's handle into calls on the view's node actions, and draws the handle
 * and the readout beside it. A press either starts listening or arms a drag, the first real
 * movement begins the drag, and the release ends whatever was begun. The handle does not move
 * itself: it reports values, and the view places it again from them.
 */
#include "spectrum/CurveNodeHandle.h"

#include "widgets/OstrelLookAndFeel.h"
#include "spectrum/SpectrumView.h"

CurveNodeHandle::CurveNodeHandle (SpectrumView& owner, std::size_t index) : view (owner), node (index)
{
    setComponentID (curveNodeBindings[index].componentId);
    setRepaintsOnMouseActivity (false);
    // Kept as a picture: the spectrum under a handle repaints on most ticks, the handle itself
    // only when it is hovered, dragged or held.
    setBufferedToImage (true);
}

// Asked for at each event, since the actions are set after the handles are built and may be taken
// away before them.
CurveNodeActions* CurveNodeHandle::actions() const
{
    return view.getNodeActions();
}

void CurveNodeHandle::paint (juce::Graphics& g)
{
    const auto kind = curveNodeBindings[node].kind;
    const auto lit = dragging || listening;
    // The stroke reaches 0.8 pixels beyond the shape, so even the larger body, inset by 2, stays
    // inside the bounds.
    const auto body = getLocalBounds().toFloat().reduced (hovered || lit ? 2.0f : 3.5f);
    juce::Path shape;
    if (kind == NodeKind::bell)
        shape.addEllipse (body);
    else
        shape.addRoundedRectangle (body, 3.0f); // the shelves are told apart from the bells
    g.setColour (lit ? OstrelLookAndFeel::accent : backgroundColour.withAlpha (0.85f));
    g.fillPath (shape);
    g.setColour (listening ? textColour : OstrelLookAndFeel::accent);
    g.strokePath (shape, juce::PathStrokeType (1.6f));
}

// The flag is one of the handle's own state members; repainting only on a change keeps the
// buffered picture in use.
void CurveNodeHandle::setLit (bool& flag, bool on)
{
    if (flag != on)
    {
        flag = on;
        repaint();
    }
}

void CurveNodeHandle::mouseEnter (const juce::MouseEvent&)
{
    setLit (hovered, true);
}

void CurveNodeHandle::mouseExit (const juce::MouseEvent&)
{
    setLit (hovered, false);
}

void CurveNodeHandle::mouseDown (const juce::MouseEvent& e)
{
    auto* target = actions();
    if (target == nullptr)
        return;
    // Tested before the plain left button, or Alt with the left would arm a drag.
    if (e.mods.isRightButtonDown() || (e.mods.isLeftButtonDown() && e.mods.isAltDown()))
    {
        setLit (listening, true);
        target->listenHeld (node, true);
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;
    armed = true;
    centreAtDown = getBounds().toFloat().getCentre();
    // Measured in the view, which stays still while the handle moves under the mouse.
    mouseAtDown = e.getEventRelativeTo (&view).position;
}

void CurveNodeHandle::mouseDrag (const juce::MouseEvent& e)
{
    auto* target = actions();
    if (! armed || target == nullptr || ! e.mouseWasDraggedSinceMouseDown())
        return;
    if (! dragging)
    {
        setLit (dragging, true);
        target->dragStarted (node);
    }
    // The node keeps the offset it was grabbed at: a click beside its centre does not make it jump.
    const auto to = centreAtDown + (e.getEventRelativeTo (&view).position - mouseAtDown);
    // In a plot 200 pixels high with its top at 8, a y of 58 gives 50 %.
    const auto plot = view.getPlot();
    target->dragged (node, plot.frequencyAtX (to.x), plot.curvePercentAtY (to.y));
    // Comes after dragged(), because the readout uses the values and handle position that call
    // updates.
    view.showReadout (node);
}

void CurveNodeHandle::mouseUp (const juce::MouseEvent&)
{
    auto* target = actions();
    armed = false;
    if (dragging)
    {
        // Cleared before the readout is hidden, as a later layout shows it again for a handle
        // still marked as dragging.
        setLit (dragging, false);
        view.hideReadout();
        if (target != nullptr)
            target->dragEnded (node);
    }
    if (listening)
    {
        setLit (listening, false);
        if (target != nullptr)
            target->listenHeld (node, false);
    }
}

void CurveNodeHandle::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* target = actions(); target != nullptr && e.mods.isLeftButtonDown() && ! e.mods.isAltDown())
        target->amountReset (node);
}

void CurveNodeHandle::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* target = actions();
    if (! curveNodeBindings[node].hasWidth() || target == nullptr)
    {
        // The base class passes the wheel on to the parent, so a shelf does not swallow it.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const auto turn = wheel.deltaY != 0.0f ? wheel.deltaY : -wheel.deltaX;
    if (turn == 0.0f)
        return;
    // Up widens: a notch (about a fifth of a unit) makes the bell about a tenth wider.
    target->widthScaled (node, std::exp2 ((wheel.isReversed ? -turn : turn) * 0.75f));
}

//==============================================================================
CurveNodeReadout::CurveNodeReadout()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void CurveNodeReadout::show (const juce::String& newText, juce::Point<float> nodeCentre)
{
    const auto font = juce::Font (12.0f);
    const auto width = font.getStringWidth (newText) + 14;
    const auto height = 20;
    // The offset is 9 + 10 + 4 = 23: for a node at y 100 the readout spans 67 to 87, 4 pixels
    // above the handle's top at 91.
    auto area = juce::Rectangle<int> (width, height).withCentre (nodeCentre.toInt()).translated (0, -(CurveNodeHandle::size / 2 + height / 2 + 4));
    // A node at y 20 would put the top at -13, so it goes to 33 instead.
    if (area.getY() < 2) // no room above: below the handle
        area.setY (juce::roundToInt (nodeCentre.y) + CurveNodeHandle::size / 2 + 4);
    if (auto* parent = getParentComponent())
        area = area.constrainedWithin (parent->getLocalBounds().reduced (2));
    // New text can leave the bounds unchanged, so it needs a repaint of its own.
    if (text != newText)
    {
        text = newText;
        repaint();
    }
    setBounds (area);
    setVisible (true);
}

void CurveNodeReadout::paint (juce::Graphics& g)
{
    g.setColour (panelColour.withAlpha (0.92f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (OstrelLookAndFeel::accent.withAlpha (0.6f));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
    g.setColour (textColour);
    g.setFont (juce::Font (12.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
