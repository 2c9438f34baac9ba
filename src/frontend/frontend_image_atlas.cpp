// Atlas images: runs of sprite-catalogue sprites registered by name, the 16-bit blend table of
// their partly transparent pixels, their blitter, and drawing any named image by name.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "gamedata/sprite_resource.h"
#include "host/snapshot/snapshot.h"

enum { ATLAS_GROUP_MAIN = 15000, ATLAS_GROUP_LOCKER = 15900 };

// Null until built and again after freeing; blend tests it on each call.
uint16_t *g_atlasBlendLut;
int32_t g_atlasSpriteWidth, g_atlasSpriteHeight;
const uint8_t *g_atlasSpriteRows;
const uint8_t *g_atlasSpriteRowsEnd;
// May point to an odd address, so entries are copied out bytewise instead of being indexed.
const uint16_t *g_atlasColorTable;
int32_t g_atlasColorCount;
int32_t g_atlasRunRemaining;

// ---- The blend table ---------------------------------------------------------------------------

// Each channel of a 16-bit pixel times k/8, truncated, in the current format.
static uint32_t scale_pixel(uint32_t c, uint32_t k)
{
    // Each channel is isolated before scaling so that no product spills into its neighbour. In the
    // 5-6-5 branch 0xFFFF with k = 4 gives 15, 31, 15, which is 0x7BEF.
    if (g_pixelFormat555)
        return (((c >> 10) & 31u) * k / 8) << 10 | (((c >> 5) & 31u) * k / 8) << 5 | (c & 31u) * k / 8;
    return (((c >> 11) & 31u) * k / 8) << 11 | (((c >> 5) & 63u) * k / 8) << 5 | (c & 31u) * k / 8;
}

// The pixel format is baked into the entries, so a format change calls for a new build. The old
// table is released first, and a failed allocation leaves the pointer null, which blend handles.
uint16_t *FrontImage_BuildAtlasBlendLut(void)
{
    free(g_atlasBlendLut);
    g_atlasBlendLut = (uint16_t *)calloc(FRONT_IMAGE_BLEND_LUT_ENTRIES, sizeof(uint16_t));
    if (!g_atlasBlendLut) return nullptr;
    // The k = 0 entries keep the zero from calloc. The table takes 65,536 x 8 x 2 bytes, 1 MiB.
    for (uint32_t c = 0; c < 65536; c++)
        for (uint32_t k = 1; k < 8; k++) g_atlasBlendLut[c * 8 + k] = (uint16_t)scale_pixel(c, k);
    return g_atlasBlendLut;
}

// p x (8 - k)/8 + c x k/8, each product truncated per channel; mixed directly without a table.
static uint16_t blend(uint16_t screen, uint16_t colour, uint32_t k)
{
    // k must be 1 to 7: with 0, the screen index would run into the next pixel's entries. The two
    // truncated shares cannot carry into the next channel: 31 over 31 with k = 3 gives 19 + 11 =
    // 30.
    if (g_atlasBlendLut) return (uint16_t)(g_atlasBlendLut[screen * 8u + (8 - k)] + g_atlasBlendLut[colour * 8u + k]);
    return (uint16_t)(scale_pixel(screen, 8 - k) + scale_pixel(colour, k));
}

// ---- Registration ------------------------------------------------------------------------------

int32_t FrontImage_CreateAtlasResource(const char *name, int32_t group, int32_t first_sprite, int32_t count,
                                       const FrontendRect *rect)
{
    // First sprite 0 is refused because a zero atlasFirstSprite marks an image loaded from a file,
    // whose frames the freeing code releases and the drawing code reads.
    if (first_sprite == 0 || !name || !name[0] || !rect) return 0;
    if (FrontImage_FindResourceByName(name) >= 0 || g_resourceCount >= FRONT_IMAGE_TABLE_CAPACITY) return 0;
    // Zeroing leaves currentFrame at 0 and frames null, as the pixels stay with the sprite
    // catalogue.
    FrontImage *image = (FrontImage *)calloc(1, sizeof(FrontImage));
    if (!image) return 0;
    image->atlasGroup = (uint16_t)group;
    image->atlasFirstSprite = first_sprite;
    image->frameCount = count;
    image->rect = *rect;
    FrontImage_InsertImage(name, image);
    return 1;
}

