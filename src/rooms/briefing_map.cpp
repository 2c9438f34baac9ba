/*
 * Draws and animates the briefing map: a caption, a grid with craft icons, highlights and labels,
 * a wipe between regions, and a box that opens from a selected icon into a model preview with a
 * data panel. BriefingMap_UpdatePlaybackAnimation eases the view and advances the script, while
 * BriefingMap_DrawViewportAndSelection draws a frame and also steps the wipe and the selection, so
 * extra draws speed those up. All of it works on shared g_briefing globals. Pausing playback
 * freezes the frame counters but the picture is still drawn. Drawing changes the global screen
 * clip, which the entry point saves and restores.
 */
#include "rooms/briefing_map.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "flight/fe_disk_io.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/random.h"
#include "host/snapshot/snapshot.h"
#include "options/game_config.h"
#include "rooms/briefing_script.h"
#include "rooms/frontend_mission.h"
#include "rooms/mission_briefing.h"
#include "rooms/model_preview.h"
#include "rooms/room_strings.h"

// The front-end strings this room reads by number.
enum { BRIEFING_MAP_STRINGS(ROOM_STRING_NAME) };

uint32_t g_briefingMapMinorGridColor;
uint32_t g_briefingMapMajorGridColor;
// Cleared when a selection opens and set once the sweep's vertical edge passes the right side of
// the box; from then on the finished preview is drawn.
int32_t g_briefingSelectionRevealComplete;
// Column and row count sweep steps of 16 and 11 pixels, not pixels.
int32_t g_briefingSelectionRevealColumn;
int32_t g_briefingSelectionRevealRow;
// pose_model subtracts 600 at the last phase, so the 600 set by prepare_selection puts the model
// at world y 0.
int32_t g_briefingSelectionPreviewBaseY;
float g_briefingPreviewPitch = 110.0f, g_briefingPreviewTurnAngle = 225.0f, g_briefingPreviewRoll,
      g_briefingPreviewExtraAngle;
int32_t g_briefingPreviewLight[3] = {1, 1, 1};
CraftTechStats g_briefingSelectedCraftStats;
// Only its parity matters: the station animation moves on at every second count.
int32_t g_briefingBattleStationAnimCounter;
// The shaded image for the sweep when 3D hardware is off. Pixels equal to BRIEFING_EMPTY_PIXEL are
// skipped when it is copied.
uint16_t *g_briefingPreviewImageBuffer;
// The wireframe shown in the part of the box the sweep has not reached yet, with the same empty
// marker.
uint16_t *g_briefingSelectionImageBuffer;
// Counts frames within the current wipe state and restarts at 0 when a new state needs it.
int32_t g_briefingMapRegionTransitionFrame;

enum {
    // Map units between two grid lines. A map scale is the number of pixels those 256 units cover,
    // so at scale 32 a distance of 512 units is 64 pixels.
    GRID_LINE_UNITS = 256,
    MINOR_GRID_SCALE = 16,
    FULL_MINOR_GRID_SCALE = 32,
    RAMP_ENTRIES = FRONTEND_TEXT_SHADE_RAMP_ENTRIES,
    WIPE_ROWS_PER_FRAME = 12,
    REGION_NAME_FRAMES = 48,
    REVEAL_COLUMN_STEP = 16,
    REVEAL_ROW_STEP = 11,
    PANEL_COLUMN = 200,
    // Far beyond the three steps each panel line takes to fade in, so the whole panel is at its
    // final colours.
    PANEL_FULL_STEP = 500,
    STATION_ANIM_X = 188,
    STATION_ANIM_Y = 88,
};

static const char STATION_ANIM[] = "thbrief";

static uint32_t shade(int32_t index)
{
    // Callers add steps to a ramp base without checking the sum, and a label's ramp number comes
    // from outside, so the index is clamped to the table here.
    if (index < 0) index = 0;
    if (index >= RAMP_ENTRIES) index = RAMP_ENTRIES - 1;
    return g_textShadeRamps[index];
}

static int tour_flag(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) != 0; }
static int mission_kind(void) { return g_frontendMission ? g_frontendMission[FM_HEADER + FM_HEADER_KIND] : 0; }

static void play_sound(const char *name)
{
    if (!g_gameConfig.sfx_datapad) return;
    FrontendSound_PlayUISound(name, 1, 0, 255, 12 * g_gameConfig.sfx_datapad_volume, 63);
}

static int32_t ramp_base_of_iff(int32_t iff)
{
    // A base is the first of eight shades and callers add 0 to 7: IFF 3 uses 16 to 23. IFF 1 and 4
    // share a ramp, and an unknown IFF takes the first.
    static const int32_t bases[6] = {0, 8, 24, 16, 8, 32};
    return iff >= 0 && iff < 6 ? bases[iff] : 0;
}

// The sheets have rows for IFF 0 to 5 only; anything else takes row 0.
static int32_t sprite_row_of_iff(int32_t iff)
{
    static const int32_t rows[6] = {0, 1, 2, 3, 1, 4};
    return iff >= 0 && iff < 6 ? rows[iff] : 0;
}

static const ShipListEntry *ship_entry(int32_t craft_type)
{
    // Two lookups are checked: the type against the index table's size, then the index found there
    // against the number of ships loaded. Callers must handle null; the entry stays owned by the
    // list.
    if (!g_shipList || craft_type < 0 || craft_type >= SHIP_LIST_CAPACITY) return nullptr;
    const int32_t index = g_shipTypeToShipListIndex[craft_type];
    return index >= 0 && index < g_shipCount ? &g_shipList[index] : nullptr;
}

// The craft's icon in the sheets: four i32 from byte 280 of its catalogue entry, inclusive.
static int icon_rect(int32_t craft_type, FrontendRect *out)
{
    const ShipListEntry *e = ship_entry(craft_type);
    if (!e) return 0;
    memcpy(out, (const uint8_t *)e + 280, sizeof *out);
    // A negative or inverted rectangle counts as no icon, so such a craft is left out of the map.
    return out->x0 >= 0 && out->y0 >= 0 && out->x1 >= out->x0 && out->y1 >= out->y0;
}

void BriefingMap_GetAreaRect(int32_t origin_x, int32_t origin_y, FrontendRect *out_area)
{
    const FrontendRect *s = &g_briefingMapSourceRect;
    FrontendDraw_RectAssign(out_area, origin_x + s->x0, origin_y + s->y0, origin_x + s->x1,
                            origin_y + s->y1 - BRIEFING_MAP_BOTTOM_STRIP);
}

void BriefingMap_GetCaptionRect(int32_t origin_x, int32_t origin_y, FrontendRect *out_caption)
{
    const FrontendRect *s = &g_briefingMapSourceRect;
    // The caption starts on the row after the area's last one. With y1 at 400 and a strip of 40,
    // the area ends at 360 and the caption covers 361 to 400.
    FrontendDraw_RectAssign(out_caption, origin_x + s->x0, origin_y + s->y1 - (BRIEFING_MAP_BOTTOM_STRIP - 1),
                            origin_x + s->x1, origin_y + s->y1);
}

static int32_t project_axis(int32_t lo, int32_t hi, int32_t v, int32_t centre, int32_t scale)
{
    // The area's middle plus the scaled distance from the view centre. In an area from 100 to 300
    // at scale 32 with centre 0, the value 512 lands on 200 + 64 = 264.
    return lo + ((hi - lo) >> 1) + (int32_t)((int64_t)(v - centre) * scale / GRID_LINE_UNITS);
}

