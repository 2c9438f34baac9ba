// MFD page selection and dispatch: which of the nine pages a side may show, stepping the active
// side's page, the title line of each side and the call of the page body; the pane procedure
// the bodies draw through; the film overlay pages, the map legend and the console page.
#include <stdio.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/capture/snapshot_hud.h"
#include "host/console.h"
#include "hud/hud.h"
#include "hud/mfd.h"
#include "mission/mission.h"
#include "mission/player.h"

static int software(void) { return !g_useHardware3D; }

// An index that is negative, past the end or at a null entry gives an empty string, so callers can
// hand the result straight to the draw and measure calls without a test of their own.
const char *Mfd_Text(const char *const *table, int32_t count, int32_t n)
{
    return n >= 0 && n < count && table[n] ? table[n] : "";
}

// ---------------------------------------------------------------- pane procedure

static uint8_t *pane_pixels(int32_t side) { return side == 1 ? g_hudMfdLeftTexPixels : g_hudMfdRightTexPixels; }
// Panes sit on the bottom edge of the screen: a screen of 480 rows with a pane of 200 gives 280.
// The result turns negative when the pane is taller than the screen, and Mfd_EndPane tests for
// that.
static int32_t pane_top(void) { return g_screenHeight - g_hudMfdPaneHeight; }

// The left pane is blitted 5 pixels in, the right one flush with the right edge. Any side other
// than 1 counts as right, as in pane_pixels.
int32_t Mfd_PaneBlitX(int32_t side) { return side == 1 ? 5 : g_screenWidth - g_hudMfdPaneWidth; }

// Lets a page body draw in pane coordinates from (0, 0) on both render paths: hardware shifts the
// text offset onto the screen, software redirects drawing into the side's own pixel buffer. Each
// call needs a matching Mfd_EndPane, or later text lands in the pane. The clear argument has no
// effect on hardware.
void Mfd_BeginPane(int32_t side, int32_t clear)
{
    if (!software()) {
        // The inset moves both panes towards the left: on a 640 pixel screen with a pane of 200
        // and an inset of 5, the left origin is 5 and the right one 435.
        FlightText_SetRenderOffset(
            side == 1 ? g_hudMfdTextInsetX : g_screenWidth - g_hudMfdPaneWidth - g_hudMfdTextInsetX, pane_top());
    } else {
        Hud_SetPaneRenderTarget(pane_pixels(side), g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    }
    FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    FlightText_SetCursor(0, 0);
    FlightText_SetFontTier(0);
    FlightText_SetColor('C');
    // Mfd_EndPane passes this same global to the blit, so a different background here has to be
    // matched there.
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    // The fill function takes no arguments and works from the current text state, so the target,
    // clip rectangle and background must be set before this line.
    if (software() && clear && pane_pixels(side) && g_flightFillClipRectFn) g_flightFillClipRectFn();
}

// Undoes Mfd_BeginPane and, on the software path, copies the finished buffer to the flight
// surface. Hardware text is already on screen by then, so blit_x is ignored there.
void Mfd_EndPane(int32_t side, int32_t blit_x)
{
    if (!software()) {
        FlightText_SetRenderOffset(0, 0);
        return;
    }
    // Restored before the early return below, so a missing buffer or a bad position can't leave
    // drawing redirected.
    Hud_ResetPaneRenderTarget();
    const uint8_t *pixels = pane_pixels(side);
    // The blit takes unsigned 16-bit positions, where -1 would become 65535; negative ones are
    // therefore dropped here.
    if (!pixels || blit_x < 0 || pane_top() < 0) return;
    Blit16ToFlightSurface(pixels, g_flightColorEscapeBypassChar, 0, 0, (uint16_t)blit_x, (uint16_t)pane_top(),
                          (uint16_t)g_hudMfdPaneWidth, (uint16_t)g_hudMfdPaneHeight,
                          (uint16_t)(g_hudMfdPaneWidth * g_flight16bppBytesPerPixel));
}

// Places the text one line above the middle: a pane of 200 rows with a line height of 10 puts it
// at 90. Null text draws as an empty string, and the colour stays set afterwards.
void Mfd_DrawPaneMessage(const char *text, int32_t colour)
{
    FlightText_SetColor(colour);
    FlightText_SetCursor(0, g_hudMfdPaneHeight / 2 - g_flightFontLineHeight);
    FlightText_DrawStringCentered(text ? text : "");
}

// ---------------------------------------------------------------- availability and cycling

int32_t Hud_IsMfdPageAvailable(int32_t player, int32_t page)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return 0;
    const PlayerRecord *p = &g_players[player];
    switch (page) {
        case 0:
            // A scoreboard needs a nonzero mission kind option, mission kind 2 or 4, or the
            // obstacle course; otherwise cycling passes page 0 by.
            return g_missionHeader.missionKindOption || g_missionHeader.missionKind == 2 ||
                   g_missionHeader.missionKind == 4 || g_obstacleCourseModeActive;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            return 1;
        case 6:
            return !g_obstacleCourseModeActive;
        case 7:
            return p->hud.consolePageEnabled != 0;
        case 8:
            // The map legend can be chosen only while the player is in map view.
            return p->mapViewMode != 0;
        default:
            return 0;
    }
}

