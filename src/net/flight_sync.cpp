#include "net/flight_sync.h"

#include "host/runtime/time.h"

#include <string.h>

// Game times wrap: the history orders them by Time_IsLater, as the step driver does.
InputFrame *FlightSync_InsertInputFrame(int32_t player, int32_t time, const uint8_t input[8])
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS || !input) return nullptr;
    InputFrame *history = g_inputHistory[player];
    int32_t count = g_inputFrameCount[player];
    if (count < 0 || count > NET_INPUT_HISTORY_FRAMES) return nullptr;
    // From the end: a new sample is nearly always the latest.
    int32_t at = count;
    while (at > 0 && !Time_IsLater(time, history[at - 1].time)) at--;
    InputFrame *frame = &history[at];
    if (at < count && frame->time == time) {
        if (frame->kind == 0 || frame->pending == 1) return nullptr;
    } else {
        if (count == NET_INPUT_HISTORY_FRAMES) return nullptr;
        memmove(frame + 1, frame, (size_t)(count - at) * sizeof *frame);
        g_inputFrameCount[player] = count + 1;
    }
    frame->pending = 0;
    frame->kind = 1;
    frame->time = time;
    memcpy(&frame->reserved, input, 8);
    return frame;
}

// Does nothing until multiplayer is built.
void FlightSync_QueuePredictedRemoteInputFrames(int32_t ticks) { (void)ticks; }
// Does nothing until multiplayer is built.
void FlightSync_CaptureRemotePlayerRenderSamples(void) {}
// Does nothing until multiplayer is built.
void FlightSync_ApplyRemotePlayerRenderSmoothing(void) {}
// Does nothing until multiplayer is built.
void FlightSync_ResetRemotePlayerRenderSmoothing(void) {}
// Does nothing until multiplayer is built.
void FlightSync_ResetWorldMessageBufferCursor(void) {}
