/*
 * Draws a vertical scroll bar and turns mouse and keyboard input into a new first visible line,
 * keeping no scroll position of its own. FrontendScrollbar_Draw registers the id, fills a Bar and
 * hands it to drag while this bar owns the input gate, or to run otherwise. run starts a drag by
 * taking the gate, so drag takes over on the next call. The focus order and the repeat counters
 * are globals shared by all bars.
 */
#include "frontend/frontend_scrollbar.h"

#include <string.h>

#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"

enum {
    VK_PAGE_UP = 33,
    VK_PAGE_DOWN = 34,
    VK_UP = 38,
    VK_DOWN = 40,
    NARROW_WIDTH = 17,
    THUMB_HEIGHT = 20,
    // Track slices beyond this many rows past the screen are never seen.
    TRACK_SLICE_LIMIT = 4096,
};

int32_t g_scrollableControlIds[FRONTEND_SCROLLABLE_CONTROLS];
int32_t g_scrollableControlCount;
int32_t g_scrollableControlIdsSaved[FRONTEND_SCROLLABLE_CONTROLS];
int32_t g_scrollableControlCountSaved;
int32_t g_scrollbarRepeatCountdown;
int32_t g_scrollbarRepeatInterval;

// ---- The registry -------------------------------------------------------------------------------

static int32_t registered_count(void)
{
    // The count is a global that other files can write, so it is clamped before it serves as an
    // index or a size.
    int32_t n = g_scrollableControlCount;
    return n < 0 ? 0 : n > FRONTEND_SCROLLABLE_CONTROLS ? FRONTEND_SCROLLABLE_CONTROLS : n;
}

int Frontend_ResetScrollableControls(void)
{
    g_scrollableControlCount = 0;
    FrontendMouse_ClearInputGate();
    return 1;
}

int Frontend_RegisterScrollableControl(int32_t id)
{
    int32_t n = registered_count();
    // An id already present keeps its place, so a bar that registers on every draw does not
    // disturb the focus order.
    for (int32_t i = 0; i < n; i++)
        if (g_scrollableControlIds[i] == id) return 1;
    if (n >= FRONTEND_SCROLLABLE_CONTROLS) return 0;
    g_scrollableControlIds[n] = id;
    g_scrollableControlCount = n + 1;
    return 1;
}

int Frontend_CycleScrollableFocus(void)
{
    int32_t n = registered_count();
    if (n == 0) return 0;
    int32_t first = g_scrollableControlIds[0];
    // With 5, 7, 9 registered the order becomes 7, 9, 5. With a single id zero bytes move and
    // nothing changes.
    memmove(g_scrollableControlIds, g_scrollableControlIds + 1, (size_t)(n - 1) * sizeof g_scrollableControlIds[0]);
    g_scrollableControlIds[n - 1] = first;
    return 1;
}

int FrontendScrollbar_SaveState(void)
{
    // The whole array is copied, whatever the count. A second save replaces the first, so saves do
    // not nest.
    memcpy(g_scrollableControlIdsSaved, g_scrollableControlIds, sizeof g_scrollableControlIds);
    g_scrollableControlCountSaved = g_scrollableControlCount;
    return 1;
}

int FrontendScrollbar_RestoreState(void)
{
    // Opening the gate ends a drag still held when the registry is swapped back.
    FrontendMouse_ClearInputGate();
    memcpy(g_scrollableControlIds, g_scrollableControlIdsSaved, sizeof g_scrollableControlIds);
    g_scrollableControlCount = g_scrollableControlCountSaved;
    return 1;
}

static int has_focus(int32_t id) { return registered_count() > 0 && g_scrollableControlIds[0] == id; }

// ---- Drawing ------------------------------------------------------------------------------------

struct Bar {
    // w doubles as the height of the arrow button at either end.
    int32_t x0, y0, x1, y1, w, h;
    int32_t first, count, minimum, page, id;
    int focused;
    const char *up, *up_pressed, *down, *down_pressed;
};

static void draw_track(const Bar *b)
{
    // The track is what the two arrows leave. With y0 = 100, y1 = 360 and w = 20, t is 220, which
    // gives 108 slices two rows apart and e = 216.
    int64_t t = (int64_t)(b->y1 - b->w) - (b->y0 + b->w);
    int64_t e = 0;
    if (t - 4 > 0) {
        int64_t slices = (t - 4 + 1) / 2;
        if (slices > TRACK_SLICE_LIMIT) slices = TRACK_SLICE_LIMIT;
        for (int64_t k = 0; k < slices; k++)
            FrontImage_DrawSprite("scrollbar", b->x0, (int32_t)(b->y0 + b->w + 2 + 2 * k));
        // Taken from t, not from the capped slice count, so the bottom cap keeps its place on a
        // bar longer than the limit covers.
        e = 2 * ((t - 5) / 2) + 2;
    }
    FrontImage_DrawSprite("scrolltop", b->x0, b->y0 + b->w - 1);
    FrontImage_DrawSprite("scrollbottom", b->x0, (int32_t)(b->y0 + b->w + e + 2));
}

