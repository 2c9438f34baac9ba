/*
 * Draws the flight's flat graphics into 16-bit surface memory, reached mostly as a base pointer
 * plus a row offset plus two bytes a column. FlightRender_InstallCallbacks has to run before
 * anything calls through the function pointers, and FlightSw_InitLineBuffer has to fill the row
 * table before pixels are written. FlightSw_SetRenderTarget changes the base and the active table,
 * which redirects the pixel routines without their knowing. Colours come in as palette indices and
 * are turned into pixels through g_flightTextPalette. With hardware rendering, point arrays and
 * the radar marker are sent out as textured quads instead.
 */
#include "flight/flight_render.h"

#include <string.h>

#include "classic_render/render_quad.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "frontend/frontend_display.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "hud/hud.h"

// The two frames are pictures on the HUD texture sheet, used by the hardware path; MARKER_COLOUR
// is the palette index the software marker is drawn in.
enum { HUD_TEXTURE_TYPE = 239, POINT_FRAME = 47, MARKER_FRAME = 48, MARKER_COLOUR = 206 };

// These pointers are null until FlightRender_InstallCallbacks has run, so no call may go through
// them before that.
void (*g_flightInitLineBufferFn)(void);
int (*g_flightDebugPrintFn)(const char *format, ...);
void (*g_flightResetPaletteFn)(void);
void (*g_flightSetPaletteRangeFn)(const uint8_t *triples, uint16_t first, uint16_t count);
void (*g_flightGetPaletteFn)(uint8_t *out);
void (*g_flightSetPaletteFn)(const uint8_t *triples);
uint32_t (*g_flightComputePixelOffsetFn)(uint32_t x, uint32_t y);
int32_t (*g_flightBlitSpriteFn)(const uint8_t *sprite, int32_t x, int32_t y);
int32_t (*g_flightBlitSpriteFadedFn)(const uint8_t *sprite, int32_t x, int32_t y);
int32_t (*g_flightDrawCharFn)(uint8_t character);
int32_t (*g_flightFillClipRectFn)(void);
int32_t (*g_flightFillRectClippedFn)(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
void (*g_flightSaveScreenRectFn)(uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width, uint32_t rows);
void (*g_flightRestoreScreenRectFn)(const uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width,
                                    uint32_t rows);
void (*g_flightDrawPointArrayFn)(const FlightPoint *points, uint16_t count);
const FlightPoint *(*g_flightDrawPointArrayMaskedFn)(const FlightPoint *points, uint16_t count);
void (*g_flightDrawPixelFn)(uint16_t x, uint16_t y, uint8_t colour);
void (*g_flightDrawRadarTargetMarkerFn)(void);
void (*g_flightRestoreRadarTargetMarkerFn)(void);
void (*g_flightDrawLineFn)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour);

// Drawing and restoring have separate positions, and neither routine here updates them. The
// restore position must be where the marker was last drawn, or the saved pixels go back in the
// wrong place. Both start as none, so an early restore does nothing.
uint16_t g_radarTargetMarkerDrawX = 0xFFFF, g_radarTargetMarkerDrawY = 0xFFFF;
uint16_t g_radarTargetMarkerRestoreX = 0xFFFF, g_radarTargetMarkerRestoreY = 0xFFFF;
// Room for one marker only: a second draw before the restore overwrites the first background.
uint16_t g_radarTargetMarkerBackgroundSavedPixels[10];
float g_flightSwPointSpriteScale = 1.0f;
uint8_t *g_flightSwRotSpriteDestBuffer;

