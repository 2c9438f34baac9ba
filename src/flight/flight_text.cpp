/*
 * Lays out text by the current font's glyph widths and, on the hardware path, draws each glyph as
 * one textured triangle, or as two near the screen edges. The setters keep cursor, clip, colours
 * and font in globals, which the string functions read before passing characters to
 * g_flightDrawCharFn or, without it, to FlightText_DrawHardwareGlyph. That function appends to a
 * ring queue, which FlightText_FlushQueue later drains into the frame buffers. Hardware text needs
 * the font textures packed first and the widths measured afterwards, once the packed images have
 * become texture surfaces.
 */
#include "flight/flight_text.h"

#include <stdlib.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_view.h"
#include "gamedata/sprite_texture.h"
#include "host/capture/snapshot_hud.h"
#include "host/flight_task.h"
#include "host/runtime/debug.h"
#include "host/runtime/memory.h"
#include "hud/hud.h"
#include "legacy_api/ddraw.h"

int16_t g_flightCursorX, g_flightCursorY;
uint16_t g_flightTextRenderOffsetX, g_flightTextRenderOffsetY;
int16_t g_flightClipLeft, g_flightClipTop, g_flightClipRight = 640, g_flightClipBottom = 480;
uint8_t g_flightTextColorIndex, g_flightTextShadowColor, g_flightTextBgColor;
uint32_t g_flightTextColorHwArgb, g_flightTextShadowHwArgb;
uint8_t g_flightTextShadowEnabled;
uint16_t g_flightWordWrapEnabled, g_flightClearLineBgEnabled;
uint8_t g_flightFontTier, g_flightFontLineHeight, g_flightFontHalfHeight, g_flightFontHasLowercase;
// Width table and glyph map must belong to the same font: glyph submission takes the cell from one
// and the fallback quad's width from the other. select_hardware_font switches both together.
const uint8_t *g_flightFontGlyphWidthsHw;
const FlightGlyphMapEntry *g_flightActiveFontHwMetadata;
uint16_t g_flightFontHwScaleDivisor;
uint8_t g_flightFontScale;
const uint8_t *g_flightFontGlyphTableSw;
uint16_t g_flightFontGlyphStrideSw;
uint8_t g_font0Widths[256], g_font1Widths[256], g_font2Widths[256];
FlightGlyphMapEntry g_font0BitmapHw[256], g_font1BitmapHw[256], g_font2BitmapHw[256];
SpriteTexLevelImage *g_flightFontTextures;
FlightTextQueueSlot g_flightTextQueue[FLIGHT_TEXT_QUEUE_SLOTS];
// Head is the next slot to write and tail the next to flush, so equal values mean an empty queue.
int32_t g_flightTextQueueHead, g_flightTextQueueTail;
char g_flightTextScratchBuffer[FLIGHT_TEXT_SCRATCH_BYTES];
// Indexed by digit position counted from the right, starting at 1: position 3 gives 100. Entry 0
// only pads the table.
const uint16_t g_flightTextDecimalDivisors[6] = {1, 1, 10, 100, 1000, 10000};
// Palette indices for colour codes 64 to 95, so '@' gives 44 and 'A' gives 45.
const uint8_t g_flightCharToColorLut[32] = {44, 45, 46, 47, 48,  49,  50,  51,  52, 53, 54, 55, 56, 57, 58, 59,
                                            60, 61, 62, 63, 213, 213, 212, 211, 44, 45, 46, 47, 44, 45, 46, 47};
float g_flightTextGlyphDepthZ = 1.0f, g_flightTextGlyphRhw = 1.0f;

// ---- Fonts ----

struct HardwareFont {
    // Side of the square glyph cell in pixels. It is also the font's scale and the step between
    // cells in both sheet and texture.
    int32_t cell;
    uint8_t *widths;
    FlightGlyphMapEntry *map;
    // Value stored in g_flightFontTier, which is not the number passed to FlightText_SetFontTier.
    int32_t tier;
    // The ranges 0, 1 to 4 and 5 to 7 divide the eight font textures without overlap. Changing one
    // means changing FLIGHT_FONT_TEXTURES and texture_size to match.
    int32_t first_texture, texture_count;
    // empty_width is the advance of a glyph without pixels, such as a space. width_extra is added
    // to the index of the rightmost used column, so 2 leaves one blank pixel after the glyph and 3
    // leaves two.
    int32_t empty_width, width_extra;
};
// In the order the sheets and the width tables take them: 12-, 16-, then 10-pixel.
static const HardwareFont k_fonts[3] = {
    {12, g_font0Widths, g_font0BitmapHw, 1, 0, 1, 4, 2},
    {16, g_font1Widths, g_font1BitmapHw, 0, 1, 4, 6, 3},
    {10, g_font2Widths, g_font2BitmapHw, 2, 5, 3, 3, 2},
};
// A 256-pixel texture holds 21 x 21 cells of 12 pixels or 16 x 16 of 16; a 128-pixel one holds 8 x
// 8 of 16 or 12 x 12 of 10. Pixels left over at the right and bottom stay unused.
static int32_t texture_size(int32_t index) { return index <= 1 ? 256 : 128; }