static int32_t clamp64(int64_t v, int64_t lo, int64_t hi) { return (int32_t)(v < lo ? lo : v > hi ? hi : v); }
static int32_t at_least(int64_t v, int32_t lo) { return clamp64(v, lo, INT32_MAX); }
static int32_t at_most(int64_t v, int32_t hi) { return clamp64(v, INT32_MIN, hi); }

static const char *thumb_sprite(const Bar *b) { return b->focused ? "slidethumb" : "slidethumboff"; }

static int32_t drag(const Bar *b, int32_t gate, int32_t mouse_y)
{
    g_scrollbarRepeatCountdown = g_scrollbarRepeatInterval = 0;
    // A click reported for this gate ends the drag, yet this last frame still returns the dragged
    // line.
    if (FrontendMouse_GetLeftClickFor(gate) || FrontendMouse_GetRightClickFor(gate)) {
        FrontendMouse_ClearInputGate();
        FrontendMouse_ClearClicks();
    }
    draw_track(b);
    FrontImage_DrawSprite(b->up, b->x0, b->y0);
    FrontImage_DrawSprite(b->down, b->x0, b->y1 - b->w);
    // Rows below the up arrow are scaled to lines. With y0 = 100, w = 20, h = 260, count = 50,
    // minimum = 0 and the mouse at 220, this is 100 * 50 / 200 = 25. The caller lets only bars
    // taller than 60 in here, so the divisor is positive.
    int64_t line = ((int64_t)mouse_y - b->w - b->y0) * ((int64_t)b->count - b->minimum) /
                   (b->h - FRONTEND_SCROLLBAR_MIN_DRAG_HEIGHT);
    // The mouse holds the thumb 10 rows below its top, and the limits keep that top between y0 +
    // 20 and y1 - 41.
    int64_t top = mouse_y <= (int64_t)b->y0 + 29 ? (int64_t)b->y0 + 30 : mouse_y;
    if (top > (int64_t)b->y1 - 31) top = (int64_t)b->y1 - 31;
    FrontImage_DrawSprite(thumb_sprite(b), b->x0, clamp64(top - 10, INT32_MIN, INT32_MAX));
    return at_least(at_most(line, b->count - 1), b->minimum);
}

// 12 from rest, then a quarter of the last interval, never below 1.
static int32_t next_interval(int32_t interval)
{
    if (interval == 0) return 12;
    return interval >> 2 ? interval >> 2 : 1;
}

// Steps at once from rest, then each time the countdown has run out.
static int repeat_due(void)
{
    if (g_scrollbarRepeatCountdown != 0) {
        g_scrollbarRepeatCountdown--;
        return 0;
    }
    // When an arrow is held from rest, calls 1, 14, 18, 20 and 22 step: a countdown of 12 uses up
    // twelve calls before the next step.
    g_scrollbarRepeatInterval = g_scrollbarRepeatCountdown = next_interval(g_scrollbarRepeatInterval);
    return 1;
}

