// Synchronisation of the players' flights: predicted inputs, render smoothing, saved world states.
#pragma once

#include <stdint.h>

void FlightSync_QueuePredictedRemoteInputFrames(int32_t ticks);
void FlightSync_CaptureRemotePlayerRenderSamples(void);
void FlightSync_ApplyRemotePlayerRenderSmoothing(void);
void FlightSync_ResetRemotePlayerRenderSmoothing(void);
void FlightSync_ResetWorldMessageBufferCursor(void);
void Flight_AllocWorldStateBuffers(void);
void Flight_SaveWorldState(void);
void Flight_FreeWorldStateBuffers(void);
