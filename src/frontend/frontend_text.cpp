/*
 * Loads bitmap fonts from files and draws text with them, from single lines to wrapped pages and
 * an entry field. The loader fills a slot and publishes it in g_fontBySize, where measuring and
 * drawing look fonts up by size and do nothing for one that is not loaded. Single lines go through
 * draw_line and wrapped text through WrapState, and both end in draw_glyph. Low control bytes in a
 * text switch its colour. The fonts, the scratch text buffer and the focused field are globals
 * shared by all callers.
 */
#include "frontend/frontend_text.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/log.h"

#define LOG_CHANNEL "qor.assets"

// The slots own the glyph data and g_fontBySize only points into them, so an entry has to be
// cleared before its slot is freed.
FrontendFont g_fontSlots[FRONTEND_FONT_SLOTS];
FrontendFont *g_fontBySize[FRONTEND_FONT_MAX_SIZE + 1];
uint32_t g_glyphGradientLut[FRONTEND_GLYPH_GRADIENT_STEPS];
uint32_t g_glyphGradientBg;
uint32_t g_glyphGradientFgCached = FRONTEND_GLYPH_GRADIENT_INVALID;
int32_t g_glyphScratchReload;
int32_t g_glyphScratchTtl;
uint16_t g_glyphScratchBuffer[65536];
char g_frontendScratchBuffer[FRONTEND_SCRATCH_TEXT_BYTES];

// ---- Loading -----------------------------------------------------------------------------------

static uint32_t get_u32(const uint8_t *p)
{
    // Low byte first, whatever the machine's own order: the bytes 10 02 00 00 in hex give 0x210,
    // or 528.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// 1 when every one of the glyph's rows lies inside the data, each at least its length field and
// the end byte long.
static int glyph_rows_inside(const FrontendFont *font, uint32_t data_size, int32_t c)
{
    // Rows follow one another and each length counts from its row's own start. With 20 bytes of
    // data, an offset of 12 and two rows of 5, the second row starts at 17 with 3 bytes left, so
    // the glyph fails.
    uint32_t at = font->glyphOffset[c];
    for (int32_t row = 0; row < font->glyphHeight[c]; row++) {
        // The first test has to come before the subtraction, whose unsigned result would wrap for
        // an offset past the end.
        if (at > data_size || data_size - at < 5) return 0;
        uint32_t length = get_u32(font->glyphData + at);
        if (length < 5 || length > data_size - at) return 0;
        at += length;
    }
    return 1;
}

static void free_slot(FrontendFont *font)
{
    // This does not touch g_fontBySize; a caller freeing a published font clears the entry itself.
    free(font->glyphData);
    memset(font, 0, sizeof *font);
}

int32_t FrontendText_LoadFontAtlasFile(const char *path, int32_t slot, uint32_t expected_size)
{
    if (!path || slot < 0 || slot >= FRONTEND_FONT_SLOTS) return 0;
    FrontendFont *font = &g_fontSlots[slot];
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to open frontend font '%s'", path);
        return 0;
    }
    // The header holds the data size at 0, 256 offsets at 4, the heights at 1028, the widths at
    // 1284, the font size at 1540 and single bytes from 1544. FrontendText_SaveFontAtlasFile
    // writes the same layout, so the two must change together.
    uint8_t header[FRONTEND_FONT_FILE_HEADER_BYTES];
    int ok = File_ReadCount(file, header, sizeof header);
    uint32_t data_size = ok ? get_u32(header) : 0;
    uint32_t size = ok ? get_u32(header + 1540) : 0;
    // A size outside the table, another than asked for, or one already loaded would misfile the font.
    if (size < 1 || size > FRONTEND_FONT_MAX_SIZE || (expected_size && size != expected_size) || g_fontBySize[size])
        ok = 0;
    // The data size is held against what the file has left before memory is allocated for it.
    int32_t remaining = ok ? File_GetSize(file) - File_Tell(file) : 0;
    if (ok && (remaining < 0 || data_size > (uint32_t)remaining)) ok = 0;
    if (!ok) {
        // A size that is already loaded is refused without a warning, since that says nothing
        // against the file.
        const int taken = size >= 1 && size <= FRONTEND_FONT_MAX_SIZE && g_fontBySize[size];
        if (!taken) Kelvo_LogWarn(LOG_CHANNEL, "Frontend font '%s' is damaged or cut short; it is not used", path);
        File_Close(file);
        return 0;
    }
    memset(font, 0, sizeof *font);
    for (int32_t c = 0; c < 256; c++) font->glyphOffset[c] = get_u32(header + 4 + 4 * c);
    memcpy(font->glyphHeight, header + 1028, 256);
    memcpy(font->glyphWidth, header + 1284, 256);
    font->size = size;
    // Byte 1544, the saved inUse, is not read: the slot sets its own once the load has succeeded.
    font->spacing = header[1545];
    font->reserved = header[1546];
    // malloc(0) may return null, which would look like a failed allocation, so a font without data
    // asks for one byte.
    font->glyphData = (uint8_t *)malloc(data_size ? data_size : 1);
    if (!font->glyphData) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to allocate frontend font '%s' glyph data (%zu bytes)", path,
                       (size_t)data_size);
        File_Close(file);
        free_slot(font);
        return 0;
    }
    if (data_size && !File_ReadCount(file, font->glyphData, data_size)) {
        Kelvo_LogWarn(LOG_CHANNEL, "Frontend font '%s' could not be read whole; it is not used", path);
        File_Close(file);
        free_slot(font);
        return 0;
    }
    File_Close(file);
    // A glyph whose rows leave the data is drawn as nothing; its advance stays. Byte 0 is
    // never drawn, and its height is the line height.
    int32_t dropped = 0;
    for (int32_t c = 1; c < 256; c++)
        if (!glyph_rows_inside(font, data_size, c)) font->glyphHeight[c] = 0, dropped++;
    if (dropped) Kelvo_LogWarn(LOG_CHANNEL, "Frontend font '%s' is damaged: %d glyphs are not drawn", path, dropped);
    // Publishing comes last, so a load that failed above leaves nothing in the size table.
    font->inUse = 1;
    g_fontBySize[size] = font;
    return 1;
}

