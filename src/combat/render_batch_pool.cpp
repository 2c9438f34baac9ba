#include "combat/render_batch_pool.h"

#include <stdlib.h>

#include "classic_render/render_scene_faces.h"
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
