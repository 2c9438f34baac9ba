// The front end's bitmap fonts (ten slots by point size, "times%u.abp" in the game data) and
// single-line text: measuring, drawing at a point, centred, right-aligned and in a rectangle,
// the two typewriter reveals, the colour control bytes, the glyph fade and the gradient
// background, word-wrapped and formatted text, and the one-line text entry field. Strings: byte 0 ends, 1 returns to
// the caller's colour, 2 to 7 select g_textColorCodes entries 1 to 6. Every glyph is reported to the frame snapshot.
// Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    FRONTEND_FONT_SLOTS = 10,
    FRONTEND_FONT_MAX_SIZE = 255,
    // The font file's header: glyph data size, offsets, heights, widths, size, in-use, spacing, reserved.
    FRONTEND_FONT_FILE_HEADER_BYTES = 1547,
    FRONTEND_GLYPH_GRADIENT_STEPS = 32,
    FRONTEND_SCRATCH_TEXT_BYTES = 256,
};

// One glyph as the text code hands it to the glyph blitter.
struct FrontendGlyph {
    int32_t width;
    int32_t height;
    int32_t isRle;  // 1: rows of 5-bit coverage runs; 0: width x height raw bytes, non-zero drawn
    const uint8_t *data;
};

struct FrontendFont {
    uint8_t *glyphData;  // owned
    uint32_t glyphOffset[256];
    uint8_t glyphHeight[256];  // entry 0 is the line height
    uint8_t glyphWidth[256];
    uint32_t size;
    uint8_t inUse;
    uint8_t spacing;  // pixels after every glyph
    uint8_t reserved;
};
static_assert(offsetof(FrontendFont, glyphOffset) == 8 && offsetof(FrontendFont, glyphHeight) == 1032 &&
                  offsetof(FrontendFont, glyphWidth) == 1288 && offsetof(FrontendFont, size) == 1544 &&
                  offsetof(FrontendFont, inUse) == 1548 && offsetof(FrontendFont, spacing) == 1549 &&
                  offsetof(FrontendFont, reserved) == 1550 && sizeof(FrontendFont) == 1552,
              "FrontendFont layout");

extern FrontendFont g_fontSlots[FRONTEND_FONT_SLOTS];
extern FrontendFont *g_fontBySize[FRONTEND_FONT_MAX_SIZE + 1];

// The 16-bit glyph gradient: entry v mixes the glyph colour over the background by (v + 1)/32.
extern uint32_t g_glyphGradientLut[FRONTEND_GLYPH_GRADIENT_STEPS];
extern uint32_t g_glyphGradientBg;
// The colour the gradient was built for; FRONTEND_GLYPH_GRADIENT_INVALID when none.
extern uint32_t g_glyphGradientFgCached;
#define FRONTEND_GLYPH_GRADIENT_INVALID 0x7FFFFFFFu

// The glyph fade: its length and the frames still to go (0 = no fade). The screen loop clears
// the cache each frame of a fade and counts the frames down.
extern int32_t g_glyphScratchReload;
extern int32_t g_glyphScratchTtl;
// Faded colour per 16-bit colour; 0 = not yet computed.
extern uint16_t g_glyphScratchBuffer[65536];
extern char g_frontendScratchBuffer[FRONTEND_SCRATCH_TEXT_BYTES];

// ---- Fonts ----

// Sizes are clamped to 1..255; 1 when that size is (now) loaded.
int32_t FrontendText_LoadFont(int32_t size);
// Loads a font file of the game data into a slot; the file's size field must be expected_size
// (any size from 1 to 255 when 0) and not already loaded. 1, or 0 with the slot left free.
int32_t FrontendText_LoadFontAtlasFile(const char *path, int32_t slot, uint32_t expected_size);
// Writes a font into the user folder; 1 on success, a partly written file is removed.
int32_t FrontendText_SaveFontAtlasFile(const char *path, const FrontendFont *font, uint32_t data_size);
void FrontendText_FreeAllFonts(void);

