/*
 * Turns flight strings and single front-end glyphs into sprites on a 2D draw list, decoding sRGB
 * colours to linear light on the way. Measuring and drawing a flight string walk its bytes by the
 * same rules and share one advance function, so right and centre alignment can subtract the
 * measured width before the first glyph is placed. A front-end glyph instead brings its own
 * position, colour and clip, which are scaled from 640x480 to the target. No state is kept here
 * between calls.
 */
#include "remaster/ui/text.h"

#include <math.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "remaster/ui/assets.h"

float QorRemasterText_SrgbToLinear(float value)
{
    // The negated test also sends NaN to 0.
    if (!(value > 0.0f)) return 0.0f;
    if (value > 1.0f) value = 1.0f;
    return value <= 0.04045f ? value / 12.92f : powf((value + 0.055f) / 1.055f, 2.4f);
}

void QorRemasterText_ArgbToPremultipliedLinear(uint32_t argb, float out[4])
{
    // Alpha is already linear, so it is divided but not decoded. For 0x80FFFFFF it is 128/255,
    // about 0.502, and the three colour channels become 1 x 0.502.
    float a = (float)((argb >> 24) & 0xFF) / 255.0f;
    out[0] = QorRemasterText_SrgbToLinear((float)((argb >> 16) & 0xFF) / 255.0f) * a;
    out[1] = QorRemasterText_SrgbToLinear((float)((argb >> 8) & 0xFF) / 255.0f) * a;
    out[2] = QorRemasterText_SrgbToLinear((float)(argb & 0xFF) / 255.0f) * a;
    out[3] = a;
}

int QorRemasterText_ScaleClassicClip(const int16_t clip[4], float sx, float sy, int32_t out[4])
{
    memset(out, 0, 4 * sizeof(int32_t));
    if (clip[0] < 1 && clip[1] < 1 && clip[2] > 638 && clip[3] > 478) return 0;
    // roundf rounds halves away from zero.
    int32_t x = (int32_t)roundf((float)clip[0] * sx);
    int32_t y = (int32_t)roundf((float)clip[1] * sy);
    out[0] = x;
    out[1] = y;
    // The size is the rounded far edge minus the rounded near edge, so neighbouring clips meet
    // without gap or overlap. With sx 1.5, columns 1 to 2 give x = 2, a far edge of round(4.5) = 5
    // and a width of 3.
    out[2] = (int32_t)roundf((float)(clip[2] + 1) * sx) - x;
    out[3] = (int32_t)roundf((float)(clip[3] + 1) * sy) - y;
    return 1;
}

static float advance_of(const KelvoFontAtlas *font, uint8_t code, float size)
{
    if (!font || !font->glyphs || font->emSize == 0 || code < font->firstCode ||
        code >= font->firstCode + font->glyphCount)
        return 0.6f * size;
    uint16_t advance = font->glyphs[code - font->firstCode].advance;
    // The atlas advance is in units of emSize: 30 of 60 at size 20 moves 10 pixels. A zero advance
    // falls back to half the size.
    return advance == 0 ? 0.5f * size : (float)advance * size / (float)font->emSize;
}

float QorRemasterText_MeasureFlightString(const KelvoFontAtlas *font, const char *text, float size)
{
    if (!text || !(size > 0.0f)) return 0.0f;
    float width = 0.0f;
    const uint8_t *p = (const uint8_t *)text;
    while (*p) {
        // An escape as the last byte is measured as an ordinary character, because skipping two
        // bytes there would step over the terminator.
        if (*p == QOR_TEXT_COLOR_ESCAPE && p[1] != 0) {
            p += 2;
            continue;
        }
        if (*p >= 1 && *p <= 31) {
            p++;
            continue;
        }
        width += advance_of(font, *p, size);
        p++;
    }
    return width;
}