// Pages picked in map view are not copied to the saved set, so the saved set keeps the page last
// stored outside it.
static void store_page(PlayerRecord *p, int32_t side, int32_t page)
{
    p->hud.mfdPageBySide[side] = (uint8_t)page;
    if (!p->mapViewMode) p->hud.savedMfdPageBySide[side] = (uint8_t)page;
}

// Checks the player and side but not whether the page is available; callers that care ask
// Hud_IsMfdPageAvailable first. Side 0 is accepted because Hud_CycleActiveMfdPage falls back to
// it.
void Hud_SetMfdPage(int32_t player, int32_t side, int32_t page)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS || side < 0 || side > 2) return;
    store_page(&g_players[player], side, page);
}

// The redraw flags are raised on both render paths, before the software test, because
// Mfd_DrawMapLegendPage redraws its software pane only when its flag is set. Side 0 has no flag
// and no buffer here, so nothing happens for it.
static void clear_side(int32_t side)
{
    if (side == 1) g_mfdLeftNeedsRedraw = 1;
    if (side == 2) g_mfdRightNeedsRedraw = 1;
    if (!software() || (side != 1 && side != 2) || !pane_pixels(side)) return;
    Hud_ClearPaneBuffer(pane_pixels(side), g_hudMfdPaneWidth, g_hudMfdPaneHeight);
}

// Direction 1 steps forward and any other value steps back, passing over unavailable pages. From
// page 6 with 0, 7 and 8 unavailable, a forward step tries 7 and 8, wraps at 9, stores 0 and then
// settles on page 1.
void Hud_CycleActiveMfdPage(int32_t player, int32_t direction)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    const int32_t side = p->hud.activeMfdSide <= 2 ? p->hud.activeMfdSide : 0;
    // Done before the search, so the old page's image is wiped and a redraw requested even if the
    // search ends on the same page.
    clear_side(side);
    // Seven candidates at most; a wrap stores the far end and restarts the count from it.
    for (int32_t k = 1; k <= 7; ++k) {
        // Has to be read inside the loop, since a wrap stores a new page and the next candidates
        // count from that one.
        const int32_t page = p->hud.mfdPageBySide[side];
        const int32_t candidate = direction == 1 ? page + k : page - k;
        if (direction == 1 && candidate > 8) {
            // Page 0 is stored before it is known to be available, because the following
            // candidates are measured from it. If it is unavailable the loop goes on and replaces
            // it; pages 1 to 5 are available to every valid player, so a forward search always
            // ends after the wrap.
            store_page(p, side, 0);
            if (Hud_IsMfdPageAvailable(player, 0)) return;
            k = 0;
            continue;
        }
        if (direction != 1 && candidate < 0) {
            store_page(p, side, 8);
            if (Hud_IsMfdPageAvailable(player, 8)) return;
            // The loop increment turns this into 1, so the next candidate is page 7.
            k = 0;
            continue;
        }
        if (Hud_IsMfdPageAvailable(player, candidate)) {
            store_page(p, side, candidate);
            return;
        }
    }
}

