/*
 * Keeps a software cursor, with its position, its picture or built-in arrow and a text label, and
 * paints it onto the back buffer. FrontendCursor_Draw clips the cursor's box, locks the buffer,
 * saves the pixels beneath, draws and unlocks. Choosing a picture reserves room for those pixels
 * before the new size is stored, so size and buffer agree by the time of drawing. The label stays
 * until FrontendCursor_SetLabel replaces it; drawing does not clear it.
 */
#include "frontend/frontend_cursor.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "gamedata/sprite_resource.h"
#include "platform/kelvo.h"
#include "platform/window.h"
#include "rooms/rooms.h"

enum {
    LABEL_FONT = 12,
    LABEL_COLOUR_CODE = 3,
    LABEL_RIGHT_LIMIT = 634,
    LABEL_TOP_LIMIT = 462,
    LABEL_HEIGHT = 15,
    LABEL_FILL = 16,
    // A picture larger than the screen is no cursor.
    MAX_PICTURE_SIDE = 640,
};

#define F 255
// 0 leaves the screen pixel alone, 1 is the outline and F the fill. At 8 bits the mask value is
// written as the pixel itself; at 16 bits 1 becomes 0x001F and F becomes 0xFFFF.
const uint8_t g_cursorMaskPixels[FRONTEND_CURSOR_ARROW_SIZE * FRONTEND_CURSOR_ARROW_SIZE] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 0,  //
    1, F, F, F, F, F, F, 1, 0, 0,  //
    1, F, F, F, F, F, 1, 0, 0, 0,  //
    1, F, F, F, F, 1, 0, 0, 0, 0,  //
    1, F, F, F, F, F, 1, 0, 0, 0,  //
    1, F, F, 1, F, F, F, 1, 0, 0,  //
    1, F, 1, 0, 1, F, F, F, 1, 0,  //
    1, 1, 0, 0, 0, 1, F, F, F, 1,  //
    1, 0, 0, 0, 0, 0, 1, F, F, 1,  //
    0, 0, 0, 0, 0, 0, 0, 1, 1, 0,  //
};
#undef F

uint8_t g_cursorVisible;
char g_cursorSpriteName[FRONTEND_CURSOR_NAME_BYTES];
int32_t g_cursorWidth, g_cursorHeight;
uint8_t g_cursorDefaultSaveBuf[FRONTEND_CURSOR_DEFAULT_SAVE_BYTES];
// Either the static buffer or a heap block owned by this code; the byte count has to change
// together with it.
uint8_t *g_cursorSaveBuf = g_cursorDefaultSaveBuf;
uint32_t g_cursorSaveBufBytes = FRONTEND_CURSOR_DEFAULT_SAVE_BYTES;
char g_cursorLabelText[FRONTEND_CURSOR_LABEL_BYTES];

// Loading and freeing both walk this table, so a new row is covered by both. The names that begin
// with "fam" are the ones the themed setter builds.
static const struct {
    const char *name;
    int16_t first, count;
} k_cursor_images[] = {
    {"cursor", 4002, 1},        {"cursor1", 4000, 1},       {"cursor2", 4001, 1},        {"cursor3", 4004, 1},
    {"famcursor", 5002, 1},     {"famcursor1", 5000, 1},    {"famcursor2", 5001, 1},     {"famcursor3", 5003, 1},
    {"tsettingleftu", 3950, 5}, {"tsettingleftd", 3960, 1}, {"tsettingrightu", 3970, 5}, {"tsettingrightd", 3980, 1},
};

void FrontendCursor_Show(void) { g_cursorVisible = 1; }
void FrontendCursor_Hide(void) { g_cursorVisible = 0; }
int FrontendCursor_IsVisible(void) { return g_cursorVisible; }

int FrontendCursor_SetLabel(const char *text)
{
    // Null counts as empty text, which removes the label.
    Kelvo_CopyString(g_cursorLabelText, sizeof g_cursorLabelText, text ? text : "");
    return 1;
}

void FrontendCursor_GetPos(int32_t *out_x, int32_t *out_y)
{
    // The mouse globals hold the picture's top left corner; the hot spot is a fixed offset from
    // it. Either output may be null.
    if (out_x) *out_x = g_mouseX + FRONTEND_CURSOR_HOT_SPOT;
    if (out_y) *out_y = g_mouseY + FRONTEND_CURSOR_HOT_SPOT;
}

static int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void FrontendCursor_SetPos(int32_t x, int32_t y)
{
    // Takes a hot spot position and stores the corner, the reverse of FrontendCursor_GetPos except
    // where the clamp cuts in.
    g_mouseX = clamp(x - FRONTEND_CURSOR_HOT_SPOT, 0, FRONTEND_SCREEN_WIDTH);
    g_mouseY = clamp(y - FRONTEND_CURSOR_HOT_SPOT, 0, FRONTEND_SCREEN_HEIGHT);
    if (g_SetCursorPos) g_SetCursorPos(g_mouseX, g_mouseY);
}