void BriefingMap_ProjectPointToViewport(const FrontendRect *area, int16_t x, int16_t y, int16_t *out_x, int16_t *out_y)
{
    *out_x = (int16_t)project_axis(area->x0, area->x1, x, g_briefingMapCenter[0], g_briefingMapScale[0]);
    *out_y = (int16_t)project_axis(area->y0, area->y1, y, g_briefingMapCenter[1], g_briefingMapScale[1]);
}

int16_t BriefingMap_StepS16TowardTarget(int16_t value, int16_t target, int16_t step)
{
    // The work is done in 32 bits so that a gap across the whole 16-bit range cannot overflow, and
    // a negative step counts by its size. The value lands on the target rather than passing it: 10
    // towards 13 by 8 gives 13, towards 30 gives 18.
    const int32_t v = value, t = target, s = step < 0 ? -(int32_t)step : step;
    if (v < t) return (int16_t)(t - v <= s ? t : v + s);
    if (v > t) return (int16_t)(v - t <= s ? t : v - s);
    return value;
}

static int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
static int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }

// Counters grow for as long as an item shows; they stop at the top rather than turn negative.
static void count_up(int16_t *counter)
{
    if (*counter < INT16_MAX) (*counter)++;
}

void BriefingMap_AnimateViewState(void)
{
    const int32_t zoom_gap = max32(abs32(g_briefingMapScale[0] - g_briefingMapTargetScale[0]),
                                   abs32(g_briefingMapScale[1] - g_briefingMapTargetScale[1]));
    int16_t zoom_step = 8;
    if (zoom_gap <= 11) zoom_step = 2;
    // This test comes last so that it wins over the others. From 8 to 32 the scale goes 9, 10, 18,
    // 26, 28, 30, 32: slow while tiny, fast in the middle, slow near the target.
    if (g_briefingMapScale[0] <= 9) zoom_step = 1;
    for (int i = 0; i < 2; i++)
        g_briefingMapScale[i] =
            BriefingMap_StepS16TowardTarget(g_briefingMapScale[i], g_briefingMapTargetScale[i], zoom_step);
    const int32_t s = g_briefingMapScale[0];
    // Roughly the map units one pixel covers, rounded up so it is at least 1; scale 32 gives 9. It
    // uses the scale already stepped in this call.
    const int32_t unit = s > 0 ? GRID_LINE_UNITS / s + 1 : 1;
    const int32_t pan_gap = max32(abs32(g_briefingMapCenter[0] - g_briefingMapTargetCenter[0]),
                                  abs32(g_briefingMapCenter[1] - g_briefingMapTargetCenter[1]));
    // Panning speed is set in screen terms, so it looks alike at different zooms. At scale 32 a
    // gap of 200 is 22 pixels and moves 36 units; a gap of 100 is 11 pixels and moves 18.
    const int32_t pan_step = pan_gap / unit > 15 ? 4 * unit : 2 * unit;
    for (int i = 0; i < 2; i++)
        g_briefingMapCenter[i] =
            BriefingMap_StepS16TowardTarget(g_briefingMapCenter[i], g_briefingMapTargetCenter[i],
                                            (int16_t)(pan_step > INT16_MAX ? INT16_MAX : pan_step));
    for (int i = 0; i < BRIEFING_MARKERS; i++)
        if (g_briefingMapFgMarkers.active[i]) count_up(&g_briefingMapFgMarkers.reveal[i]);
    for (int i = 0; i < BRIEFING_LABELS; i++)
        if (g_briefingMapLabels.active[i]) count_up(&g_briefingMapLabels.reveal[i]);
}

void BriefingMap_UpdatePlaybackAnimation(void)
{
    // The script stands still during a region wipe, which advances it once itself when the new
    // region's icons are loaded.
    if (!g_briefingPlaybackActive || g_briefingMapRegionTransitionState != 0) return;
    BriefingMap_AnimateViewState();
    BriefingScript_AdvanceOrResetAtEnd();
}

// ---- Grid ----

static int32_t floor_mod4(int32_t k) { return ((k % 4) + 4) % 4; }

// The index and screen position of the first grid line at or before the area's edge `lo`.
static void first_line(int32_t lo, int32_t hi, int32_t centre, int32_t scale, int32_t *k, int32_t *pos)
{
    // The line at or after the centre: the centre in lines, rounded up.
    int32_t index = centre >= 0 ? (centre + GRID_LINE_UNITS - 1) / GRID_LINE_UNITS : -(-centre / GRID_LINE_UNITS);
    int32_t at = project_axis(lo, hi, index * GRID_LINE_UNITS, centre, scale);
    // Walks back one line at a time and ends only with a scale of at least 1, which
    // BriefingMap_DrawGrid checks beforehand.
    while (at > lo) {
        index--;
        at -= scale;
    }
    *k = index;
    *pos = at;
}

// One axis's lines whose index modulo 4 passes the filter: vertical ones for the x axis.
static void draw_lines(const FrontendRect *area, int vertical, int32_t centre, int32_t scale, int major,
                       int every_minor, uint32_t colour)
{
    const int32_t lo = vertical ? area->x0 : area->y0, hi = vertical ? area->x1 : area->y1;
    int32_t k, pos;
    first_line(lo, hi, centre, scale, &k, &pos);
    for (; pos < hi; pos += scale, k++) {
        const int32_t m = floor_mod4(k);
        // Lines with an index divisible by 4 are major and are left out of the minor pass. Below
        // the full-grid scale only the line midway between two majors, m == 2, is kept.
        const int show = major ? m == 0 : (m != 0 && (every_minor || m == 2));
        // The first line may lie before the edge; it is skipped but still counted, so that the
        // following indices stay right.
        if (!show || pos < lo) continue;
        if (vertical)
            FrontendDraw_VerticalLineClipped(area->y0, area->y1 - 1, pos, colour);
        else
            FrontendDraw_HorizontalLineClipped(area->x0, area->x1 - 1, pos, colour);
    }
}

void BriefingMap_DrawGrid(const FrontendRect *area)
{
    const int32_t sx = g_briefingMapScale[0], sy = g_briefingMapScale[1];
    // A scale below one pixel per line would never reach the edge.
    if (sx < 1 || sy < 1) return;
    const int32_t cx = g_briefingMapCenter[0], cy = g_briefingMapCenter[1];
    // The x scale alone decides the minor density for both axes: none below 16 pixels per line,
    // one between majors up to 31, and all three from 32. Majors are drawn last so they stay
    // unbroken at crossings.
    if (sx >= MINOR_GRID_SCALE) {
        const int every = sx >= FULL_MINOR_GRID_SCALE;
        draw_lines(area, 1, cx, sx, 0, every, g_briefingMapMinorGridColor);
        draw_lines(area, 0, cy, sy, 0, every, g_briefingMapMinorGridColor);
    }
    draw_lines(area, 1, cx, sx, 1, 0, g_briefingMapMajorGridColor);
    draw_lines(area, 0, cy, sy, 1, 0, g_briefingMapMajorGridColor);
}

// ---- Icons and highlights ----

struct IconPlace {
    FrontendRect source;  // in the sheet
    FrontendRect box;     // on screen, inclusive
    int32_t x, y;         // projected centre
    int32_t orientation;
    int32_t iff;
};

