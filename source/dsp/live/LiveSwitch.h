#pragma once

#include <vector>

/**
    The change between the delayed output and the live one: the output fades out (a raised
    cosine, 20 ms), the engine changes mode once it is silent, at its next frame, and the
    output fades back in. The two outputs lie a frame apart in time, and the fade keeps that
    jump from being heard as a click. A request taken back before the change fades straight in.
*/
class LiveSwitch
{
public:
    void prepare (double sampleRate);

    void request (bool wantLive) noexcept { wanted = wantLive; }
    /** Takes the mode asked for at once, with no fade (nothing has played yet). */
    void jumpToRequest() noexcept
    {
        live = wanted;
        position = 0;
    }

    bool isLive() const noexcept { return live; }
    bool isFading() const noexcept { return wanted != live || position > 0; }
    /** Silent, with a change asked for: the engine changes mode now. */
    bool changeDue() const noexcept { return wanted != live && position == length; }
    void change() noexcept { live = wanted; }

    /** Fades a stretch of output: down while a change waits, back up after it. */
    void apply (float* left, float* right, int numSamples) noexcept;

private:
    std::vector<float> gains; // the gain at each step of the fade: 1 at 0, 0 at length
    int length = 1, position = 0;
    bool wanted = false, live = false;
};
