// The hangar's ready screen: one frame of the hangar with the cockpit's lower panes given over to
// the hangar, the command pane with the craft's name, loadout and carrier status (or the course's
// mode and best times), and the two menu columns in the MFD panes. Software panes are drawn into
// their images and copied with the transparent colour skipped; hardware text goes straight to the
// screen through a render offset.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "audio/sound.h"
#include "classic_render/render_scene_core.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "hangar/yard_scores.h"
#include "host/capture/snapshot_hud.h"
#include "host/flight_task.h"
#include "hud/hud.h"
#include "hud/mfd.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

enum {
    COLOUR_DISABLED = 45,
    COLOUR_TEXT = 54,
    COLOUR_VALUE = 58,
    COLOUR_CARRIER = 74,
    PANE_COMMAND = 10,
    PANE_LEFT_MFD = 13,
    PANE_RIGHT_MFD = 15,
    COLUMN_TOP_ROWS = 5,  // the columns' text starts this many rows into the pane
    LINE = 128,
};

static int software(void) { return !g_useHardware3D; }

// Colour 74 lies inside the range the text engine reads as colour codes, so the index is set as
// it stands rather than through a code.
static void set_colour(int32_t index)
{
    if (index < 64) {
        FlightText_SetColor(index);
        return;
    }
    g_flightTextColorIndex = (uint8_t)index;
    if (g_useHardware3D) g_flightTextColorHwArgb = FlightRender_ColorToArgb(g_flightTextPalette[index]);
}

// The ready screen's line height: the font's, or on the hardware path its scale, and one more.
static int32_t line_height(void) { return (software() ? g_flightFontLineHeight : g_flightFontScale) + 1; }

static void draw_at(int32_t x, int32_t y, int32_t colour, const char *text)
{
    set_colour(colour);
    FlightText_SetCursor(x, y);
    FlightText_DrawString(text);
}

static void draw_centred(int32_t y, int32_t colour, const char *text)
{
    set_colour(colour);
    FlightText_SetCursor(0, y);
    FlightText_DrawStringCentered(text);
}

// Copies a pane image onto the flight surface, the rows that fall below the screen left out.
static void blit_pane(const uint8_t *pixels, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const int32_t pitch = w * g_flight16bppBytesPerPixel;
    if (!pixels || x < 0 || y < 0 || w <= 0) return;
    if (x + w > g_screenWidth) w = g_screenWidth - x;
    if (y + h > g_screenHeight) h = g_screenHeight - y;
    if (w <= 0 || h <= 0) return;
    FlightSurface_Lock();
    Blit16ToFlightSurface(pixels, g_flightColorEscapeBypassChar, 0, 0, (uint16_t)x, (uint16_t)y, (uint16_t)w,
                          (uint16_t)h, (uint16_t)pitch);
    FlightSurface_Unlock();
}

