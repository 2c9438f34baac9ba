#include "flight/flight_map.h"

#include "flight/fe_disk_io.h"

RenderListEntry *g_renderListHead;
int32_t g_renderObjectListCount;

void RenderList_Reset(void)
{
    g_renderObjectListCount = 0;
    g_renderListHead = nullptr;
}

void RenderList_QueueObject(int32_t slot, int32_t depth, int32_t view_x, int32_t view_y, int32_t view_z, int32_t clip,
                            int32_t size)
{
    RenderListEntry *entries = (RenderListEntry *)g_renderObjectListEntries;
    if (!entries || g_renderObjectListCount >= RENDER_LIST_CAPACITY) return;
    RenderListEntry *e = &entries[g_renderObjectListCount++];
    *e = {depth, slot, g_renderListHead, view_x, view_y, view_z, clip, size};
    g_renderListHead = e;
}

// Bottom-up merge sort by relinking: runs of 1, 2, 4 ... merged pairwise, no extra memory. An
// entry of the second run goes after every equal one of the first.
static void sort(int descending)
{
    for (int32_t width = 1; width < g_renderObjectListCount; width *= 2) {
        RenderListEntry *rest = g_renderListHead, *head = nullptr, **tail = &head;
        while (rest) {
            RenderListEntry *a = rest;
            int32_t na = 0, nb = 0;
            while (na < width && rest) rest = rest->next, ++na;
            RenderListEntry *b = rest;
            while (nb < width && rest) rest = rest->next, ++nb;
            while (na > 0 || nb > 0) {
                int take_a;
                if (na == 0) {
                    take_a = 0;
                } else if (nb == 0) {
                    take_a = 1;
                } else {
                    take_a = descending ? a->depth >= b->depth : a->depth <= b->depth;
                }
                RenderListEntry *picked = take_a ? a : b;
                if (take_a) {
                    a = a->next, --na;
                } else {
                    b = b->next, --nb;
                }
                *tail = picked;
                tail = &picked->next;
            }
        }
        *tail = nullptr;
        g_renderListHead = head;
    }
}

void RenderList_SortDepthAscending(void) { sort(0); }
void RenderList_SortDepthDescending(void) { sort(1); }
