/*
 * Turns a projected light position into seven sprite placements and holds them until the effects
 * pass draws them. LensFlare_InitQueue writes the depth, roll and scale of each placement once;
 * queueing a light then overwrites only positions and colour, so the init has to run first, and
 * again if g_projScale changes. The shared count is both the next free slot and the limit for
 * drawing. Drawing resets the count but leaves the templates in place for the next lights.
 */
#include "classic_render/lens_flare.h"

#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "classic_render/transfm2.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "net/net_session.h"
#include "options/game_config.h"

LensFlareSource g_lensFlareQueue[LENS_FLARE_SOURCES];
uint16_t g_lensFlareQueueCount;
const uint8_t g_lensFlareElementFrames[LENS_FLARE_ELEMENTS] = {3, 4, 5, 1, 7, 8, 7};

// Element scales in 256ths of the projection scale over 512.
static const int32_t element_scales[LENS_FLARE_ELEMENTS] = {256, 160, 128, 96, 256, 256, 96};

void LensFlare_InitQueue(void)
{
    g_lensFlareQueueCount = 0;
    const float p = g_projScale / 512.0f;
    for (int s = 0; s < LENS_FLARE_SOURCES; ++s)
        for (int e = 0; e < LENS_FLARE_ELEMENTS; ++e) {
            RenderQuadPlacement *q = &g_lensFlareQueue[s].elements[e];
            q->z = 1;
            q->roll = 0;
            // With g_projScale at 512, p is 1 and element 1 gets 160; at 1024 it gets 320.
            q->scale = (uint16_t)(int32_t)((float)element_scales[e] * p);
        }
}

// Multiplayer has its own setting: entry 1 applies with more than one player, entry 0 otherwise.
static int flares_enabled(void) { return g_gameConfig.lensflare[NetSession_GetPlayerCount() > 1 ? 1 : 0] != 0; }

static void place(RenderQuadPlacement *q, int32_t x, int32_t y)
{
    q->x = x;
    q->y = y;
}

void LensFlare_QueueSource(uint32_t colour)
{
    // A full queue drops later lights, so the first four accepted win.
    if (!flares_enabled() || g_lensFlareQueueCount >= LENS_FLARE_SOURCES || viewZ <= 0 || !g_useHardware3D) return;
    const int32_t sx = TRANSFM2_ProjectScreenX(viewX, viewZ);
    const int32_t sy = g_flightVpHeight - TRANSFM2_ProjectScreenY(viewY, viewZ);
    // Tested before a slot is taken, so an off-screen light uses up no queue space.
    if (sx < 0 || sx >= g_screenWidth || sy < 0 || sy >= g_screenHeight) return;
    LensFlareSource *f = &g_lensFlareQueue[g_lensFlareQueueCount++];
    const int32_t cx = g_flightVpCenterX, cy = g_flightVpCenterY, ox = sx - cx, oy = sy - cy;
    // For ox = 160 the seven x positions are sx-10, sx-40, cx+20, cx-40, cx-80, cx-160 and cx+80.
    place(&f->elements[0], sx - (ox >> 4), sy - (oy >> 4));
    place(&f->elements[1], sx - (ox >> 2), sy - (oy >> 2));
    place(&f->elements[2], cx + (ox >> 3), cy + (oy >> 3));
    place(&f->elements[3], cx - (ox >> 2), cy - (oy >> 2));
    place(&f->elements[4], cx - (ox >> 1), cy - (oy >> 1));
    place(&f->elements[5], cx - ox, cy - oy);
    place(&f->elements[6], cx + (ox >> 1), cy + (oy >> 1));
    f->colour = colour;
}

void LensFlare_RenderQueuedSources(void)
{
    // The flight trace follows the effects pass step by step.
    FlightTrace_Note("LensFlare_RenderQueuedSources");
    // Element-major: each sprite frame is selected once per element, for every source.
    for (int e = 0; e < LENS_FLARE_ELEMENTS && g_lensFlareQueueCount; ++e)
        for (int s = 0; s < g_lensFlareQueueCount && s < LENS_FLARE_SOURCES; ++s) {
            FeDiskIo_SelectTextureFrame(LENS_FLARE_SPRITE_TYPE, g_lensFlareElementFrames[e], 256);
            RenderQuad_DrawModelTexture(LENS_FLARE_SPRITE_TYPE, &g_lensFlareQueue[s].elements[e],
                                        g_lensFlareQueue[s].colour);
        }
    g_lensFlareQueueCount = 0;
}
