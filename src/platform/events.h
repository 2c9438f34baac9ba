// Frame begin and event handling.
#pragma once

#include <stdint.h>

union SDL_Event;

// Waits for a presentation slot, drains every event, refreshes controllers, the presentation
// size and the mouse, and returns the microseconds since the previous frame begin, at most
// 250,000; 0 when not initialised or when the slot wait failed (a fatal renderer error).
uint64_t Kelvo_BeginFrame(void);
// Applies one event to the platform record and its input snapshot.
void Kelvo_HandleEvent(const SDL_Event *event);
// Drains pending events without starting a frame.
void Kelvo_PumpEvents(void);