int32_t FrontendText_LoadFont(int32_t size)
{
    // The size is clamped before the lookup, so a request for 0 loads times1.abp.
    if (size < 1) size = 1;
    if (size > FRONTEND_FONT_MAX_SIZE) size = FRONTEND_FONT_MAX_SIZE;
    if (g_fontBySize[size]) return 1;
    int32_t slot = 0;
    while (slot < FRONTEND_FONT_SLOTS && g_fontSlots[slot].inUse) slot++;
    // With every slot taken the load fails; no loaded font is evicted to make room.
    if (slot >= FRONTEND_FONT_SLOTS) return 0;
    char name[32];
    snprintf(name, sizeof name, "times%u.abp", (unsigned)size);
    // Opened once just to report a missing file as a warning; the loader logs a failed open as an
    // error.
    KelvoVfsFile *probe = File_Open(0, name, "rb");
    if (!probe) {
        Kelvo_LogWarn(LOG_CHANNEL, "Frontend font '%s' is missing", name);
        return 0;
    }
    File_Close(probe);
    return FrontendText_LoadFontAtlasFile(name, slot, (uint32_t)size);
}

static void put_u32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

int32_t FrontendText_SaveFontAtlasFile(const char *path, const FrontendFont *font, uint32_t data_size)
{
    // The caller supplies data_size because the font does not keep it.
    if (!path || !font || (data_size && !font->glyphData)) return 0;
    uint8_t header[FRONTEND_FONT_FILE_HEADER_BYTES];
    put_u32(header, data_size);
    for (int32_t c = 0; c < 256; c++) put_u32(header + 4 + 4 * c, font->glyphOffset[c]);
    // A glyph the loader dropped has height 0 here and is saved that way.
    memcpy(header + 1028, font->glyphHeight, 256);
    memcpy(header + 1284, font->glyphWidth, 256);
    put_u32(header + 1540, font->size);
    header[1544] = font->inUse;
    header[1545] = font->spacing;
    header[1546] = font->reserved;
    KelvoVfsFile *file = File_Open(1, path, "wb");
    if (!file) return 0;
    int ok = File_WriteCount(file, header, sizeof header);
    if (ok && data_size) ok = File_WriteCount(file, font->glyphData, data_size);
    // A failed close counts as a failed write, and a file that may not be whole is removed.
    if (File_Close(file) != 0) ok = 0;
    if (!ok) File_Remove(1, path);
    return ok;
}