void FlightRender_InstallCallbacks(int32_t preset)
{
    g_palettePackedMode = 2;
    g_flightInitLineBufferFn = FlightSw_InitLineBuffer;
    g_flightDebugPrintFn = DebugPrintf;
    g_flightResetPaletteFn = FlightPalette_Reset;
    g_flightSetPaletteRangeFn = FlightPalette_SetRange;
    g_flightGetPaletteFn = FlightPalette_GetFull;
    g_flightSetPaletteFn = FlightPalette_SetFull;
    g_flightComputePixelOffsetFn = FlightSw_ComputePixelOffset;
    g_flightBlitSpriteFn = FlightSw_BlitSpriteRle;
    g_flightBlitSpriteFadedFn = FlightSw_BlitSpriteRleFaded;
    // The glyph routine is chosen once, here, while the point array and marker routines test
    // g_useHardware3D at each call. A later change of that flag needs a new install for text to
    // follow it.
    g_flightDrawCharFn = g_useHardware3D ? FlightText_DrawHardwareGlyph : FlightText_DrawSoftwareGlyph;
    g_flightFillClipRectFn = FlightSw_FillClipRect;
    g_flightFillRectClippedFn = FlightSw_FillRectClipped;
    g_flightSaveScreenRectFn = FlightSw_SaveScreenRect;
    g_flightRestoreScreenRectFn = FlightSw_RestoreScreenRect;
    g_flightDrawPointArrayFn = FlightSw_DrawPointArray;
    g_flightDrawPointArrayMaskedFn = FlightSw_DrawPointArrayMasked;
    g_flightDrawPixelFn = FlightSw_DrawPixel;
    g_flightDrawRadarTargetMarkerFn = FlightSw_DrawRadarTargetMarker;
    g_flightRestoreRadarTargetMarkerFn = FlightSw_RestoreRadarTargetMarker;
    g_flightDrawLineFn = FlightSw_DrawLine;
    SetFlightViewport(g_screenWidth, g_screenHeight, 1, 0);
    g_flightGraphicsDetailPreset = (uint8_t)preset;
}

static void use_main_table(void)
{
    // Holds the address of the pitch, so a later change of g_surfacePitch shows through at once.
    // The row offsets do not follow until the table is rebuilt.
    g_flightLinePitchPtr = &g_surfacePitch;
    g_flightLineBufferTable = g_flightLineOffsetTable;
}

void FlightSw_InitLineBuffer(void)
{
    // Stops at the table's size on a taller screen; rows past the screen's height keep whatever
    // offsets they had.
    for (int32_t y = 0; y < g_screenHeight && y < FLIGHT_LINE_TABLE_ROWS; ++y)
        g_flightLineOffsetTable[y] = (uint32_t)(y * g_surfacePitch);
    g_flightSwFramebufferBase = g_swFramebufferBase;
    // Clears whole rows including any padding, as the pitch is in bytes. Without surface memory
    // only the clearing is skipped; the table is still filled and selected.
    if (g_flightSwFramebufferBase && g_surfacePitch > 0 && g_screenHeight > 0)
        memset(g_flightSwFramebufferBase, 0, (size_t)g_surfacePitch * (size_t)g_screenHeight);
    use_main_table();
}

// A byte offset computed from the current pitch, not read from the row table: with a pitch of
// 1280, x = 10 and y = 2 give 2580. It agrees with pixel_at only while the table was built with
// that same pitch.
uint32_t FlightSw_ComputePixelOffset(uint32_t x, uint32_t y) { return y * (uint32_t)*g_flightLinePitchPtr + x * 2; }

// Nothing is checked here: the row must lie inside the active table and the column inside the row,
// so clipping is up to the callers.
static inline uint16_t *pixel_at(int32_t x, int32_t y)
{
    return (uint16_t *)(g_flightSwFramebufferBase + g_flightLineBufferTable[y] + 2 * x);
}

int32_t FlightSw_BlitSpriteRle(const uint8_t *, int32_t, int32_t) { return 0; }
int32_t FlightSw_BlitSpriteRleFaded(const uint8_t *, int32_t, int32_t) { return 0; }
int32_t FlightSw_FillClipRect(void) { return 0; }
int32_t FlightSw_FillRectOrBorder(void) { return 0; }

int32_t FlightSw_FillRectClipped(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    // Clips its rectangle and fills nothing: the flight's fills are not drawn in this design.
    (void)(left > g_flightClipLeft ? left : g_flightClipLeft);
    (void)(top > g_flightClipTop ? top : g_flightClipTop);
    (void)(right < g_flightClipRight ? right : g_flightClipRight);
    (void)(bottom < g_flightClipBottom ? bottom : g_flightClipBottom);
    return 0;
}

// Rows are packed in the buffer without padding, so it needs width times rows pixels. With a width
// of 10, row 3 starts at element 30.
void FlightSw_SaveScreenRect(uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width, uint32_t rows)
{
    for (uint32_t r = 0; r < rows; ++r, buffer += width)
        memcpy(buffer, pixel_at(x, first_row + (int32_t)r), 2u * width);
}