void FrontendCursor_HideOsCursor(void) { Kelvo_SetHostCursorVisible(0); }
void FrontendCursor_ShowOsCursor(void) { Kelvo_SetHostCursorVisible(0); }

static void free_own_save_buffer(void)
{
    // The static buffer must not reach free, so only a block from malloc is released.
    if (g_cursorSaveBuf != g_cursorDefaultSaveBuf) free(g_cursorSaveBuf);
    g_cursorSaveBuf = g_cursorDefaultSaveBuf;
    g_cursorSaveBufBytes = sizeof g_cursorDefaultSaveBuf;
}

void FrontendCursor_Init(void)
{
    free_own_save_buffer();
    g_cursorWidth = g_cursorHeight = FRONTEND_CURSOR_ARROW_SIZE;
    // An empty name selects the built-in arrow.
    g_cursorSpriteName[0] = 0;
}

int FrontendCursor_LoadResources(void)
{
    SpriteResource_LoadGroup(FRONTEND_CURSOR_SPRITE_GROUP);
    for (const auto &c : k_cursor_images)
        FrontImage_RegisterAtlasSprite(c.name, FRONTEND_CURSOR_SPRITE_GROUP, c.first, c.count);
    return 1;
}

int FrontendCursor_FreeResources(void)
{
    // Undoes the loading in reverse order: the registered names go before the sprite group they
    // were registered on.
    for (const auto &c : k_cursor_images) FrontImage_FreeResourceByName(c.name);
    SpriteResource_UnloadGroup(FRONTEND_CURSOR_SPRITE_GROUP);
    return 1;
}

// Room for a picture at 16 bits, so that a later change of depth never overruns it either.
static int reserve_save_buffer(int32_t width, int32_t height)
{
    // The caller has limited both sides to 640, so the product is at most 640 * 640 * 2 = 819200
    // and cannot overflow.
    uint32_t need = (uint32_t)width * (uint32_t)height * 2;
    if (need <= g_cursorSaveBufBytes) return 1;
    // The new block is obtained before the old one is freed, so a failure leaves the current
    // buffer and its size usable. Old contents are not carried over.
    uint8_t *grown = (uint8_t *)malloc(need);
    if (!grown) return 0;
    free_own_save_buffer();
    g_cursorSaveBuf = grown;
    g_cursorSaveBufBytes = need;
    return 1;
}

int FrontendCursor_SetImageFromResourceName(const char *name)
{
    FrontendRect r;
    if (!name || !FrontImage_GetResourceRect(name, &r)) return 0;
    int64_t w = (int64_t)r.x1 - r.x0 + 1, h = (int64_t)r.y1 - r.y0 + 1;
    if (w < 1 || h < 1 || w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE) return 0;
    // Nothing is stored until the checks and the reservation have passed, so a failure leaves the
    // previous picture whole.
    if (!reserve_save_buffer((int32_t)w, (int32_t)h)) return 0;
    g_cursorWidth = (int32_t)w;
    g_cursorHeight = (int32_t)h;
    Kelvo_CopyString(g_cursorSpriteName, sizeof g_cursorSpriteName, name);
    return 1;
}

int FrontendCursor_SetImageResourceForCurrentTheme(const char *name)
{
    if (!name) return 1;
    char themed[32];
    // While a mission from 0 to 6 is loaded, "cursor" becomes "famcursor". The 32 bytes hold the
    // prefix, up to 28 characters of name and the end mark.
    if (g_frontendMissionLoaded && g_currentMissionId >= 0 && g_currentMissionId <= 6) {
        // Longer names do not fit the prefixed form and keep the picture.
        if (snprintf(themed, sizeof themed, "fam%s", name) >= (int)sizeof themed) return 1;
        name = themed;
    }
    // The result is ignored on purpose of the return value here: the caller gets 1 even when the
    // name is not found and the previous picture stays.
    FrontendCursor_SetImageFromResourceName(name);
    return 1;
}