static int place_icon(const FrontendRect *area, int32_t icon_index, IconPlace *out)
{
    // Returns 0 for a bad index or a craft without a usable icon. The output may then be partly
    // filled and must not be used.
    if (icon_index < 0 || icon_index >= BRIEFING_ICONS) return 0;
    const BriefingMapIcon *icon = &g_briefingMapCurrentRegionIcons[icon_index];
    if (!icon_rect(icon->craftType, &out->source)) return 0;
    int16_t x, y;
    BriefingMap_ProjectPointToViewport(area, icon->x, icon->y, &x, &y);
    out->x = x;
    out->y = y;
    out->orientation = icon->orientation;
    out->iff = icon->iff;
    int32_t w = out->source.x1 - out->source.x0 + 1, h = out->source.y1 - out->source.y0 + 1;
    // An odd orientation is a quarter turn, so the box on screen swaps the icon's width and
    // height. The source rectangle stays as it is in the sheet.
    if (icon->orientation & 1) {
        const int32_t t = w;
        w = h;
        h = t;
    }
    // The edges are inclusive: a width of 15 covers x - 7 to x + 7, and a width of 16 covers x - 8
    // to x + 7.
    FrontendDraw_RectAssign(&out->box, x - w / 2, y - h / 2, x - w / 2 + w - 1, y - h / 2 + h - 1);
    return 1;
}

static void draw_ghost(const IconPlace *p, int32_t offset, uint32_t colour)
{
    // Four tinted copies of the icon, moved diagonally outwards by the offset; at offset 0 they
    // fall together on the icon itself.
    static const int32_t sx[4] = {-1, 1, -1, 1}, sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; i++)
        FrontImage_DrawSpriteRectTintedOriented("lgreyicon", &p->source, p->box.x0 + sx[i] * offset,
                                                p->box.y0 + sy[i] * offset, colour, p->orientation);
}

static void draw_box(const FrontendRect *box, int32_t grow, uint32_t fill, uint32_t outline)
{
    FrontendRect r = *box;
    // A negative grow shrinks the box, which the highlight uses while the box is still opening.
    FrontendDraw_RectInsetXY(&r, -grow, -grow);
    FrontendDraw_Rect(&r, 0, 0, fill, 1);
    FrontendDraw_RectOutline(&r, 0, 0, outline);
}

void BriefingMap_DrawCraftIconHighlight(const FrontendRect *area, const FrontendRect *, int32_t icon_index,
                                        int32_t phase)
{
    IconPlace p;
    if (phase < 0 || !place_icon(area, icon_index, &p)) return;
    const int32_t d = ramp_base_of_iff(p.iff);
    // The ghosts first gather: phase 0 shows one set at offset 16, phase 3 shows sets at 16, 14,
    // 12 and 10. The innermost is the brightest, at d + 7.
    if (phase <= 3) {
        for (int32_t i = 0; i <= phase; i++) draw_ghost(&p, 16 - 2 * i, shade(d + 7 - 2 * phase + 2 * i));
    } else if (phase <= 7) {
        // All four sets now close in together by 2 pixels a phase: offsets 14 to 8 at phase 4, and
        // 8 to 2 at phase 7.
        const int32_t g = 2 * (11 - phase);
        for (int32_t i = 0; i < 4; i++) draw_ghost(&p, g - 2 * i, shade(d + 1 + 2 * i));
    } else if (phase <= 11) {
        // The box grows from 3 pixels inside the icon's edges at phase 8 to the edges at phase 11,
        // while the ghost sets drop from four to one and sink into the icon.
        draw_box(&p.box, -(11 - phase), shade(d + 2), shade(d + phase - 6));
        for (int32_t i = 0; i < 12 - phase; i++) draw_ghost(&p, 2 * (11 - phase) - 2 * i, shade(d + 1 + 2 * i));
    } else {
        // From phase 12 the picture no longer changes, so a marker's counter may keep rising
        // without harm.
        draw_box(&p.box, 2, shade(d + 2), shade(d + 6));
    }
}

static void draw_icons(const FrontendRect *area)
{
    char sheet[16];
    for (int32_t i = 0; i < BRIEFING_ICONS; i++) {
        IconPlace p;
        // Craft type 0 marks an empty slot.
        if (g_briefingMapCurrentRegionIcons[i].craftType == 0 || !place_icon(area, i, &p)) continue;
        // The sheet carries the IFF's colours: IFF 5 uses lmapicon4, while IFF 1 and 4 share
        // lmapicon1.
        snprintf(sheet, sizeof sheet, "lmapicon%d", (int)sprite_row_of_iff(p.iff));
        FrontImage_DrawSpriteRectOriented(sheet, &p.source, p.box.x0, p.box.y0, p.orientation);
    }
}

// ---- Labels ----

enum { LABEL_FONT = 10, LABEL_BYTES = 256, LABEL_BLOCK = 7 };

static void draw_prefix(const char *text, int32_t length, int32_t x, int32_t y, uint32_t colour)
{
    char part[LABEL_BYTES];
    // The length must stay below LABEL_BYTES to leave room for the terminator; the caller caps it
    // when it measures the text.
    memcpy(part, text, (size_t)length);
    part[length] = 0;
    FrontendText_Draw(LABEL_FONT, part, x, y, colour);
}

void BriefingMap_DrawRevealedLabel(const char *text, int32_t x, int32_t y, int32_t revealed, int32_t colour_ramp)
{
    if (revealed < 0 || !text) return;
    const int32_t n = revealed, b = 8 * colour_ramp;
    const int32_t len = (int32_t)strnlen(text, LABEL_BYTES - 1);
    // Past the end the whole label is drawn in one shade, with a brighter flash when the count is
    // exactly len + 2. As the count goes up by 2 per frame, a label of 6 characters flashes at 8,
    // while one of 5 goes from 6 to 8 and misses 7.
    if (n > len + 1) {
        draw_prefix(text, len, x, y, shade(n == len + 2 ? b + 7 : b + 6));
        return;
    }
    const int32_t visible = n < len ? n : len;
    // Ever shorter prefixes are drawn over one another, each a shade brighter. With 5 of 10
    // characters out, the first letter ends at b + 4 and the fifth at b. The first three counts
    // start brighter, at b + 6, b + 4 and b + 2, because so few letters would otherwise be very
    // dark.
    const int32_t s0 = n < 4 ? b + 2 * (3 - n) : b;
    // The newest character is the darkest; each older one a shade brighter up to b + 6.
    for (int32_t count = visible, s = s0; count > 0 && s <= b + 6; count--, s++)
        draw_prefix(text, count, x, y, shade(s));
    // A small bright block stands where the next character will appear, until the text is
    // complete.
    if (n < len) {
        char part[LABEL_BYTES];
        memcpy(part, text, (size_t)visible);
        part[visible] = 0;
        const int32_t bx = x + FrontendText_MeasureWidth(part, LABEL_FONT) + 2;
        FrontendRect block;
        FrontendDraw_RectAssign(&block, bx, y, bx + LABEL_BLOCK - 1, y + LABEL_BLOCK - 1);
        FrontendDraw_Rect(&block, 0, 0, shade(b + 7), 1);
    }
}

void BriefingMap_DrawRevealedLabelIfActive(const char *text, int32_t x, int32_t y, int32_t reveal_counter,
                                           int32_t colour_ramp)
{
    // An active label's counter keeps rising while the view is animated, so the label disappears
    // by itself on reaching BRIEFING_LABEL_HIDDEN. The doubled counter reveals two characters a
    // frame.
    if (reveal_counter < 0 || reveal_counter >= BRIEFING_LABEL_HIDDEN) return;
    BriefingMap_DrawRevealedLabel(text, x, y, 2 * reveal_counter, colour_ramp);
}