static const HardwareFont *font_for_cell(int32_t cell)
{
    // Sizes between two fonts are accepted: up to 11 gives the 10-pixel font, 12 to 14 the
    // 12-pixel one, and 15 upwards the 16-pixel one.
    return cell < 12 ? &k_fonts[2] : cell > 14 ? &k_fonts[1] : &k_fonts[0];
}

static void select_hardware_font(const HardwareFont *f, int32_t line_height)
{
    g_flightFontTier = (uint8_t)f->tier;
    g_flightFontGlyphWidthsHw = f->widths;
    g_flightActiveFontHwMetadata = f->map;
    // Divisor and scale both take the cell size, so char_width returns the table width unchanged:
    // width 7 at 12 pixels gives (7 * 12 + 6) / 12 = 7.
    g_flightFontHwScaleDivisor = (uint16_t)f->cell;
    g_flightFontScale = (uint8_t)f->cell;
    g_flightFontLineHeight = (uint8_t)line_height;
}

void FlightText_SetFontTier(int32_t tier)
{
    // An unknown tier or a resolution mode above 5 leaves the whole font state as it was.
    if (tier < 0 || tier > 2 || g_flightResolutionMode > 5) return;
    g_flightFontHasLowercase = 1;
    // The software path sets its glyph table, stride and heights and leaves the hardware font
    // fields, including g_flightFontTier, untouched.
    if (!g_useHardware3D) {
        const int small = tier == 0;
        g_flightFontGlyphTableSw = small ? g_flightFontSmallSw : g_flightFontMediumSw;
        g_flightFontGlyphStrideSw = small ? 66 : 82;
        g_flightFontLineHeight = small ? 8 : 10;
        g_flightFontHalfHeight = small ? 4 : 5;
        return;
    }
    // The HUD scale can move a tier to another font. Tier 0 at scale 1.0 gives 10 and the 10-pixel
    // font; at 1.5 it gives 15, which selects the 16-pixel font with line height 12 and half
    // height 7. Fractions are cut off before the choice.
    const uint8_t c = (uint8_t)(int32_t)((tier == 0 ? 10.0f : 12.0f) * g_flightHudScaleFactor);
    const HardwareFont *f = font_for_cell(c);
    // Lines are set closer than the cell size: 8, 9 and 12 pixels for the 10-, 12- and 16-pixel
    // fonts.
    select_hardware_font(f, f->cell == 10 ? 8 : f->cell == 12 ? 9 : 12);
    g_flightFontHalfHeight = (uint8_t)(c >> 1);
    g_flightFontGlyphTableSw = nullptr;
}

void FlightText_SelectHardwareFontForLineHeight(int32_t h)
{
    // The thresholds match font_for_cell, but the line height becomes the full cell, not the
    // tighter value FlightText_SetFontTier uses. The half height keeps its earlier value.
    const HardwareFont *f = h < 12 ? &k_fonts[2] : h < 15 ? &k_fonts[0] : &k_fonts[1];
    select_hardware_font(f, f->cell);
}

// ---- Text state ----

void FlightText_SetCursor(int32_t x, int32_t y) { g_flightCursorX = (int16_t)x, g_flightCursorY = (int16_t)y; }

void FlightText_SetRenderOffset(int32_t x, int32_t y)
{
    // An offset at or beyond the screen edge is replaced by 0 and reported, so the text still
    // appears, though not where it was asked for.
    if (x >= g_screenWidth) {
        DebugPrintf("Text offset coordinate X (%d) is out of bounds.\n", x);
        x = 0;
    }
    if (y >= g_screenHeight) {
        DebugPrintf("Text offset coordinate Y (%d) is out of bounds.\n", y);
        y = 0;
    }
    g_flightTextRenderOffsetX = (uint16_t)x, g_flightTextRenderOffsetY = (uint16_t)y;
}

void FlightText_SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Bit 15 is the sign of a 16-bit coordinate, so a negative left or top becomes 0.
    g_flightClipLeft = (left & 0x8000) ? 0 : (int16_t)left;
    g_flightClipTop = (top & 0x8000) ? 0 : (int16_t)top;
    // Right and bottom are read as unsigned 16-bit values before the clamp: -1 becomes 65535 and
    // ends up as the full screen width or height.
    const int32_t r = (uint16_t)right, b = (uint16_t)bottom;
    g_flightClipRight = (int16_t)(r < g_screenWidth ? r : g_screenWidth);
    g_flightClipBottom = (int16_t)(b < g_screenHeight ? b : g_screenHeight);
}

void FlightText_SetWordWrap(int32_t on) { g_flightWordWrapEnabled = (uint16_t)on; }
void FlightText_SetClearLineBackground(int32_t on) { g_flightClearLineBgEnabled = (uint16_t)on; }
void FlightText_SetShadowEnabled(int32_t on) { g_flightTextShadowEnabled = (uint8_t)on; }

// Codes past the letter table are taken as indices rather than read outside it.
uint8_t FlightText_ColorIndexForCode(int32_t code)
{
    code &= 0xFF;
    // Codes 64 to 95 go through the letter table, except the bypass character, which is returned
    // as an index like the remaining codes.
    if (code > 63 && code < 96 && code != g_flightColorEscapeBypassChar) return g_flightCharToColorLut[code - 64];
    return (uint8_t)code;
}