void FrontendText_FreeAllFonts(void)
{
    for (FrontendFont &font : g_fontSlots) {
        if (!font.inUse) continue;
        // The entry goes first, because free_slot zeroes the size by which it is found, and only
        // if it points at this very slot.
        if (font.size <= FRONTEND_FONT_MAX_SIZE && g_fontBySize[font.size] == &font) g_fontBySize[font.size] = nullptr;
        free_slot(&font);
    }
}

// ---- Measuring ---------------------------------------------------------------------------------

static const FrontendFont *font_of(int32_t size)
{
    // Null covers both a size out of range and one not loaded; the callers here return 0 for
    // either.
    return size >= 0 && size <= FRONTEND_FONT_MAX_SIZE ? g_fontBySize[size] : nullptr;
}

int32_t FrontendText_GetFontHeight(int32_t size)
{
    const FrontendFont *font = font_of(size);
    return font ? font->glyphHeight[0] : 0;
}

int32_t FrontendText_MeasureWidth(const char *text, int32_t size)
{
    const FrontendFont *font = font_of(size);
    if (!text || !font) return 0;
    int32_t width = 0;
    for (const uint8_t *p = (const uint8_t *)text; *p; p++)
        if (*p >= 7) width += font->glyphWidth[*p] + font->spacing;
    // The spacing after the last character is taken off again: widths 5 and 6 with spacing 1 give
    // 6 + 7 - 1 = 12. An empty text gives minus the spacing.
    return width - font->spacing;
}

// ---- Drawing -----------------------------------------------------------------------------------

enum { FRONTEND_TEXT_HEAD_COLOR = 4 };

// One glyph with the fade allowed, reported to the snapshot.
static int32_t draw_glyph(const FrontendFont *font, int32_t size, uint8_t c, int32_t x, int32_t y, uint32_t colour)
{
    FrontendGlyph glyph = {font->glyphWidth[c], font->glyphHeight[c], 1, font->glyphData + font->glyphOffset[c]};
    int32_t flags = FrontImage_DrawGlyph(&glyph, x, y, colour, 1);
    QorSnapshot_EmitGlyph(size, c, x, y, colour);
    return flags;
}

// Draws the glyphs at positions first..last (control bytes count as positions), those at the
// two head positions in the typing-head colour; hidden glyphs still move the pen.
static int32_t draw_line(int32_t size, const char *text, int32_t x, int32_t y, uint32_t colour, int32_t first,
                         int32_t last, int32_t head_a, int32_t head_b)
{
    const FrontendFont *font = font_of(size);
    if (!text || !font) return 0;
    int32_t flags = 0, pen = x;
    uint32_t current = colour;
    // Column 639 is the last of the 640-wide screen, so the loop ends once the pen is past it.
    for (int32_t position = 0; text[position] && pen <= 639 && position <= last; position++) {
        uint8_t c = (uint8_t)text[position];
        // Code 1 returns to the caller's colour and codes 2 to 7 pick entries 1 to 6 of
        // g_textColorCodes. Codes ahead of first still take effect, so a partly hidden line shows
        // its proper colours.
        if (c == 1) {
            current = colour;
            continue;
        }
        if (c <= 7) {
            current = g_textColorCodes[c - 1];
            continue;
        }
        if (position >= first) {
            uint32_t shown =
                position == head_a || position == head_b ? g_textColorCodes[FRONTEND_TEXT_HEAD_COLOR] : current;
            flags |= draw_glyph(font, size, c, pen, y, shown);
        }
        pen += font->glyphWidth[c] + font->spacing;
    }
    return flags;
}

