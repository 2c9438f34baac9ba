// Scripted player input for the options datapad, fed through the input bridge one frame at a
// time: the ways a player leaves it from its main menu.
#pragma once

#include <SDL3/SDL_scancode.h>

#include <vector>

#include "frontend/frontend_screen_support.h"
#include "host/runtime/host_clock.h"

namespace velmora_test {

enum DatapadLeave {
    DATAPAD_CLOSES,    // Escape on the main menu
    DATAPAD_QUITS,     // Up to "Exit The Game", Enter, and Enter again to confirm
    DATAPAD_DECLINES,  // the same, with Escape answering no, then Escape to close
};

inline InputFrame DatapadKeyFrame(int held, int pressed)
{
    InputFrame f;
    if (held) f.keys_held = {held};
    if (pressed) f.keys_pressed = {pressed};
    return f;
}

// One frame a datapad frame, from its first; the frames after the last are empty.
inline std::vector<InputFrame> DatapadLeaveFrames(DatapadLeave leave)
{
    // The opening frame empties the queue, so no typed key counts before the frame after it.
    if (leave == DATAPAD_CLOSES) return {InputFrame{}, DatapadKeyFrame(0, SDL_SCANCODE_ESCAPE)};
    // The menu wraps from row 0 to its last row, the exit, in either form; the confirmation's first
    // frame empties the queue, so its answer comes a frame later.
    const int answer = leave == DATAPAD_QUITS ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE;
    std::vector<InputFrame> frames = {DatapadKeyFrame(SDL_SCANCODE_UP, 0), DatapadKeyFrame(0, SDL_SCANCODE_RETURN),
                                      InputFrame{}, DatapadKeyFrame(0, answer), InputFrame{}};
    if (leave == DATAPAD_DECLINES) frames.push_back(DatapadKeyFrame(0, SDL_SCANCODE_ESCAPE));
    return frames;
}

// Calls `frame` (one frame of whatever runs the datapad; its first call opens it) with the host
// clock moved on far enough for one datapad frame each, feeding the leave's input from the
// datapad's first frame on, until `closed` holds. False when it is still open after 40 frames.
template <class Frame, class Closed>
bool RunDatapad(DatapadLeave leave, Frame frame, Closed closed)
{
    const std::vector<InputFrame> frames = DatapadLeaveFrames(leave);
    for (size_t i = 0; i < 40; i++) {
        QorTime_AdvanceHostClock(150000);
        FeedInput(i >= 1 && i - 1 < frames.size() ? frames[i - 1] : InputFrame{});
        frame();
        if (closed()) return true;
    }
    return false;
}

}  // namespace velmora_test