// Needs the width that was used for saving, because the buffer carries no size of its own and
// another width would shear the picture.
void FlightSw_RestoreScreenRect(const uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width, uint32_t rows)
{
    for (uint32_t r = 0; r < rows; ++r, buffer += width)
        memcpy(pixel_at(x, first_row + (int32_t)r), buffer, 2u * width);
}

void FlightSw_DrawPixel(uint16_t x, uint16_t y, uint8_t colour) { *pixel_at(x, y) = g_flightTextPalette[colour]; }

uint32_t FlightRender_ColorToArgb(uint16_t p)
{
    // Five bits a channel: 0x7FFF becomes 0xFFF8F8F8. The low bits of each channel stay zero, so
    // white falls a little short of full brightness.
    if (Display_IsPixelFormat555())
        return 0xFF000000u | (uint32_t)((p >> 10) & 31) << 19 | (uint32_t)((p >> 5) & 31) << 11 |
               (uint32_t)(p & 31) << 3;
    // Here green has six bits, so it is shifted by 10 where the other layout uses 11: 0xFFFF
    // becomes 0xFFF8FCF8.
    return 0xFF000000u | (uint32_t)((p >> 11) & 31) << 19 | (uint32_t)((p >> 5) & 63) << 10 | (uint32_t)(p & 31) << 3;
}

// A frame of the HUD texture sheet as a quad; the quad's y axis points up.
static void draw_hud_quad(int32_t frame, int32_t x, int32_t y, int32_t scale, uint32_t colour)
{
    // The frame has to be selected first, since the draw call names only the texture type.
    FeDiskIo_SelectTextureFrame(HUD_TEXTURE_TYPE, frame, 256);
    // Turns the row over for the upward axis: on a screen 480 high, y = 100 becomes 380.
    RenderQuadPlacement q = {x, g_screenHeight - y, 1, 0, (uint16_t)scale};
    RenderQuad_DrawModelTexture(HUD_TEXTURE_TYPE, &q, colour);
}

void FlightSw_DrawPointArray(const FlightPoint *points, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t c = g_flightTextPalette[points[i].colour];
        // The software path writes a single pixel without clipping, so points must already lie
        // inside the surface.
        if (!g_useHardware3D) {
            *pixel_at(points[i].x, points[i].y) = c;
            continue;
        }
        // A quarter of the scaled 256: a scale of 1.0 gives 64 and 2.0 gives 128. The value is cut
        // to 16 bits before the shift.
        const int32_t size = (uint16_t)(int32_t)(256.0f * g_flightSwPointSpriteScale) >> 2;
        draw_hud_quad(POINT_FRAME, points[i].x, points[i].y, size, FlightRender_ColorToArgb(c));
    }
}

const FlightPoint *FlightSw_DrawPointArrayMasked(const FlightPoint *points, uint16_t) { return points; }

// Writes a straight run without clipping; a count of zero or less draws nothing.
static void put_run(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t count, uint16_t c)
{
    for (int32_t i = 0; i < count; ++i, x += dx, y += dy) *pixel_at(x, y) = c;
}

