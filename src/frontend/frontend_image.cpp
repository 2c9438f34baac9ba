/*
 * Keeps the sorted table of named images and steps, measures and frees the images in it. Calls
 * that take a name run a binary search over the first g_resourceCount slots, so insertion and
 * removal must keep those slots contiguous and in FrontImage_CompareNames order. Slots past the
 * count can hold leftovers of removed entries, which the search does not reach. Freeing notifies
 * the snapshot module first, then releases the image and closes the gap. An index or slot pointer
 * is good only until the next insertion or removal shifts the table.
 */
#include "frontend/frontend_image.h"

#include <stdlib.h>
#include <string.h>

#include "host/snapshot/snapshot.h"

static FrontImageSlot table_slots[FRONT_IMAGE_TABLE_CAPACITY];
FrontImageSlot *g_resourceTable = table_slots;
int32_t g_resourceCount;

int32_t FrontImage_CompareNames(const char *a, const char *b)
{
    // The bound stands in for the terminator that a full 64-byte slot name lacks; a longer query
    // therefore matches such a slot on its first 64 bytes alone.
    for (int32_t i = 0; i < FRONT_IMAGE_NAME_BYTES; i++) {
        uint8_t ca = (uint8_t)a[i], cb = (uint8_t)b[i];
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

int32_t FrontImage_BSearchResource(const FrontImageSlot *slots, int32_t last, const char *name)
{
    // An empty table arrives here as last = -1. An empty name is never found.
    if (!slots || !name || !name[0] || last < 0) return -1;
    int32_t low = 0, high = last;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        int32_t order = FrontImage_CompareNames(name, slots[middle].name);
        if (order == 0) return middle;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

int32_t FrontImage_FindResourceByName(const char *name)
{
    return FrontImage_BSearchResource(g_resourceTable, g_resourceCount - 1, name);
}

FrontImage *FrontImage_GetImage(const char *name)
{
    int32_t index = FrontImage_FindResourceByName(name);
    return index < 0 ? nullptr : g_resourceTable[index].image;
}

int32_t FrontImage_InsertResourceSorted(const FrontImageSlot *slot)
{
    int32_t position = 0;
    // Stops at the first greater name, so an equal name lands after the earlier one: "b" into a,
    // b, c goes to position 2.
    while (position < g_resourceCount && FrontImage_CompareNames(g_resourceTable[position].name, slot->name) <= 0)
        position++;
    // The tail moves up one slot, so the count must be below the capacity on entry. The ranges
    // overlap, hence memmove.
    memmove(&g_resourceTable[position + 1], &g_resourceTable[position],
            (size_t)(g_resourceCount - position) * sizeof(FrontImageSlot));
    memcpy(g_resourceTable[position].name, slot->name, FRONT_IMAGE_NAME_BYTES);
    g_resourceTable[position].image = slot->image;
    return ++g_resourceCount;
}

void FrontImage_RemoveResourceAt(int32_t index)
{
    if (index < 0 || index >= g_resourceCount) return;
    // With 5 entries and index 1, slots 2 to 4 move down; old slot 4 keeps its bytes but falls
    // outside the count.
    memmove(&g_resourceTable[index], &g_resourceTable[index + 1],
            (size_t)(g_resourceCount - index - 1) * sizeof(FrontImageSlot));
    g_resourceCount--;
}

// A slot's name with a terminator, also for a name of 64 bytes.
static void copy_slot_name(char out[FRONT_IMAGE_NAME_BYTES + 1], const FrontImageSlot *slot)
{
    memcpy(out, slot->name, FRONT_IMAGE_NAME_BYTES);
    out[FRONT_IMAGE_NAME_BYTES] = 0;
}

void FrontImage_FreeResourceByName(const char *name)
{
    int32_t index = FrontImage_FindResourceByName(name);
    if (index < 0) return;
    FrontImageSlot *slot = &g_resourceTable[index];
    char released[FRONT_IMAGE_NAME_BYTES + 1];
    copy_slot_name(released, slot);
    QorSnapshot_NoteResourceFree(released);
    FrontImage *image = slot->image;
    if (image) {
        // An atlas image's pixels belong to the sprite catalogue.
        if (image->atlasFirstSprite == 0 && image->frames) {
            for (int32_t i = 0; i < image->frameCount; i++) free(image->frames[i].pixels);
            free(image->frames);
        }
        free(image);
    }
    slot->image = nullptr;
    FrontImage_RemoveResourceAt(index);
}

void FrontImage_FreeAllResources(void)
{
    // Going down by name also covers slots past the count: a leftover name there matches nothing
    // or frees a live entry of that name. Once slot i is handled, at most i named entries remain.
    for (int32_t i = FRONT_IMAGE_TABLE_CAPACITY - 1; i >= 0; i--) {
        char name[FRONT_IMAGE_NAME_BYTES + 1];
        copy_slot_name(name, &g_resourceTable[i]);
        FrontImage_FreeResourceByName(name);
    }
}

int32_t FrontImage_ResourceExists(const char *name) { return FrontImage_FindResourceByName(name) >= 0; }

int32_t FrontImage_GetResourceRect(const char *name, FrontendRect *out_rect)
{
    FrontImage *image = FrontImage_GetImage(name);
    if (!image) {
        FrontendDraw_RectAssign(out_rect, 0, 0, 0, 0);
        return 0;
    }
    *out_rect = image->rect;
    return 1;
}

int32_t FrontImage_GetSpriteFrame(const char *name)
{
    FrontImage *image = FrontImage_GetImage(name);
    return image ? image->currentFrame : 0;
}

// An image without frames keeps frame 0: the draw calls are never handed frame -1.
static int32_t last_frame(const FrontImage *image) { return image->frameCount > 0 ? image->frameCount - 1 : 0; }

int32_t FrontImage_AdvanceSpriteFrame(const char *name, int32_t wrap)
{
    FrontImage *image = FrontImage_GetImage(name);
    if (!image) return 0;
    int32_t frame = image->currentFrame + 1;
    // On frame 19 of 20 frames the step gives 20, which becomes 0 with wrap and 19 without.
    if (frame >= image->frameCount) frame = wrap ? 0 : last_frame(image);
    image->currentFrame = frame;
    return 1;
}

int32_t FrontImage_RewindSpriteFrame(const char *name, int32_t wrap)
{
    FrontImage *image = FrontImage_GetImage(name);
    if (!image) return 0;
    if (image->currentFrame > 0)
        image->currentFrame--;
    else
        image->currentFrame = wrap ? last_frame(image) : 0;
    return 1;
}

int32_t FrontImage_SetSpriteFrame(const char *name, int32_t frame)
{
    FrontImage *image = FrontImage_GetImage(name);
    if (!image) return 0;
    // Clamped to the existing frames: of 5 frames, 9 becomes 4 and -2 becomes 0.
    image->currentFrame = frame < 0 ? 0 : (frame < last_frame(image) ? frame : last_frame(image));
    return 1;
}

// The frame count comes from the registered image, so the name must be in the table first; an
// unknown name is ignored.
void FrontImage_NoteSnapshotResourceBinding(const char *file_name, const char *resource_name)
{
    FrontImage *image = FrontImage_GetImage(resource_name);
    if (image) QorSnapshot_NoteResourceBinding(file_name, resource_name, image->frameCount);
}