int32_t FrontendText_Draw(int32_t size, const char *text, int32_t x, int32_t y, uint32_t colour)
{
    // A head of -1 matches no position, so the text keeps its own colours throughout.
    return draw_line(size, text, x, y, colour, 0, INT32_MAX, -1, -1);
}

int32_t FrontendText_DrawRightAligned(int32_t size, const char *text, int32_t x, int32_t y, uint32_t colour)
{
    // x is the right edge: with x = 300 and a width of 80 the text starts at 220.
    int32_t start = x - FrontendText_MeasureWidth(text, size);
    return start > 639 ? 0 : FrontendText_Draw(size, text, start, y, colour);
}

static int32_t centred_column(const FrontendRect *rect, int32_t width)
{
    // The two halves are rounded separately: between 100 and 300 a width of 51 starts at 100 + 100
    // - 25 = 175. A text wider than the rectangle starts to the left of it.
    return rect->x0 + ((rect->x1 - rect->x0) >> 1) - (width >> 1);
}

static int32_t centred_row(const FrontendRect *rect, int32_t size)
{
    return rect->y0 + ((rect->y1 - rect->y0) >> 1) - FrontendText_GetFontHeight(size) / 2;
}

int32_t FrontendText_DrawCentered(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour)
{
    if (!rect) return 0;
    return FrontendText_Draw(size, text, centred_column(rect, FrontendText_MeasureWidth(text, size)),
                             centred_row(rect, size), colour);
}

int32_t FrontendText_DrawAlignedInRect(int32_t size, const char *text, const FrontendRect *rect, int32_t centre_x,
                                       int32_t centre_y, uint32_t colour)
{
    if (!rect) return 0;
    int32_t x = centre_x ? centred_column(rect, FrontendText_MeasureWidth(text, size)) : rect->x0;
    int32_t y = centre_y ? centred_row(rect, size) : rect->y0;
    return FrontendText_Draw(size, text, x, y, colour);
}

int32_t FrontendText_DrawReveal(int32_t size, const char *text, int32_t x, int32_t y, uint32_t colour, int32_t n)
{
    // n is both the last position drawn and the head, so 0 shows the first character in the head
    // colour. Once n reaches the text's length no position matches it and the head is gone.
    return draw_line(size, text, x, y, colour, 0, n, n, -1);
}

int32_t FrontendText_DrawCenteredReveal(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                        int32_t n)
{
    if (!rect || !text) return 0;
    // The text opens from its middle outwards. "ABCDEF" has half = 3, so n = 1 draws positions 2
    // to 4, which are C, D and E, with C and E as heads. The column comes from the full width, so
    // letters stay put as more appear.
    int32_t half = (int32_t)(strlen(text) >> 1);
    // Past the left end, -1 hides nothing and, as a head, matches nothing.
    int32_t first = half - n < 0 ? -1 : half - n;
    return draw_line(size, text, centred_column(rect, FrontendText_MeasureWidth(text, size)), centred_row(rect, size),
                     colour, first, half + n, first, half + n);
}

int32_t Frontend_FormatSecondsToClockString(uint32_t seconds)
{
    int written;
    // 3599 gives 59:59 and 3600 gives 01:00:00. The result stays in the shared scratch buffer
    // until something overwrites it, and the return value is its length.
    if (seconds < 3600)
        written = snprintf(g_frontendScratchBuffer, sizeof g_frontendScratchBuffer, "%02u:%02u",
                           (unsigned)(seconds / 60 % 60), (unsigned)(seconds % 60));
    else
        written = snprintf(g_frontendScratchBuffer, sizeof g_frontendScratchBuffer, "%02u:%02u:%02u",
                           (unsigned)(seconds / 3600), (unsigned)(seconds / 60 % 60), (unsigned)(seconds % 60));
    return written;
}

// ---- Fade and gradient background --------------------------------------------------------------

int32_t FrontendText_ResetGlyphScratchBuffer(int32_t frames)
{
    memset(g_glyphScratchBuffer, 0, sizeof g_glyphScratchBuffer);
    g_glyphScratchReload = g_glyphScratchTtl = frames;
    return 1;
}

