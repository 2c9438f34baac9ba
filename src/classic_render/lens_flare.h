// Lens flares: a chain of seven sprites along the line from a bright light on screen through the
// viewport's centre. The views queue up to four lights during the frame; the effects pass draws
// them element by element and empties the queue. Hardware path only.
#pragma once

#include <stdint.h>

#include "classic_render/render_quad.h"

enum { LENS_FLARE_SOURCES = 4, LENS_FLARE_ELEMENTS = 7, LENS_FLARE_SPRITE_TYPE = 237 };

struct LensFlareSource {
    uint32_t colour;  // ARGB tint of every element
    RenderQuadPlacement elements[LENS_FLARE_ELEMENTS];
};
static_assert(sizeof(LensFlareSource) == 116, "flare source layout");

extern LensFlareSource g_lensFlareQueue[LENS_FLARE_SOURCES];
extern uint16_t g_lensFlareQueueCount;
// The sprite frame of type 237 each element draws.
extern const uint8_t g_lensFlareElementFrames[LENS_FLARE_ELEMENTS];

// Empties the queue and sets the element templates; once the projection scale is known.
void LensFlare_InitQueue(void);
// Queues the light the caller left in viewX, viewY, viewZ.
void LensFlare_QueueSource(uint32_t colour);
// Draws and empties the queue.
void LensFlare_RenderQueuedSources(void);
