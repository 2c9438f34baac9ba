// One channel's atlas of the texture cook: the rectangles that materials use of that channel,
// packed by a skyline into a power-of-two page and copied in with wrapped padding.
#pragma once

#include <stdint.h>

// One material's rectangle; the pixels are borrowed and must outlive the atlas.
struct channel_atlas_rect {
    int32_t material;  // the key
    int32_t width, height;
    const uint8_t *pixels;  // RGBA8, width x height
    int32_t x, y;           // placed, inside the padding
};
static_assert(sizeof(channel_atlas_rect) == 32, "atlas rectangle is 32 bytes");

struct channel_atlas {
    int32_t channel;
    channel_atlas_rect *rects;
    int32_t count, capacity;
    int32_t width, height;
    uint8_t *pixels;  // RGBA8, owned; made by materialize
    int32_t levelLimit;
    int32_t padding;
};
static_assert(sizeof(channel_atlas) == 48, "channel atlas is 48 bytes");

void channel_atlas_init(channel_atlas *atlas, int32_t channel);
void channel_atlas_free(channel_atlas *atlas);
// False for a size below 1, no pixels or no memory.
bool channel_atlas_add_rect(channel_atlas *atlas, int32_t material, int32_t width, int32_t height,
                            const uint8_t *pixels);
// Sorts the rectangles (larger side, then area, both descending; ties keep their order), then
// finds the narrowest power-of-two page up to `largest_side` they fit. No rectangles: 4 x 4.
bool channel_atlas_pack(channel_atlas *atlas, int32_t largest_side, int32_t padding);
bool channel_atlas_materialize(channel_atlas *atlas);
// offset = (x, y) / page size, scale = (width, height) / page size; zero without a page.
void channel_atlas_rect_uv_transform(const channel_atlas *atlas, const channel_atlas_rect *rect, float offset[2],
                                     float scale[2]);
// The rectangle of a material, or null.
const channel_atlas_rect *channel_atlas_find(const channel_atlas *atlas, int32_t material);