void BriefingMap_DrawOverlays(const FrontendRect *area, const FrontendRect *clip)
{
    if (g_briefingMapPrimaryHighlightActive)
        BriefingMap_DrawCraftIconHighlight(area, clip, g_briefingMapPrimaryHighlightIconIndex,
                                           g_briefingMapPrimaryHighlightPhase);
    for (int i = 0; i < BRIEFING_MARKERS; i++)
        if (g_briefingMapFgMarkers.active[i])
            BriefingMap_DrawCraftIconHighlight(area, clip, g_briefingMapFgMarkers.iconIndex[i],
                                               g_briefingMapFgMarkers.reveal[i]);
    for (int i = 0; i < BRIEFING_LABELS; i++) {
        const int16_t title = g_briefingMapLabels.titleIndex[i];
        if (!g_briefingMapLabels.active[i] || title < 0 || title >= BRIEFING_STRING_COUNT) continue;
        char text[FM_BRIEFING_TITLE_BYTES + 1];
        // A title may fill its whole field without a terminator, so one is added in the copy.
        memcpy(text, g_briefingTitles[title], FM_BRIEFING_TITLE_BYTES);
        text[FM_BRIEFING_TITLE_BYTES] = 0;
        // Brackets mark the highlighted part: the renderer's colour switches.
        for (char *c = text; *c; c++) {
            if (*c == '[') *c = 2;
            if (*c == ']') *c = 1;
        }
        int16_t x, y;
        BriefingMap_ProjectPointToViewport(area, g_briefingMapLabels.x[i], g_briefingMapLabels.y[i], &x, &y);
        BriefingMap_DrawRevealedLabelIfActive(text, x, y, g_briefingMapLabels.reveal[i],
                                              g_briefingMapLabels.colourRamp[i]);
    }
    // Icons come last so that highlight boxes, ghosts and labels cannot cover them.
    draw_icons(area);
}

// ---- Characteristics panel ----

enum { PANEL_FONT = 10, PANEL_LINE = 12, PANEL_TEXT_BYTES = 512 };

// The cursor passed down the panel. line sets when a row fades in and y where it stands; they are
// kept apart because the description takes several text rows but counts as one line.
struct PanelPen {
    const FrontendRect *rect;
    int32_t step;
    int32_t line;  // index of the next line
    int32_t y;
};

// Each line starts three steps after the one above it, so a negative stage means its turn has not
// come. At step 0 the second line is at -3; at step 500 the tenth is at 473.
static int32_t panel_stage(const PanelPen *pen) { return pen->step - 3 * pen->line; }

static uint32_t stage_colour(int32_t stage)
{
    if (stage < 0) return shade(0);
    // Stages 0, 1 and 2 climb through shades 0, 2 and 4 before settling at 6.
    return stage <= 2 ? shade(2 * stage) : shade(6);
}

// "label value": once revealed the label in colour code 4 and the value in code 1.
static void panel_line(PanelPen *pen, const char *label, const char *value)
{
    char text[PANEL_TEXT_BYTES];
    const int32_t stage = panel_stage(pen);
    // The colour codes are put in only after the fade, because they would override the stage
    // colour passed to the text call.
    if (stage > 2)
        snprintf(text, sizeof text, "%c%s %c%s", 4, label, 1, value);
    else
        snprintf(text, sizeof text, "%s %s", label, value);
    FrontendText_Draw(PANEL_FONT, text, pen->rect->x0, pen->y, stage_colour(stage));
    pen->line++;
    pen->y += PANEL_LINE;
}

static void panel_figure(PanelPen *pen, int32_t label, int32_t value, int32_t unit)
{
    char text[64];
    // Unit 0 means a bare number, as for the warhead count.
    if (unit)
        snprintf(text, sizeof text, "%d %s", (int)value, FrontendString_Get(unit));
    else
        snprintf(text, sizeof text, "%d", (int)value);
    panel_line(pen, FrontendString_Get(label), text);
}

static void panel_weapons(PanelPen *pen, const CraftTechStats *st)
{
    char words[PANEL_TEXT_BYTES] = "";
    const int32_t w1 = st->primaryGuns, w2 = st->secondaryGuns;
    // Five slots are exactly enough for both counts, their two nouns and the word between them.
    const char *parts[5] = {};
    int n = 0;
    if (w1) {
        // The number words follow the base string, so the count itself is the offset. The string
        // at the base, offset 0, is the noun printed after the second count.
        parts[n++] = FrontendString_Get(STRING_NUMBER_WORDS + w1);
        parts[n++] = FrontendString_Get(STRING_GUNS);
    }
    if (w1 && w2) parts[n++] = FrontendString_Get(STRING_AND);
    if (w2) {
        parts[n++] = FrontendString_Get(STRING_NUMBER_WORDS + w2);
        parts[n++] = FrontendString_Get(STRING_NUMBER_WORDS);
    }
    for (int i = 0; i < n; i++) {
        if (i) strncat(words, " ", sizeof words - strlen(words) - 1);
        strncat(words, parts[i] ? parts[i] : "", sizeof words - strlen(words) - 1);
    }
    // With neither kind of weapon the words are empty, but the line is still printed and the rows
    // below keep their places.
    panel_line(pen, FrontendString_Get(STRING_WEAPONS), words);
}

static const char *class_text(int32_t craft_type)
{
    if (!g_techLibrarySpecTextTable || craft_type < 1 || craft_type > TECH_SPEC_TEXT_ENTRIES) return "";
    // The table starts at craft type 1. Its text is used only if a terminator lies within the
    // field, since printing would otherwise run past it.
    const TechSpecTextEntry *e = &g_techLibrarySpecTextTable[craft_type - 1];
    return memchr(e->classText, 0, sizeof e->classText) ? e->classText : "";
}

static void panel_description(PanelPen *pen, int32_t text_number)
{
    const int32_t stage = panel_stage(pen);
    FrontendText_Draw(PANEL_FONT, FrontendString_Get(STRING_FLIGHT_GROUP), pen->rect->x0, pen->y,
                      stage > 2 ? g_colorYellow : stage_colour(stage));
    char text[FM_BRIEFING_TEXT_BYTES + 1];
    // The number counts from 1; the caller has already checked it against the table's size.
    memcpy(text, g_briefingTexts[text_number - 1], FM_BRIEFING_TEXT_BYTES);
    text[FM_BRIEFING_TEXT_BYTES] = 0;
    FrontendRect column;
    const int32_t top = pen->y + PANEL_LINE;
    // Indented by 20 and 180 wide, the text ends exactly at the right edge of the 200-pixel panel
    // column.
    FrontendDraw_RectAssign(&column, pen->rect->x0 + 20, top, pen->rect->x0 + 20 + 179, pen->rect->y1);
    const int32_t last = FrontendText_DrawWrapped(PANEL_FONT, text, &column, stage_colour(stage), 2, 0, 0, -1);
    pen->line++;
    // last is taken as the index of the last row drawn, so 2 means three rows: 36 pixels plus a
    // gap of 24. Empty text adds only the gap.
    pen->y += PANEL_LINE * (text[0] ? last + 1 : 0) + 24;
}