static int32_t run(const Bar *b, int32_t mx, int32_t my)
{
    int clicked = FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick();
    int held = FrontendMouse_GetLeftDown() || FrontendMouse_GetRightDown();
    if (clicked) g_scrollbarRepeatCountdown = g_scrollbarRepeatInterval = 0;
    // Zero or less leaves the thumb at the top and skips the division.
    int64_t span = (int64_t)b->count - b->minimum - 1;
    int64_t thumb_y = (int64_t)b->y0 + THUMB_HEIGHT;
    // With y0 = 100, h = 260, minimum = 0, count = 51 and first = 25, the thumb sits at 120 + 25 *
    // 200 / 50 = 220.
    if (span > 0) thumb_y += (int64_t)b->first * (b->h - FRONTEND_SCROLLBAR_MIN_DRAG_HEIGHT) / span;
    FrontendRect thumb = {b->x0, clamp64(thumb_y, INT32_MIN, INT32_MAX - THUMB_HEIGHT), b->x1, 0};
    thumb.y1 = thumb.y0 + THUMB_HEIGHT;
    draw_track(b);
    // The inputs below work from first, not from result, so several in one frame do not add up:
    // the last that applies replaces the others.
    int32_t result = b->first;
    int64_t first = b->first;
    int32_t last = at_least((int64_t)b->count - 1, INT32_MIN);

    FrontendRect track = {b->x0, b->y0 + b->w, b->x1, b->y1 - b->w};
    if (clicked && FrontendDraw_PointInRect(&track, mx, my)) {
        if (my < thumb.y0) result = at_least(first - b->page, b->minimum);
        if (my > thumb.y1) result = at_most(first + b->page, last);
    }
    if (b->focused && Keyboard_IsKeyDown(VK_PAGE_UP))
        result = at_least(first - b->page, b->minimum);
    else if (b->focused && Keyboard_IsKeyDown(VK_PAGE_DOWN))
        result = at_most(first + b->page, last);

    FrontendRect up = {b->x0, b->y0, b->x1, b->y0 + b->w};
    if (held && FrontendDraw_PointInRect(&up, mx, my)) {
        FrontImage_DrawSprite(b->up_pressed, b->x0, b->y0);
        // repeat_due comes before the limit test, so the countdown keeps its pace even at the
        // minimum.
        if (repeat_due() && first > b->minimum) result = (int32_t)(first - 1);
    } else {
        FrontImage_DrawSprite(b->up, b->x0, b->y0);
    }
    if (b->focused && Keyboard_IsKeyDown(VK_UP) && first > b->minimum) result = (int32_t)(first - 1);

    FrontendRect down = {b->x0, b->y1 - b->w, b->x1, b->y1};
    if (held && FrontendDraw_PointInRect(&down, mx, my)) {
        FrontImage_DrawSprite(b->down_pressed, b->x0, b->y1 - b->w);
        if (repeat_due() && first < last) result = (int32_t)(first + 1);
    } else {
        FrontImage_DrawSprite(b->down, b->x0, b->y1 - b->w);
    }
    if (b->focused && Keyboard_IsKeyDown(VK_DOWN) && first < last) result = (int32_t)(first + 1);
    FrontImage_DrawSprite(thumb_sprite(b), thumb.x0, thumb.y0);

    // The thumb's arithmetic divides by the height above 60: a shorter bar never drags.
    if (b->h > FRONTEND_SCROLLBAR_MIN_DRAG_HEIGHT && FrontendMouse_IsGateOpen() && held &&
        FrontendDraw_PointInRect(&thumb, mx, my))
        FrontendMouse_SetInputGate(b->id + FRONTEND_SCROLLBAR_GATE_OFFSET);
    return result;
}

int32_t FrontendScrollbar_Draw(const FrontendRect *rect, int32_t first, int32_t count, int32_t minimum, int32_t page,
                               uint32_t, int32_t id)
{
    // Done before the shape test, so a bar too wide to be drawn still takes a place in the focus
    // order. If the registry is full, the bar works by mouse only.
    Frontend_RegisterScrollableControl(id);
    Bar b = {};
    b.x0 = rect->x0, b.y0 = rect->y0, b.x1 = rect->x1, b.y1 = rect->y1;
    b.w = b.x1 - b.x0, b.h = b.y1 - b.y0;
    if (b.w >= b.h) return first;
    // The first bar to see the Tab removes it from the queue, so one press moves the focus once
    // and not once per bar.
    if (Keyboard_PeekChar() == GAME_KEY_TAB) {
        Keyboard_DequeueChar();
        Frontend_CycleScrollableFocus();
    }
    b.first = first, b.count = count, b.minimum = minimum, b.page = page, b.id = id;
    b.focused = has_focus(id);
    int narrow = b.w <= NARROW_WIDTH;
    b.up = narrow ? "sslideuu" : "slideuu";
    b.up_pressed = narrow ? "sslideud" : "slideud";
    b.down = narrow ? "sslidedu" : "slidedu";
    b.down_pressed = narrow ? "sslidedd" : "slidedd";
    int32_t mx, my;
    FrontendCursor_GetPos(&mx, &my);
    int32_t gate = id + FRONTEND_SCROLLBAR_GATE_OFFSET;
    int dragging = gate != 0 && FrontendMouse_IsGateOwner(gate);
    // A bar too short to drag lets go of a gate it holds.
    if (dragging && b.h <= FRONTEND_SCROLLBAR_MIN_DRAG_HEIGHT) {
        FrontendMouse_ClearInputGate();
        dragging = 0;
    }
    int32_t result = dragging ? drag(&b, gate, my) : run(&b, mx, my);
    // An empty range has only its minimum.
    return (int64_t)count - 1 < minimum ? minimum : result;
}
