/*
 * Works on texture palettes of 16 shade tables of 256 16-bit colours, with 5 bits of red, 6 of
 * green and 5 of blue until converted for the display. OptModel_PrepareTexturePalette rewrites
 * such a palette in place: the software path rebuilds it through the flight palette, the hardware
 * path filters table 0 and then brightens table 8. Separately, a table builder turns 24-bit pixels
 * into indices plus shade tables, and the default white texture is made with it once and kept. The
 * last function feeds the tunnel's frames to the texture cache.
 */
#include "gamedata/model/model_texture.h"

#include "gamedata/sprite_texture.h"

#include <string.h>

#include "classic_render/sw3d.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_palette.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/color.h"
#include "net/net_session.h"
#include "options/game_config.h"

uint8_t g_defaultWhiteTexture[MODEL_WHITE_TEXTURE_SIZE];
// Null until the texture is built; afterwards it marks the build as done.
uint8_t *g_defaultWhiteTextureDescPtr;
uint8_t g_defaultWhiteTextureBuildScratch[64 + OPT_PALETTE_SIZE];
const uint8_t g_defaultWhiteTextureRgb24[64 * 3] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

// Turns table 0 into a mask of the colours that ignore shading. An entry counts as lit when it is
// nearly black or changes across tables 1 to 6; it becomes 0, while the others take their colour
// from table 10.
void ModelTexture_FilterHardwarePalette(uint16_t *p)
{
    if (g_keepFullResTextures != 2) {
        p[MODEL_PALETTE_LIT_COUNT_ENTRY] = 0;
        return;
    }
    int32_t lit = 0, first_lit = -1;
    for (int32_t i = 0; i < 256; ++i) {
        uint16_t v = p[i];
        // Green loses its lowest bit so that all three channels compare on a 0 to 31 scale.
        int32_t b = v & 31, g = (v >> 6) & 31, r = v >> 11;
        int is_lit = b * b + g * g + r * r <= 31;
        for (int32_t t = 1; t <= 6 && !is_lit; ++t) {
            uint16_t w = p[256 * t + i];
            int32_t db = (w & 31) - b, dg = ((w >> 6) & 31) - g, dr = (w >> 11) - r;
            // One channel moving by 4 gives 16 and still counts as steady; a move of 5 gives 25
            // and makes the entry lit.
            if (db * db + dg * dg + dr * dr > 16) is_lit = 1;
        }
        if (is_lit) {
            p[i] = 0;
            if (first_lit < 0) first_lit = i;
            ++lit;
        } else {
            p[i] = p[2560 + i];
        }
    }
    p[MODEL_PALETTE_SUBSTITUTE_ENTRY] = first_lit < 0 ? 0xFFFF : (uint16_t)first_lit;
    // All 256 lit is stored as 0, the same as none lit or filtering off, so the caller then leaves
    // table 0 alone.
    p[MODEL_PALETTE_LIT_COUNT_ENTRY] = lit < 256 ? (uint16_t)lit : 0;
}

// Scales by the brightest channel and caps that at full, so hue survives. With factor 2, red 24
// and blue 8 become 31 and 10, not 31 and 16. The source must be 5-6-5 even when the output is
// 5-5-5, so a converted table must not go through again.
void OptModel_ScaleTexturePaletteBrightness16Bpp(float factor, const uint16_t *source, uint16_t *destination,
                                                 int32_t count, int is555)
{
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = source[i];
        int32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // Black would divide by zero below. Its destination entry is left as it was, which is
        // still black when working in place.
        if (!r && !g && !b) continue;
        float fr = (float)r / 31.0f, fg = (float)g / 63.0f, fb = (float)b / 31.0f;
        float m = fr > fg ? fr : fg;
        if (fb > m) m = fb;
        float scaled = factor * m;
        float s = (scaled < 1.0f ? scaled : 1.0f) / m;
        int32_t r2 = (int32_t)(fr * s * 31.0f + 0.5f), b2 = (int32_t)(fb * s * 31.0f + 0.5f);
        if (r2 > 31) r2 = 31;
        if (b2 > 31) b2 = 31;
        if (is555) {
            int32_t g2 = (int32_t)(fg * s * 31.0f + 0.5f);
            if (g2 > 31) g2 = 31;
            destination[i] = (uint16_t)(r2 << 10 | g2 << 5 | b2);
        } else {
            int32_t g2 = (int32_t)(fg * s * 63.0f + 0.5f);
            if (g2 > 63) g2 = 63;
            destination[i] = (uint16_t)(r2 << 11 | g2 << 5 | b2);
        }
    }
}

void OptModel_ScaleTexturePaletteBrightness16Bpp256(float factor, const uint16_t *source, uint16_t *destination,
                                                    int is555)
{
    OptModel_ScaleTexturePaletteBrightness16Bpp(factor, source, destination, 256, is555);
}

void OptModel_PrepareTexturePalette(uint16_t *p)
{
    if (!g_useHardware3D) {
        static uint8_t triples[MODEL_PALETTE_ENTRIES * 3];
        for (int32_t i = 0; i < MODEL_PALETTE_ENTRIES; ++i) {
            uint16_t v = p[i];
            // Red and blue are doubled to share green's 6-bit scale.
            triples[3 * i] = (uint8_t)((v >> 11) * 2);
            triples[3 * i + 1] = (uint8_t)((v >> 5) & 63);
            triples[3 * i + 2] = (uint8_t)((v * 2) & 62);
        }
        FlightPalette_Build16BppRange(triples, p, 0, MODEL_PALETTE_ENTRIES);
        return;
    }
    // Must come before the scaling, which may repack entries as 5-5-5 while the filter reads
    // 5-6-5.
    ModelTexture_FilterHardwarePalette(p);
    int32_t b = g_gameConfig.brightness[NetSession_GetPlayerCount() > 1 ? 1 : 0];
    // Each brightness step adds 0.21875, so a setting of 4 gives 1.875.
    float factor = 1.0f + (float)b * 0.125f * 1.75f;
    int is555 = Display_IsPixelFormat555();
    // Factor 1 keeps the colours and serves to repack table 0 in the display's format.
    if (p[MODEL_PALETTE_LIT_COUNT_ENTRY]) OptModel_ScaleTexturePaletteBrightness16Bpp256(1.0f, p, p, is555);
    OptModel_ScaleTexturePaletteBrightness16Bpp256(factor, p + 2048, p + 2048, is555);
}