int BriefingMap_DrawCraftCharacteristicsPanel(const FrontendRect *rect, int32_t reveal_step)
{
    const CraftTechStats *st = &g_briefingSelectedCraftStats;
    PanelPen pen = {rect, reveal_step, 0, rect->y0};
    const ShipListEntry *entry = ship_entry(st->craftType);
    FrontendText_Draw(PANEL_FONT, entry ? entry->name : "", rect->x0, pen.y, stage_colour(panel_stage(&pen)));
    pen.line++;
    pen.y += 24;
    // A battle station gets its name and nothing more.
    if (st->craftType == BRIEFING_BATTLE_STATION_TYPE) return 1;
    // Despite the name this is the number of the description text, with 0 for none.
    const int32_t described = g_briefingCraftStatsRevealEnabled;
    if (described > 0 && described <= BRIEFING_STRING_COUNT) panel_description(&pen, described);
    // Model class 0 gets flight and weapon figures, classes 8 and 9 go straight to shield and
    // hull, and the rest get size and class first.
    if (st->modelClass == 0) {
        panel_figure(&pen, STRING_SPEED, st->speed, STRING_SPEED_UNIT);
        panel_figure(&pen, STRING_ACCELERATION, st->acceleration, STRING_ACCELERATION_UNIT);
        panel_figure(&pen, STRING_TURN_RATE, st->turnRate, STRING_TURN_RATE_UNIT);
        panel_weapons(&pen, st);
        panel_figure(&pen, STRING_WARHEADS, st->warheads, 0);
    } else if (st->modelClass != 8 && st->modelClass != 9) {
        const int32_t metres = ModelPreview_GetDisplayedSizeMeters();
        char size[64];
        // 1600 metres is printed as 1.6 with the kilometre unit, and 999 as 999.0 with the metre
        // unit.
        if (metres >= 1000)
            snprintf(size, sizeof size, "%.1f %s", metres / 1000.0, FrontendString_Get(STRING_KILOMETRES));
        else
            snprintf(size, sizeof size, "%.1f %s", (double)metres, FrontendString_Get(STRING_METRES));
        panel_line(&pen, FrontendString_Get(STRING_SIZE), size);
        panel_line(&pen, FrontendString_Get(STRING_CLASS), class_text(st->craftType));
    }
    panel_figure(&pen, STRING_SHIELD, st->shield, STRING_SHIELD_UNIT);
    panel_figure(&pen, STRING_HULL, st->hull, STRING_HULL_UNIT);
    return 1;
}

// ---- Region wipe ----

static void projector_point(int32_t *x, int32_t *y)
{
    // The screen point where the light beams of the wipe and the sweep meet, chosen by the tour
    // flag and then by the mission kind.
    if (!tour_flag()) {
        *x = 358, *y = 443;
    } else if (mission_kind() == 7) {
        *x = 616, *y = 338;
    } else {
        *x = 320, *y = 450;
    }
}

// Both ends are included. An empty range gives lo without using up a random number.
static int32_t rand_in(int32_t lo, int32_t hi) { return hi > lo ? lo + CRand() % (hi - lo + 1) : lo; }

// `count` anti-aliased lines from random points of the segment to the projector.
static void projector_lines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t count)
{
    int32_t px, py;
    projector_point(&px, &py);
    for (int32_t i = 0; i < count; i++) {
        // On a horizontal or vertical segment the fixed coordinate is taken as it is and only the
        // other one is random.
        const int32_t x = x0 == x1 ? x0 : rand_in(x0, x1);
        const int32_t y = y0 == y1 ? y0 : rand_in(y0, y1);
        FrontendDraw_LineAntialiased(x, y, px, py, shade(24 + CRand() % 6));
    }
}

static void sweep_line(const FrontendRect *area, int32_t y)
{
    FrontendDraw_HorizontalLineClipped(area->x0 + 5, area->x1 - 5, y, shade(31));
    projector_lines(area->x0 + 5, y, area->x1 - 5, y, 7 + CRand() % 5);
}

static void set_clip(const FrontendRect *r) { FrontendDisplay_SetScreenClipRect640x480(r); }

// Intersects a with b into out; 0 when nothing is left.
static int intersect(const FrontendRect *a, const FrontendRect *b, FrontendRect *out)
{
    // All edges are inclusive, so a single shared row or column still counts as overlap. The
    // output is written even when the result is 0.
    FrontendDraw_RectAssign(out, max32(a->x0, b->x0), max32(a->y0, b->y0), a->x1 < b->x1 ? a->x1 : b->x1,
                            a->y1 < b->y1 ? a->y1 : b->y1);
    return out->x0 <= out->x1 && out->y0 <= out->y1;
}

static void draw_region_name(const FrontendRect *area, int32_t f)
{
    const int16_t region = g_briefingMapCurrentRegionIdx;
    if (!g_frontendMission || region < 0 || region >= BRIEFING_REGIONS) return;
    char name[FM_TEXT_BYTES + 1];
    memcpy(name, g_frontendMission + FM_HEADER + FM_HEADER_REGION_NAMES + 132 * region, FM_TEXT_BYTES);
    name[FM_TEXT_BYTES] = 0;
    // The name brightens from shade 16 to 23 over the first 24 frames, then fades from 23 back to
    // 16 by frame 47.
    FrontendText_DrawCentered(15, name, area, shade(f < 24 ? 16 + f / 3 : 31 - f / 3));
}

// One step of the wipe; *map_clip gets the part of the area the map may draw in, and the result
// is 0 when it may draw nowhere.
static int region_transition(const FrontendRect *area, const FrontendRect *view, FrontendRect *map_clip)
{
    int32_t &f = g_briefingMapRegionTransitionFrame;
    int16_t &state = g_briefingMapRegionTransitionState;
    *map_clip = *view;
    int advance = 0, draw = 1;
    if (state == 1) {
        // The fixed seed gives the same beams at each region change.
        CRand_Seed(1);
        state = 2;
        f = 0;
        play_sound("message4");
    } else if (state == 2) {
        // In state 2 the line climbs from the bottom by 12 rows a frame and the old map shows only
        // above it. With an area from 80 to 400 it takes 27 frames, f = 0 to 26, as y would be 76
        // at f = 27.
        const int32_t y = area->y1 - WIPE_ROWS_PER_FRAME * f;
        if (y > area->y0) {
            FrontendRect wide = *view;
            // The clip is widened to the screen's lower right corner so that the beams can leave
            // the map on their way to the projector point.
            wide.x1 = FRONTEND_SCREEN_WIDTH - 1;
            wide.y1 = FRONTEND_SCREEN_HEIGHT - 1;
            set_clip(&wide);
            sweep_line(area, y);
            map_clip->y1 = y - 1 < map_clip->y1 ? y - 1 : map_clip->y1;
            advance = 1;
        } else {
            draw = 0;
            state = 3;
            f = 0;
        }
    } else if (state == 3) {
        draw = 0;
        if (f < REGION_NAME_FRAMES) {
            set_clip(view);
            draw_region_name(area, f);
            advance = 1;
        } else {
            state = 4;
            f = 0;
            const int16_t region = g_briefingMapCurrentRegionIdx;
            // A region number out of range keeps the icons already in place.
            if (region >= 0 && region < BRIEFING_REGIONS)
                memcpy(g_briefingMapCurrentRegionIcons, g_briefingMapRegionIconSnapshots[region],
                       sizeof g_briefingMapCurrentRegionIcons);
            // Labels and markers belong to the old region and have to go before the script runs
            // again, as that call may switch on new ones.
            memset(g_briefingMapLabels.active, 0, sizeof g_briefingMapLabels.active);
            memset(g_briefingMapFgMarkers.active, 0, sizeof g_briefingMapFgMarkers.active);
            // Playback is held while the state is not 0, so the script is advanced here to set up
            // the new region before any of it is uncovered.
            BriefingScript_AdvanceOrResetAtEnd();
            play_sound("message4");
        }
    } else if (state == 4) {
        // In state 4 the line comes down from the top and the new map shows above it; once it
        // reaches the bottom, state 0 lets the script run on.
        const int32_t y = area->y0 + WIPE_ROWS_PER_FRAME * f;
        if (y < area->y1) {
            set_clip(view);
            sweep_line(area, y);
            map_clip->y1 = y < map_clip->y1 ? y : map_clip->y1;
            advance = 1;
        } else {
            state = 0;
        }
    }
    // While paused the counter stays put, so the line stays where it is and is redrawn there.
    if (advance && g_briefingPlaybackActive) f++;
    return draw && map_clip->y0 <= map_clip->y1;
}

