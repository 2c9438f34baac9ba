// Flight text: the text engine of the cockpit displays. A text state (cursor, render offset,
// clip rectangle, colours, shadow, word wrap, font tier), string layout by the current font's
// widths, drawing through the draw-character render callback, a ring of hardware glyphs that the
// view flushes once a frame into one triangle each, the three hardware fonts packed into eight
// textures at flight start, and a 256-byte scratch string with decimal formatting.
#pragma once

#include <stdint.h>

struct SpriteTexLevelImage;

enum {
    FLIGHT_TEXT_QUEUE_SLOTS = 4096,  // 4,095 usable: full when the head would meet the tail
    FLIGHT_FONT_TEXTURES = 8,
    FLIGHT_TEXT_SCRATCH_BYTES = 256,
    FLIGHT_TEXT_COLOR_ESCAPE = 254,
};

struct FlightGlyphMapEntry {
    uint16_t texture;  // 0 to 7
    uint16_t x, y;     // the glyph's cell in that texture, in pixels
    uint16_t variant;  // 1 or 2; 0 for characters below 32
};
static_assert(sizeof(FlightGlyphMapEntry) == 8, "glyph map entry");

struct FlightTextQueueSlot {
    uint32_t colour;  // ARGB
    uint16_t x, y;    // screen pixels, render offset applied
    uint8_t size;     // the font scale when queued
    uint8_t character;
    uint16_t reserved;
};
static_assert(sizeof(FlightTextQueueSlot) == 12, "glyph queue slot");

extern int16_t g_flightCursorX, g_flightCursorY;
extern uint16_t g_flightTextRenderOffsetX, g_flightTextRenderOffsetY;
// Right and bottom exclusive; also bounds the flight line drawing.
extern int16_t g_flightClipLeft, g_flightClipTop, g_flightClipRight, g_flightClipBottom;
extern uint8_t g_flightTextColorIndex, g_flightTextShadowColor, g_flightTextBgColor;
extern uint32_t g_flightTextColorHwArgb, g_flightTextShadowHwArgb;
extern uint8_t g_flightTextShadowEnabled;
extern uint16_t g_flightWordWrapEnabled, g_flightClearLineBgEnabled;

extern uint8_t g_flightFontTier, g_flightFontLineHeight, g_flightFontHalfHeight, g_flightFontHasLowercase;
extern const uint8_t *g_flightFontGlyphWidthsHw;
extern const FlightGlyphMapEntry *g_flightActiveFontHwMetadata;
extern uint16_t g_flightFontHwScaleDivisor;
extern uint8_t g_flightFontScale;
extern const uint8_t *g_flightFontGlyphTableSw;
extern uint16_t g_flightFontGlyphStrideSw;

// Width tables and glyph maps of the 12-, 16- and 10-pixel hardware fonts.
extern uint8_t g_font0Widths[256], g_font1Widths[256], g_font2Widths[256];
extern FlightGlyphMapEntry g_font0BitmapHw[256], g_font1BitmapHw[256], g_font2BitmapHw[256];
// The eight font textures (frames of the font type once remapped), null before.
extern SpriteTexLevelImage *g_flightFontTextures;

extern FlightTextQueueSlot g_flightTextQueue[FLIGHT_TEXT_QUEUE_SLOTS];
extern int32_t g_flightTextQueueHead, g_flightTextQueueTail;
extern char g_flightTextScratchBuffer[FLIGHT_TEXT_SCRATCH_BYTES];
extern const uint16_t g_flightTextDecimalDivisors[6];
extern const uint8_t g_flightCharToColorLut[32];
extern float g_flightTextGlyphDepthZ, g_flightTextGlyphRhw;

void FlightText_SetCursor(int32_t x, int32_t y);
void FlightText_SetRenderOffset(int32_t x, int32_t y);
void FlightText_SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void FlightText_SetWordWrap(int32_t on);
void FlightText_SetClearLineBackground(int32_t on);
void FlightText_SetShadowEnabled(int32_t on);
// Codes 64 to 95 (other than the bypass code) are colour letters; others are indices.
void FlightText_SetColor(int32_t code);
void FlightText_SetShadowColor(int32_t code);
void FlightText_SetBackgroundColor(int32_t code);
uint8_t FlightText_ColorIndexForCode(int32_t code);
void FlightText_SetFontTier(int32_t tier);
void FlightText_SetHardwareGlyphDepth(float z);

void FlightText_DrawString(const char *text);
void FlightText_DrawStringCentered(const char *text);
void FlightText_DrawStringRightAligned(const char *text);
// Up to the end or the first newline.
uint16_t FlightText_MeasureStringWidth(const char *text);
// Null truncates the scratch string; colour codes and escapes are never cut.
uint16_t FlightText_TruncateStringToWidth(char *text, int32_t width);
// d digits (1 to 5), the last z always shown; 0xFFFF shows d dim zeros.
void FlightText_DrawDecimalNumber(uint16_t value, int32_t digits, int32_t zero_positions);
int32_t FlightText_DrawHardwareGlyph(uint8_t character);
int32_t FlightText_DrawSoftwareGlyph(uint8_t character);
// Draws and empties the glyph queue (hardware path only).
void FlightText_FlushQueue(void);
void FlightText_SubmitGlyphQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t character, uint32_t colour);
// Queued glyphs not yet flushed.
int32_t FlightText_QueuedGlyphCount(void);
// Drops every queued glyph undrawn (glyphs queued while the software path draws are never flushed).
void FlightText_ClearQueue(void);

void FlightText_SetScratch(const char *text);
// Appends stop at 255 characters.
void FlightText_AppendScratchString(const char *text);
void FlightText_AppendScratchChar(char character);
int32_t FlightText_FormatScratchInt(int32_t value);
void FlightText_AppendScratchDecimalNumber(uint16_t value, int32_t digits, int32_t zero_positions);

// Builds the eight font textures from the three font sheets of the frame table (12-, 16- and
// 10-pixel glyphs, 16 characters a row from 32 on) and frees the sheets and the old table. A
// sheet that is not 2 or 4 bytes a pixel or smaller than 16 x 14 cells leaves its font empty.
SpriteTexLevelImage *FlightText_RemapHardwareFontTextures(SpriteTexLevelImage *frames, int32_t frame_count,
                                                          int32_t levels_per_frame);
int32_t FlightText_GetHardwareRemapTextureCount(void);
// The glyph map of a font (cell size 10, 12 or 16) by the packing the triangles rely on; the
// number of characters placed.
int32_t FlightText_FillGlyphMap(int32_t cell, FlightGlyphMapEntry *map);
void FlightText_BuildWidthTables(void);
void FlightText_DetectStretchBug(void);
void FlightText_SelectHardwareFontForLineHeight(int32_t line_height);
