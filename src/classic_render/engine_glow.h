// Engine glows: the bright billboards at a craft's engine nozzles. Each engine-glow record of the
// model becomes a view-space quad sized by the engine's output, stretched along the engine's axis
// when seen from the side, and drawn through the glow fan. Hardware path, game thread; the
// flicker draws from GameRand2 only.
#pragma once

#include <stdint.h>

struct OptEngineGlow;
struct CraftRecord;

// The centre, then corners 1 to 4, in view space.
struct EngineGlowQuad {
    int32_t points[5][3];
};
static_assert(sizeof(EngineGlowQuad) == 60, "glow quad is five points");

enum { ENGINE_GLOW_SPRITE_TYPE = 237, ENGINE_GLOW_SUPER_DREADSPIRE = 140, ENGINE_GLOW_SPACE_BOMB = 293 };

// Draws the glows of every object in the render list, or of the previewed model in the front end.
void EngineGlow_RenderSceneGlows(void);
void EngineGlow_RenderForObject(int32_t slot);
// The intensity of the glows of a craft (one GameRand2 draw for the flicker).
float EngineGlow_CraftIntensity(const CraftRecord *craft, uint16_t speed);
// Fills the quad; nonzero when the glow is to be drawn.
int32_t EngineGlow_BuildProjectedQuad(int32_t slot, const OptEngineGlow *glow, int32_t mesh, EngineGlowQuad *quad,
                                      float intensity);
void EngineGlow_BuildRectQuadCorners(const OptEngineGlow *glow, EngineGlowQuad *quad, float intensity,
                                     const int32_t width_axis[3], const int32_t height_axis[3]);
void EngineGlow_ExtrudeQuadAlongViewNormal(EngineGlowQuad *quad, const int32_t normal[3], int32_t amount);
int32_t EngineGlow_AdjustSuperDreadspireDepth(int32_t slot, int32_t depth, const OptEngineGlow *glow);
// ARGB of a glow record's BGRA colour bytes.
uint32_t EngineGlow_Colour(const uint8_t bgra[4]);