// A pane's text target: its image on the software path, else the screen at an offset; text
// clipped to the pane on the transparent background.
// 0 when the software path has no image for the pane: nothing is drawn there then.
static int32_t begin_pane(uint8_t *pixels, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (software() && !pixels) return 0;
    if (software())
        Hud_SetPaneRenderTarget(pixels, w, h);
    else
        FlightText_SetRenderOffset(x, y);
    FlightText_SetFontTier(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetWordWrap(0);
    FlightText_SetClipRect(0, 0, w, h);
    if (software()) Hud_ClearPaneBuffer(pixels, w, h);
    return 1;
}

static void end_pane(const uint8_t *pixels, int32_t x, int32_t y, int32_t w, int32_t h)
{
    FlightText_SetShadowEnabled(0);
    if (!software()) {
        FlightText_SetRenderOffset(0, 0);
        return;
    }
    Hud_ResetPaneRenderTarget();
    blit_pane(pixels, x, y, w, h);
}

void Hangar_PlaceCommandPane(void)
{
    g_hudCmdPanelOriginX = (g_screenWidth - g_hudCmdPanelWidth) / 2;
    g_hudCmdPanelOriginY = g_screenHeight - g_hudCmdPanelHeight;
}

// --- the command pane ------------------------------------------------------------------------

void Hangar_FormatCountermeasureName(int32_t type, char *out, size_t size)
{
    snprintf(out, size, "%s", Hangar_ItemText(type >= 1 && type <= 3 ? 30 + type : 30));
}

void Hangar_FormatBeamSystemName(int32_t type, char *out, size_t size)
{
    snprintf(out, size, "%s", Hangar_MiscText(type >= 1 && type <= 4 ? 11 + type : 11));
}

// The warheads left in the system's launchers; the model's hardpoint range stops at the 16th.
static int32_t warheads_loaded(const CraftRecord *c, const ModelDef *def, int32_t system)
{
    if (!def) return 0;
    int32_t n = 0;
    const int32_t last = def->launcher_last[system] < CRAFT_WEAPONS ? def->launcher_last[system] : CRAFT_WEAPONS - 1;
    for (int32_t h = def->launcher_first[system]; h <= last; h++) n += c->weapon[h].ammunition;
    return n;
}

void Hangar_DrawReadyWarheadLine(const CraftRecord *craft, int32_t model_index, int32_t system, int32_t y, char *text,
                                 size_t size)
{
    if (!craft || !text || !size || system < 0 || system > 1 || !craft->warheadTypes[system]) return;
    const ModelDef *def = model_index >= 0 && model_index < MODEL_DEF_COUNT ? &g_modelDefs[model_index] : nullptr;
    snprintf(text, size, "%s: ", Hangar_WarheadName(craft->warheadTypes[system]));
    draw_at(15, y, COLOUR_TEXT, text);
    const int32_t count = warheads_loaded(craft, def, system);
    set_colour(COLOUR_VALUE);
    FlightText_DrawDecimalNumber((uint16_t)(count > 999 ? 999 : count), 3, 1);
}

static const char *group_name(const ObjectSlot *o, char *out, size_t size)
{
    const char *name = "";
    if (o->flightGroup < MISSION_MAX_FLIGHT_GROUPS) name = g_missionFlightGroups[o->flightGroup].name;
    // The record's name field need not be terminated.
    snprintf(out, size, "%.*s", (int)sizeof g_missionFlightGroups[0].name, name);
    return out;
}

// The carrier's status line; "" when there is nothing to say. The warnings speak once an entry.
static void carrier_line(char *line, size_t size)
{
    line[0] = 0;
    const ObjectSlot *o = Object_LiveSlot(g_hangarSourceObjIdx);
    CraftRecord *c = Object_LiveCraft(g_hangarSourceObjIdx);
    if (!o || !c) return;
    char name[32];
    group_name(o, name, sizeof name);
    if (c->state == 5) {
        snprintf(line, size, "%s %s", name, Hangar_MiscText(2));
    } else if (c->state == 6) {
        snprintf(line, size, "%s %s", name, Hangar_MiscText(4));
    } else if (c->state == 7) {
        snprintf(line, size, "%s %s", name, Hangar_MiscText(3));
    } else {
        // The jump plan shows its waypoint count, and once the jump manoeuvre runs, the flag's
        // wording around it.
        const AiController *ai = pai_GetEffectiveAIController(c);
        if (ai && pai_PlanIs(ai->planId, "hyperspacepln")) {
            if (ai->maneuverPhase)
                snprintf(line, size, "%s %s %d %s", name, Hangar_MiscText(6), (int)ai->waypointIndex,
                         Hangar_MiscText(7));
            else
                snprintf(line, size, "%s %d", name, (int)ai->waypointIndex);
        }
    }
    if ((int64_t)c->hullDamage * 2 >= (int64_t)c->hullStrength) {
        snprintf(line, size, "%s", Hangar_MiscText(8));
        if (!g_hangarHullDamageWarningPlayed) fsfx_PlaySound(2640, OBJECT_SLOT_NONE, g_localPlayer);
        g_hangarHullDamageWarningPlayed = 1;
    } else if (c->shieldBank[0] == 0 && c->shieldBank[1] == 0) {
        snprintf(line, size, "%s %s %s", name, Hangar_MiscText(9), Hangar_MiscText(10));
        if (!g_hangarEvacuateWarningPlayed) fsfx_PlaySound(2639, OBJECT_SLOT_NONE, g_localPlayer);
        g_hangarEvacuateWarningPlayed = 1;
    }
}

static void draw_command_pane_text(void)
{
    const int32_t h = line_height(), pw = g_hudCmdPanelWidth, ph = g_hudCmdPanelHeight;
    const ObjectSlot *o = Object_LiveSlot(Hangar_LocalPlayer()->craftSlot);
    const CraftRecord *c = Object_LiveCraft(Hangar_LocalPlayer()->craftSlot);
    char line[LINE];
    const ModelDef *def = o ? Hangar_ModelDefOfType(o->objectType) : nullptr;
    if (def) {
        snprintf(line, sizeof line, "%s%s", Hangar_MiscText(37), def->short_name ? def->short_name : "");
        draw_centred(16, COLOUR_VALUE, line);
    }
    if (c) {
        const int32_t model = o ? GetModelIndexFromType(o->objectType) : -1;
        Hangar_DrawReadyWarheadLine(c, model, 0, ph - h, line, sizeof line);
        Hangar_DrawReadyWarheadLine(c, model, 1, ph - 2 * h, line, sizeof line);
        char name[64];
        if (c->beamKind) {
            draw_at(pw / 2 - 16, ph - 2 * h, COLOUR_TEXT, Hangar_MiscText(0));
            Hangar_FormatBeamSystemName(c->beamKind, name, sizeof name);
            set_colour(COLOUR_VALUE);
            FlightText_DrawString(name);
        }
        if (c->countermeasureType) {
            draw_at(pw / 2 - 16, ph - h, COLOUR_TEXT, Hangar_MiscText(1));
            Hangar_FormatCountermeasureName(c->countermeasureType, name, sizeof name);
            set_colour(COLOUR_VALUE);
            FlightText_DrawString(name);
        }
    }
    carrier_line(line, sizeof line);
    if (line[0]) draw_centred(0, COLOUR_CARRIER, line);
}

// --- the course panel --------------------------------------------------------------------------

static void draw_score_entry(int32_t place, int32_t seconds, const char *name, int32_t x, int32_t y)
{
    set_colour(place == g_yardFinishPlacementResultCode ? COLOUR_VALUE : COLOUR_TEXT);
    char text[24];
    // One digit for places 1-9; the tenth keeps both of its digits.
    snprintf(text, sizeof text, "%d", (int)place);
    FlightText_SetCursor(x, y);
    FlightText_DrawString(text);
    const int32_t t = seconds < 0 ? 0 : seconds;
    snprintf(text, sizeof text, "%2d:%02d", (int)(t / 60 % 100), (int)(t % 60));
    FlightText_SetCursor(x + (g_flightResolutionMode > 1 ? 20 : 10), y);
    FlightText_DrawString(text);
    snprintf(text, sizeof text, "%.*s", YARD_SCORE_NAME_BYTES - 1, name);
    FlightText_SetCursor(x + (g_flightResolutionMode >= 2 ? 70 : 40), y);
    FlightText_DrawString(text);
}

static void draw_course_panel_text(void)
{
    const int32_t h = g_flightFontLineHeight + (software() ? 2 : 1);
    const int32_t mode = g_yardChallengeMode;
    draw_centred(18, COLOUR_VALUE, Hangar_ItemText(mode >= 0 && mode <= 7 ? 40 + mode : 48));
    const ObjectSlot *o = Object_LiveSlot(Hangar_LocalPlayer()->craftSlot);
    const ModelDef *def = o ? Hangar_ModelDefOfType(o->objectType) : nullptr;
    char line[LINE];
    snprintf(line, sizeof line, "%s", def && def->short_name ? def->short_name : "");
    draw_centred(18 + h, COLOUR_VALUE, line);
    draw_centred(18 + 3 * h, COLOUR_TEXT, Hangar_TitleText(10));
    const YardHighScoreTable *t = g_yardCurrentCraftScoreTable;
    if (!t || mode < 0 || mode >= YARD_SCORE_MODES) return;
    const int32_t usable = g_hudCmdPanelWidth - 20;
    for (int32_t e = 0; e < YARD_SCORE_ENTRIES; e++) {
        const int32_t x = e < 5 ? 20 : 20 + usable / 2;
        const int32_t y = 18 + (4 + e % 5) * h;
        draw_score_entry(e + 1, t->times[mode][e], t->names[mode][e], x, y);
    }
}

// One panel in the command pane: `body` draws its text.
static void draw_command_pane(void (*body)(void))
{
    const int32_t x = g_hudCmdPanelOriginX, y = g_hudCmdPanelOriginY;
    const int32_t w = g_hudCmdPanelWidth, h = g_hudCmdPanelHeight;
    QorSnapshotHud_PushPane(PANE_COMMAND, x, y, w, h);
    if (begin_pane(g_hudCmdTexPixels, x, y, w, h)) {
        body();
        end_pane(g_hudCmdTexPixels, x, y, w, h);
    }
    QorSnapshotHud_PopPane();
}

void Hangar_DrawObstacleCourseStatusPanel(void) { draw_command_pane(draw_course_panel_text); }
void Hangar_DrawReadyCommandPanel(void) { draw_command_pane(draw_command_pane_text); }

// --- the menu columns ------------------------------------------------------------------------

static const char *row_text(int32_t column, int32_t row)
{
    return g_hangarMenuItemLabels[column * HANGAR_MENU_ROWS + row];
}

static int32_t row_disabled(int32_t column, int32_t row)
{
    return row < HANGAR_MENU_DISABLED_ROWS && g_hangarMenuItemDisabled[column][row];
}

// Whether the column marks its selection, and whether its rows stand left-aligned (the course's
// mode descriptions).
static void course_rules(int32_t column, int32_t *marked, int32_t *left_aligned)
{
    *marked = g_inHangarReady != 0;
    *left_aligned = 0;
    if (!g_obstacleCourseModeActive) return;
    const int32_t left_row = g_hangarMenuCursor[0];
    if (column == 1) {
        if (left_row != 3 && left_row != 5) *marked = 0, *left_aligned = 1;
    } else if (g_hangarMenuLevel == 1 && left_row == 3) {
        *marked = 0;
    }
}

static void draw_column_rows(int32_t column)
{
    const int32_t h = line_height();
    FlightText_SetShadowEnabled(1);
    const int32_t focused = g_hangarMenuLevel == column;
    draw_centred(0, focused && g_inHangarReady ? COLOUR_VALUE : COLOUR_TEXT, g_hangarMenuColTitle[column]);

    int32_t marked, left_aligned;
    course_rules(column, &marked, &left_aligned);
    const int32_t count =
        g_hangarMenuItemCount[column] < HANGAR_MENU_ROWS ? g_hangarMenuItemCount[column] : HANGAR_MENU_ROWS;
    const int32_t scroll = g_hangarMenuScroll[column] > 0 ? g_hangarMenuScroll[column] : 0;
    const int32_t end = scroll + HANGAR_MENU_VISIBLE_ROWS < count ? scroll + HANGAR_MENU_VISIBLE_ROWS : count;
    // The focused selection blinks: the wide markers half the time.
    const int32_t wide = !focused || (g_gameTime & 0x20);
    char line[HANGAR_MENU_LABEL + 8];
    for (int32_t r = scroll; r < end; r++) {
        const int32_t y = (r - scroll + 2) * h;
        if (marked && r == g_hangarMenuCursor[column]) {
            snprintf(line, sizeof line, wide ? "> %s <" : ">%s<", row_text(column, r));
            draw_centred(y, COLOUR_VALUE, line);
        } else if (left_aligned) {
            draw_at(0, y, row_disabled(column, r) ? COLOUR_DISABLED : COLOUR_TEXT, row_text(column, r));
        } else {
            draw_centred(y, row_disabled(column, r) ? COLOUR_DISABLED : COLOUR_TEXT, row_text(column, r));
        }
    }
    if (scroll > 0) draw_centred(h, COLOUR_TEXT, "^");
    if (end < count) draw_centred(10 * h, COLOUR_TEXT, "v");
}

void Hangar_DrawMenuColumn(int32_t column, int32_t side)
{
    if (column < 0 || column > 1 || (side != 1 && side != 2)) return;
    const int32_t pw = g_hudMfdPaneWidth, ph = g_hudMfdPaneHeight;
    const int32_t x = side == 1 ? 0 : g_screenWidth - pw, top = g_screenHeight - ph;
    uint8_t *pixels = side == 1 ? g_hudMfdLeftTexPixels : g_hudMfdRightTexPixels;
    QorSnapshotHud_PushPane(side == 1 ? PANE_LEFT_MFD : PANE_RIGHT_MFD, x, top, pw, ph);
    if (begin_pane(pixels, x, top + COLUMN_TOP_ROWS, pw, ph)) {
        draw_column_rows(column);
        end_pane(pixels, x, top + COLUMN_TOP_ROWS, pw, ph);
    }
    QorSnapshotHud_PopPane();
}

// The right pane offers the alternatives only while the selected item has some to choose.
static int32_t right_column_shown(void)
{
    if (g_obstacleCourseModeActive) return 1;
    const int32_t goals = Hangar_SideGoalState();
    return g_hangarMenuCursor[0] > 1 && !g_hangarMissionResolved &&
           Hangar_LocalPlayer()->craftSlot != g_hangarShuttleState.slot && goals != 1 && goals != 2;
}

void Hangar_DrawMenu(void)
{
    if (g_filmPlaybackMode && g_filmOverlayMfdVisible) {
        Hud_DrawHangarFilmMfdOverlay();
        return;
    }
    Hangar_DrawMenuColumn(0, 1);
    if (right_column_shown()) {
        Hangar_DrawMenuColumn(1, 2);
        return;
    }
    QorSnapshotHud_PushPane(PANE_RIGHT_MFD, g_screenWidth - g_hudMfdPaneWidth, g_screenHeight - g_hudMfdPaneHeight,
                            g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    Mfd_DrawMissionGoalsPage(2);
    QorSnapshotHud_PopPane();
}

// --- one frame ---------------------------------------------------------------------------------

// Fast film playback draws one frame in seven.
static int32_t frame_drawn(void)
{
    if (!g_filmPlaybackMode || g_pauseState < 3) return 1;
    g_pauseState = (uint8_t)(g_pauseState + 1);
    if (g_pauseState <= 9) return 0;
    g_pauseState = 3;
    return 1;
}

static int32_t panels_shown(void)
{
    const PlayerRecord *p = Hangar_LocalPlayer();
    return p->hud.hudOn && !g_flightMissionEndPending && !p->craftLost && !p->camera.camExternal;
}

void Hangar_RenderReadyScreen(void)
{
    Mission_SetActiveRegionObjectRanges(Hangar_LocalPlayer()->region);
    Hangar_UpdateReadyCamera();
    if (!frame_drawn()) return;
    QorSnapshotHud_BeginClassicFrame();
    Hangar_RenderScene();
    Hud_DrawFilmRecordingIndicator();
    if (panels_shown()) {
        if (g_obstacleCourseModeActive)
            Hangar_DrawObstacleCourseStatusPanel();
        else
            Hangar_DrawReadyCommandPanel();
        Hangar_DrawMenu();
    } else if (g_filmPlaybackMode) {
        Hud_DrawHangarFilmMfdOverlay();
    }
    QorSnapshotHud_EndClassicFrame();
    if (g_useHardware3D) {
        FlightText_FlushQueue();
        RenderScene_End3D();
        if (g_flightConfPowerVr) {
            Hud_DrawHudTargetInsetIfEnabled(g_localPlayer);
            RenderScene_DrawVisibleFaces();
            RenderScene_End3D();
        }
    }
    FlightDisplay_Flip();
    if (g_useHardware3D)
        RenderScene_ClearFrameBuffers();
    else
        FlightDisplay_BlitRenderSurface();
}