void FlightSw_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour)
{
    const uint16_t c = g_flightTextPalette[colour & 0xFF];
    // Left and top belong to the clip rectangle, right and bottom lie just outside it.
    const int32_t L = g_flightClipLeft, T = g_flightClipTop, R = g_flightClipRight, B = g_flightClipBottom;
    if (x0 == x1) {
        if (x0 < L || x0 >= R) return;
        const int32_t ya = y0 < y1 ? y0 : y1, yb = y0 < y1 ? y1 : y0;
        const int32_t start = ya > T ? ya : T;
        // The far end is left out: rows 10 to 14 give a count of 4 and draw 10 to 13. A line cut
        // at the bottom ends against B - 1 in the same way, so that row is not drawn either.
        const int32_t count = (yb < B - 1 ? yb : B - 1) - start;
        if (count >= 1) put_run(x0, start, 0, 1, count, c);
        return;
    }
    int32_t xs = x0, ys = y0, xe = x1, ye = y1;
    // Ordered from left to right, so x only ever grows below and ystep alone carries the vertical
    // direction. The end left undrawn is therefore the right one, whichever way the caller gave
    // the points.
    if (xs > xe) xs = x1, ys = y1, xe = x0, ye = y0;
    const int32_t dx = xe - xs;
    if (xs >= R || xe < L) return;
    const int32_t right_end = xe < R - 1 ? xe : R - 1;
    if (ye == ys) {
        if (ys < T || ys >= B) return;
        const int32_t start = xs > L ? xs : L;
        if (right_end - start >= 1) put_run(start, ys, 1, 0, right_end - start, c);
        return;
    }
    // Vertical and horizontal lines have returned by now, so dx and dy are both above zero and may
    // be divided by. They keep the full line's lengths, which preserves the slope after clipping.
    int32_t dy, ystep, vbudget;
    if (ye < ys) {
        dy = ys - ye, ystep = -1;
        if (ys < T || ye >= B) return;
        if (ys >= B) {
            // Moves the start along the line to the last visible row. With B = 100, ys = 109, dy =
            // 50 and dx = 100, the 10 rows cut off move x by 20.
            xs += MATH2_ABoverC32(ys - B + 1, dx, dy);
            ys = B - 1;
            if (xs >= R) return;
        }
        if (xs < L) {
            // Cutting at the left edge comes after the vertical cut, because that cut may already
            // have brought x inside.
            ys -= MATH2_ABoverC32(L - xs, dy, dx);
            xs = L;
            if (ys < T) return;
        }
        const int32_t end_row = ye > T ? ye : T;
        // The left cut can carry the start past the last row wanted, in which case nothing is left
        // to draw.
        if (ys < end_row) return;
        vbudget = ys - end_row;
    } else {
        dy = ye - ys, ystep = 1;
        if (ys >= B || ye < T) return;
        // The same steps for a line running down the screen, entering through the top instead of
        // the bottom.
        if (ys < T) {
            xs += MATH2_ABoverC32(T - ys, dx, dy);
            ys = T;
            if (xs >= R) return;
        }
        if (xs < L) {
            ys += MATH2_ABoverC32(L - xs, dy, dx);
            xs = L;
            if (ys >= B) return;
        }
        // The number of rows the line may still advance before its end or the clip edge.
        vbudget = (ye < B - 1 ? ye : B - 1) - ys;
    }
    const int32_t hbudget = right_end - xs;
    int32_t x = xs, y = ys;
    // Steep lines write one pixel a row and step x when the error falls below zero. With dx = 2
    // and dy = 4 the error starts at 2, and the columns drawn are 0, 0, 1, 1.
    if (dx < dy) {
        // One more than the columns available, so the count reaches zero only on the step that
        // would pass the right limit.
        int32_t err = dy >> 1, columns_left = hbudget + 1;
        for (int32_t i = 0; i < vbudget; ++i) {
            *pixel_at(x, y) = c;
            y += ystep;
            err -= dx;
            if (err < 0) {
                if (--columns_left <= 0) return;
                ++x;
                err += dy;
            }
        }
    } else {
        // The same with the axes exchanged: one pixel a column. Exact diagonals come here too and
        // step y after every pixel.
        int32_t err = dx >> 1, rows_left = vbudget + 1;
        for (int32_t i = 0; i < hbudget; ++i) {
            *pixel_at(x, y) = c;
            ++x;
            err -= dy;
            if (err < 0) {
                if (--rows_left <= 0) return;
                y += ystep;
                err += dx;
            }
        }
    }
}

// The ten pixels of the marker's brackets, in the order they are saved and restored.
static const int8_t k_marker_offsets[10][2] = {{-1, 1}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -1},
                                               {1, -1}, {2, -1}, {2, 0},  {2, 1},   {1, 1}};

void FlightSw_DrawRadarTargetMarker(void)
{
    const int32_t x = g_radarTargetMarkerDrawX, y = g_radarTargetMarkerDrawY;
    // Both coordinates must be 0xFFFF to mean none; one alone is taken as a position.
    if (x == 0xFFFF && y == 0xFFFF) return;
    if (g_useHardware3D) {
        // Returns without saving a background, since no surface pixels are touched.
        draw_hud_quad(MARKER_FRAME, x, y, (int32_t)(256.0f * g_flightHudScaleFactor), 0xFFFFFFFFu);
        return;
    }
    const uint16_t c = g_flightTextPalette[MARKER_COLOUR];
    for (int i = 0; i < 10; ++i) {
        // The brackets reach two columns and one row from the centre and are not clipped, so the
        // position needs that much margin on the surface.
        uint16_t *p = pixel_at(x + k_marker_offsets[i][0], y + k_marker_offsets[i][1]);
        // Saved before it is overwritten. The ten offsets are all different, so no saved value can
        // be a pixel of the marker itself.
        g_radarTargetMarkerBackgroundSavedPixels[i] = *p;
        *p = c;
    }
}

