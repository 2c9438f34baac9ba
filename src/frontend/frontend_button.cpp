/*
 * Each button call decides and draws in one step: it tests the cursor's hot spot against a
 * rectangle, reads the mouse, picks a look and returns a click code. Sprite buttons decide through
 * sprite_decision and text buttons through text_decision; both rely on hold_or_hover, which keeps
 * one byte per slot between frames. A pressed sprite button also requests a one-shot caption style
 * that the next overlay caption uses up, so the decision has to come before the drawing. The last
 * part tiles a sprite frame around a rectangle.
 */
#include "frontend/frontend_button.h"

#include "audio/frontend_sound.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "options/game_config.h"
#include "platform/kelvo.h"

constexpr int32_t OVERLAY_FONT = 10;
constexpr int32_t FRAME_STEP_ACROSS = 10;
constexpr int32_t FRAME_STEP_DOWN = 15;
// Bounded work for any rectangle; a frame this long is far beyond the screen.
constexpr int32_t FRAME_TILE_LIMIT = 4096;

uint8_t g_buttonHoverState[FRONTEND_BUTTON_SLOTS];
int32_t g_buttonOverlayTextEnabled;
int32_t g_buttonOverlayPressedStyle;
char g_buttonOverlayText[FRONTEND_BUTTON_OVERLAY_BYTES];

// ---- Overlay captions ---------------------------------------------------------------------------

void FrontendButton_EnableOverlayText(void)
{
    g_buttonOverlayTextEnabled = 1;
    // Drops a pressed style still waiting from an earlier button, so that the first caption starts
    // in the normal look.
    g_buttonOverlayPressedStyle = 0;
}

void FrontendButton_DisableOverlayText(void) { g_buttonOverlayTextEnabled = 0; }
int FrontendButton_IsOverlayTextEnabled(void) { return g_buttonOverlayTextEnabled; }
void FrontendButton_UsePressedOverlayStyle(void) { g_buttonOverlayPressedStyle = 1; }

void FrontendButton_DrawOverlayText(FrontendRect *rect, const char *text)
{
    // Normal is a pale cyan face on a teal shadow; the pressed style swaps the two.
    uint32_t shadow = g_buttonOverlayPressedStyle ? g_colorPaleCyan : g_colorTeal;
    uint32_t face = g_buttonOverlayPressedStyle ? g_colorTeal : g_colorPaleCyan;
    // The shadow goes first so that the face covers it, and the move back returns the caller's
    // rectangle to its place.
    FrontendDraw_RectOffsetXY(rect, 2, 2);
    FrontendText_DrawCentered(OVERLAY_FONT, text, rect, shadow);
    FrontendDraw_RectOffsetXY(rect, -2, -2);
    FrontendText_DrawCentered(OVERLAY_FONT, text, rect, face);
    // Spent by this caption; a button that stays held has to ask for the style again each frame.
    g_buttonOverlayPressedStyle = 0;
}

// ---- Sprite draws with a label ------------------------------------------------------------------

static int hot_spot_in(const FrontendRect *rect)
{
    int32_t x, y;
    FrontendCursor_GetPos(&x, &y);
    return FrontendDraw_PointInRect(rect, x, y);
}

static void caption_and_label(const FrontendRect *rect, const char *label)
{
    if (g_buttonOverlayTextEnabled && g_buttonOverlayText[0]) {
        // The overlay draw moves the rectangle it is given, so it gets a copy.
        FrontendRect r = *rect;
        FrontendButton_DrawOverlayText(&r, g_buttonOverlayText);
    }
    if (label && hot_spot_in(rect)) FrontendCursor_SetLabel(label);
}

void FrontendButton_DrawSpriteAtOriginWithTooltip(const FrontendRect *rect, const char *sprite, const char *label)
{
    FrontImage_DrawSprite(sprite, 0, 0);
    caption_and_label(rect, label);
}

void FrontendButton_DrawSpriteAndTooltip(const FrontendRect *rect, const char *sprite, const char *label)
{
    FrontImage_DrawSprite(sprite, rect->x0, rect->y0);
    caption_and_label(rect, label);
}