// ---- Craft selection ----

static int32_t selected_craft_type(void)
{
    const int16_t i = g_briefingMapPrimaryHighlightIconIndex;
    // A bad index gives 0, the same value as an empty slot.
    return i >= 0 && i < BRIEFING_ICONS ? g_briefingMapCurrentRegionIcons[i].craftType : 0;
}
static int is_battle_station(void) { return selected_craft_type() == BRIEFING_BATTLE_STATION_TYPE; }
static int use_3d_hardware(void) { return g_gameConfig.use_3d_hardware[0] != 0; }

static void load_model(int32_t craft_type)
{
    const char *name = FeDiskIo_GetCraftModelName(craft_type);
    if (name) {
        // The exterior variant of a model, when the game data has one, shows the whole craft.
        char exterior[256];
        // Leaves 16 bytes of the buffer for the 12-character suffix and the terminator.
        const size_t len = strnlen(name, sizeof exterior - 16);
        // The last four characters, the extension, are replaced: abcd.opt becomes
        // abcdExterior.opt.
        snprintf(exterior, sizeof exterior, "%.*sExterior.opt", (int)(len >= 4 ? len - 4 : 0), name);
        // Opened only to learn whether it exists. After the close the pointer serves merely as a
        // yes or no.
        KelvoVfsFile *file = File_Open(0, exterior, "rb");
        if (file) File_Close(file);
        ModelPreview_LoadModel(file ? exterior : name, craft_type);
    }
    // The figures are rebuilt even when there is no model name, so the panel does not show those
    // of the craft selected before.
    memset(&g_briefingSelectedCraftStats, 0, sizeof g_briefingSelectedCraftStats);
    g_briefingSelectedCraftStats.craftType = craft_type;
    BuildCraftTechStats(&g_briefingSelectedCraftStats);
    ModelBounds_ComputeMaxMinExtentRatio(craft_type);
}

static void prepare_selection(void)
{
    g_briefingSelectionRevealComplete = 0;
    g_briefingPreviewTurnAngle = 225.0f;
    play_sound("message4");
    const int32_t type = selected_craft_type();
    if (type == BRIEFING_BATTLE_STATION_TYPE) {
        // The tour flag may pick another animation under the same name, so the old one is released
        // before the name is registered again.
        FrontImage_FreeResourceByName(STATION_ANIM);
        FrontImage_RegisterResource(tour_flag() ? "frontres\\thbrief\\thbrief.flc" : "frontres\\thbrief\\thbriefc.flc",
                                    STATION_ANIM, 1, 0);
        FrontImage_SetSpriteFrame(STATION_ANIM, 0);
        memset(&g_briefingSelectedCraftStats, 0, sizeof g_briefingSelectedCraftStats);
        g_briefingSelectedCraftStats.craftType = type;
        return;
    }
    load_model(type);
    g_briefingSelectionPreviewBaseY = 600;
    g_briefingPreviewLight[0] = g_briefingPreviewLight[1] = g_briefingPreviewLight[2] = 1;
    ModelPreview_SetWhiteDirectionalLight(1, 1, 1);
    ModelPreview_SetNodeSwitchIndex(type == 127 ? 1 : 0);
}

int BriefingMap_SelectionShowsModel(void)
{
    return g_briefingMapPrimaryHighlightActive && g_briefingMapPrimaryHighlightPhase >= BRIEFING_SELECTION_OPEN_PHASE &&
           !is_battle_station();
}

void BriefingMap_ReloadSelectedModel(void)
{
    // Model and figures are loaded anew while phase, turn angle and sweep stay as they are, so the
    // selection carries on where it was.
    if (BriefingMap_SelectionShowsModel()) load_model(selected_craft_type());
}

static void selection_box(const FrontendRect *area, int32_t p, FrontendRect *box)
{
    if (p >= BRIEFING_SELECTION_LAST_PHASE) {
        *box = *area;
        return;
    }
    IconPlace place;
    int32_t x = (area->x0 + area->x1) / 2, y = (area->y0 + area->y1) / 2;
    // The box opens from the icon, or from the middle of the area if the icon cannot be placed.
    if (place_icon(area, g_briefingMapPrimaryHighlightIconIndex, &place)) x = place.x, y = place.y;
    // The icon may lie outside the screen after panning, so the starting point is brought back
    // inside.
    x = x < 0 ? 0 : (x > FRONTEND_SCREEN_WIDTH - 1 ? FRONTEND_SCREEN_WIDTH - 1 : x);
    y = y < 0 ? 0 : (y > FRONTEND_SCREEN_HEIGHT - 1 ? FRONTEND_SCREEN_HEIGHT - 1 : y);
    const int32_t z = BRIEFING_SELECTION_LAST_PHASE - p;
    // z is the number of phases left. The edges cover the way from the icon to the area in fifths:
    // with the area's left at 100, the icon at 300 and z = 2, x0 is 100 + 200 x 2 / 5 = 180.
    box->x0 = area->x0 + max32(1, x - area->x0) * z / 5;
    // The far edge is held at least one pixel beyond the near one, so the box does not collapse or
    // turn inside out.
    box->x1 = max32(area->x1 - max32(1, area->x1 - x) * z / 5, box->x0 + 1);
    box->y0 = area->y0 + max32(1, y - area->y0) * z / 5;
    box->y1 = max32(area->y1 - max32(1, area->y1 - y) * z / 5, box->y0 + 1);
}

static void pose_model(int32_t p)
{
    const ShipListEntry *e = ship_entry(selected_craft_type());
    const float pitch = e && e->category >= 7 && e->category <= 10 ? 90.0f : g_briefingPreviewPitch;
    ModelPreview_SetObjectEulerDegrees(pitch, g_briefingPreviewTurnAngle, 0.0f);
    ModelPreview_SetObjectAngleDDegrees(0.0f);
    // The model waits at a distance while the box opens, 800 units nearer each phase: with a base
    // of 600 it is at 2200, then 1400, and at 0 in the last phase.
    const int32_t y = p >= BRIEFING_SELECTION_LAST_PHASE
                          ? g_briefingSelectionPreviewBaseY - 600
                          : (BRIEFING_SELECTION_LAST_PHASE - p) * 800 + g_briefingSelectionPreviewBaseY;
    ModelPreview_SetObjectWorldPosition(0, y, 0);
}

static void render_shaded(const FrontendRect *r, uint16_t *buffer)
{
    // With no buffer the pitch and height are passed as 0 and the image goes to the display
    // instead of into memory.
    ModelPreview_RenderViewport(r->x0, r->y0, r->x1 - r->x0 + 1, r->y1 - r->y0 + 1, (uint8_t *)buffer,
                                buffer ? BRIEFING_IMAGE_PITCH : 0, buffer ? BRIEFING_IMAGE_HEIGHT : 0);
}