void FlightText_SetColor(int32_t code)
{
    // The ARGB value is worked out now and kept; queueing a glyph copies it without looking at the
    // palette again.
    g_flightTextColorIndex = FlightText_ColorIndexForCode(code);
    if (g_useHardware3D)
        g_flightTextColorHwArgb = FlightRender_ColorToArgb(g_flightTextPalette[g_flightTextColorIndex]);
}

void FlightText_SetShadowColor(int32_t code)
{
    g_flightTextShadowColor = FlightText_ColorIndexForCode(code);
    if (g_useHardware3D)
        g_flightTextShadowHwArgb = FlightRender_ColorToArgb(g_flightTextPalette[g_flightTextShadowColor]);
}

void FlightText_SetBackgroundColor(int32_t code) { g_flightTextBgColor = FlightText_ColorIndexForCode(code); }

void FlightText_SetHardwareGlyphDepth(float z)
{
    // Both values are read when glyphs are emitted, not when they are queued, so the depth set
    // last before a flush applies to every glyph in it.
    g_flightTextGlyphDepthZ = z;
    g_flightTextGlyphRhw = g_flightConfPowerVr ? 1.0f / z : z;
}

// ---- Measuring and drawing ----

static uint8_t shown_char(uint8_t c)
{
    // Without lowercase glyphs, 'a' to 'z' become capitals by subtracting 32. Measuring and
    // drawing both come through here, so the width fits the glyph shown.
    if (g_flightFontTier != 0 && !g_flightFontHasLowercase && c >= 'a' && c <= 'z') return (uint8_t)(c - 32);
    return c;
}

static int32_t char_width(uint8_t c)
{
    c = shown_char(c);
    if (g_useHardware3D) {
        // With no font selected, width is 0 and the division below is not reached.
        if (!g_flightFontGlyphWidthsHw || !g_flightFontHwScaleDivisor) return 0;
        const int32_t d = g_flightFontHwScaleDivisor;
        return (g_flightFontGlyphWidthsHw[c] * g_flightFontScale + d / 2) / d;
    }
    // Each software glyph record starts with its width byte, and the table begins at character 32,
    // so 'A' is record 33.
    if (!g_flightFontGlyphTableSw || c < 32) return 0;
    return g_flightFontGlyphTableSw[(size_t)(c - 32) * g_flightFontGlyphStrideSw];
}

static int32_t measure(const uint8_t *s, size_t limit)
{
    // Counts visible advance only. An escape takes its colour byte with it and other codes below
    // 32 add nothing, so coloured text measures the same as plain text. Stops at the terminator, a
    // newline or the limit, whichever comes first.
    int32_t w = 0;
    for (size_t i = 0; i < limit && s[i] && s[i] != '\n'; ++i) {
        if (s[i] == FLIGHT_TEXT_COLOR_ESCAPE) {
            // A trailing escape has no colour byte; stepping over it would skip the terminator.
            if (!s[i + 1]) break;
            ++i;
            continue;
        }
        if (s[i] >= 32) w += char_width(s[i]);
    }
    return w;
}

uint16_t FlightText_MeasureStringWidth(const char *text)
{
    return text ? (uint16_t)measure((const uint8_t *)text, (size_t)-1) : 0;
}

static void new_line(void)
{
    g_flightCursorX = g_flightClipLeft;
    g_flightCursorY = (int16_t)(g_flightCursorY + g_flightFontLineHeight);
}

// One slot stays free, since a completely filled ring would have head equal to tail and look
// empty.
static int queue_full(void) { return (g_flightTextQueueHead + 1) % FLIGHT_TEXT_QUEUE_SLOTS == g_flightTextQueueTail; }

static void queue_glyph(uint8_t c, int32_t x, int32_t y, uint32_t colour, int32_t advance)
{
    // Callers must check queue_full first, as this writes without testing. Colour and font scale
    // are copied into the slot because the text state may have changed by the time the queue is
    // flushed.
    FlightTextQueueSlot *s = &g_flightTextQueue[g_flightTextQueueHead];
    s->colour = colour;
    s->x = (uint16_t)x, s->y = (uint16_t)y;
    s->size = g_flightFontScale;
    s->character = c;
    g_flightTextQueueHead = (g_flightTextQueueHead + 1) % FLIGHT_TEXT_QUEUE_SLOTS;
    QorSnapshotHud_EmitFlightGlyph(c, g_flightFontTier, x, y, g_flightFontScale, advance, colour);
}

int32_t FlightText_QueuedGlyphCount(void)
{
    // Adding the slot count keeps the difference positive after the head wraps: head 2 and tail
    // 4090 give (2 - 4090 + 4096) % 4096 = 8.
    return (g_flightTextQueueHead - g_flightTextQueueTail + FLIGHT_TEXT_QUEUE_SLOTS) % FLIGHT_TEXT_QUEUE_SLOTS;
}

void FlightText_ClearQueue(void) { g_flightTextQueueHead = g_flightTextQueueTail = 0; }

