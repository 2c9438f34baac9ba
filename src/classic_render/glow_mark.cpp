#include "classic_render/glow_mark.h"

GlowMarkPatch g_glowMarkPatchPool[GLOW_MARK_PATCHES];
GlowMarkPatch g_blastMarkPatchPool[BLAST_MARK_PATCHES];
float g_glowMarkPlaneScratch[9];
float *g_glowMarkScratchNormalVec;
float *g_glowMarkScratchUAxisRefVec;
