// Quad and triangle submission of the hardware path: textured 3D quads, turned and scaled
// sprites, glow fans and object-type texture frames, clipped and batched into the frame buffers.
#pragma once

#include <stdint.h>

struct SpriteTexLevelImage;
struct Std3DTextureSurface;
struct ClipVertex;

// A sprite's place on screen: x from the viewport's left edge, y upward from its bottom edge, z
// the view depth for the depth value, roll in 1/65,536 turns, scale 512 = 1.0.
struct RenderQuadPlacement {
    int32_t x, y, z;
    uint16_t roll;
    uint16_t scale;
};
static_assert(sizeof(RenderQuadPlacement) == 16, "RenderQuadPlacement is 16 bytes");

// The clip vertices of the quad routines.
enum { QUAD_CLIP_VERTS = 64 };
extern ClipVertex g_quadClipVerts[QUAD_CLIP_VERTS];

// Corners are four view-space points (x, y, z) in corner order.
void RenderQuad_DrawTextured3D(const int32_t corners[4][3], SpriteTexLevelImage *frame, uint32_t preset);
void RenderQuad_DrawRotatedSprite(const RenderQuadPlacement *placement, SpriteTexLevelImage *frame, uint32_t preset);
// Points: the centre, then the four corners around it, in view space.
void RenderQuad_DrawGlow(const int32_t points[5][3], int32_t depth, Std3DTextureSurface *surface, uint32_t outer_colour,
                         uint32_t core_colour);
// The polygon in list A over g_quadClipVerts; every vertex takes `depth` as z and 1/w.
void RenderQuad_SubmitClippedTriangle(ClipVertex *vertices, Std3DTextureSurface *texture, float depth,
                                      int needs_near_clip);
// Draws the type's current texture frame as a sprite tinted with an ARGB colour.
void RenderQuad_DrawModelTexture(int32_t type, const RenderQuadPlacement *placement, uint32_t colour);
// The preset RenderQuad_DrawModelTexture draws a type with.
uint32_t RenderQuad_ModelTexturePreset(int32_t type);