int32_t FlightText_DrawHardwareGlyph(uint8_t c)
{
    if (c == '\n') {
        new_line();
        return 0;
    }
    if (c < 32) return 0;
    c = shown_char(c);
    const int32_t advance = char_width(c);
    // Wrapping before the position is taken puts a glyph that would reach the right edge at the
    // start of the next line.
    if (g_flightWordWrapEnabled && g_flightCursorX + advance >= g_flightClipRight) new_line();
    const int32_t x = g_flightCursorX + g_flightTextRenderOffsetX, y = g_flightCursorY + g_flightTextRenderOffsetY;
    int dropped = 0;
    // The shadow goes in first, one pixel to the right, so the glyph proper follows it in queue
    // order. If the shadow finds no room, the glyph is dropped as well.
    if (g_flightTextShadowEnabled) {
        if (queue_full()) {
            dropped = 1;
        } else {
            queue_glyph(c, x + 1, y, g_flightTextShadowHwArgb, advance);
        }
    }
    if (!dropped && queue_full()) dropped = 1;
    if (dropped) {
        DebugPrintf("Textqueue overflow.  '%c' (%d)\n", c, c);
    } else {
        queue_glyph(c, x, y, g_flightTextColorHwArgb, advance);
    }
    // The cursor moves on even for a dropped glyph, so the rest of the line keeps its layout.
    g_flightCursorX = (int16_t)(g_flightCursorX + advance);
    if (g_flightWordWrapEnabled && g_flightCursorX >= g_flightClipRight) new_line();
    return advance;
}

int32_t FlightText_DrawSoftwareGlyph(uint8_t c) { return c; }

static void draw_char(uint8_t c)
{
    // The callback takes precedence in both modes. Without one, characters are queued in hardware
    // mode and ignored in software mode.
    if (g_flightDrawCharFn) {
        g_flightDrawCharFn(c);
    } else if (g_useHardware3D) {
        FlightText_DrawHardwareGlyph(c);
    }
}

static void set_text_colour_index(uint8_t index)
{
    // Takes a finished palette index, unlike FlightText_SetColor, which takes a code and
    // translates it first.
    g_flightTextColorIndex = index;
    if (g_useHardware3D) g_flightTextColorHwArgb = FlightRender_ColorToArgb(g_flightTextPalette[index]);
}

void FlightText_DrawString(const char *text)
{
    if (!text) return;
    const uint8_t *s = (const uint8_t *)text;
    for (size_t i = 0; s[i]; ++i) {
        const uint8_t c = s[i];
        if (c == FLIGHT_TEXT_COLOR_ESCAPE) {
            if (!s[i + 1]) return;
            set_text_colour_index(FlightText_ColorIndexForCode(s[++i]));
        } else if (c >= 1 && c <= 15) {
            // Low codes are palette indices already and bypass the letter table. The colour stays
            // in force after the string ends.
            set_text_colour_index(c);
        } else if (c == ' ' && g_flightWordWrapEnabled) {
            // Looks ahead at the next word, at most 79 bytes, to decide whether it still fits on
            // this line.
            size_t n = 0;
            while (n < 79 && s[i + 1 + n] && s[i + 1 + n] != ' ') ++n;
            const int32_t word = measure(s + i + 1, n);
            // A word that does not fit turns the space into a line break, so the new line starts
            // without a blank. With the cursor at 100, a space of 4 and a word of 30, the end is
            // 134: a right edge of 136 keeps the space, 135 breaks.
            draw_char(g_flightCursorX + char_width(' ') + word < g_flightClipRight - 1 ? ' ' : '\n');
        } else {
            draw_char(c);
        }
    }
}

void FlightText_DrawStringCentered(const char *text)
{
    const int16_t w = (int16_t)FlightText_MeasureStringWidth(text);
    // In a clip area from 0 to 640, text 100 wide starts at 320 - 50 = 270. A start between 0 and
    // the left edge is moved to that edge; a negative one is kept.
    int16_t x = (int16_t)((g_flightClipLeft + g_flightClipRight) / 2 - w / 2);
    if (x >= 0 && x < g_flightClipLeft) x = g_flightClipLeft;
    g_flightCursorX = x;
    FlightText_DrawString(text);
}

void FlightText_DrawStringRightAligned(const char *text)
{
    // The right edge is exclusive, so the last advance ends exactly on it. Text wider than the
    // area starts at the left edge and runs over on the right.
    int32_t x = g_flightClipRight - FlightText_MeasureStringWidth(text);
    if (x < 0) x = 0;
    if (x < g_flightClipLeft) x = g_flightClipLeft;
    g_flightCursorX = (int16_t)x;
    FlightText_DrawString(text);
}

uint16_t FlightText_TruncateStringToWidth(char *text, int32_t width)
{
    if (!text) text = g_flightTextScratchBuffer;
    int32_t w = FlightText_MeasureStringWidth(text);
    size_t len = strlen(text);
    // Shortens the caller's buffer in place, one character at a time, and leaves at least one. It
    // also stops at a byte outside 32 to 127 or at a colour code following an escape, so the
    // returned width can still exceed the limit.
    while (w > width && len > 1) {
        const uint8_t last = (uint8_t)text[len - 1];
        if (last < 32 || last > 127 || (len >= 2 && (uint8_t)text[len - 2] == FLIGHT_TEXT_COLOR_ESCAPE)) break;
        text[--len] = 0;
        w = FlightText_MeasureStringWidth(text);
    }
    return (uint16_t)w;
}