int32_t FrontendText_ResetGlyphScratch(void)
{
    // Only the counters are zeroed; the buffer keeps its contents, unlike in
    // FrontendText_ResetGlyphScratchBuffer.
    g_glyphScratchReload = g_glyphScratchTtl = 0;
    return 1;
}

uint32_t FrontendText_GetGlyphGradientBg(void) { return g_glyphGradientBg; }

int32_t FrontendText_SetGlyphGradientBg(uint32_t colour)
{
    g_glyphGradientBg = colour;
    // The cached foreground is marked invalid so that a gradient kept for the old background does
    // not pass as current.
    g_glyphGradientFgCached = FRONTEND_GLYPH_GRADIENT_INVALID;
    return 1;
}

int32_t FrontendText_PushGlyphGradientBg(uint32_t colour)
{
    // The saved background lives in the entry that colour code 7 reads, so until that entry
    // changes, code 7 draws in this colour. There is room for one value: a second push before a
    // pop loses the first.
    g_textColorCodes[6] = g_glyphGradientBg;
    return FrontendText_SetGlyphGradientBg(colour);
}

int32_t FrontendText_PopGlyphGradientBg(void) { return FrontendText_SetGlyphGradientBg(g_textColorCodes[6]); }

// ---- Wrapped text ------------------------------------------------------------------------------

enum { WRAP_WORD_BYTES = 256 };

struct WrapState {
    const FrontendFont *font;
    const FrontendRect *rect;
    // advance is the distance in rows between lines, margin the column past which text wraps, and
    // first_line the number of lines hidden at the top.
    int32_t size, advance, margin, first_line;
    // line counts from the start of the text, hidden lines included, while py moves for visible
    // lines only.
    int32_t px, py, line;
    int at_line_start;
    uint32_t colour;
    char word[WRAP_WORD_BYTES];
    int32_t word_length;
};

static void wrap_break_line(WrapState *w)
{
    w->px = w->rect->x0;
    w->at_line_start = 1;
    if (w->line >= w->first_line) w->py += w->advance;
    w->line++;
}

static void wrap_complete_word(WrapState *w)
{
    w->word[w->word_length] = 0;
    // The word is measured whole before its first letter is drawn, so it moves to the next line
    // instead of being split at the margin.
    if (w->word_length > 0 && w->px + FrontendText_MeasureWidth(w->word, w->size) > w->margin) wrap_break_line(w);
    for (int32_t i = 0; i < w->word_length; i++) {
        uint8_t c = (uint8_t)w->word[i];
        int32_t step = w->font->glyphWidth[c] + w->font->spacing;
        if (w->line < w->first_line) {
            // Hidden lines wrap at the rectangle's edge, visible ones at the margin.
            w->px += step;
            if (w->px > w->rect->x1) {
                w->px = w->rect->x0;
                w->line++;
            }
            continue;
        }
        // The colour is the one current when the word is laid out, so a code in the middle of a
        // word colours the letters before it too.
        draw_glyph(w->font, w->size, c, w->px, w->py, w->colour);
        w->px += step;
        // A word wider than a line is still split here, letter by letter.
        if (w->px > w->margin) {
            w->px = w->rect->x0;
            w->line++;
            w->py += w->advance;
        }
    }
    w->word_length = 0;
}

static void wrap_append(WrapState *w, char c)
{
    w->word[w->word_length++] = c;
    // A word that fills the buffer is laid out as it stands rather than overrun it.
    if (w->word_length >= WRAP_WORD_BYTES - 1) wrap_complete_word(w);
}