// The sprite's rectangle on the 640x480 screen: its anchor and size.
static int sprite_rect(const SpriteRecord *sprite, FrontendRect *out)
{
    if (!sprite) return 0;
    // Anchors are read as signed 16-bit values and may be negative. The corners are inclusive:
    // anchor 10 and width 5 give x0 = 10 and x1 = 14.
    int32_t x = (int16_t)SpriteResource_GetSpriteAnchorX(sprite), y = (int16_t)SpriteResource_GetSpriteAnchorY(sprite);
    FrontendDraw_RectAssign(out, x, y, x + (int32_t)SpriteResource_GetSpriteWidth(sprite) - 1,
                            y + (int32_t)SpriteResource_GetSpriteHeight(sprite) - 1);
    return 1;
}

int32_t FrontImage_RegisterAtlasSprite(const char *name, int32_t group, int32_t first_sprite, int32_t count)
{
    FrontendRect all = {INT32_MAX, INT32_MAX, 0, 0}, one;
    for (int32_t i = 0; i < count; i++) {
        // A sprite that does not resolve adds nothing to the union but still counts as a frame, so
        // frame i always means sprite first_sprite + i.
        if (!sprite_rect(SpriteResource_ResolveSprite(group, first_sprite + i), &one)) continue;
        if (one.x0 < all.x0) all.x0 = one.x0;
        if (one.y0 < all.y0) all.y0 = one.y0;
        if (one.x1 > all.x1) all.x1 = one.x1;
        if (one.y1 > all.y1) all.y1 = one.y1;
    }
    return FrontImage_CreateAtlasResource(name, group, first_sprite, count, &all);
}

struct AtlasEntry {
    const char *name;
    // The id of the first sprite and the number of consecutive ids, which become the image's
    // frames.
    int16_t first, count;
};

// The rooms draw these by name.
static const AtlasEntry main_group_entries[] = {
    {"leftbar5", 1500, 20},        {"leftbar4", 1400, 20},       {"leftbar3", 1300, 20},
    {"leftbar2", 1200, 20},        {"leftbar1", 1100, 20},       {"rightbar5", 2500, 20},
    {"rightbar4", 2400, 20},       {"rightbar3", 2300, 20},      {"rightbar2", 2200, 20},
    {"rightbar1", 2100, 20},       {"techroom", 3000, 1},        {"techtop", 3001, 1},
    {"settingleftup", 3200, 5},    {"settingleftdown", 3300, 1}, {"settingrightup", 3400, 5},
    {"settingrightdown", 3500, 1}, {"lsettingleftu", 3600, 5},   {"lsettingleftd", 3700, 1},
    {"lsettingrightu", 3800, 5},   {"lsettingrightd", 3900, 1},  {"setting1", 4090, 2},
    {"setting2", 4020, 3},         {"setting3", 4040, 2},        {"setting4", 4120, 1},
    {"setting5", 4150, 3},         {"setting6", 4100, 2},        {"setting7", 4030, 3},
    {"setting8", 4130, 1},         {"setting9", 4070, 4},        {"setting10", 4110, 1},
    {"setting11", 4080, 1},        {"setting12", 4140, 2},       {"setting13", 4050, 2},
    {"setting14", 4060, 2},        {"loadsetting", 4170, 1},     {"savesetting", 4180, 1},
    {"cancelsetting", 4190, 1},    {"deletesetting", 4400, 1},   {"deletesettingd", 4401, 1},
    {"donesetting", 4200, 1},      {"copysetting", 4210, 1},     {"pastesetting", 4220, 1},
    {"yessetting", 4230, 1},       {"nosetting", 4240, 1},       {"laps", 4510, 1},
    {"clearfg", 4520, 1},          {"settingbar", 4003, 1},      {"chatarm", 4500, 1},
};

// One sprite each, from the locker group.
static const AtlasEntry locker_fixed_entries[] = {
    {"jacket", 400, 1}, {"helmet", 700, 1}, {"ambervane", 900, 1}, {"cologne", 800, 1}, {"medalcase", 1000, 1},
};

// Numbered runs of the locker group: "<prefix><n>" for n below count.
struct AtlasSeries {
    // A printf pattern that takes one int, the running number n.
    const char *format;
    // Name n covers the sprites from first + step x n, frames of them. With 7, 300, 10, 4,
    // "rating0" has 300 to 303 and "rating6" has 360 to 363.
    int16_t count, first, step, frames;
};

static void register_series(const AtlasSeries &series)
{
    char name[32];
    for (int32_t n = 0; n < series.count; n++) {
        // The buffer is reused for each name, which works because a table slot holds the name's
        // bytes and not a pointer to them.
        snprintf(name, sizeof name, series.format, (int)n);
        FrontImage_RegisterAtlasSprite(name, ATLAS_GROUP_LOCKER, series.first + series.step * n, series.frames);
    }
}