// The digits of a fixed-width number, spaces where no digit shows yet.
static void format_decimal(uint16_t value, int32_t digits, int32_t zero_positions, char *out)
{
    // The clamp keeps the divisor index within the table and the output within six bytes,
    // terminator included.
    if (digits < 1) digits = 1;
    if (digits > 5) digits = 5;
    int n = 0, shown = 0;
    uint32_t v = value;
    for (int32_t i = digits; i >= 1; --i) {
        const uint32_t d = g_flightTextDecimalDivisors[i];
        // 0xFFFF marks a missing value and gives a zero in every position.
        if (value == 0xFFFF) {
            out[n++] = '0';
            continue;
        }
        // A digit shows once the value reaches its position, after any earlier digit, or within
        // the last zero_positions places. With four digits and two zero positions, 42 gives "  42"
        // and 7 gives "  07". With no zero positions, 0 comes out blank.
        if (i <= zero_positions || shown || v >= d) {
            const uint32_t q = v / d;
            // A value too large for the field has its first digit capped at 9 while the others
            // stay true: 12345 in three digits gives 123, shown as 9, then 4 and 5, so "945".
            out[n++] = (char)(q > 9 ? '9' : '0' + q);
            shown = 1;
        } else {
            out[n++] = ' ';
        }
        v %= d;
    }
    out[n] = 0;
}

void FlightText_DrawDecimalNumber(uint16_t value, int32_t digits, int32_t zero_positions)
{
    char text[8];
    format_decimal(value, digits, zero_positions, text);
    if (value != 0xFFFF) {
        for (int i = 0; text[i]; ++i) draw_char((uint8_t)text[i]);
        return;
    }
    // Missing values show as dim zeros; the caller's colour and shadow are kept.
    const uint8_t shadow = g_flightTextShadowEnabled, index = g_flightTextColorIndex;
    const uint32_t argb = g_flightTextColorHwArgb;
    g_flightTextShadowEnabled = 0;
    FlightText_SetColor('@');
    for (int i = 0; text[i]; ++i) draw_char((uint8_t)text[i]);
    g_flightTextShadowEnabled = shadow;
    // Index and ARGB are put back directly, since the saved index is not a code to be translated
    // again.
    g_flightTextColorIndex = index;
    g_flightTextColorHwArgb = argb;
}

// ---- Scratch string ----

void FlightText_SetScratch(const char *text)
{
    // Clearing first makes a null text leave an empty string, and passing the scratch buffer
    // itself empties it too.
    g_flightTextScratchBuffer[0] = 0;
    FlightText_AppendScratchString(text);
}

void FlightText_AppendScratchString(const char *text)
{
    if (!text) return;
    // The text must not point into the scratch buffer: the first character copied would overwrite
    // the terminator the loop is looking for.
    size_t len = strlen(g_flightTextScratchBuffer);
    while (*text && len < FLIGHT_TEXT_SCRATCH_BYTES - 1) g_flightTextScratchBuffer[len++] = *text++;
    g_flightTextScratchBuffer[len] = 0;
}

void FlightText_AppendScratchChar(char character)
{
    const char s[2] = {character, 0};
    FlightText_AppendScratchString(s);
}

