#include "classic_render/glow_mark.h"

GlowMarkPatch g_glowMarkPatchPool[GLOW_MARK_PATCHES];
GlowMarkPatch g_blastMarkPatchPool[BLAST_MARK_PATCHES];
