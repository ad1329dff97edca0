#pragma once

/** Which channels the engine treats, in the order of the Channels parameter's choices. */
enum class ChannelMode
{
    stereo,  // left and right, shared through Stereo Link
    midSide, // mid and side, encoded before the engine and decoded after it
    mid,     // the mid alone; the side passes untouched
    side,    // the side alone; the mid passes untouched
    left,    // the left alone
    right    // the right alone
};