int32_t FlightText_FormatScratchInt(int32_t value)
{
    char digits[12];
    int n = 0;
    // Negating in 64 bits lets the smallest 32-bit value through, whose positive counterpart does
    // not fit in 32 bits.
    int64_t v = value < 0 ? -(int64_t)value : value;
    do {
        // Digits come out last first and are copied back in reverse: -305 is collected as 5, 0, 3,
        // written as "-305", and 4 is returned. The result replaces the scratch string. Zero still
        // gives one digit because the loop body runs before its test.
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    int len = 0;
    if (value < 0) g_flightTextScratchBuffer[len++] = '-';
    while (n) g_flightTextScratchBuffer[len++] = digits[--n];
    g_flightTextScratchBuffer[len] = 0;
    return len;
}

void FlightText_AppendScratchDecimalNumber(uint16_t value, int32_t digits, int32_t zero_positions)
{
    char text[8];
    // A missing value is appended as ordinary zeros; the dimming belongs to
    // FlightText_DrawDecimalNumber.
    format_decimal(value, digits, zero_positions, text);
    FlightText_AppendScratchString(text);
}

// ---- Glyph queue ----

static int inside(float x, float y) { return x >= 0 && x < g_screenWidth && y >= 0 && y < g_screenHeight; }

// Appends the glyph's corners and triangles to the frame buffers, submitting them first when full.
static void emit(const float (*xyuv)[4], int32_t corners, uint32_t colour, Std3DTextureSurface *texture)
{
    const int32_t tris = corners == 4 ? 2 : 1;
    RenderScene_ReserveFrameBuffers(corners, tris);
    // The glyph is skipped silently if the buffers are absent or still too full after the reserve
    // call.
    if (!g_flightVertexBuffer || !g_triBuffer || g_d3dVertexCount + corners > g_maxBatchVerts ||
        g_d3dIndexCount + tris > g_maxBatchTris)
        return;
    // While the flag is set, the first fully opaque colour other than black goes out with alpha
    // 0xFE, so 0xFF00FF00 becomes 0xFE00FF00. The flag is then cleared, and later glyphs keep
    // their alpha.
    if (g_capVertexAlpha && colour > 0xFF000000u) {
        colour &= ~(1u << 24);
        g_capVertexAlpha = 0;
    }
    // Read after the reserve call, which may submit the batch and change the counts. Triangle
    // indices are relative to the whole vertex buffer and so start from here.
    const int32_t first = g_d3dVertexCount;
    for (int32_t i = 0; i < corners; ++i) {
        FlightVertex *v = &g_flightVertexBuffer[g_d3dVertexCount++];
        v->sx = xyuv[i][0] + g_flightVpOriginX;
        v->sy = xyuv[i][1] + g_flightVpOriginY;
        v->sz = g_flightTextGlyphDepthZ;
        v->rhw = g_flightTextGlyphRhw;
        v->diffuse = colour;
        v->specular = 0;
        v->tu = xyuv[i][2], v->tv = xyuv[i][3];
    }
    // The two triangles of a quad share the diagonal from corner 0 to corner 2; a single triangle
    // uses the first row.
    static const uint16_t k_order[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int32_t t = 0; t < tris; ++t) {
        FlightTriangle *tri = &g_triBuffer[g_d3dIndexCount++];
        memset(tri, 0, sizeof *tri);
        for (int k = 0; k < 3; ++k) tri->v[k] = first + k_order[t][k];
        tri->preset = 0x8612;
        tri->texture = texture;
    }
}

void FlightText_SubmitGlyphQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t c, uint32_t colour)
{
    if (!g_flightFontTextures || !g_flightActiveFontHwMetadata || !g_flightFontGlyphWidthsHw) return;
    const FlightGlyphMapEntry *m = &g_flightActiveFontHwMetadata[c];
    // Guards the texture array against a map entry outside the eight textures.
    if (m->texture >= FLIGHT_FONT_TEXTURES) return;
    SpriteTexLevelImage *tex = &g_flightFontTextures[m->texture];
    const float T = tex->width ? (float)tex->width : 1.0f;
    // Texture coordinates run from 0 to 1 across the sheet, so e is the share one cell takes: 12 /
    // 256 for the 12-pixel font.
    const float U = m->x / T, V = m->y / T, e = g_flightFontHwScaleDivisor / T;
    tex->unused = (int32_t)colour;
    // The image is read as a texture surface here, not as the pixel block the remap allocates, so
    // that conversion must have happened before any glyph is submitted.
    std3D_AddToTextureCache((Std3DTextureSurface *)tex->image);
    const float fx = (float)x, fy = (float)y, fw = (float)w, fh = (float)h;
    float tri[3][4];
    // A right triangle with legs of two cells just covers one cell, its long side touching one
    // cell corner. Variant 1 has its right angle at the top right and spills left and down;
    // variant 2 has it at the bottom left and spills up and right. Screen and texture corners must
    // change together.
    if (m->variant == 1) {
        const float t[3][4] = {
            {fx - fw, fy, U - e, V}, {fx + fw, fy, U + e, V}, {fx + fw, fy + 2 * fh, U + e, V + 2 * e}};
        memcpy(tri, t, sizeof tri);
    } else if (m->variant == 2) {
        const float t[3][4] = {
            {fx + 2 * fw, fy + fh, U + 2 * e, V + e}, {fx, fy + fh, U, V + e}, {fx, fy - fh, U, V - e}};
        memcpy(tri, t, sizeof tri);
    } else {
        const float t[3][4] = {{fx, fy, U, V}, {fx + 2 * fw, fy, U + 2 * e, V}, {fx, fy + 2 * fh, U, V + 2 * e}};
        memcpy(tri, t, sizeof tri);
    }
    // The triangle reaches beyond the glyph, so near an edge it can leave the screen while the
    // glyph itself is visible. Such a glyph is drawn as a quad of its own width.
    if (inside(tri[0][0], tri[0][1]) && inside(tri[1][0], tri[1][1]) && inside(tri[2][0], tri[2][1])) {
        emit(tri, 3, colour, (Std3DTextureSurface *)tex->image);
        return;
    }
    const int32_t W = g_flightFontGlyphWidthsHw[c];
    const float R = (float)(W + (g_flightFontHwScaleDivisor == 16 ? 1 : 0)) / T, fW = (float)W;
    const float quad[4][4] = {
        {fx, fy, U, V}, {fx + fW, fy, U + R, V}, {fx + fW, fy + fh, U + R, V + e}, {fx, fy + fh, U, V + e}};
    // There is no partial clipping: one corner off the screen drops the whole glyph.
    for (int i = 0; i < 4; ++i)
        if (!inside(quad[i][0], quad[i][1])) {
            DebugPrintf("Clipped character %c (x %d,y %d,w %d,h %d).\n", c, x, y, W, h);
            return;
        }
    emit(quad, 4, colour, (Std3DTextureSurface *)tex->image);
}