void FlightSw_RestoreRadarTargetMarker(void)
{
    const int32_t x = g_radarTargetMarkerRestoreX, y = g_radarTargetMarkerRestoreY;
    if (x == 0xFFFF && y == 0xFFFF) return;
    for (int i = 0; i < 10; ++i)
        *pixel_at(x + k_marker_offsets[i][0], y + k_marker_offsets[i][1]) = g_radarTargetMarkerBackgroundSavedPixels[i];
}

void FlightSw_SetRenderTarget(uint8_t *buffer, uint32_t row_length, uint32_t rows, int32_t pitch)
{
    // Keeps the loops below inside the row tables; a taller buffer gets offsets only for its first
    // rows.
    if (rows > FLIGHT_LINE_TABLE_ROWS) rows = FLIGHT_LINE_TABLE_ROWS;
    if (!buffer) {
        g_flightSwFramebufferBase = g_swFramebufferBase;
        // The main table is selected again but not rebuilt, so its offsets must still fit the
        // flight surface.
        use_main_table();
        return;
    }
    g_flightSwFramebufferBase = buffer;
    if (pitch != -1) {
        g_surfacePixels = buffer;
        // Rows lie row_length pixels apart whatever the pitch says: 128 pixels give offsets 0,
        // 256, 512. The pitch is stored separately for those who read it, so it should be
        // row_length * 2 for both to agree.
        for (uint32_t i = 0; i < rows; ++i) g_flightAltLineOffsetTable[i] = i * row_length * 2;
        g_flightAltLinePitch = pitch;
        g_flightLinePitchPtr = &g_flightAltLinePitch;
        g_flightLineBufferTable = g_flightAltLineOffsetTable;
        return;
    }
    // With pitch -1 the row length is not used: the buffer is addressed with the flight surface's
    // spacing and must be large enough for it.
    for (uint32_t i = 0; i < rows; ++i) g_flightLineOffsetTable[i] = i * (uint32_t)g_surfacePitch;
    use_main_table();
}

int32_t FlightSw_GetLinePitch(void) { return *g_flightLinePitchPtr; }
// Gives the row's byte offset from the drawing base, not an address, and does not check the row.
uint32_t FlightSw_GetLineBufferAddr(int32_t row) { return g_flightLineBufferTable[row]; }
void FlightSw_SetRotatedSpriteDestBuffer(uint8_t *buffer) { g_flightSwRotSpriteDestBuffer = buffer; }
int32_t FlightSw_PrepareSpriteRotationTables(int32_t) { return 0; }
int32_t FlightSw_BuildSpriteTintRemapTables(const uint8_t *) { return 0; }
int32_t FlightSw_DrawRotatedSpriteQuad(int32_t, int32_t, int32_t, const uint8_t *) { return 0; }

// Clips nothing and steps by g_surfacePitch instead of the row table, so the target has to use
// that pitch.
void Blit16ToFlightSurface(const uint8_t *source, uint16_t transparent, uint16_t source_x, uint16_t source_y,
                           uint16_t dest_x, uint16_t dest_y, uint16_t width, uint16_t rows, uint16_t source_pitch)
{
    // The source pitch is in bytes but the column is in pixels: row 2 and column 3 with a pitch of
    // 64 start at byte 134.
    const uint8_t *src = source + (size_t)source_y * source_pitch + (size_t)source_x * 2;
    uint8_t *dst = g_flightSwFramebufferBase + (ptrdiff_t)dest_y * g_surfacePitch + (ptrdiff_t)dest_x * 2;
    if (transparent == 0xFFFF) {
        for (uint16_t r = 0; r < rows; ++r, src += source_pitch, dst += g_surfacePitch) memcpy(dst, src, 2u * width);
        return;
    }
    // The comparison is between pixels, so a source pixel is skipped whenever its value matches,
    // even if it came from another palette index.
    const uint16_t key = g_flightTextPalette[transparent & 0xFF];
    for (uint16_t r = 0; r < rows; ++r, src += source_pitch, dst += g_surfacePitch)
        for (uint16_t i = 0; i < width; ++i) {
            uint16_t p;
            // Copied bytewise because the source pointer need not be aligned for 16-bit reads.
            memcpy(&p, src + 2 * i, 2);
            if (p != key) memcpy(dst + 2 * i, &p, 2);
        }
}