// ---------------------------------------------------------------- dispatch

static void draw_body(int32_t side, int32_t page)
{
    switch (page) {
        case 0:
            if (g_obstacleCourseModeActive)
                Mfd_DrawRaceScoreboardPage(side);
            else
                Mfd_DrawMissionScoreboardPage(side);
            break;
        case 1:
            // The course shows its menu column in place of the goals.
            if (g_obstacleCourseModeActive) {
                // Menu columns count from 0, so side 1 is column 0 and side 2 column 1. The column
                // is filled afresh before it is drawn.
                Hangar_PopulateObstacleCourseMenu(side - 1);
                Hangar_DrawMenuColumn(side - 1, side);
            } else {
                Mfd_DrawMissionGoalsPage(side);
            }
            break;
        case 2:
            Mfd_DrawMessageLogPage(side);
            break;
        case 3:
            Damage_DisplayMfdPage(side);
            break;
        case 4:
            Mfd_DrawFlightGroupsPage(side);
            break;
        case 5:
            Mfd_DrawFriendlyCraftPage(side);
            break;
        case 6:
            Mfd_DrawCommandMenuPage(side);
            break;
        case 7:
            Mfd_DrawConsolePage(side);
            break;
        case 8:
            Mfd_DrawMapLegendPage(side);
            break;
        default:
            break;
    }
}

// Draws one title strip, against the left screen edge for side 1 and against the right one
// otherwise. The pane number goes only to the snapshot, whose push and pop must stay paired, so
// there is no early return between them.
static void draw_title(int32_t side, int32_t pane, const char *text)
{
    const int32_t x = side == 1 ? 0 : g_screenWidth - g_hudMfdSurfaceWidth;
    QorSnapshotHud_PushPane(pane, x, g_hudMfdSurfaceY, g_hudMfdSurfaceWidth, g_hudMfdSurfaceHeight);
    FlightText_SetClipRect(0, 0, g_hudMfdSurfaceWidth, g_hudMfdSurfaceHeight);
    FlightText_SetFontTier(0);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    // 67 is the character code of 'C', the colour Mfd_BeginPane also starts with.
    FlightText_SetColor(67);
    const int32_t text_x = side == 1 ? g_hudMfdTextInsetX : g_screenWidth - g_hudMfdSurfaceWidth - g_hudMfdTextInsetX;
    if (!software()) {
        FlightText_SetRenderOffset(text_x, g_hudMfdSurfaceY);
    } else {
        Hud_SetPaneRenderTarget(g_hudMfdTitleTexPixels, g_hudMfdSurfaceWidth, g_hudMfdSurfaceHeight);
        // Both sides share one title buffer, so it is filled with background first; the second
        // title would otherwise be drawn over the first.
        if (g_hudMfdTitleTexPixels && g_flightFillClipRectFn) g_flightFillClipRectFn();
    }
    FlightText_SetCursor(0, 0);
    if (side == 1)
        FlightText_DrawString(text);
    else
        FlightText_DrawStringRightAligned(text);
    if (!software()) {
        FlightText_SetRenderOffset(0, 0);
    } else {
        Hud_ResetPaneRenderTarget();
        // The right strip's x goes negative on a screen narrower than the strip and would wrap in
        // the unsigned cast, so the blit is skipped.
        if (g_hudMfdTitleTexPixels && x >= 0)
            Blit16ToFlightSurface(g_hudMfdTitleTexPixels, g_flightColorEscapeBypassChar, 0, 0, (uint16_t)x,
                                  (uint16_t)g_hudMfdSurfaceY, (uint16_t)g_hudMfdSurfaceWidth,
                                  (uint16_t)g_hudMfdSurfaceHeight,
                                  (uint16_t)(g_hudMfdSurfaceWidth * g_flight16bppBytesPerPixel));
    }
    QorSnapshotHud_PopPane();
}