void FlightText_FlushQueue(void)
{
    if (!g_useHardware3D) return;
    // Remembers the last size so that a run of glyphs in one font selects it once.
    int32_t previous = -1;
    while (g_flightTextQueueTail != g_flightTextQueueHead) {
        const FlightTextQueueSlot *s = &g_flightTextQueue[g_flightTextQueueTail];
        if (s->size != 255 && s->size != previous) {
            const HardwareFont *f = font_for_cell(s->size);
            // This changes the global font state, and the font of the last glyph drawn stays
            // selected afterwards, with the cell size as line height. Set the font again before
            // laying out more text.
            select_hardware_font(f, f->cell);
            previous = s->size;
        }
        // Size 255 keeps whatever font is selected and uses its line height as the glyph size.
        const int32_t wh = s->size == 255 ? g_flightFontLineHeight : g_flightFontHwScaleDivisor;
        FlightText_SubmitGlyphQuad(s->x, s->y, wh, wh, s->character, s->colour);
        g_flightTextQueueTail = (g_flightTextQueueTail + 1) % FLIGHT_TEXT_QUEUE_SLOTS;
    }
}

// ---- Font textures ----

// A glyph cell holds variant 1 or 2 where the triangle's spill stays in empty cells, else 0.
static int32_t cell_variant(int32_t c, int32_t r, int32_t n)
{
    // Diagonals with remainder 0 stay empty. A remainder-1 cell has such cells to its left and
    // below, a remainder-2 cell above and to its right, exactly where its triangle spills. Adding
    // 3 handles negative differences: column 0, row 1 gives 2. The edge tests reject cells whose
    // spill would leave the sheet.
    const int32_t m = ((c - r) % 3 + 3) % 3;
    if (m == 1 && c >= 1 && r <= n - 2) return 1;
    if (m == 2 && c <= n - 2 && r >= 1) return 2;
    return 0;
}

int32_t FlightText_FillGlyphMap(int32_t cell, FlightGlyphMapEntry *map)
{
    const HardwareFont *f = font_for_cell(cell);
    // Clearing gives characters below 32, and those that find no room, variant 0, which the remap
    // takes as nothing to copy.
    memset(map, 0, 256 * sizeof *map);
    int32_t ch = 32;
    for (int32_t t = 0; t < f->texture_count && ch < 256; ++t) {
        const int32_t tex = f->first_texture + t, n = texture_size(tex) / f->cell;
        for (int32_t r = 0; r < n && ch < 256; ++r)
            for (int32_t c = 0; c < n && ch < 256; ++c) {
                const int32_t v = cell_variant(c, r, n);
                if (!v) continue;
                // Characters take the usable cells row by row. In the 12-pixel font, 32 goes to
                // column 1 at x 12 and 33 to column 4 at x 48, since columns 2 and 3 of row 0 are
                // not usable.
                map[ch++] = {(uint16_t)tex, (uint16_t)(c * f->cell), (uint16_t)(r * f->cell), (uint16_t)v};
            }
    }
    return ch - 32;
}

int32_t FlightText_GetHardwareRemapTextureCount(void) { return FLIGHT_FONT_TEXTURES; }

// Bytes a pixel of a pixel block's format code; 0 for codes without a colour layout.
static int32_t block_pixel_bytes(const uint8_t *image)
{
    if (!image) return 0;
    uint16_t code;
    memcpy(&code, image, 2);
    return FeDiskIo_GetTexCodeLayout(code, nullptr);
}

// A sheet fit to copy glyphs from: 2 or 4 bytes a pixel and 16 x 14 cells of the font's size.
static int sheet_ok(const SpriteTexLevelImage *s, int32_t cell)
{
    const int32_t p = block_pixel_bytes(s->image);
    return (p == 2 || p == 4) && s->width >= 16 * cell && s->height >= 14 * cell;
}