// Unlike the two draws above, this one draws no overlay caption and leaves the pressed style
// alone.
void FrontendButton_DrawCenteredTintedSpriteWithTooltip(const FrontendRect *rect, const char *sprite, const char *label,
                                                        uint32_t tint)
{
    FrontendRect s;
    FrontImage_GetResourceRect(sprite, &s);
    // Half of the slack between rectangle and picture goes on the near side. For a rectangle from
    // 100 to 199 and a picture from 0 to 49 the slack is 50, so x is 125. A picture wider than the
    // rectangle gives a negative slack and hangs over both sides.
    int32_t x = rect->x0 + ((rect->x1 + s.x0 - s.x1 - rect->x0) >> 1);
    int32_t y = rect->y0 + ((rect->y1 + s.y0 - s.y1 - rect->y0) >> 1);
    FrontImage_DrawSpriteRectTinted(sprite, &s, x, y, tint);
    if (label && hot_spot_in(rect)) FrontendCursor_SetLabel(label);
}

// ---- The shared decision ------------------------------------------------------------------------

enum Look { LOOK_NORMAL, LOOK_PRESSED, LOOK_HOVERED };

// The mask wraps any slot number into the table, which works because the slot count is a power of
// two: 256 shares the byte of slot 0. Buttons shown in the same frame need slots that differ after
// masking, since one outside the mouse clears the byte of the one being held and its sound would
// start again every frame.
static uint8_t *slot_byte(int32_t slot) { return &g_buttonHoverState[slot & (FRONTEND_BUTTON_SLOTS - 1)]; }

static int held(void) { return FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown(); }

static int click_code(void)
{
    // The left button wins when both clicks arrive in one frame.
    if (FrontendMouse_GetLeftClick()) return 1;
    return FrontendMouse_GetRightClick() ? 2 : 0;
}

// At the start of a press only, and only while the interface sounds are on.
static void press_started(int32_t slot, const char *sound)
{
    uint8_t *b = slot_byte(slot);
    // The byte is set below even when no sound plays, so sounds switched on in the middle of a
    // press stay silent until the next one.
    if (!*b && sound && g_gameConfig.sfx_datapad)
        FrontendSound_PlayUISound(sound, 1, 0, 255, g_gameConfig.sfx_datapad_volume * 12, 63);
    *b = 1;
}

// Outside, held, or hovered; a click is not looked at here.
static enum Look hold_or_hover(int inside, int32_t slot, const char *sound)
{
    // Where the press began does not matter: moving in with a button already down counts as a
    // press, and moving out clears the byte, so coming back sounds again.
    if (inside && held()) {
        press_started(slot, sound);
        return LOOK_PRESSED;
    }
    *slot_byte(slot) = 0;
    return inside ? LOOK_HOVERED : LOOK_NORMAL;
}

// The sprite buttons: a click of this frame comes before the hold and plays nothing.
static enum Look sprite_decision(const FrontendRect *hit, int32_t slot, const char *sound, int *out_code)
{
    *out_code = 0;
    int inside = hot_spot_in(hit);
    // Outside, the click is not even read and the code stays 0. In a click frame the function
    // leaves before hold_or_hover, so the slot byte keeps its value until a later frame without a
    // click updates it.
    if (inside && (*out_code = click_code()) != 0) {
        FrontendButton_UsePressedOverlayStyle();
        return LOOK_PRESSED;
    }
    enum Look look = hold_or_hover(inside, slot, sound);
    if (look == LOOK_PRESSED) FrontendButton_UsePressedOverlayStyle();
    return look;
}

static FrontendRect clipped(const FrontendRect *rect)
{
    // Only the hit test uses this clipped copy; the drawing keeps the caller's full rectangle.
    FrontendRect r = *rect;
    FrontendDraw_RectClipToBounds(&r);
    return r;
}