// Saves the screen pixels of the visible box (clipped on every side, rows `width` apart) and,
// for the built-in arrow, paints it over them.
static void save_and_paint(const FrontendRect *box, int32_t width, int paint_arrow)
{
    int bytes = g_displayBpp == 8 ? 1 : 2;
    for (int32_t y = box->y0; y <= box->y1; y++) {
        // The pitch is in bytes, as it is applied to a byte pointer before any cast to 16-bit
        // pixels.
        uint8_t *row = g_drawSurfacePtr + (ptrdiff_t)y * g_drawSurfacePitch;
        for (int32_t x = box->x0; x <= box->x1; x++) {
            // The index counts from the unclipped corner, so clipping leaves gaps in the buffer
            // instead of shifting the picture. With the mouse at 100, 50 and a width of 10, pixel
            // 103, 52 is 2 * 10 + 3 = 23, in the save buffer and in the mask alike.
            int32_t i = (y - g_mouseY) * width + (x - g_mouseX);
            memcpy(g_cursorSaveBuf + (size_t)i * bytes, row + (size_t)x * bytes, (size_t)bytes);
            uint8_t mask = paint_arrow ? g_cursorMaskPixels[i] : 0;
            if (!mask) continue;
            if (bytes == 1)
                row[x] = mask;
            else
                ((uint16_t *)row)[x] = mask == 1 ? 0x001F : 0xFFFF;
        }
    }
}

static void draw_label(int32_t width, int32_t height)
{
    int32_t t = FrontendText_MeasureWidth(g_cursorLabelText, LABEL_FONT);
    int32_t x = g_mouseX + width, y = g_mouseY + height;
    // The label starts at the picture's lower right corner, but no lower than 462, which puts its
    // last row at 477.
    if (y > LABEL_TOP_LIMIT) y = LABEL_TOP_LIMIT;
    FrontendRect box;
    // A label that would run too far right is pushed back: a text 100 wide at x = 600 ends at 700,
    // past 634, so its box starts at 534 and reaches the last screen column.
    if (x + t > LABEL_RIGHT_LIMIT)
        FrontendDraw_RectAssign(&box, LABEL_RIGHT_LIMIT - t, y, FRONTEND_SCREEN_WIDTH - 1, y + LABEL_HEIGHT);
    else
        FrontendDraw_RectAssign(&box, x, y, x + t + 5, y + LABEL_HEIGHT);
    FrontendDraw_Rect(&box, 0, 0, LABEL_FILL, 1);
    FrontendDraw_RectOutline(&box, 0, 0, FrontendDisplay_PackRGB(96, 96, 96));
    if (g_dirtyRectCount > 0) FrontendDraw_AddDirtyRect(&box);
    // The glyph background is shared text state, so it is set to 0 for this one draw and put back
    // afterwards.
    uint32_t background = FrontendText_GetGlyphGradientBg();
    FrontendText_SetGlyphGradientBg(0);
    // The box is already filled and outlined, so this lowers only the text by a row.
    FrontendDraw_RectOffsetXY(&box, 0, 1);
    FrontendText_DrawCentered(LABEL_FONT, g_cursorLabelText, &box, g_textColorCodes[LABEL_COLOUR_CODE]);
    FrontendText_SetGlyphGradientBg(background);
}

void FrontendCursor_Draw(void)
{
    if (g_mouseX < 0 || g_mouseX >= FRONTEND_SCREEN_WIDTH || g_mouseY < 0 || g_mouseY >= FRONTEND_SCREEN_HEIGHT) return;
    // The arrow is always its own 10 x 10 mask, whatever size a named picture left behind.
    int arrow = !g_cursorSpriteName[0];
    int32_t w = arrow ? FRONTEND_CURSOR_ARROW_SIZE : g_cursorWidth,
            h = arrow ? FRONTEND_CURSOR_ARROW_SIZE : g_cursorHeight;
    FrontendRect box;
    FrontendDraw_RectAssign(&box, g_mouseX, g_mouseY, g_mouseX + w - 1, g_mouseY + h - 1);
    FrontendDraw_RectClipToBounds(&box);
    if (g_dirtyRectCount > 0) FrontendDraw_AddDirtyRect(&box);
    int visible = box.x1 >= box.x0 && box.y1 >= box.y0;
    // Sets the pointer that save_and_paint writes through. A failed lock returns without
    // unlocking; past this point the function must reach the unlock at its end.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    if (!g_drawSurfacePtr) return;
    uint32_t picture_bytes = (uint32_t)w * (uint32_t)h * 2;
    // Counts 2 bytes a pixel at any depth, as the reservation does. If the test fails nothing is
    // saved, and the arrow is not painted either, since that happens in the same step.
    if (visible && w > 0 && h > 0 && picture_bytes <= g_cursorSaveBufBytes) save_and_paint(&box, w, arrow);
    // A named picture is drawn after the save, so the buffer holds the screen without it. The
    // label's own pixels are not saved unless they lie under the picture.
    if (!arrow) FrontImage_DrawSprite(g_cursorSpriteName, g_mouseX, g_mouseY);
    if (g_cursorLabelText[0]) draw_label(w, h);
    FrontendDisplay_UnlockBackBuffer();
}