SpriteTexLevelImage *FlightText_RemapHardwareFontTextures(SpriteTexLevelImage *frames, int32_t frame_count,
                                                          int32_t levels_per_frame)
{
    SpriteTexLevelImage *sheets[3] = {};
    // Picks the first level of each of the first three frames; a level count of 0 or less is taken
    // as one.
    for (int i = 0; i < 3; ++i)
        if (frames && i < frame_count) sheets[i] = &frames[(size_t)i * (levels_per_frame > 0 ? levels_per_frame : 1)];
    SpriteTexLevelImage *out =
        (SpriteTexLevelImage *)Memory_CallocTagged("SPECIESTMINFO", FLIGHT_FONT_TEXTURES, sizeof(SpriteTexLevelImage));
    if (out) {
        for (int i = 0; i < 3; ++i) {
            // The maps must be filled before the copy below, which reads each glyph's destination
            // from them.
            const int32_t placed = FlightText_FillGlyphMap(k_fonts[i].cell, k_fonts[i].map);
            DebugPrintf("Filled charactermap%d through %d (should be 256).\n", k_fonts[i].cell, 32 + placed);
        }
        // The blocks take the pixel layout of the first usable sheet, the 12-pixel one normally.
        const SpriteTexLevelImage *reference = nullptr;
        for (int i = 0; i < 3 && !reference; ++i)
            if (sheets[i] && sheet_ok(sheets[i], k_fonts[i].cell)) reference = sheets[i];
        const int32_t p = reference ? block_pixel_bytes(reference->image) : 2;
        for (int t = 0; t < FLIGHT_FONT_TEXTURES; ++t) {
            SpriteTexLevelImage *r = &out[t];
            r->width = r->height = (uint16_t)texture_size(t);
            r->unused = -1;
            // Pixels follow an 18-byte header that begins with the format code. The zero fill
            // matters: empty cells must stay blank for the triangle spill and for measuring
            // widths.
            r->image = (uint8_t *)calloc(1, (size_t)r->width * r->height * p + 18);
            if (r->image && reference) memcpy(r->image, reference->image, 18);
            if (r->image && !reference) {
                const uint16_t code = 6;
                memcpy(r->image, &code, 2);
            }
        }
        for (int i = 0; i < 3; ++i) {
            const HardwareFont *f = &k_fonts[i];
            // A sheet with another pixel size than the reference is left out, since its rows are
            // copied byte for byte without conversion.
            if (!sheets[i] || !sheet_ok(sheets[i], f->cell) || block_pixel_bytes(sheets[i]->image) != p) continue;
            const SpriteTexLevelImage *s = sheets[i];
            for (int32_t ch = 32; ch < 256; ++ch) {
                const FlightGlyphMapEntry *m = &f->map[ch];
                SpriteTexLevelImage *dst = &out[m->texture];
                if (!m->variant || !dst->image) continue;
                // Sheets hold 16 characters a row from 32 on: 'A' is number 33, so column 1, row
                // 2, or x 12, y 24 at 12 pixels.
                const int32_t sx = ((ch - 32) % 16) * f->cell, sy = ((ch - 32) / 16) * f->cell;
                for (int32_t row = 0; row < f->cell; ++row)
                    memcpy(dst->image + 18 + ((size_t)(m->y + row) * dst->width + m->x) * p,
                           s->image + 18 + ((size_t)(sy + row) * s->width + sx) * p, (size_t)f->cell * p);
            }
        }
    }
    // The old frames are released even if the new table could not be allocated, so the caller must
    // go on with the returned pointer, which may be null.
    if (frames) {
        SpriteTexture_FreeTexLevelImages(frames, frame_count * (levels_per_frame > 0 ? levels_per_frame : 1));
        Memory_FreeTagged("SPECIESTMINFO", frames);
    }
    g_flightFontTextures = out;
    return out;
}

// Widths from the glyph pixels: the rightmost column with a set pixel, plus a gap.
void FlightText_BuildWidthTables(void)
{
    if (!g_flightFontTextures) return;
    for (int i = 0; i < 3; ++i) {
        const HardwareFont *f = &k_fonts[i];
        for (int32_t ch = 0; ch < 256; ++ch) {
            const FlightGlyphMapEntry *m = &f->map[ch];
            // Needs the images as texture surfaces, so this has to run after the packed blocks
            // have been turned into textures.
            const Std3DTextureSurface *s = (const Std3DTextureSurface *)g_flightFontTextures[m->texture].image;
            DDSurface *surface = s ? s->source_surface : nullptr;
            DDSURFACEDESC lock = {};
            lock.dwSize = KELVO_DDSURFACEDESC_SIZE;
            HRESULT r = surface ? surface->vtbl->Lock(surface, nullptr, &lock, DDLOCK_WAIT, nullptr) : E_FAIL;
            // The first failed lock ends the whole build and leaves the remaining widths as they
            // were.
            if (r != DD_OK || !lock.lpSurface) {
                DebugPrintf("Unable to lock font %d surface.  Error %x.\n", f->cell, (unsigned)r);
                return;
            }
            const uint8_t *pixels = (const uint8_t *)lock.lpSurface;
            int32_t width = f->empty_width, found = 0;
            // Scans from the right and stops at the first column holding a nonzero 16-bit texel.
            // In the 12-pixel font a glyph whose last used column is 5 gets width 5 + 2 = 7; a
            // blank cell keeps empty_width.
            for (int32_t col = f->cell - 1; col >= 0 && !found; --col)
                for (int32_t row = 0; row < f->cell && !found; ++row) {
                    const int32_t x = m->x + col, y = m->y + row;
                    uint16_t texel = 0;
                    if (x >= 0 && y >= 0 && (uint32_t)x < s->width && (uint32_t)y < s->height)
                        memcpy(&texel, pixels + (size_t)y * lock.lPitch + 2 * (size_t)x, 2);
                    if (texel) {
                        width = col + f->width_extra;
                        found = 1;
                    }
                }
            surface->vtbl->Unlock(surface, lock.lpSurface);
            f->widths[ch] = (uint8_t)width;
        }
    }
}

// The stretch test of old drivers finds nothing to work around on the emulated device.
void FlightText_DetectStretchBug(void) {}
