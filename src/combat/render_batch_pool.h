// The pool of mesh-pass render batches: taken and returned by the classic renderer's chains.
#pragma once

struct RenderBatch;

// A batch from the pool, which grows by three when empty; null when memory runs out.
RenderBatch *RenderBatch_Alloc(void);
void RenderBatch_Free(RenderBatch *batch);
// Batches made so far, for the leak checks of the tests.
int RenderBatch_PoolTotal(void);
int RenderBatch_PoolFree(void);