// The whole rectangle reacts here, without clipping, and hovering shows the normal picture. Left
// and right clicks are folded into one result, so the caller cannot tell them apart.
int FrontendButton_DrawSimpleSpriteHitTest(const FrontendRect *rect, const char *normal, const char *pressed,
                                           const char *label, int32_t, int32_t, int32_t slot, const char *sound)
{
    int code;
    enum Look look = sprite_decision(rect, slot, sound, &code);
    FrontendButton_DrawSpriteAtOriginWithTooltip(rect, look == LOOK_PRESSED ? pressed : normal, label);
    return code ? 1 : 0;
}

int FrontendButton_DrawSpriteHitTest(const FrontendRect *rect, const char *normal, const char *pressed,
                                     const char *label, int32_t, int32_t, int32_t slot, const char *sound)
{
    FrontendRect hit = clipped(rect);
    int code;
    enum Look look = sprite_decision(&hit, slot, sound, &code);
    // The unclipped rectangle goes to the draw, because its corner places the picture.
    FrontendButton_DrawSpriteAndTooltip(rect, look == LOOK_PRESSED ? pressed : normal, label);
    return code;
}

int FrontendButton_DrawSpriteWithHoverText(const FrontendRect *rect, const char *normal, const char *pressed,
                                           const char *label, uint32_t normal_tint, uint32_t pressed_tint, int32_t slot,
                                           const char *sound)
{
    FrontendRect hit = clipped(rect);
    int code;
    enum Look look = sprite_decision(&hit, slot, sound, &code);
    // Both draws get a null label, which leaves the cursor label to the rule after them.
    if (look == LOOK_PRESSED)
        FrontendButton_DrawCenteredTintedSpriteWithTooltip(rect, pressed, nullptr, pressed_tint);
    else
        FrontendButton_DrawCenteredTintedSpriteWithTooltip(rect, normal, nullptr,
                                                           look == LOOK_HOVERED ? g_colorYellow : normal_tint);
    // No label outside and none in the frame of the click.
    if (label && !code && look != LOOK_NORMAL) FrontendCursor_SetLabel(label);
    return code;
}

// ---- Text buttons -------------------------------------------------------------------------------

static uint32_t caption_colour(enum Look look, uint32_t colour)
{
    return look == LOOK_PRESSED ? g_colorRed : look == LOOK_HOVERED ? g_colorYellow : colour;
}

// Held, else hovered; then, while inside, a latched left click as 1, else a right click as 2.
static int text_decision(const FrontendRect *hit, int32_t slot, const char *sound, enum Look *out_look)
{
    int inside = hot_spot_in(hit);
    *out_look = hold_or_hover(inside, slot, sound);
    // The hold was judged first, so here a click does not change the look: a click frame with no
    // button held shows the hover colour and still returns 1 or 2.
    return inside ? click_code() : 0;
}

int FrontendButton_HandleTextButton(FrontendRect *rect, const char *text, int32_t font, uint32_t colour, int32_t slot,
                                    const char *sound)
{
    // The move comes before the hit test, so the reacting area goes down with the caption. A
    // caller that reuses its rectangle has to set it again each frame, or the button sinks by one
    // row per call.
    FrontendDraw_RectOffsetXY(rect, 0, 1);
    enum Look look;
    int code = text_decision(rect, slot, sound, &look);
    FrontendText_DrawCentered(font, text, rect, caption_colour(look, colour));
    return code;
}

int FrontendButton_DrawMenuButton(int32_t x, int32_t y, const char *text, int32_t font, uint32_t colour, int32_t slot,
                                  int32_t right_aligned, const char *sound)
{
    int32_t width = FrontendText_MeasureWidth(text, font);
    // Right aligned, x is the text's right edge: a text 80 wide at x = 600 starts at 520 and
    // reacts from 518 to 602. The font number also serves as the text height in the hit box.
    int32_t left = right_aligned ? x - width : x;
    FrontendRect hit;
    FrontendDraw_RectAssign(&hit, left - 2, y - 1, left + width + 2, y + font + 1);
    enum Look look;
    int code = text_decision(&hit, slot, sound, &look);
    FrontendText_Draw(font, text, left, y, caption_colour(look, colour));
    return code;
}

