/*
 * Collects one channel's rectangles, finds a power-of-two page that holds them, and copies their
 * pixels into it. The calls build on each other: init, then add, then pack for positions and page
 * size, then materialize for the pixels; UV transforms need the page size from pack. Source pixels
 * stay with the caller, while the rectangle array and the page belong to the atlas and go with
 * channel_atlas_free.
 */
#include "assets/channel_atlas.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/atlas_pack.h"

void channel_atlas_init(channel_atlas *atlas, int32_t channel)
{
    if (!atlas) return;
    memset(atlas, 0, sizeof *atlas);
    atlas->channel = channel;
}

// Leaves an empty atlas of the same channel, ready for new rectangles. The rectangles' own
// `pixels` are borrowed and not freed.
void channel_atlas_free(channel_atlas *atlas)
{
    if (!atlas) return;
    int32_t channel = atlas->channel;
    free(atlas->rects);
    free(atlas->pixels);
    channel_atlas_init(atlas, channel);
}

bool channel_atlas_add_rect(channel_atlas *atlas, int32_t material, int32_t width, int32_t height,
                            const uint8_t *pixels)
{
    if (!atlas || width < 1 || height < 1 || !pixels) return false;
    if (atlas->count == atlas->capacity) {
        int32_t capacity = atlas->capacity ? atlas->capacity * 2 : 8;
        // The result goes to a separate pointer, so a failed realloc leaves the old array and its
        // count valid. Growing can move the array, which ends the life of pointers from
        // channel_atlas_find.
        channel_atlas_rect *grown = (channel_atlas_rect *)realloc(atlas->rects, (size_t)capacity * sizeof *grown);
        if (!grown) return false;
        atlas->rects = grown;
        atlas->capacity = capacity;
    }
    atlas->rects[atlas->count++] = {material, width, height, pixels, 0, 0};
    return true;
}

static int32_t larger_side(const channel_atlas_rect &r) { return r.width > r.height ? r.width : r.height; }

// Stable insertion sort, so rectangles of equal keys keep the order they were collected in.
static void sort_rects(channel_atlas_rect *rects, int32_t count)
{
    for (int32_t i = 1; i < count; ++i) {
        channel_atlas_rect key = rects[i];
        const int64_t ks = larger_side(key), ka = (int64_t)key.width * key.height;
        int32_t j = i - 1;
        while (j >= 0) {
            const int64_t os = larger_side(rects[j]), oa = (int64_t)rects[j].width * rects[j].height;
            // Strict comparisons let equal keys stay in place, which makes the sort stable. A
            // 64x16 rectangle goes before a 32x32 one: the areas are equal, but its larger side is
            // 64.
            if (!(ks > os || (ks == os && ka > oa))) break;
            rects[j + 1] = rects[j];
            --j;
        }
        rects[j + 1] = key;
    }
}

static int64_t power_of_two_at_least(int64_t n)
{
    int64_t p = 1;
    while (p < n) p *= 2;
    return p;
}

