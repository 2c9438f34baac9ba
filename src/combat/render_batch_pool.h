// The growable "DATAPOOL" pools: trail emitters and points, mesh-pass render batches (taken and
// returned by the classic renderer's chains) and engine knock-out marks. Each grows by one heap
// block when empty; all blocks of the four pools are released together.
#pragma once

#include <stdint.h>

struct RenderBatch;
struct EngineKnockoutMark;
struct ObjectTrailEmitter;
struct ObjectTrailPoint;

// One heap block of a pool, chained newest first in g_renderBatchBlocks.
struct DataPoolBlock {
    void *memory;
    DataPoolBlock *next;
};
static_assert(sizeof(void *) != 8 || sizeof(DataPoolBlock) == 16, "a block link is two pointers");

enum {
    TRAIL_EMITTERS_PER_BLOCK = 5,
    TRAIL_POINTS_PER_BLOCK = 5,
    RENDER_BATCHES_PER_BLOCK = 3,
    KNOCKOUT_MARKS_PER_BLOCK = 5
};

extern DataPoolBlock *g_renderBatchBlocks;
extern ObjectTrailEmitter *g_objectTrailFreeEmitters;
extern ObjectTrailPoint *g_objectTrailFreePoints;
extern RenderBatch *g_renderBatchFreeList;
extern EngineKnockoutMark *g_engineGlowKnockoutFreeList;

// An empty batch (counts 0, no next); null when its pool cannot grow.
RenderBatch *RenderBatch_Alloc(void);
void RenderBatch_Free(RenderBatch *batch);
// Frees every block of the four pools and empties their free lists. Records still held become
// invalid: the renderer's three pass chains are let go here, the callers empty the per-slot lists.
void RenderBatch_FreeDataPools(void);
void RenderBatch_FreeDataPoolsThunk(void);
// Records made by the live blocks and records on each free list, for the leak checks of tests.
int RenderBatch_PoolTotal(void);
int RenderBatch_PoolFree(void);
// Heap blocks taken since the program started (all four pools), for the benchmarks.
int DataPool_BlocksTaken(void);
// Makes the next n pool growths fail as if memory ran out (tests).
void DataPool_FailNextGrowths(int n);

// A knock-out mark with patch and link cleared; null when its pool cannot grow.
EngineKnockoutMark *EngineGlow_AllocKnockoutMark(void);
void EngineGlow_FreeKnockoutMark(EngineKnockoutMark *mark);
// The mark and every mark linked after it; none does nothing.
void EngineGlow_FreeKnockoutMarkList(EngineKnockoutMark *mark);
int EngineGlow_KnockoutPoolFree(void);

// Emitters and points for the trails; null when their pool cannot grow.
ObjectTrailEmitter *ObjectTrail_AllocEmitter(void);
void ObjectTrail_FreeEmitter(ObjectTrailEmitter *emitter);
ObjectTrailPoint *ObjectTrail_AllocPoint(void);
void ObjectTrail_FreePoint(ObjectTrailPoint *point);
int ObjectTrail_FreeEmitterCount(void);
int ObjectTrail_FreePointCount(void);
