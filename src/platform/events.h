// Frame begin and event handling.
#pragma once

#include <stdint.h>

union SDL_Event;

// Microseconds since the previous frame begin, at most 250,000; 0 when not initialised.
uint64_t Kelvo_BeginFrame(void);
void Kelvo_HandleEvent(const SDL_Event *event);
void Kelvo_PumpEvents(void);