int ModelTexture_IsHardwareFormat555(void) { return g_pFmtRGB565 && g_pFmtRGB565->fmt.g_bits == 5; }

// Takes channels of 0 to 31. Tables 0 to 7 darken from half upwards, table 8 leaves the colour as
// it is, and later ones blend towards white: 16 becomes 8 in table 0, 23 in table 12 and 29 in
// table 15.
uint16_t ModelTexture_ShadeColour(int32_t red, int32_t green, int32_t blue, int32_t table)
{
    int32_t c[3] = {red, green, blue};
    for (int32_t i = 0; i < 3; ++i) c[i] = table < 8 ? c[i] * (8 + table) / 16 : c[i] + (31 - c[i]) * (table - 8) / 8;
    return (uint16_t)(c[0] << 11 | c[1] << 6 | c[2]);
}

// Writes one index per pixel, then the 8192 bytes of shade tables straight after, so `out` must
// hold both. Pixels come in blue, green, red order.
void ModelTexture_BuildPalettedShadeTable(uint8_t *out, const uint8_t *pixels, int32_t width, int32_t height)
{
    uint8_t list[256 * 3] = {};
    int32_t listed = 0;
    int32_t count = width * height;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *px = pixels + 3 * i;
        uint8_t rgb[3] = {(uint8_t)(px[2] >> 3), (uint8_t)(px[1] >> 3), (uint8_t)(px[0] >> 3)};
        if (listed == 0) {
            memcpy(list, rgb, 3);
            listed = 1;
            out[i] = 0;
            continue;
        }
        int32_t nearest = Color_FindNearestRgbTripletIndex(rgb, list, 0, listed);
        // A colour not yet listed is appended while there is room; once 256 are listed, the
        // nearest one stands in.
        if (memcmp(list + 3 * nearest, rgb, 3) && listed < 256) {
            memcpy(list + 3 * listed, rgb, 3);
            nearest = listed++;
        }
        out[i] = (uint8_t)nearest;
    }
    uint8_t *palette = out + (count > 0 ? count : 0);
    for (int32_t t = 0; t < 16; ++t)
        for (int32_t c = 0; c < 256; ++c) {
            uint16_t v = ModelTexture_ShadeColour(list[3 * c], list[3 * c + 1], list[3 * c + 2], t);
            // Copied bytewise because an odd pixel count puts the palette at an odd address.
            memcpy(palette + 2 * (256 * t + c), &v, 2);
        }
}

// Built on the first call, and later calls return the same texture, so its palette keeps the pixel
// format in force at that time.
uint8_t *ModelTexture_GetDefaultWhiteTexture(void)
{
    if (g_defaultWhiteTextureDescPtr) return g_defaultWhiteTextureDescPtr;
    uint8_t *t = g_defaultWhiteTexture;
    OptTextureHeader h = {0, 0, 64, 85, 8, 8};
    memcpy(t, &h, sizeof h);
    ModelTexture_BuildPalettedShadeTable(g_defaultWhiteTextureBuildScratch, g_defaultWhiteTextureRgb24, 8, 8);
    memcpy(t + 24, g_defaultWhiteTextureBuildScratch, 64);
    // The 64 indices and these 21 make the 85 in the header; 21 is what levels of 4x4, 2x2 and 1x1
    // take. One index fits them all since every pixel is white.
    memset(t + 24 + 64, g_defaultWhiteTextureBuildScratch[0], 21);
    memcpy(t + 110, g_defaultWhiteTextureBuildScratch + 64, OPT_PALETTE_SIZE);
    int is555 = g_useHardware3D ? ModelTexture_IsHardwareFormat555() : g_pixelFormatCode == 555;
    if (is555) {
        for (int32_t i = 0; i < MODEL_PALETTE_ENTRIES; ++i) {
            uint16_t v;
            memcpy(&v, t + 110 + 2 * i, 2);
            // The shade tables leave green's lowest bit at 0, so dropping it loses nothing.
            v = (uint16_t)((v >> 11) << 10 | ((v >> 6) & 31) << 5 | (v & 31));
            memcpy(t + 110 + 2 * i, &v, 2);
        }
    }
    return g_defaultWhiteTextureDescPtr = t;
}

void ModelTexture_CacheHyperspaceTunnelFrames(void)
{
    ModelTypeEntry *e = &g_modelTypeTable[MODEL_TYPE_HYPERSPACE_TUNNEL];
    int32_t frames = e->line;
    for (int32_t frame = 0; frame < frames; ++frame) {
        FeDiskIo_SelectTextureFrame(MODEL_TYPE_HYPERSPACE_TUNNEL, frame, 256);
        // The resource is read again after each frame is selected, and a frame without one is
        // skipped.
        if (e->resource) std3D_AddToTextureCache((Std3DTextureSurface *)((SpriteTexLevelImage *)e->resource)->image);
    }
}