bool channel_atlas_pack(channel_atlas *atlas, int32_t largest_side, int32_t padding)
{
    if (!atlas || largest_side <= 0 || padding < 0) return false;
    int32_t levels = 1;
    // One more than the number of halvings that bring the padding down to 1: a padding of 8 passes
    // 8, 4 and 2 and gives 4.
    for (int32_t p = padding; p > 1; p /= 2) ++levels;
    atlas->levelLimit = padding >= 1 ? levels : 1;
    atlas->padding = padding;
    if (atlas->count == 0) {
        atlas->width = atlas->height = 4;
        return true;
    }
    int32_t max_w = 0, max_h = 0;
    for (int32_t i = 0; i < atlas->count; ++i) {
        if (atlas->rects[i].width > max_w) max_w = atlas->rects[i].width;
        if (atlas->rects[i].height > max_h) max_h = atlas->rects[i].height;
    }
    // The longest side with padding at both ends, in 64 bits so the sum cannot overflow. It is
    // also the first width tried: 100 with padding 4 makes 108 and starts at 128.
    const int64_t side = (int64_t)(max_w > max_h ? max_w : max_h) + 2 * (int64_t)padding;
    if (side > largest_side) {
        fprintf(stderr, "[kelvo_gltf_cook] channel %d: source rect %dx%d larger than max atlas %d (+%d pad)\n",
                atlas->channel, max_w, max_h, largest_side, padding);
        return false;
    }
    sort_rects(atlas->rects, atlas->count);
    KelvoAtlasRect *packed = (KelvoAtlasRect *)calloc((size_t)atlas->count, sizeof *packed);
    if (!packed) return false;
    // `packed` and `rects` are matched by position from here on, so the sort has to come before
    // this copy.
    for (int32_t i = 0; i < atlas->count; ++i) packed[i] = {atlas->rects[i].width, atlas->rects[i].height, 0, 0, i};
    int64_t width = power_of_two_at_least(side < 4 ? 4 : side);
    for (; width <= largest_side; width *= 2) {
        // A negative result means this width did not work, and the next power of two is tried.
        // Otherwise the used height is rounded up to a power of two and must respect the same
        // limit.
        const int32_t used = Kelvo_AtlasPackRects(packed, atlas->count, (int32_t)width, padding);
        if (used < 0) continue;
        const int64_t height = used < 2 ? 1 : power_of_two_at_least(used);
        if (height > largest_side) continue;
        // A layout is accepted only if every rectangle lies inside the page together with its
        // padding.
        bool inside = true;
        for (int32_t i = 0; i < atlas->count && inside; ++i) {
            const KelvoAtlasRect &r = packed[i];
            inside = r.x >= padding && r.y >= padding && (int64_t)r.x + r.width + padding <= width &&
                     (int64_t)r.y + r.height + padding <= height;
        }
        if (!inside) continue;
        // Positions and page size are written only once a layout is accepted; after a failure the
        // rectangles are sorted but keep their earlier positions.
        for (int32_t i = 0; i < atlas->count; ++i) atlas->rects[i].x = packed[i].x, atlas->rects[i].y = packed[i].y;
        atlas->width = (int32_t)width;
        atlas->height = (int32_t)height;
        free(packed);
        return true;
    }
    free(packed);
    fprintf(stderr, "[kelvo_gltf_cook] channel %d: cannot fit %d sub-rects into %d×%d atlas\n", atlas->channel,
            atlas->count, largest_side, largest_side);
    return false;
}

bool channel_atlas_materialize(channel_atlas *atlas)
{
    if (!atlas || atlas->width < 1 || atlas->height < 1) return false;
    // Drops an earlier page, so this can be repeated after another pack. The new page starts
    // zeroed, and texels no rectangle covers stay 0. If a copy fails, the page remains for
    // channel_atlas_free.
    free(atlas->pixels);
    atlas->pixels = (uint8_t *)calloc((size_t)atlas->width * (size_t)atlas->height, 4);
    if (!atlas->pixels) return false;
    for (int32_t i = 0; i < atlas->count; ++i) {
        const channel_atlas_rect &r = atlas->rects[i];
        if (!Kelvo_AtlasBlitRgba8(atlas->pixels, atlas->width, atlas->height, r.pixels, r.width, r.height, r.x, r.y,
                                  atlas->padding, KELVO_ATLAS_PAD_WRAP))
            return false;
    }
    return true;
}

void channel_atlas_rect_uv_transform(const channel_atlas *atlas, const channel_atlas_rect *rect, float offset[2],
                                     float scale[2])
{
    // Zeroed first, so the early return leaves defined values. A 64-wide rectangle at x = 4 on a
    // 128-wide page gets offset 0.03125 and scale 0.5.
    offset[0] = offset[1] = scale[0] = scale[1] = 0.0f;
    if (!atlas || !rect || atlas->width < 1 || atlas->height < 1) return;
    offset[0] = (float)rect->x / (float)atlas->width;
    offset[1] = (float)rect->y / (float)atlas->height;
    scale[0] = (float)rect->width / (float)atlas->width;
    scale[1] = (float)rect->height / (float)atlas->height;
}

const channel_atlas_rect *channel_atlas_find(const channel_atlas *atlas, int32_t material)
{
    if (!atlas) return nullptr;
    // With several rectangles of one material the first in array order is found, which after
    // packing is the one sorted first.
    for (int32_t i = 0; i < atlas->count; ++i)
        if (atlas->rects[i].material == material) return &atlas->rects[i];
    return nullptr;
}
