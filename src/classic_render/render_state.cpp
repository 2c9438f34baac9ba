/*
 * Swaps the per-slot record array, clearing the drawn marks with it, and looks records up within
 * the object table's bounds.
 */
#include "classic_render/render_state.h"

#include "mission/object.h"

ObjectRenderState *g_objRenderState;

void RenderState_UseRecords(ObjectRenderState *records)
{
    g_objRenderState = records;
    Object_ClearDrawnThisFrame();
}

ObjectRenderState *RenderState_ForSlot(int32_t slot)
{
    if (!g_objRenderState || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    return &g_objRenderState[slot];
}
