// The render list: the frame's objects that survived culling, a singly linked list over a fixed
// array of 1,664 entries so it sorts in place by depth. The flight view, the hangar and the map
// fill it in turn within one frame.
#pragma once

#include <stdint.h>

enum { RENDER_LIST_CAPACITY = 1664 };

struct RenderListEntry {
    int32_t depth;   // the sort key, normally the view depth
    int32_t object;  // object slot (16 bits used)
    RenderListEntry *next;
    int32_t viewX, viewY, viewZ;
    int32_t clip;  // clip code of the cull
    int32_t size;  // projected size in pixels
};
static_assert(sizeof(RenderListEntry) * RENDER_LIST_CAPACITY == 66560, "the VISIBLEOBJECTS block");

extern RenderListEntry *g_renderListHead;
extern int32_t g_renderObjectListCount;

void RenderList_Reset(void);
// Adds at the front of the list; ignored once 1,664 entries are in use.
void RenderList_QueueObject(int32_t slot, int32_t depth, int32_t view_x, int32_t view_y, int32_t view_z, int32_t clip,
                            int32_t size);
// Stable merge sorts of the linked list: equal depths keep their list order.
void RenderList_SortDepthAscending(void);
void RenderList_SortDepthDescending(void);