// Draws the title and body of each shown side for the local player. Film playback with an active
// overlay draws nothing here.
void Hud_UpdateMfdPages(void)
{
    HudTrace_Note("Hud_UpdateMfdPages");
    const PlayerRecord *p = Player_Local();
    if (!p) return;
    if (g_filmPlaybackMode && g_filmOverlayActive) return;
    for (int32_t side = 1; side <= 2; ++side) {
        const uint8_t shown = side == 1 ? p->hud.leftMfdShown : p->hud.rightMfdShown;
        if (!shown) continue;
        // Only a shown value of exactly 1 gives way to the film overlay's panes; a side with
        // another nonzero value is still drawn during playback.
        if (g_filmPlaybackMode && shown == 1 && g_filmOverlayMfdVisible) continue;
        const int32_t page = p->hud.mfdPageBySide[side];
        draw_title(side, side == 1 ? 12 : 14, page < MFD_PAGES ? MFD_TEXT(g_strMfdStrings, page) : "");
        // This x only describes the pane to the snapshot. Page bodies place themselves, and on the
        // software path the left one is blitted at 5, not 0.
        const int32_t x = side == 1 ? 0 : g_screenWidth - g_hudMfdPaneWidth;
        QorSnapshotHud_PushPane(side == 1 ? 13 : 15, x, pane_top(), g_hudMfdPaneWidth, g_hudMfdPaneHeight);
        draw_body(side, page);
        QorSnapshotHud_PopPane();
    }
}

// ---------------------------------------------------------------- film overlay

void Hud_DrawFilmOverlayMfdTitles(void)
{
    if (!g_filmOverlayMfdVisible) return;
    // Entries 9 and 10 follow the nine page titles, which use 0 to 8.
    draw_title(1, 12, MFD_TEXT(g_strMfdStrings, 9));
    draw_title(2, 14, MFD_TEXT(g_strMfdStrings, 10));
}

// Writes the countdown when a time limit is active, otherwise the elapsed time. An untimed course
// shows elapsed time even with a limit active. Countdown minutes are padded to two digits, elapsed
// ones are not: 05:07 against 5:07.
void Mfd_FormatFilmClock(char *out, size_t size)
{
    const PlayerRecord *p = Player_Local();
    const int untimed_course = g_obstacleCourseModeActive && p && !Yard_GetPlayerCourseRecord(g_localPlayer & 7).timed;
    if (g_missionTimeLimitActive && !untimed_course)
        snprintf(out, size, "%02u:%02u", (unsigned)g_missionCountdownClock.minutes,
                 (unsigned)g_missionCountdownClock.seconds);
    else
        snprintf(out, size, "%u:%02u", (unsigned)g_missionElapsedClock.minutes,
                 (unsigned)g_missionElapsedClock.seconds);
}

// Also switches off word wrap and text shadow, which Mfd_BeginPane leaves alone; the film pages
// open their panes without that function and call this in its place.
static void film_text_state(void)
{
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    FlightText_SetFontTier(0);
    FlightText_SetColor('C');
    FlightText_SetWordWrap(0);
    FlightText_SetShadowEnabled(0);
}