static void render_wireframe(const FrontendRect *r, uint16_t *buffer)
{
    ModelPreview_RenderWireframeViewport(r->x0, r->y0, r->x1 - r->x0 + 1, r->y1 - r->y0 + 1, (int32_t)shade(25),
                                         (uint8_t *)buffer, buffer ? BRIEFING_IMAGE_PITCH : 0,
                                         buffer ? BRIEFING_IMAGE_HEIGHT : 0);
}

static void fill_empty(uint16_t *buffer, const FrontendRect *r)
{
    if (!buffer) return;
    // The rectangle is in screen coordinates and may reach beyond the image, so both loops are
    // limited to the buffer.
    for (int32_t y = max32(r->y0, 0); y <= r->y1 && y < BRIEFING_IMAGE_HEIGHT; y++)
        for (int32_t x = max32(r->x0, 0); x <= r->x1 && x < BRIEFING_IMAGE_WIDTH; x++)
            buffer[y * BRIEFING_IMAGE_WIDTH + x] = BRIEFING_EMPTY_PIXEL;
}

static void begin_reveal(const FrontendRect *box)
{
    g_briefingSelectionRevealRow = g_briefingSelectionRevealColumn = 0;
    if (is_battle_station()) return;
    // The images are taken in the final pose, as the sweep uncovers the model where it will stand
    // afterwards.
    pose_model(BRIEFING_SELECTION_LAST_PHASE);
    uint16_t *target = use_3d_hardware() ? nullptr : g_briefingPreviewImageBuffer;
    render_shaded(box, target);
    fill_empty(g_briefingPreviewImageBuffer, box);
    render_shaded(box, target);
    // Emptied before the wireframe is drawn, so that the pixels between its lines stay
    // transparent.
    fill_empty(g_briefingSelectionImageBuffer, box);
    QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_BRIEFING_VIEWPORT, box->x0, box->y0, box->x1, box->y1);
    render_wireframe(box, g_briefingSelectionImageBuffer);
}

// The draw target's pixel, or null outside the active clip or below 16 bits per pixel.
static uint16_t *target_pixel(const FrontendRect *clip, int32_t x, int32_t y)
{
    // Any depth other than 16 gives null as well, and the per-pixel effects then draw nothing.
    if (!g_drawSurfacePtr || g_displayBpp != 16) return nullptr;
    if (x < clip->x0 || x > clip->x1 || y < clip->y0 || y > clip->y1) return nullptr;
    return (uint16_t *)(g_drawSurfacePtr + (size_t)y * g_drawSurfacePitch) + x;
}

static int32_t in_buffer(int32_t x, int32_t y)
{
    return x >= 0 && x < BRIEFING_IMAGE_WIDTH && y >= 0 && y < BRIEFING_IMAGE_HEIGHT;
}

// The sweep's glitter just behind its two edges, and the wireframe still waiting beyond them.
static void reveal_pixels(const FrontendRect *box, int32_t sx, int32_t sy, int battle)
{
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    const uint16_t white = 0xFFFF, s30 = (uint16_t)shade(30), s28 = (uint16_t)shade(28), s26 = (uint16_t)shade(26);
    for (int32_t y = box->y0; y <= box->y1; y++) {
        for (int32_t x = box->x0; x <= box->x1; x++) {
            uint16_t *px = target_pixel(&clip, x, y);
            if (!px) continue;
            // Inside the uncovered part both leading edges are white, with sparse dots 2, 6 and 14
            // pixels behind them at odds of 1 in 2, 4 and 8. A pixel that fails one test may still
            // pass a later one. Random numbers are drawn only where a distance matches, so
            // reordering the tests changes the pattern.
            if (x <= sx && y <= sy) {
                const int32_t dx = sx - x, dy = sy - y;
                if (dx == 0 || dy == 0)
                    *px = white;
                else if ((dx == 2 || dy == 2) && CRand() % 2 == 0)
                    *px = s30;
                else if ((dx == 6 || dy == 6) && CRand() % 4 == 0)
                    *px = s28;
                else if ((dx == 14 || dy == 14) && CRand() % 8 == 0)
                    *px = s26;
            } else if (!battle && g_briefingSelectionImageBuffer && in_buffer(x, y)) {
                // Beyond the edges the stored wireframe shows; a battle station has none.
                const uint16_t v = g_briefingSelectionImageBuffer[y * BRIEFING_IMAGE_WIDTH + x];
                if (v != BRIEFING_EMPTY_PIXEL) *px = v;
            }
        }
    }
}

static void copy_preview(const FrontendRect *r)
{
    if (!g_briefingPreviewImageBuffer) return;
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    for (int32_t y = r->y0; y <= r->y1; y++)
        for (int32_t x = r->x0; x <= r->x1; x++) {
            uint16_t *px = target_pixel(&clip, x, y);
            if (!px || !in_buffer(x, y)) continue;
            const uint16_t v = g_briefingPreviewImageBuffer[y * BRIEFING_IMAGE_WIDTH + x];
            // Empty pixels leave what is already on the screen, so the background shows around the
            // model.
            if (v != BRIEFING_EMPTY_PIXEL) *px = v;
        }
}

static void panel_column(const FrontendRect *box, FrontendRect *out)
{
    FrontendDraw_RectAssign(out, box->x0, box->y0, box->x0 + PANEL_COLUMN - 1, box->y1);
}

static void reveal_frame(const FrontendRect *box, const FrontendRect *view)
{
    const int battle = is_battle_station();
    // Seeding with the column makes the glitter depend only on the step, so it stands still while
    // playback is paused.
    CRand_Seed((uint32_t)g_briefingSelectionRevealColumn);
    int32_t x = box->x0 + REVEAL_COLUMN_STEP * g_briefingSelectionRevealColumn;
    int32_t y = box->y0 + REVEAL_ROW_STEP * g_briefingSelectionRevealRow;
    // Each edge stops being drawn as soon as it reaches its side of the box; the two need not
    // finish together.
    const int vertical = x < box->x1, horizontal = y < box->y1;
    if (vertical)
        FrontendDraw_VerticalLineClipped(box->y0 + 5, box->y1 - 5, x, shade(31));
    else {
        x = box->x1;
        // Only the vertical edge ends the sweep. A box 320 wide ends at column 20, when the other
        // edge is 220 rows down, and any rows below that appear with the next frame's full
        // drawing.
        g_briefingSelectionRevealComplete = 1;
    }
    if (horizontal)
        FrontendDraw_HorizontalLineClipped(box->x0 + 5, box->x1 - 5, y, shade(31));
    else
        y = box->y1;
    FrontendRect revealed, shown;
    FrontendDraw_RectAssign(&revealed, box->x0, box->y0, x, y);
    // The station sprite, the copied preview and the bright panel are held to the part that is
    // both uncovered and visible.
    const int some = intersect(&revealed, view, &shown);
    if (battle) {
        if (some) {
            set_clip(&shown);
            FrontImage_DrawSprite(STATION_ANIM, STATION_ANIM_X, STATION_ANIM_Y);
            set_clip(view);
        }
    } else {
        if (use_3d_hardware())
            render_shaded(&revealed, nullptr);
        else
            copy_preview(&shown);
        QorSnapshot_EmitSurfaceEventAux(QOR_SURFACE_BRIEFING_SELECTION, box->x0, box->y0, box->x1, box->y1,
                                        (uint32_t)(x - box->x0 + 1), (uint32_t)(y - box->y0 + 1));
    }
    reveal_pixels(box, x, y, battle);
    FrontendRect column;
    panel_column(box, &column);
    // The panel is drawn twice: first all in the darkest shade, then in full colour clipped to the
    // uncovered part, so the sweep appears to light up the text.
    BriefingMap_DrawCraftCharacteristicsPanel(&column, 0);
    if (some) {
        set_clip(&shown);
        BriefingMap_DrawCraftCharacteristicsPanel(&column, PANEL_FULL_STEP);
        set_clip(view);
    }
    if (horizontal) projector_lines(box->x0 + 5, y, box->x1 - 5, y, 7 + CRand() % 5);
    if (vertical) projector_lines(x, box->y0 + 5, x, box->y1 - 5, 5 + CRand() % 3);
    if (g_briefingPlaybackActive) {
        g_briefingSelectionRevealColumn++;
        g_briefingSelectionRevealRow++;
    }
}