// The clip to the rectangle and, for a reveal of 0 or more, to its first 2 x reveal rows.
static void wrap_set_clip(const FrontendRect *rect, int32_t reveal)
{
    FrontendDisplay_SetScreenClipRect640x480(rect);
    if (rect->y0 + 2 * reveal >= rect->y1) return;
    FrontendRect narrowed = *rect;
    narrowed.y1 = rect->y0 + 2 * reveal;
    // The narrowed rectangle is cut to the clip now in force, so the second call cannot widen what
    // the first one set.
    FrontendRect current;
    FrontendDisplay_GetScreenClipRect(&current);
    if (narrowed.x0 < current.x0) narrowed.x0 = current.x0;
    if (narrowed.y0 < current.y0) narrowed.y0 = current.y0;
    if (narrowed.x1 > current.x1) narrowed.x1 = current.x1;
    if (narrowed.y1 > current.y1) narrowed.y1 = current.y1;
    FrontendDisplay_SetScreenClipRect640x480(&narrowed);
}

int32_t FrontendText_DrawWrapped(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                 int32_t line_gap, int32_t first_line, int32_t clip, int32_t reveal)
{
    const FrontendFont *font = font_of(size);
    if (!text || !text[0] || !rect || !font) return 0;
    FrontendRect kept;
    FrontendDisplay_GetScreenClipRect(&kept);
    if (clip) wrap_set_clip(rect, reveal);
    WrapState w;
    w.font = font;
    w.rect = rect;
    w.size = size;
    w.advance = size + line_gap;
    w.margin = rect->x1 - size;
    w.first_line = first_line;
    w.px = rect->x0;
    w.py = rect->y0;
    w.line = 0;
    w.at_line_start = 1;
    w.colour = colour;
    w.word_length = 0;
    for (const uint8_t *p = (const uint8_t *)text; *p; p++) {
        uint8_t c = *p;
        if (c == 1) {
            w.colour = colour;
        } else if (c >= 2 && c <= 7) {
            w.colour = g_textColorCodes[c - 1];
        } else if (c == ' ') {
            // Spaces at the start of a line are dropped, so a wrapped or broken line is not
            // indented by them. Other spaces join the word they follow and complete it.
            if (w.at_line_start) continue;
            wrap_append(&w, (char)c);
            if (w.word_length) wrap_complete_word(&w);
        } else if (c == '\n' || c == '$') {
            // The pending word belongs to the line being ended, so it is laid out before the
            // break.
            wrap_complete_word(&w);
            wrap_break_line(&w);
        } else {
            wrap_append(&w, (char)c);
            w.at_line_start = 0;
        }
    }
    wrap_complete_word(&w);
    if (clip) FrontendDisplay_SetScreenClipRect640x480(&kept);
    // This is the number of breaks and not of lines: a text that fits on one line gives 0 and
    // "a$b" gives 1. Hidden lines count as well.
    return w.line;
}

int32_t FrontendText_DrawWrappedClipped(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                        int32_t line_gap, int32_t first_line)
{
    return FrontendText_DrawWrapped(size, text, rect, colour, line_gap, first_line, 1, -1);
}

int32_t FrontendText_DrawWrappedClippedEx(int32_t size, const char *text, const FrontendRect *rect, uint32_t colour,
                                          int32_t line_gap, int32_t first_line, int32_t reveal)
{
    return FrontendText_DrawWrapped(size, text, rect, colour, line_gap, first_line, 1, reveal);
}

// ---- Formatted text ----------------------------------------------------------------------------

enum {
    FORMATTED_SIZE = 10,
    FORMATTED_LINE_ROWS = 13,
    FORMATTED_LINE_STEP = 14,
    FORMATTED_LINE_BYTES = 256,
    FORMATTED_HIGHLIGHT = 2,
    FORMATTED_PLAIN = 1,
};

static char formatted_byte(char c)
{
    // Brackets turn into colour codes 2 and 1, which draw_line consumes and
    // FrontendText_MeasureWidth counts as no width.
    if (c == '[') return FORMATTED_HIGHLIGHT;
    if (c == ']') return FORMATTED_PLAIN;
    return c;
}

// 1 when the last bracket before `end` in the text opens a highlight.
static int inside_bracket(const char *text, size_t end)
{
    // The scan runs backwards, so the nearest bracket decides. A line cut inside "[one two]" is
    // thus known to begin highlighted.
    for (size_t i = end; i > 0; i--) {
        if (text[i - 1] == '[') return 1;
        if (text[i - 1] == ']') return 0;
    }
    return 0;
}

