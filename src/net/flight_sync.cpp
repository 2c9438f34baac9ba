#include "net/flight_sync.h"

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
// Allocates nothing until rollback is built.
void Flight_AllocWorldStateBuffers(void) {}
// Saves nothing until rollback is built.
void Flight_SaveWorldState(void) {}
// Frees nothing until rollback is built.
void Flight_FreeWorldStateBuffers(void) {}
