// The pools of mesh-pass render batches (taken and returned by the classic renderer's chains)
// and of engine knock-out marks.
#pragma once

struct RenderBatch;
struct EngineKnockoutMark;

// A batch from the pool, which grows by three when empty; null when memory runs out.
RenderBatch *RenderBatch_Alloc(void);
void RenderBatch_Free(RenderBatch *batch);
// Batches made so far, for the leak checks of the tests.
int RenderBatch_PoolTotal(void);
int RenderBatch_PoolFree(void);

// A knock-out mark from its pool (growing by blocks of 5), patch and link cleared; null when
// memory runs out.
EngineKnockoutMark *EngineGlow_AllocKnockoutMark(void);
void EngineGlow_FreeKnockoutMark(EngineKnockoutMark *mark);
// The mark and every mark linked after it.
void EngineGlow_FreeKnockoutMarkList(EngineKnockoutMark *mark);
int EngineGlow_KnockoutPoolFree(void);
