// Synchronisation of the players' flights: predicted inputs, render smoothing, saved world states.
#pragma once

#include <stdint.h>

#include "net/net_session.h"
#include "net/world_state.h"

// Puts the player's input at `time` into its history, kept sorted by time: a new frame, or the
// sampled frame already at that time overwritten. The frame gets pending 0 and kind 1 (callers
// adjust both). None when the history is full and has no frame of that time, when the frame of
// that time is confirmed (kind 0) or still pending, or for a player index out of range.
InputFrame *FlightSync_InsertInputFrame(int32_t player, int32_t time, const uint8_t input[8]);
void FlightSync_QueuePredictedRemoteInputFrames(int32_t ticks);
void FlightSync_CaptureRemotePlayerRenderSamples(void);
void FlightSync_ApplyRemotePlayerRenderSmoothing(void);
void FlightSync_ResetRemotePlayerRenderSmoothing(void);
void FlightSync_ResetWorldMessageBufferCursor(void);
