// Glow and blast marks: patches painted onto object meshes.
#pragma once

#include <stdint.h>

enum { GLOW_MARK_PATCHES = 24, BLAST_MARK_PATCHES = 32 };

struct GlowMarkPatch {
    int16_t active;
    uint16_t owner_slot;
    uint16_t type;
    uint32_t age;  // frame counter
    int16_t persistent;
    float centre[3];
    float vectors[3][3];
    float layer;  // offset off the surface
};

extern GlowMarkPatch g_glowMarkPatchPool[GLOW_MARK_PATCHES];
extern GlowMarkPatch g_blastMarkPatchPool[BLAST_MARK_PATCHES];

void GlowMark_InitFrameScalesAndPools(void);
void GlowMark_ShutdownFrameScalesAndPools(void);
// What the collision tests leave for a mark: hit point, face normal, the face's first vertex.
extern float g_glowMarkPlaneScratch[9];
// The normal and the reference vertex within the plane scratch.
extern float *g_glowMarkScratchNormalVec;
extern float *g_glowMarkScratchUAxisRefVec;

void GlowMark_UpdateActivePatches(void);