int32_t QorRemasterText_AddFlightString(KelvoDrawList *list, const KelvoFontAtlas *font, const char *text, float x,
                                        float y, float size, int32_t alignment, uint32_t argb, const int32_t *clip)
{
    if (!list || !font || !font->texture || !font->glyphs || !text || !(size > 0.0f) || font->pageWidth < 1 ||
        font->pageHeight < 1)
        return 0;
    float pen = x;
    if (alignment == QOR_TEXT_ALIGN_RIGHT) pen -= QorRemasterText_MeasureFlightString(font, text, size);
    if (alignment == QOR_TEXT_ALIGN_CENTER) pen -= QorRemasterText_MeasureFlightString(font, text, size) / 2.0f;
    KelvoDrawListSprite s = {};
    s.texture = font->texture;
    s.blend = 1;
    s.sampler = 1;
    if (clip) memcpy(s.scissor, clip, sizeof s.scissor);
    QorRemasterText_ArgbToPremultipliedLinear(argb, s.color);
    const float pw = (float)font->pageWidth, ph = (float)font->pageHeight;
    int32_t added = 0;
    const uint8_t *p = (const uint8_t *)text;
    while (*p) {
        uint8_t code = *p;
        if (code == QOR_TEXT_COLOR_ESCAPE && p[1] != 0) {
            uint32_t colour =
                QorSnapshotExport_FlightPaletteColor((uint8_t)QorSnapshotExport_FlightColorCodePaletteIndex(p[1]));
            // The new colour replaces alpha as well and lasts until the next escape; argb is not
            // restored.
            QorRemasterText_ArgbToPremultipliedLinear(colour, s.color);
            p += 2;
            continue;
        }
        p++;
        if (code >= 1 && code <= 31) continue;
        if (code >= font->firstCode && code < font->firstCode + font->glyphCount) {
            const KelvoFontGlyph *g = &font->glyphs[code - font->firstCode];
            if (g->width > 0 && g->height > 0) {
                s.uv[0] = (float)g->x / pw;
                s.uv[1] = (float)g->y / ph;
                s.uv[2] = (float)(g->x + g->width) / pw;
                s.uv[3] = (float)(g->y + g->height) / ph;
                s.dest[0] = pen;
                s.dest[1] = y;
                // The glyph's atlas rectangle is stretched over a size x size square, while the
                // spacing comes from the advance alone.
                s.dest[2] = s.dest[3] = size;
                int32_t before = list->count;
                KelvoDrawList_AddSprite(list, &s);
                if (list->count > before) added++;
            }
        }
        // A character without a drawable glyph still moves the pen, which keeps the drawn width
        // equal to the measured one.
        pen += advance_of(font, code, size);
    }
    return added;
}

int32_t QorRemasterText_AddFrontendGlyph(KelvoDrawList *list, QorRemasterAssets *assets, const QorSnapshotGlyph *glyph,
                                         int32_t target_width, int32_t target_height)
{
    if (!list || !assets || !glyph || target_width < 1 || target_height < 1) return 0;
    float scale = 0.0f;
    const KelvoFontAtlas *font = QorRemasterAssets_FrontendFont(assets, glyph->font, &scale);
    if (!font || !font->texture || !font->glyphs || font->pageWidth < 1 || font->pageHeight < 1 || !(scale > 0.0f))
        return 0;
    uint8_t code = glyph->character;
    if (code < font->firstCode || code >= font->firstCode + font->glyphCount) return 0;
    const KelvoFontGlyph *g = &font->glyphs[code - font->firstCode];
    if (g->width == 0 || g->height == 0) return 0;
    const float sx = (float)target_width / 640.0f, sy = (float)target_height / 480.0f;
    KelvoDrawListSprite s = {};
    s.texture = font->texture;
    s.uv[0] = (float)g->x / (float)font->pageWidth;
    s.uv[1] = (float)g->y / (float)font->pageHeight;
    s.uv[2] = (float)(g->x + g->width) / (float)font->pageWidth;
    s.uv[3] = (float)(g->y + g->height) / (float)font->pageHeight;
    s.dest[0] = (float)glyph->x * sx;
    s.dest[1] = (float)glyph->y * sy;
    // scale is atlas pixels per classic pixel: a glyph 40 wide at scale 4 is 10 classic pixels, or
    // 20 on a target 1280 wide.
    s.dest[2] = (float)g->width * sx / scale;
    s.dest[3] = (float)g->height * sy / scale;
    uint8_t rgba[4];
    QorSnapshotExport_ColorToRgba((uint16_t)glyph->colour, rgba);
    for (int i = 0; i < 3; i++) s.color[i] = QorRemasterText_SrgbToLinear((float)rgba[i] / 255.0f);
    // At full alpha the linear colour needs no premultiplying.
    s.color[3] = 1.0f;
    s.blend = 1;
    s.sampler = 1;
    // The result can be ignored because a full-screen clip leaves the scissor all zero, the same
    // as no clip.
    QorRemasterText_ScaleClassicClip(glyph->clip, sx, sy, s.scissor);
    int32_t before = list->count;
    KelvoDrawList_AddSprite(list, &s);
    return list->count > before;
}
