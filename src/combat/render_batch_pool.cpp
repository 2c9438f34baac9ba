#include "combat/render_batch_pool.h"

#include <stdlib.h>

#include "classic_render/render_scene_faces.h"
#include "classic_render/render_state.h"
#include "host/runtime/debug.h"

// Free batches are linked through their next field; batches are never returned to the heap.
static RenderBatch *free_list;
static int total, free_count;

static int grow(void)
{
    for (int i = 0; i < 3; ++i) {
        RenderBatch *b = (RenderBatch *)calloc(1, sizeof *b);
        if (!b) {
            DebugPrintf("DATAPOOL: out of memory for render batches\n");
            return i > 0;
        }
        b->next = free_list;
        free_list = b;
        ++total, ++free_count;
    }
    return 1;
}

RenderBatch *RenderBatch_Alloc(void)
{
    if (!free_list && !grow()) return nullptr;
    RenderBatch *b = free_list;
    free_list = b->next;
    --free_count;
    b->next = nullptr;
    b->vertex_count = b->triangle_count = 0;
    return b;
}

void RenderBatch_Free(RenderBatch *batch)
{
    if (!batch) return;
    batch->next = free_list;
    free_list = batch;
    ++free_count;
}

int RenderBatch_PoolTotal(void) { return total; }
int RenderBatch_PoolFree(void) { return free_count; }

// Free knock-out marks are linked through their next field, like the batches.
static EngineKnockoutMark *free_marks;
static int free_mark_count;

EngineKnockoutMark *EngineGlow_AllocKnockoutMark(void)
{
    if (!free_marks) {
        for (int i = 0; i < 5; ++i) {
            EngineKnockoutMark *m = (EngineKnockoutMark *)calloc(1, sizeof *m);
            if (!m) break;
            m->next = free_marks;
            free_marks = m;
            ++free_mark_count;
        }
        if (!free_marks) return nullptr;
    }
    EngineKnockoutMark *m = free_marks;
    free_marks = m->next;
    --free_mark_count;
    m->next = nullptr;
    m->patch = nullptr;
    return m;
}

void EngineGlow_FreeKnockoutMark(EngineKnockoutMark *mark)
{
    if (!mark) return;
    mark->next = free_marks;
    mark->patch = nullptr;
    free_marks = mark;
    ++free_mark_count;
}

void EngineGlow_FreeKnockoutMarkList(EngineKnockoutMark *mark)
{
    while (mark) {
        EngineKnockoutMark *next = mark->next;
        EngineGlow_FreeKnockoutMark(mark);
        mark = next;
    }
}

int EngineGlow_KnockoutPoolFree(void) { return free_mark_count; }