int32_t FrontImage_RegisterAtlasSprites(void)
{
    // Both groups are loaded ahead of the registrations, which resolve their sprites to work out
    // each image's rectangle.
    SpriteResource_LoadGroup(ATLAS_GROUP_MAIN);
    SpriteResource_LoadGroup(ATLAS_GROUP_LOCKER);
    for (const AtlasEntry &e : main_group_entries)
        FrontImage_RegisterAtlasSprite(e.name, ATLAS_GROUP_MAIN, e.first, e.count);
    // Becomes "medal0" to "medal52", sprites 100 to 152. The order of these calls does not matter,
    // since the table sorts by name.
    register_series({"medal%d", 53, 100, 1, 1});
    register_series({"battle%d", 7, 200, 1, 1});
    register_series({"rating%d", 7, 300, 10, 4});
    for (const AtlasEntry &e : locker_fixed_entries)
        FrontImage_RegisterAtlasSprite(e.name, ATLAS_GROUP_LOCKER, e.first, e.count);
    register_series({"trank%d", 8, 500, 1, 1});
    register_series({"vantrel%d", 6, 600, 1, 1});
    return 1;
}

int32_t FrontImage_InitAtlasSprites(void)
{
    // The result can be ignored: without a table, blending computes each pixel directly.
    FrontImage_BuildAtlasBlendLut();
    return FrontImage_RegisterAtlasSprites();
}

int32_t FrontImage_UnloadAtlasSpriteGroups(void)
{
    SpriteResource_UnloadGroup(ATLAS_GROUP_MAIN);
    SpriteResource_UnloadGroup(ATLAS_GROUP_LOCKER);
    return 1;
}

int32_t FrontImage_FreeAtlasResources(void)
{
    free(g_atlasBlendLut);
    // Clearing the pointer sends blend to its direct path and keeps a later build from freeing the
    // same block twice.
    g_atlasBlendLut = nullptr;
    return FrontImage_UnloadAtlasSpriteGroups();
}

int32_t FrontImage_GetAtlasSpriteBounds(FrontendRect *rect, int32_t group, int32_t sprite_id)
{
    // An unresolved sprite gives 0 and leaves the rectangle untouched.
    return rect && sprite_rect(SpriteResource_ResolveSprite(group, sprite_id), rect);
}

// ---- The blitter -------------------------------------------------------------------------------

// The data bytes of one operation: opaque runs one a pixel, the others that carry data two (the
// catalogue reader reads 0x40 to 0x7F as blended pairs too), skips none.
static uint32_t op_bytes(uint8_t op)
{
    // The low six bits are the run length, 0 to 63, and the top two the kind: 0x05 is followed by
    // 5 bytes, 0x83 by 3 pairs or 6 bytes, and 0xC8 skips 8 pixels with no data.
    uint32_t n = op & 0x3F;
    if (op < 0x40) return n;
    return op < 0xC0 ? 2 * n : 0;
}

static void put_pixel(uint16_t *row, int32_t column, uint8_t op, const uint8_t *data)
{
    uint8_t alpha = 255, index = data[0];
    // A pair holds the alpha first, then the colour index; a plain run has only the index and
    // counts as fully opaque.
    if (op >= 0x40) alpha = data[0], index = data[1];
    // Alpha up to 31 would give a weight of 0, which blend cannot take, so the pixel is left as it
    // is. An index beyond the colour table is dropped too.
    if (index >= g_atlasColorCount || alpha <= 31) return;
    // The table follows the payload at any byte offset: read it unaligned.
    uint16_t colour;
    memcpy(&colour, (const uint8_t *)g_atlasColorTable + 2 * (size_t)index, sizeof colour);
    // The top three alpha bits are the weight: 128 gives 4, and 254 gives 7. Only 255 copies the
    // colour unmixed.
    row[column] = alpha == 255 ? colour : blend(row[column], colour, alpha >> 5);
}

