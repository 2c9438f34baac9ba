/*
 * Hands out fixed-size records from four pools that share one set of routines, driven by the rows
 * of g_pools. A take pops the head of the pool's free list and grows the pool by one block when
 * that list is empty; a return pushes the record back on the front, so the last one returned is
 * the next one taken. Blocks of all four pools hang on a single chain, which is why they can only
 * be released together. The typed functions at the end pick the pool and reset the few fields
 * their callers rely on.
 */
#include "combat/render_batch_pool.h"

#include <stddef.h>
#include <string.h>

#include "classic_render/render_scene_faces.h"
#include "classic_render/render_state.h"
#include "combat/effects.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"

DataPoolBlock *g_renderBatchBlocks;
ObjectTrailEmitter *g_objectTrailFreeEmitters;
ObjectTrailPoint *g_objectTrailFreePoints;
RenderBatch *g_renderBatchFreeList;
EngineKnockoutMark *g_engineGlowKnockoutFreeList;

static const char k_pool_tag[] = "DATAPOOL";

// One pool: its record size, records a block, where the record's next field lies and its free
// list head (one of the globals above, seen as a plain pointer).
struct DataPool {
    size_t size;
    int32_t per_block;
    // Byte offset of the link inside a record; it lets one set of routines serve four unrelated
    // types.
    size_t next_offset;
    void *head;  // the address of the free-list global
    // Records now on the free list; total minus this is the number still held by callers.
    int32_t free_count;
    int32_t total;
};

// Indexes into g_pools, so the order here must match the order of its rows.
enum { POOL_EMITTERS, POOL_POINTS, POOL_BATCHES, POOL_MARKS, POOL_COUNT };

static DataPool g_pools[POOL_COUNT] = {
    {sizeof(ObjectTrailEmitter), TRAIL_EMITTERS_PER_BLOCK, offsetof(ObjectTrailEmitter, next),
     &g_objectTrailFreeEmitters, 0, 0},
    {sizeof(ObjectTrailPoint), TRAIL_POINTS_PER_BLOCK, offsetof(ObjectTrailPoint, next), &g_objectTrailFreePoints, 0,
     0},
    {sizeof(RenderBatch), RENDER_BATCHES_PER_BLOCK, offsetof(RenderBatch, next), &g_renderBatchFreeList, 0, 0},
    {sizeof(EngineKnockoutMark), KNOCKOUT_MARKS_PER_BLOCK, offsetof(EngineKnockoutMark, next),
     &g_engineGlowKnockoutFreeList, 0, 0},
};

// g_blocksTaken is not lowered when the pools are freed. g_failGrowths counts down the growths
// still to be refused.
static int32_t g_blocksTaken, g_failGrowths;

// Every record type's next is a plain pointer, so the links are read and written as bytes.
static void *get_ptr(const void *at)
{
    void *p;
    memcpy(&p, at, sizeof p);
    return p;
}
static void set_ptr(void *at, void *p) { memcpy(at, &p, sizeof p); }
static void *next_of(const DataPool *pool, void *rec) { return get_ptr((char *)rec + pool->next_offset); }
static void set_next(const DataPool *pool, void *rec, void *next) { set_ptr((char *)rec + pool->next_offset, next); }

static void *pool_alloc_block(size_t size)
{
    if (g_failGrowths > 0) {
        --g_failGrowths;
        return nullptr;
    }
    return Memory_CallocTagged(k_pool_tag, 1, size);
}

// One block in front of g_renderBatchBlocks, its records chained in ascending order as the
// free list. A failed allocation leaves the pool as it was.
static int grow(DataPool *pool)
{
    char *memory = (char *)pool_alloc_block(pool->size * (size_t)pool->per_block);
    // Skipped when the first allocation fails, so a forced failure uses up exactly one count of
    // g_failGrowths per growth.
    DataPoolBlock *block = memory ? (DataPoolBlock *)pool_alloc_block(sizeof *block) : nullptr;
    if (!block) {
        if (memory) Memory_FreeTagged(k_pool_tag, memory);
        DebugPrintf("DATAPOOL: out of memory\n");
        return 0;
    }
    block->memory = memory;
    block->next = g_renderBatchBlocks;
    g_renderBatchBlocks = block;
    ++g_blocksTaken;
    // With 3 records a block, record 0 links to 1, 1 to 2, and 2 to the old list head, which is
    // null when pool_take calls.
    for (int32_t i = 0; i < pool->per_block; ++i)
        set_next(pool, memory + (size_t)i * pool->size,
                 i + 1 < pool->per_block ? memory + (size_t)(i + 1) * pool->size : get_ptr(pool->head));
    set_ptr(pool->head, memory);
    pool->free_count += pool->per_block;
    pool->total += pool->per_block;
    return 1;
}