// Shows the film clock above five command rows. It opens the pane itself but closes it through
// Mfd_EndPane, which handles both render paths.
void Mfd_DrawFilmLeftStatusPage(void)
{
    const float s = g_flightHudScaleFactor;
    QorSnapshotHud_PushPane(13, 0, pane_top(), g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    if (!software()) {
        FlightText_SetRenderOffset(g_hudMfdTextInsetX, pane_top());
    } else {
        Hud_SetPaneRenderTarget(g_hudMfdLeftTexPixels, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    }
    film_text_state();
    const int32_t m = (int32_t)(10 * s);
    FlightText_SetClipRect(m, m, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    if (software() && g_hudMfdLeftTexPixels && g_flightFillClipRectFn) g_flightFillClipRectFn();
    char line[96], clock[16];
    Mfd_FormatFilmClock(clock, sizeof clock);
    snprintf(line, sizeof line, "%s%s", MFD_TEXT(g_strPanelStrings, 10), clock);
    FlightText_SetCursor(m, (int32_t)(10 * s));
    FlightText_DrawString(line);
    // The extra text starts after the label plus the width of a fixed " 00:00 ", not of the real
    // clock, so it stays put while the digits change.
    if (g_pauseState == 3) {
        FlightText_SetColor('J');
        FlightText_SetCursor(m + FlightText_MeasureStringWidth(MFD_TEXT(g_strPanelStrings, 10)) +
                                 FlightText_MeasureStringWidth(" 00:00 "),
                             (int32_t)(10 * s));
        FlightText_DrawString(MFD_TEXT(g_strPanelStrings, 9));
    }
    const int32_t step = g_flightFontLineHeight + (int32_t)(3 * s);
    // Each row takes two neighbouring strings: row 3 uses entries 6 and 7. At scale 1 with a line
    // height of 10 the step is 13, so that row sits at 30 + 39 = 69.
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t y = (int32_t)(30 * s) + i * step;
        FlightText_SetColor('J');
        FlightText_SetCursor(m, y);
        FlightText_DrawString(MFD_TEXT(g_strFilmCommands, 2 * i));
        FlightText_SetColor('C');
        FlightText_SetCursor(m + FlightText_MeasureStringWidth("X") + (int32_t)(30 * s), y);
        FlightText_DrawString(MFD_TEXT(g_strFilmCommands, 2 * i + 1));
    }
    Mfd_EndPane(1, 5);
    QorSnapshotHud_PopPane();
}

// Draws entries i and i + 1 as one row, so i has to be even for the pairs to match. An unavailable
// option has both parts in colour 'A'.
static void film_option(int32_t i, int32_t y, int32_t m, int32_t unavailable)
{
    const float s = g_flightHudScaleFactor;
    FlightText_SetColor(unavailable ? 'A' : 'J');
    FlightText_SetCursor(m, y);
    FlightText_DrawString(MFD_TEXT(g_strFilmOptions, i));
    FlightText_SetColor(unavailable ? 'A' : 'C');
    FlightText_SetCursor(m + FlightText_MeasureStringWidth("X") + (int32_t)(15 * s), y);
    FlightText_DrawString(MFD_TEXT(g_strFilmOptions, i + 1));
}

static void film_object_line(int32_t label, int32_t object, int32_t x, int32_t y)
{
    FlightText_SetColor('C');
    FlightText_SetCursor(x, y);
    FlightText_DrawString(MFD_TEXT(g_strPanelStrings, label));
    // The name comes back in a shared scratch buffer, so it must be drawn before anything else
    // writes there.
    Hud_AppendObjectDisplayName(object, 3);
    FlightText_DrawString(g_flightTextScratchBuffer);
}

void Mfd_DrawFilmRightOptionsPage(void)
{
    const float s = g_flightHudScaleFactor;
    const int32_t x = g_screenWidth - g_hudMfdPaneWidth;
    QorSnapshotHud_PushPane(15, x, pane_top(), g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    if (!software()) {
        FlightText_SetRenderOffset(x - g_hudMfdTextInsetX, pane_top());
    } else {
        Hud_SetPaneRenderTarget(g_hudMfdRightTexPixels, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    }
    film_text_state();
    // The software pane is redrawn only on request; otherwise its last image is blitted again.
    const int redraw = !software() || g_hudElementEnabled[11];
    const int32_t m = (int32_t)(10 * s);
    FlightText_SetClipRect(m, m, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    if (redraw && software()) {
        // Consumed before drawing, so one request gives one software redraw. Hardware draws on
        // every call and leaves the flag as it is.
        g_hudElementEnabled[11] = 0;
        if (g_hudMfdRightTexPixels) Hud_ClearPaneBuffer(g_hudMfdRightTexPixels, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    }
    const PlayerRecord *p = Player_Local();
    if (redraw) {
        if (g_inHangarReady || (p && (p->mapViewMode || p->hyperspaceState))) {
            Mfd_DrawPaneMessage(MFD_TEXT(g_strMfdStrings, 16), 'C');
        } else {
            // Masking turns -1 into 0xFFFF, the value the tests below take as no object.
            const int32_t focus = g_filmOverlayViewState.camObject & 0xFFFF;
            const int32_t second = g_filmOverlayViewState.camLookAtObject & 0xFFFF;
            if (g_filmOverlayActive == 1) {
                if (focus != 0xFFFF) film_object_line(11, focus, m, (int32_t)(10 * s));
                if (second != 0xFFFF) film_object_line(12, second, m, (int32_t)(10 * s) + g_flightFontLineHeight);
            }
            const int32_t step = g_flightFontLineHeight + (int32_t)(3 * s);
            int32_t y = (int32_t)(40 * s);
            film_option(0, y, m, 0);
            const int restricted = g_missionHeader.missionKind == 5 || g_obstacleCourseModeActive;
            // Without an active overlay only option 0 is drawn. With one, and a focus object,
            // entries 2 to 12 follow in steps of two, and a restricted mission greys 2, 4 and 6.
            // Without a focus object the loop stops after entry 2, which is then never greyed.
            for (int32_t i = 2; g_filmOverlayActive && i <= 12; i += 2) {
                y += step;
                film_option(i, y, m, restricted && focus != 0xFFFF && i <= 6);
                if (focus == 0xFFFF) break;
            }
        }
    }
    Mfd_EndPane(2, x);
    QorSnapshotHud_PopPane();
}

// The two pages don't test overlay visibility themselves, so this check must come before them.
void Hud_DrawHangarFilmMfdOverlay(void)
{
    if (!g_filmPlaybackMode || !g_filmOverlayMfdVisible) return;
    Hud_DrawFilmOverlayMfdTitles();
    Mfd_DrawFilmLeftStatusPage();
    Mfd_DrawFilmRightOptionsPage();
}

// ---------------------------------------------------------------- map legend and console

void Mfd_DrawMapLegendPage(int32_t side)
{
    uint8_t *flag = side == 1 ? &g_mfdLeftNeedsRedraw : &g_mfdRightNeedsRedraw;
    const int draw = !software() || *flag;
    // Passing draw as the clear argument keeps the old image when nothing is redrawn; a plain 1
    // would leave an empty pane.
    Mfd_BeginPane(side, draw);
    if (draw) {
        *flag = 0;
        FlightText_SetClearLineBackground(1);
        // The second column starts 5 pixels after the width of entry 6, so a longer string among
        // entries 0 to 5 would run into it.
        const int32_t x2 = FlightText_MeasureStringWidth(MFD_TEXT(g_strMapStrings, 6)) + 5;
        for (int32_t i = 0; i < 7; ++i) {
            const int32_t y = 10 + i * (g_flightFontLineHeight + 2);
            FlightText_SetCursor(0, y);
            FlightText_DrawString(MFD_TEXT(g_strMapStrings, i));
            FlightText_SetCursor(x2, y);
            FlightText_DrawString(MFD_TEXT(g_strMapStrings, i + 7));
        }
        // Text state is shared with other pages, so the line background is switched off again.
        FlightText_SetClearLineBackground(0);
    }
    Mfd_EndPane(side, Mfd_PaneBlitX(side));
}

void Mfd_DrawConsolePage(int32_t side)
{
    // The pane is cleared on each call because history and prompt are drawn in full each time.
    Mfd_BeginPane(side, 1);
    FlightText_SetColor('J');
    FlightConsole_DrawHistory();
    FlightConsole_DrawPrompt();
    Mfd_EndPane(side, Mfd_PaneBlitX(side));
}
