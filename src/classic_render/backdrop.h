// Backdrops: the far pictures of a flight region (planets, moons, suns, nebulae, the battle
// station) on a sphere around the camera, built once per flight into arcs of world points and
// drawn first in every frame's 3D scene. Game thread only.
#pragma once

#include <stdint.h>

struct BackdropRecord;

// Frees older buffers, releases the frames no backdrop uses and builds every region's arcs; a
// record whose buffer cannot be had keeps 0 segments.
void Backdrop_BuildCoordinateBuffers(void);
// Frees every record's buffer, leaving 0 segments and none.
void Backdrop_FreeCoordinateBuffers(void);
// Draws the local player's region's backdrops (nothing in the battle-station mission).
void Backdrop_RenderCurrentRegion(void);
void Backdrop_DrawCoordinateStrip(BackdropRecord *record);
// A flat quad spanned by two Q15 axes around a view-space centre (hardware path).
void Backdrop_DrawHardwareAxisQuad(int32_t type, int32_t x, int32_t y, int32_t z, const int32_t first[3],
                                   const int32_t second[3], uint16_t scale);
// Projects a view-space centre to the screen and hands it to the sprite drawer (software path).
void Backdrop_ProjectAndDrawScreenQuad(int32_t x, int32_t y, int32_t z, uint16_t roll, int32_t type, uint16_t scale);
// Hands a screen position to the sprite drawer at the backdrops' depth.
enum { BACKDROP_SCREEN_DEPTH = 0x100000 };
void Backdrop_DrawModelTexQuadAtScreen(int32_t type, int32_t x, int32_t y, uint16_t roll, uint16_t scale);

// The strip drawer's texture coordinates while it draws.
extern float g_backdropStripTexCoords[4][2];