static void *pool_take(int32_t which)
{
    DataPool *pool = &g_pools[which];
    // After a successful growth the head is not null, so the pop below needs no second check.
    if (!get_ptr(pool->head) && !grow(pool)) return nullptr;
    void *rec = get_ptr(pool->head);
    set_ptr(pool->head, next_of(pool, rec));
    // Cuts the record off from the free list, so a caller never follows its link into free
    // records. Other fields keep what the last holder left.
    set_next(pool, rec, nullptr);
    --pool->free_count;
    return rec;
}

// The record must come from this same pool and be returned once per take, since neither is checked
// here. Null is ignored.
static void pool_return(int32_t which, void *rec)
{
    if (!rec) return;
    DataPool *pool = &g_pools[which];
    set_next(pool, rec, get_ptr(pool->head));
    set_ptr(pool->head, rec);
    ++pool->free_count;
}

void RenderBatch_FreeDataPools(void)
{
    for (DataPoolBlock *b = g_renderBatchBlocks, *next; b; b = next) {
        // Read first, because the link lives in the block freed below.
        next = b->next;
        Memory_FreeTagged(k_pool_tag, b->memory);
        Memory_FreeTagged(k_pool_tag, b);
    }
    g_renderBatchBlocks = nullptr;
    for (int32_t i = 0; i < POOL_COUNT; ++i) {
        // Clears the typed global itself through its address, so the next take finds an empty list
        // and grows anew.
        set_ptr(g_pools[i].head, nullptr);
        g_pools[i].free_count = g_pools[i].total = 0;
    }
    // The pass chains lived in the freed blocks; releasing them later would write freed memory.
    g_meshDeferredBatch = g_meshPass2Batch = g_meshMultiTexBatch = nullptr;
}

void RenderBatch_FreeDataPoolsThunk(void) { RenderBatch_FreeDataPools(); }

int DataPool_BlocksTaken(void) { return g_blocksTaken; }
void DataPool_FailNextGrowths(int n) { g_failGrowths = n; }

RenderBatch *RenderBatch_Alloc(void)
{
    RenderBatch *b = (RenderBatch *)pool_take(POOL_BATCHES);
    // Needed because a reused batch still carries its old counts; pool_take has cleared only the
    // link.
    if (b) b->vertex_count = b->triangle_count = 0;
    return b;
}

void RenderBatch_Free(RenderBatch *batch) { pool_return(POOL_BATCHES, batch); }
int RenderBatch_PoolTotal(void) { return g_pools[POOL_BATCHES].total; }
int RenderBatch_PoolFree(void) { return g_pools[POOL_BATCHES].free_count; }

EngineKnockoutMark *EngineGlow_AllocKnockoutMark(void)
{
    EngineKnockoutMark *m = (EngineKnockoutMark *)pool_take(POOL_MARKS);
    if (m) m->patch = nullptr;
    return m;
}

void EngineGlow_FreeKnockoutMark(EngineKnockoutMark *mark)
{
    if (mark) mark->patch = nullptr;
    pool_return(POOL_MARKS, mark);
}

void EngineGlow_FreeKnockoutMarkList(EngineKnockoutMark *mark)
{
    while (mark) {
        // Saved before the free, which overwrites the mark's link with the free-list head;
        // following it afterwards would walk the free records.
        EngineKnockoutMark *next = mark->next;
        EngineGlow_FreeKnockoutMark(mark);
        mark = next;
    }
}

int EngineGlow_KnockoutPoolFree(void) { return g_pools[POOL_MARKS].free_count; }

// Emitters and points get no reset beyond the link, so the caller must fill in the other fields.
ObjectTrailEmitter *ObjectTrail_AllocEmitter(void) { return (ObjectTrailEmitter *)pool_take(POOL_EMITTERS); }
void ObjectTrail_FreeEmitter(ObjectTrailEmitter *emitter) { pool_return(POOL_EMITTERS, emitter); }
ObjectTrailPoint *ObjectTrail_AllocPoint(void) { return (ObjectTrailPoint *)pool_take(POOL_POINTS); }
void ObjectTrail_FreePoint(ObjectTrailPoint *point) { pool_return(POOL_POINTS, point); }
int ObjectTrail_FreeEmitterCount(void) { return g_pools[POOL_EMITTERS].free_count; }
int ObjectTrail_FreePointCount(void) { return g_pools[POOL_POINTS].free_count; }
