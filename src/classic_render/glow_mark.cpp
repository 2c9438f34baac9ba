#include "classic_render/glow_mark.h"
#include "flight/flight_trace.h"

GlowMarkPatch g_glowMarkPatchPool[GLOW_MARK_PATCHES];
GlowMarkPatch g_blastMarkPatchPool[BLAST_MARK_PATCHES];

// Does nothing until glow marks are drawn.
void GlowMark_InitFrameScalesAndPools(void) {}
// Does nothing until glow marks are drawn.
void GlowMark_ShutdownFrameScalesAndPools(void) {}
float g_glowMarkPlaneScratch[9];
float *g_glowMarkScratchNormalVec;
float *g_glowMarkScratchUAxisRefVec;

// Ages no patch until glow marks animate; notes the call for tests.
void GlowMark_UpdateActivePatches(void) { FlightTrace_Note("GlowMark_UpdateActivePatches"); }
