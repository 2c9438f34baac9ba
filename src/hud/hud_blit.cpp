// The software HUD's sprite blitters: type-7 (opaque runs) and type-23 (runs with alpha) row
// data clipped against the draw target and mixed through the blend table. Reads stop at the end
// of the sprite's payload, so a short sprite draws what it holds and nothing past it.
#include <string.h>

#include "frontend/frontend_display.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/debug.h"
#include "hud/hud.h"

const SpriteRecord *g_curImage;
uint16_t g_curImageWidth, g_curImageHeight;
const uint8_t *g_curImageRLE, *g_curImageRLEEnd;
const uint8_t *g_curImagePalette;
uint32_t g_curImagePaletteCount;
const uint16_t *g_curImageBlendLut;
int32_t g_curImageRunRemaining;

uint8_t *Hud_DrawTarget_GetPixelPtr(int32_t x, int32_t y)
{
    const HudDrawTarget *t = g_drawTarget;
    const int32_t row = t->rowOrder == 1 ? y : t->lastRow - y;
    return t->pixels + (intptr_t)x * t->bytesPerPixel + (intptr_t)row * t->pitch;
}

static uint16_t load16(const uint8_t *p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

static void store16(uint8_t *p, uint16_t v) { memcpy(p, &v, 2); }

// 0 when the index lies outside the sprite's palette.
static int palette_colour(uint8_t index, uint16_t *out)
{
    if (!g_curImagePalette || index >= g_curImagePaletteCount) return 0;
    *out = load16(g_curImagePalette + 2u * index);
    return 1;
}

// a/8 of the sprite colour over (8 - a)/8 of the background, channel by channel.
static uint16_t blend(uint16_t d, uint16_t c, int32_t a)
{
    const uint16_t *T = g_curImageBlendLut;
    if (T) return (uint16_t)(T[(uint32_t)d * 8 + (uint32_t)(8 - a)] + T[(uint32_t)c * 8 + (uint32_t)a]);
    // Without a table the same k/8 arithmetic in the display's layout.
    const int is555 = Display_IsPixelFormat555();
    return (uint16_t)(Hud_ScalePixel(d, 8 - a, is555) + Hud_ScalePixel(c, a, is555));
}

static void put_blended(uint8_t *dest, uint8_t op, uint8_t index)
{
    uint16_t c;
    if (op <= 0x1F || !palette_colour(index, &c)) return;
    if (op == 0xFF) {
        store16(dest, c);
        return;
    }
    store16(dest, blend(load16(dest), c, op >> 5));
}

enum RunKind { RUN_CLEAR, RUN_OPAQUE, RUN_BLENDED };

static RunKind decode(int32_t type, uint8_t b, int32_t *n)
{
    if (type == 7) {
        *n = b & 0x7F;
        return (b & 0x80) ? RUN_CLEAR : RUN_OPAQUE;
    }
    *n = b & 0x3F;
    switch (b >> 6) {
        case 0:
            return RUN_OPAQUE;
        case 3:
            return RUN_CLEAR;
        default:
            return RUN_BLENDED;  // 0x40-0x7F are read as blended pairs, like 0x80-0xBF
    }
}

static int32_t data_bytes(RunKind kind, int32_t n) { return kind == RUN_CLEAR ? 0 : kind == RUN_OPAQUE ? n : 2 * n; }

static void draw_run(RunKind kind, const uint8_t *data, int32_t cursor, int32_t n, int32_t y)
{
    const HudDrawTarget *t = g_drawTarget;
    if (cursor + n < t->clipLeft || cursor >= t->clipRight) return;
    const int32_t first = cursor > t->clipLeft ? cursor : t->clipLeft;
    const int32_t last = cursor + n < t->clipRight ? cursor + n : t->clipRight;
    if (first >= last) return;
    const int32_t skip = first - cursor;
    uint8_t *dest = Hud_DrawTarget_GetPixelPtr(first, y);
    if (kind == RUN_OPAQUE) {
        for (int32_t i = 0; i < last - first; ++i, dest += 2) {
            uint16_t c;
            if (palette_colour(data[skip + i], &c)) store16(dest, c);
        }
        return;
    }
    data += 2 * skip;
    for (g_curImageRunRemaining = last - first; g_curImageRunRemaining > 0; --g_curImageRunRemaining) {
        put_blended(dest, data[0], data[1]);
        data += 2, dest += 2;
    }
}

// Draws one row at screen row y, or only steps over it; 0 when the data ends inside it.
static int row(int32_t type, const uint8_t **p, const uint8_t *end, int32_t x, int32_t y, int draw)
{
    if (*p >= end) return 0;
    int32_t count = *(*p)++, cursor = x;
    for (; count > 0; --count) {
        if (*p >= end) return 0;
        int32_t n;
        const RunKind kind = decode(type, *(*p)++, &n);
        const int32_t bytes = data_bytes(kind, n);
        if (end - *p < bytes) return 0;
        if (draw && kind != RUN_CLEAR) draw_run(kind, *p, cursor, n, y);
        *p += bytes;
        cursor += n;
    }
    return 1;
}

static void blit(int32_t type, int16_t x, int16_t y)
{
    const HudDrawTarget *t = g_drawTarget;
    const uint8_t *p = g_curImageRLE, *end = g_curImageRLEEnd;
    if (!g_curImage || !p || !t || !t->pixels) return;
    const int32_t bottom = y + g_curImageHeight < t->clipBottom ? y + g_curImageHeight : t->clipBottom;
    // Rows above the clip are read only to reach the visible rows' data.
    for (int32_t r = y; r < bottom; ++r)
        if (!row(type, &p, end, x, r, r >= t->clipTop)) return;
}

void Hud_BlitSpriteType7(int32_t x, int32_t y) { blit(7, (int16_t)x, (int16_t)y); }
void Hud_BlitSpriteType23(int32_t x, int32_t y) { blit(23, (int16_t)x, (int16_t)y); }

void Hud_DrawImageToDIB(int32_t x, int32_t y)
{
    if (!g_curImage) {
        DebugPrintf("Null image pointer in DrawImageToDIB()!\n");
        return;
    }
    const HudDrawTarget *t = g_drawTarget;
    const int16_t sx = (int16_t)x, sy = (int16_t)y;
    const int32_t w = g_curImage->header.width, h = g_curImage->header.height;
    if (sy >= t->clipBottom || sy + h < t->clipTop || sx >= t->clipRight || sx + w < t->clipLeft) return;
    if (g_curImage->header.kind == 7)
        Hud_BlitSpriteType7(sx, sy);
    else if (g_curImage->header.kind == 23)
        Hud_BlitSpriteType23(sx, sy);
}
