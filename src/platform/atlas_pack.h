// Skyline packing of rectangles onto pages, edge-padded RGBA8 blits and multi-page atlas builds.
// Memory comes from the standard heap; pages are released with Kelvo_AtlasBuildFree.
#pragma once

#include <stdint.h>

struct KelvoAtlasRect {
    int32_t width, height;  // in
    int32_t x, y;           // out: top-left of the rectangle itself, inside its padding
    int32_t index;          // the caller's
};

struct KelvoAtlasImage {
    const uint8_t *pixels;  // RGBA8, rows of width*4 bytes
    int32_t width, height;  // in
    int32_t x, y;           // out: top-left on the page
    int32_t page;           // out
};

struct KelvoAtlasParams {
    int32_t padding;        // texels around every image, at least 0
    int32_t max_page_side;  // a multiple of 4 from 64 to 2,147,483,644
    int32_t max_pages;      // 0: no limit
};

struct KelvoAtlasPage {
    uint8_t *pixels;  // RGBA8, rows of width*4 bytes
    int32_t width, height;
};

struct KelvoAtlasBuild {
    KelvoAtlasPage *pages;
    int32_t page_count;
};

enum {
    KELVO_ATLAS_PAD_CLAMP = 0,  // padding repeats the nearest edge texel
    KELVO_ATLAS_PAD_WRAP = 1,   // padding continues the image as if tiled
};

// Height used (padding included), 0 for no rectangles, -1 on failure.
int32_t Kelvo_AtlasPackRects(KelvoAtlasRect *rects, int32_t count, int32_t page_width, int32_t padding);
int Kelvo_AtlasBlitRgba8(uint8_t *page, int32_t page_width, int32_t page_height, const uint8_t *image,
                         int32_t image_width, int32_t image_height, int32_t x, int32_t y, int32_t padding,
                         int32_t mode);
int Kelvo_AtlasBuildRgba8(KelvoAtlasImage *images, int32_t count, const KelvoAtlasParams *params,
                          KelvoAtlasBuild *out_build);
void Kelvo_AtlasBuildFree(KelvoAtlasBuild *build);