// Lays out one line from text + *at into line (one byte of the line per byte of the text, so a
// cut position is also a text position); *at moves past what the line took.
static void formatted_build_line(const char *text, size_t *at, int32_t width, int32_t raw, char *line)
{
    size_t start = *at, pos = start;
    // after_space is the length of the line up to and including its last space, or -1 while it has
    // none.
    int32_t length = 0, after_space = -1;
    const int32_t cap = FORMATTED_LINE_BYTES - 2;
    while (text[pos] && length < cap) {
        char c = text[pos];
        if (c == '$') {
            // The '$' is consumed either way, but it becomes part of the line only in raw mode.
            if (raw) line[length++] = c;
            pos++;
            break;
        }
        if (isspace((unsigned char)c)) {
            line[length++] = c;
            pos++;
            if (c == ' ') after_space = length;
        } else {
            while (text[pos] && text[pos] != '$' && !isspace((unsigned char)text[pos]) && length < cap)
                line[length++] = formatted_byte(text[pos++]);
        }
        line[length] = 0;
        if (FrontendText_MeasureWidth(line, FORMATTED_SIZE) < width) continue;
        if (after_space > 0) {
            // Cutting back to the last space moves the word that did not fit to the next line: if
            // "one two three" is too wide at "three", length becomes 8 and the next line starts at
            // that word.
            length = after_space;
        } else {
            // No space to cut at: keep what fits, at least one character, so the layout moves on.
            while (length > 1 && FrontendText_MeasureWidth(line, FORMATTED_SIZE) >= width) line[--length] = 0;
        }
        // A '$' has left the loop before this point, so line and text still match byte for byte
        // and the length gives the place to resume.
        pos = start + (size_t)length;
        break;
    }
    line[length] = 0;
    *at = pos;
}

void FrontendText_DrawFormattedWrappedText(const FrontendRect *rect, const char *text, int32_t raw)
{
    if (!rect || !text) return;
    // The rectangle gives the top and the sides; its bottom is not consulted, so the text takes as
    // many lines as it needs.
    FrontendRect box = {rect->x0, rect->y0, rect->x1, rect->y0 + FORMATTED_LINE_ROWS};
    int32_t width = rect->x1 - rect->x0;
    size_t at = 0;
    while (text[at]) {
        size_t start = at;
        char built[FORMATTED_LINE_BYTES];
        formatted_build_line(text, &at, width, raw, built);
        char line[FORMATTED_LINE_BYTES + 1];
        // draw_line starts each line in the base colour, so a highlight that is open at the cut
        // has to be switched on again.
        int prefix = inside_bracket(text, start);
        line[0] = FORMATTED_HIGHLIGHT;
        // With prefix 0 the copy overwrites the highlight byte just stored; with prefix 1 it goes
        // after it.
        memcpy(line + prefix, built, strlen(built) + 1);
        // The test is on the laid-out line, so any line that begins with '>' becomes a heading,
        // even one that begins there through wrapping.
        if (!raw && built[0] == '>') {
            // The heading goes without its mark, which is its first byte after any prefix.
            memmove(line + prefix, line + prefix + 1, strlen(line + prefix + 1) + 1);
            FrontendRect heading = box;
            FrontendDraw_RectOffsetXY(&heading, 0, 1);
            FrontendText_DrawCentered(FORMATTED_SIZE, line, &heading, g_colorYellow);
        } else {
            FrontendText_DrawAlignedInRect(FORMATTED_SIZE, line, &box, 0, 1, 0xFFFF);
        }
        // An empty line moves the box as well, so "a$$b" leaves a blank line between a and b.
        FrontendDraw_RectOffsetXY(&box, 0, FORMATTED_LINE_STEP);
    }
}

// ---- Text entry field --------------------------------------------------------------------------

int32_t g_activeTextFieldId;
int32_t g_textFieldLength, g_textFieldCursorCharIndex;
uint32_t g_textFieldColor;
int32_t g_textFieldColorInitialized;