static void step_selection_phase(const FrontendRect *area)
{
    int16_t &p = g_briefingMapPrimaryHighlightPhase;
    if (!g_briefingPlaybackActive) return;
    if (g_briefingMapPrimaryHighlightActive) {
        if (p >= BRIEFING_SELECTION_LAST_PHASE) return;
        p++;
        // Runs on entering the phase, before the box is drawn in the same frame, so the new model
        // or animation is ready. It must also come before begin_reveal, which renders that model.
        if (p == BRIEFING_SELECTION_OPEN_PHASE) prepare_selection();
        // The whole area is passed because selection_box returns exactly that at the last phase.
        if (p == BRIEFING_SELECTION_LAST_PHASE) begin_reveal(area);
    } else if (p == BRIEFING_SELECTION_OPEN_PHASE) {
        // A closing box ends at the icon without playing the ghosts backwards.
        p = 0;
    } else if (p > 0) {
        p--;
    }
}

static void draw_selection(const FrontendRect *area, const FrontendRect *view)
{
    const int32_t p = g_briefingMapPrimaryHighlightPhase;
    if (p < BRIEFING_SELECTION_OPEN_PHASE) return;
    const int battle = is_battle_station();
    FrontendRect box;
    selection_box(area, p, &box);
    if (p < BRIEFING_SELECTION_LAST_PHASE) {
        FrontendDraw_Rect(&box, 0, 0, FrontendDisplay_PackRGB(0, 0, 0), 1);
        FrontendDraw_RectOutline(&box, 0, 0, g_briefingMapMajorGridColor);
    }
    // The sweep and wireframe below need the current pose; the turning model is posed again once
    // its angle has changed.
    pose_model(p);
    if (!g_briefingSelectionRevealComplete) {
        // A box that is still opening shows the wireframe straight on the display; the sweep
        // starts when it has its full size.
        if (p < BRIEFING_SELECTION_LAST_PHASE) {
            if (!battle) render_wireframe(&box, nullptr);
        } else {
            reveal_frame(&box, view);
        }
        return;
    }
    if (g_briefingPlaybackActive) {
        if (battle) {
            if (++g_briefingBattleStationAnimCounter % 2 == 0) FrontImage_AdvanceSpriteFrame(STATION_ANIM, 1);
        } else {
            g_briefingPreviewTurnAngle += 5.0f;
            // The angle goes up 5 degrees a frame from 225, reaching 360 after 27 frames and then
            // wrapping to 0, with 72 frames to a full turn.
            if (g_briefingPreviewTurnAngle >= 360.0f) g_briefingPreviewTurnAngle = 0.0f;
        }
    }
    pose_model(p);
    if (p >= BRIEFING_SELECTION_LAST_PHASE) {
        if (battle)
            FrontImage_DrawSprite(STATION_ANIM, STATION_ANIM_X, STATION_ANIM_Y);
        else
            render_shaded(&box, nullptr);
        FrontendRect column;
        panel_column(&box, &column);
        BriefingMap_DrawCraftCharacteristicsPanel(&column, PANEL_FULL_STEP);
    } else if (!battle) {
        FrontendRect square = box;
        // A box that is closing keeps the shaded model in a square at its right end: from 100 to
        // 400 across and 50 to 200 down, the square starts at 250.
        square.x0 = max32(box.x0, box.x1 - (box.y1 - box.y0));
        render_shaded(&square, nullptr);
    }
}

// ---- The whole map ----

static void draw_caption(const FrontendRect *caption, const FrontendRect *view)
{
    const int16_t index = g_briefingTextSlotBlockIdx[1];
    // Only text slot 1 is shown here, and an index out of range draws and plays nothing.
    if (!g_briefingTextSlotActive[1] || index < 0 || index >= BRIEFING_STRING_COUNT) return;
    FrontendRect shown;
    if (intersect(caption, view, &shown)) {
        char text[FM_BRIEFING_TEXT_BYTES + 1];
        memcpy(text, g_briefingTexts[index], FM_BRIEFING_TEXT_BYTES);
        text[FM_BRIEFING_TEXT_BYTES] = 0;
        set_clip(&shown);
        FrontendText_DrawFormattedWrappedText(caption, text, 0);
    }
    // The caption is redrawn each frame, but the page count and the voice react only when the text
    // changes. This happens even if the clip hides the caption.
    if (index != g_briefingLastNarratedTextBlockIdx) {
        g_briefingTextPageNumber++;
        g_briefingLastNarratedTextBlockIdx = index;
        MissionBriefing_PlayTextBlockVoice(index);
    }
}

int BriefingMap_DrawViewportAndSelection(const FrontendRect *origin, const FrontendRect *clip, int32_t)
{
    FrontendRect saved, area, caption, view, map_clip;
    FrontendDisplay_GetScreenClipRect(&saved);
    BriefingMap_GetAreaRect(origin->x0, origin->y0, &area);
    BriefingMap_GetCaptionRect(origin->x0, origin->y0, &caption);
    FrontendRect outer;
    // With nothing visible the function leaves before the wipe or selection is stepped, so both
    // wait until the map can be seen again. The clip has not been changed yet.
    if (!intersect(clip, &saved, &outer)) return 1;
    draw_caption(&caption, &outer);
    if (intersect(&area, &outer, &view)) {
        set_clip(&view);
        // The wipe goes first because it decides which part of the area the map may use in this
        // frame.
        const int map_shows = region_transition(&area, &view, &map_clip);
        const int selection_full =
            g_briefingMapPrimaryHighlightActive && g_briefingMapPrimaryHighlightPhase >= BRIEFING_SELECTION_LAST_PHASE;
        // A fully open selection fills the area, so the map under it is not drawn.
        if (map_shows && !selection_full) {
            set_clip(&map_clip);
            BriefingMap_DrawGrid(&area);
            BriefingMap_DrawOverlays(&area, &map_clip);
        }
        // Undoes the narrower clips set by the wipe and the map before the page number is drawn.
        set_clip(&outer);
        if (g_briefingMapPrimaryHighlightPhase <= 11) {
            char page[64];
            snprintf(page, sizeof page, "%s %d", FrontendString_Get(PAGE_STRING), (int)g_briefingTextPageNumber);
            FrontendText_Draw(10, page, area.x1 - 60, 80, g_colorLightBlue);
        }
        set_clip(&view);
        // Stepping just before drawing means the box shown matches the new phase, with its model
        // already loaded.
        step_selection_phase(&area);
        draw_selection(&area, &view);
    }
    set_clip(&saved);
    return 1;
}