// Works on the sprite state that FrontImage_DrawAtlasSprite leaves in the globals; null rows or a
// null colour table mean there is nothing to draw.
void FrontImage_BlitAtlasSprite(int32_t x, int32_t y)
{
    if (g_displayBpp != 16 || !g_drawSurfacePtr || !g_atlasSpriteRows || !g_atlasColorTable) return;
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    int32_t top = y > clip.y0 ? y : clip.y0, bottom = y + g_atlasSpriteHeight - 1;
    if (bottom > clip.y1) bottom = clip.y1;
    if (top > bottom) return;
    const uint8_t *at = g_atlasSpriteRows, *end = g_atlasSpriteRowsEnd;
    // Rows vary in length, so those above the clip are still decoded, only to find where the next
    // one starts. Rows below it are not reached.
    for (int32_t r = 0; r < g_atlasSpriteHeight && y + r <= bottom; r++) {
        if (at >= end) return;
        // A row opens with its number of operations. At x = 10 the bytes 2, 0xC3, 0x02, 7, 9 skip
        // to column 13, then draw index 7 there and index 9 at 14.
        int32_t ops = *at++, visible = y + r >= top;
        // The address is formed only for rows inside the clip, since y + r may be negative above
        // it.
        uint16_t *row = visible ? (uint16_t *)(g_drawSurfacePtr + (ptrdiff_t)(y + r) * g_drawSurfacePitch) : nullptr;
        int32_t pen = x;
        for (int32_t o = 0; o < ops; o++) {
            if (at >= end) return;
            uint8_t op = *at++;
            int32_t n = op & 0x3F;
            uint32_t bytes = op_bytes(op);
            // The whole run must fit before any of it is read; data that ends early ends the
            // drawing.
            if ((uint32_t)(end - at) < bytes) return;
            if (visible && op < 0xC0) {
                uint32_t step = op < 0x40 ? 1 : 2;
                for (int32_t i = 0; i < n; i++) {
                    g_atlasRunRemaining = n - i;
                    // Clipping sideways is per pixel, because a run can cross either edge; the
                    // clip's columns are inclusive.
                    if (pen + i >= clip.x0 && pen + i <= clip.x1) put_pixel(row, pen + i, op, at + step * i);
                }
            }
            // Both positions advance for clipped runs and skips as well, or the rest of the row
            // would be misread or misplaced.
            at += bytes;
            pen += n;
        }
    }
    g_atlasRunRemaining = 0;
}

int32_t FrontImage_DrawAtlasSprite(int32_t group, int32_t sprite_id, int32_t x, int32_t y)
{
    const SpriteRecord *sprite = SpriteResource_ResolveSprite(group, sprite_id);
    if (!sprite) return 0;
    const QorDatPayloadHeader *ph = SpriteResource_GetPayloadHeader(sprite);
    g_atlasSpriteWidth = (int32_t)SpriteResource_GetSpriteWidth(sprite);
    g_atlasSpriteHeight = (int32_t)SpriteResource_GetSpriteHeight(sprite);
    // Only the run-length kinds with a 16-bit colour table are drawn; the rows stay inside the payload.
    int drawable = ph && QorDat_KindHasPalette16(sprite->header.kind) && sprite->header.kind != 7 &&
                   ph->row_data_offset < sprite->header.payload_size && ph->color_count <= 256;
    const uint8_t *payload = SpriteResource_GetSpritePayload(sprite);
    // For a kind that is not drawn the pointers become null, which makes the blitter return at
    // once; the sprite is still reported below.
    g_atlasSpriteRows = drawable ? SpriteResource_GetRowData(sprite) : nullptr;
    g_atlasSpriteRowsEnd = drawable ? payload + sprite->header.payload_size : nullptr;
    g_atlasColorTable = drawable ? SpriteResource_GetSpritePalette16(sprite) : nullptr;
    g_atlasColorCount = drawable ? (int32_t)ph->color_count : 0;
    // The sum is cut to a signed 16-bit position, so 32,760 plus an anchor of 10 wraps to -32,766.
    int32_t left = (int16_t)(x + (int16_t)SpriteResource_GetSpriteAnchorX(sprite));
    int32_t top = (int16_t)(y + (int16_t)SpriteResource_GetSpriteAnchorY(sprite));
    QorSnapshot_EmitAtlasSprite(group, sprite_id, left, top, g_atlasSpriteWidth, g_atlasSpriteHeight);
    FrontImage_BlitAtlasSprite(left, top);
    // Means that the sprite resolved, not that any pixel was drawn.
    return 1;
}

int32_t FrontImage_DrawSprite(const char *name, int32_t x, int32_t y)
{
    FrontImage *image = FrontImage_GetImage(name);
    if (!image) return 0;
    if (image->atlasFirstSprite) {
        // The current frame is an offset into the run of ids: "leftbar5" starts at 1500, so its
        // frame 3 is sprite 1503.
        FrontImage_DrawAtlasSprite(image->atlasGroup, image->atlasFirstSprite + image->currentFrame, x, y);
        return 0;
    }
    if (!image->frames || image->currentFrame < 0 || image->currentFrame >= image->frameCount) return 0;
    const FrontImageFrame *frame = &image->frames[image->currentFrame];
    // Reports the position and full frame size before clipping.
    QorSnapshot_EmitSprite(0, name, image->currentFrame, nullptr, x, y, frame->width, frame->height, 0, 0, 0);
    return FrontImage_BlitClipped(frame, x, y);
}