static int field_takes_focus(const FrontendRect *rect)
{
    int32_t x = 0, y = 0;
    FrontendCursor_GetPos(&x, &y);
    return FrontendDraw_PointInRect(rect, x, y) && (FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick());
}

// One typed character into the field; 1 for Enter or Tab.
static int32_t field_take_key(char *buffer, int32_t capacity, const char *reject_chars)
{
    int32_t c = Keyboard_PeekChar();
    // Escape, 27, stays in the queue for whoever reads it next; other keys are consumed, including
    // those that change nothing.
    if (c == 0 || c == 27) return 0;
    Keyboard_DiscardChar();
    // Rejection comes before the other tests, so a Tab or Enter in reject_chars is swallowed and
    // does not end the entry.
    if (reject_chars && strchr(reject_chars, c)) return 0;
    int32_t length = (int32_t)strlen(buffer);
    if (c >= 32 && c <= 126) {
        // One byte is kept for the terminator: a capacity of 4 holds three characters, and a
        // fourth is dropped.
        if (length < capacity - 1) {
            buffer[length] = (char)c;
            buffer[length + 1] = 0;
        }
        return 0;
    }
    if (c == FRONTEND_TEXT_FIELD_TAB || c == FRONTEND_TEXT_FIELD_ENTER) return 1;
    if (c == 8 && length > 0) buffer[length - 1] = 0;
    return 0;
}

static void field_draw(const FrontendRect *rect, const char *buffer, int32_t size, int active)
{
    int32_t w = FrontendText_MeasureWidth(buffer, size);
    // A text wider than the field is moved left so that its end stays in view.
    int32_t shift = w > rect->x1 - rect->x0 + 1 ? rect->x1 - size - w - rect->x0 + 1 : 0;
    FrontendRect kept, inside = {rect->x0 + 2, rect->y0 + 2, rect->x1, rect->y1};
    FrontendDisplay_GetScreenClipRect(&kept);
    FrontendDisplay_SetScreenClipRect640x480(&inside);
    // With x0 = 100, x1 = 200, size = 10 and w = 150 the shift is -59, so the text runs from 43 to
    // 193 and the clip hides what lies left of 102.
    FrontendText_Draw(size, buffer, rect->x0 + 2 + shift, rect->y0 + 2, g_textFieldColor);
    FrontendDisplay_SetScreenClipRect640x480(&kept);
    // Within ten frames the caret shows for the five whose remainder is 0 to 4, and only in the
    // active field. The old clip is already back, so the field's own clip does not cut it.
    if (!active || FrontendDisplay_GetFrameCounter() % 10 > 4) return;
    int32_t c = rect->x0 + 1 + shift + w;
    FrontendRect caret = {c, rect->y0 + 3, c + 1, rect->y0 + 3 + size};
    FrontendDraw_Rect(&caret, 0, 0, g_textFieldColor, 1);
}

int32_t FrontendText_DrawEditableField(const FrontendRect *rect, char *buffer, int32_t capacity, int32_t field_id,
                                       int32_t size, const char *reject_chars)
{
    if (!rect || !buffer || capacity < 1) return 0;
    // The colour is packed on the first call instead of at start-up, as the packing goes through
    // the display module.
    if (!g_textFieldColorInitialized) {
        g_textFieldColor = FrontendDisplay_PackRGB(255, 255, 255);
        g_textFieldColorInitialized = 1;
    }
    // A text the caller left unterminated is cut to the buffer rather than read past it.
    buffer[capacity - 1] = 0;
    g_textFieldLength = g_textFieldCursorCharIndex = (int32_t)strlen(buffer);
    // Focus is settled before the key is read, so a field clicked in this frame can take a
    // character at once.
    if (field_takes_focus(rect)) g_activeTextFieldId = field_id;
    int active = field_id == g_activeTextFieldId;
    int32_t entered = active ? field_take_key(buffer, capacity, reject_chars) : 0;
    // Measured again because the key may have changed the text. The two globals describe the field
    // drawn last, whether or not it is the active one.
    g_textFieldLength = g_textFieldCursorCharIndex = (int32_t)strlen(buffer);
    field_draw(rect, buffer, size, active);
    return entered;
}