int32_t FrontendText_GetFontHeight(int32_t size);
// Counts every byte from 7 up (the drawing takes 7 as a colour code), minus one spacing.
int32_t FrontendText_MeasureWidth(const char *text, int32_t size);

// ---- Single-line text: each returns the or-ed clip flags of its glyphs ----

int32_t FrontendText_Draw(int32_t size, const char *text, int32_t x, int32_t y, uint32_t colour);
int32_t FrontendText_DrawRightAligned(int32_t size, const char *text, int32_t x, int32_t y, uint32_t colour);
int32_t FrontendText_DrawCentered(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour);
int32_t FrontendText_DrawAlignedInRect(int32_t size, const char *text, const FrontendRect *rect, int32_t centre_x,
                                       int32_t centre_y, uint32_t colour);
// Positions 0..n (control bytes count); the glyph at n in g_textColorCodes entry 4.
int32_t FrontendText_DrawReveal(int32_t size, const char *text, int32_t x, int32_t y, uint32_t colour, int32_t n);
// Grows from the middle outwards; the two ends in entry 4.
int32_t FrontendText_DrawCenteredReveal(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                        int32_t n);
// "mm:ss" below an hour, else "hh:mm:ss", into g_frontendScratchBuffer; the characters written.
int32_t Frontend_FormatSecondsToClockString(uint32_t seconds);

// ---- Fade and gradient background ----

// Starts a fade in over that many frames.
int32_t FrontendText_ResetGlyphScratchBuffer(int32_t frames);
// Ends any fade.
int32_t FrontendText_ResetGlyphScratch(void);
uint32_t FrontendText_GetGlyphGradientBg(void);
int32_t FrontendText_SetGlyphGradientBg(uint32_t colour);
// One level deep: the previous background goes to g_textColorCodes entry 6; a second push overwrites it.
int32_t FrontendText_PushGlyphGradientBg(uint32_t colour);
int32_t FrontendText_PopGlyphGradientBg(void);

// ---- Wrapped and formatted text ----

// Lines advance by size + line_gap; words wrap at x1 - size. Lines before first_line are laid
// out but take no room. With clip the text is clipped to the rectangle and, for a reveal of 0 or
// more, to its rows y0 to y0 + 2 x reveal. "$" and line feed break the line; a word longer than
// the 255-byte word buffer is completed where the buffer fills. The index of the last line; 0
// and nothing drawn for a null or empty text, a size above 255 or a font not loaded.
int32_t FrontendText_DrawWrapped(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                 int32_t line_gap, int32_t first_line, int32_t clip, int32_t reveal);
int32_t FrontendText_DrawWrappedClipped(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                        int32_t line_gap, int32_t first_line);
int32_t FrontendText_DrawWrappedClippedEx(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                          int32_t line_gap, int32_t first_line, int32_t reveal);
// Size 10 in lines 14 rows apart from y0: "[" and "]" open and close a highlight, "$" ends a
// line (drawn at its end when raw), and with raw 0 a line starting with ">" is centred in yellow
// without it. A line with no space to cut at is cut after the last character that fits.
void FrontendText_DrawFormattedWrappedText(const FrontendRect *rect, const char *text, int32_t raw);

// ---- Text entry field ----

enum { FRONTEND_TEXT_FIELD_ENTER = 13, FRONTEND_TEXT_FIELD_TAB = 9 };

// The field that has the keyboard, by the id its caller passes; a click in a field takes it.
extern int32_t g_activeTextFieldId;
// The edited text's length and the caret's index, both the text's length after every call.
extern int32_t g_textFieldLength, g_textFieldCursorCharIndex;
// Packed white, packed once at the first call.
extern uint32_t g_textFieldColor;
extern int32_t g_textFieldColorInitialized;

// Once per frame per field: takes one typed character when the field has the keyboard (Escape
// stays in the ring for the room), keeps at most capacity - 1 printable characters, draws the
// text with its end in view and the blinking caret. 1 when Enter or Tab was typed into it.
int32_t FrontendText_DrawEditableField(const FrontendRect *rect, char *buffer, int32_t capacity, int32_t field_id,
                                       int32_t size, const char *reject_chars);