void FrontendButton_DrawTextButtonState(FrontendRect *rect, const char *text, int32_t font, uint32_t colour,
                                        int32_t state)
{
    FrontendDraw_RectOffsetXY(rect, 0, 1);
    uint32_t c = (uint32_t)state;
    // Only the low byte is tested for 0, while 1 and 2 must match in full: 0x100 gives the
    // caller's colour, but 0x101 is used as the pixel value itself.
    if ((state & 0xFF) == 0)
        c = colour;
    else if (state == 1)
        c = g_colorRed;
    else if (state == 2)
        c = g_colorYellow;
    FrontendText_DrawCentered(font, text, rect, c);
}

// ---- The sprite frame ---------------------------------------------------------------------------

static int32_t image_width(const char *name)
{
    FrontendRect r;
    FrontImage_GetResourceRect(name, &r);
    // Resource corners are inclusive, so 0 to 9 is 10 wide.
    return r.x1 - r.x0 + 1;
}

static int32_t image_height(const char *name)
{
    FrontendRect r;
    FrontImage_GetResourceRect(name, &r);
    return r.y1 - r.y0 + 1;
}

static int32_t tile_count(int64_t span, int32_t step)
{
    // The span is last minus first, hence the + 1. The division rounds down and a remainder gets
    // no tile: a span of 104 at step 10 gives 105 / 10 = 10 tiles.
    int64_t n = (span + 1) / step;
    return (int32_t)(n > FRAME_TILE_LIMIT ? FRAME_TILE_LIMIT : n);
}

int FrontendFrame_DrawSpriteBorder(const FrontendRect *rect)
{
    // Widened before subtracting, so that corners far apart cannot overflow.
    int64_t w = (int64_t)rect->x1 - rect->x0, h = (int64_t)rect->y1 - rect->y0;
    int32_t tlc_w = image_width("frametlc"), tlc_h = image_height("frametlc");
    int32_t right_w = image_width("frameright"), brc_h = image_height("framebrc");
    int32_t bottom_h = image_height("framebottom");
    // The top left corner overlaps the rectangle by 2 pixels each way: 16 pixels wide with x0 =
    // 100, it starts at 86 and ends at 101.
    int32_t yt = rect->y0 - tlc_h + 2, left = rect->x0 - tlc_w + 2;
    // The thresholds here and for the sides are the spans that hold one whole tile, 10 pixels
    // across and 15 down; a smaller rectangle gets no tiles on that edge.
    int32_t across = w >= 9 ? tile_count(w, FRAME_STEP_ACROSS) : 0;
    for (int32_t k = 0; k < across; k++) FrontImage_DrawSprite("frametop", rect->x0 + FRAME_STEP_ACROSS * k, yt);
    // Drawn after the top tiles so that the corners cover their ends; the bottom corners likewise
    // come last.
    FrontImage_DrawSprite("frametlc", left, yt);
    FrontImage_DrawSprite("frametrc", rect->x1 - 1, yt);
    int32_t down = h > 13 ? tile_count(h, FRAME_STEP_DOWN) : 0;
    for (int32_t k = 0; k < down; k++) {
        FrontImage_DrawSprite("frameleft", left, rect->y0 + FRAME_STEP_DOWN * k);
        // Lines up the outer side of the right edge with that of a corner as wide as the top left
        // one; the bottom edge does the same with the height of the bottom right corner.
        FrontImage_DrawSprite("frameright", rect->x1 - 1 + tlc_w - right_w, rect->y0 + FRAME_STEP_DOWN * k);
    }
    for (int32_t k = 0; k < across; k++)
        FrontImage_DrawSprite("framebottom", rect->x0 + FRAME_STEP_ACROSS * k, rect->y1 - 1 + brc_h - bottom_h);
    FrontImage_DrawSprite("frameblc", left, rect->y1 - 1);
    FrontImage_DrawSprite("framebrc", rect->x1 - 1, rect->y1 - 1);
    return 1;
}
