// The cockpit's small text boxes: speed, throttle, own craft name, mission clock or the obstacle
// course's status, warhead and countermeasure counts. Each is one snapshot pane; the hardware
// path draws at the box through the text offset, the software path into the box's own buffer,
// which is then copied to the flight surface.
#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "gamedata/model/model_def.h"
#include "gamedata/string_table.h"
#include "hangar/yard.h"
#include "host/capture/snapshot_hud.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Record fields under their names here: componentFlagsWorking is the craft's working features
// (0x40 the throttle readout), speedBoost the boost, launcherGroups the warhead system count,
// launcher_capacity the model's launcher counts, hyperspaceState the player's hyperspace phase.

static int software(void) { return !g_useHardware3D; }

// An index outside 0 to count - 1, or a null entry, gives an empty string, so callers can measure
// and draw the result without a check of their own.
static const char *table_text(const char *const *table, int32_t count, int32_t i)
{
    return i >= 0 && i < count && table[i] ? table[i] : "";
}
static const char *overlay_string(int32_t i) { return table_text(g_strOverlayStrings, 42, i); }
static const char *misc_string(int32_t i) { return table_text(g_strHangarMiscStrings, 46, i); }

// One box: its snapshot pane, place and size, its software buffer (HUDTEX index) and where the
// software path copies it.
struct TextBox {
    // height sizes the software buffer and the clip rectangle only; the snapshot pane takes
    // BOX_HEIGHT instead. x and y serve the hardware path and the pane, copyX and copyY the
    // software copy.
    int32_t pane, x, y, width, height, buffer, copyX, copyY;
};

// Buffer indices are separate from pane numbers: the speed box is pane 1 but buffer 8.
enum {
    BOX_BUFFER_WARHEADS = 5,
    BOX_BUFFER_SPEED = 8,
    BOX_BUFFER_THROTTLE = 9,
    BOX_BUFFER_CRAFT_NAME = 10,
    BOX_BUFFER_CLOCK = 11,
    BOX_BUFFER_COUNTERMEASURES = 12,
    BOX_BUFFER_COURSE = 14,
    BOX_HEIGHT = 11,
    THROTTLE_READOUT = 0x40,
    HYPERSPACE_SPEED_PHASE = 4,
};

// Returns 1 with the pane open and the text state ready, and box_end must then follow. On 0 the
// pane has already been popped, so the caller must leave without box_end, or the pane would be
// popped twice.
static int box_begin(const TextBox *b)
{
    QorSnapshotHud_PushPane(b->pane, b->x, b->y, b->width, BOX_HEIGHT);  // every box reports 11 rows
    if (software()) {
        uint8_t *buffer = g_hudTexBuffers[b->buffer];
        if (!buffer) {
            QorSnapshotHud_PopPane();
            return 0;
        }
        Hud_SetPaneRenderTarget(buffer, b->width, b->height);
    } else {
        // With the offset at the box's corner, the clip rectangle and cursor below are relative to
        // the box, as they are in a software buffer.
        FlightText_SetRenderOffset(b->x, b->y);
    }
    FlightText_SetClipRect(0, 0, b->width, b->height);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    // The fill takes no arguments, so the clip rectangle and background colour must be set before
    // it. box_end passes the same colour to the blit; change the two together.
    if (software() && g_flightFillClipRectFn) g_flightFillClipRectFn();
    FlightText_SetFontTier(0);
    FlightText_SetColor('C');
    FlightText_SetCursor(0, 0);
    return 1;
}

// Undoes box_begin in reverse: drawing goes back to the normal target, the surface is locked just
// for the copy, and the pane is popped last. The row pitch is width * 2 because pixels are 16
// bits: a 75 pixel box has rows of 150 bytes.
static void box_end(const TextBox *b)
{
    if (software()) {
        Hud_ResetPaneRenderTarget();
        FlightSurface_Lock();
        Blit16ToFlightSurface(g_hudTexBuffers[b->buffer], g_flightColorEscapeBypassChar, 0, 0, (uint16_t)b->copyX,
                              (uint16_t)b->copyY, (uint16_t)b->width, (uint16_t)b->height, (uint16_t)(b->width * 2));
        FlightSurface_Unlock();
    } else {
        // The text offset is shared state; left set, it would shift text drawn later by other
        // code.
        FlightText_SetRenderOffset(0, 0);
    }
    QorSnapshotHud_PopPane();
}

// Clamps to 0..0xFFFE before the cast to 16 bits, which would otherwise turn -1 into 65535 and
// 65536 into 0. A value of 70000 is drawn as 65534.
static void draw_number(int32_t value, int32_t digits, int32_t zeros)
{
    FlightText_DrawDecimalNumber((uint16_t)(value < 0 ? 0 : value > 0xFFFE ? 0xFFFE : value), digits, zeros);
}

// Minutes are not split into hours: 3700 seconds gives 61 and 40. A negative time counts as 0.
static void draw_minutes_seconds(int32_t seconds)
{
    if (seconds < 0) seconds = 0;
    draw_number(seconds / 60, 2, 1);
    FlightText_DrawString(":");
    draw_number(seconds % 60, 2, 2);
}

// The value column of the speed and throttle boxes: after the throttle label and a space.
static int32_t value_column(void)
{
    // Both boxes measure the throttle label, even the speed box, so that their numbers line up.
    // The width depends on the current font, so call this after box_begin has chosen the tier.
    return FlightText_MeasureStringWidth(overlay_string(3)) + FlightText_MeasureStringWidth(" ");
}

// Needs own->mobileObject to be non-null; Hud_UpdateHUDText returns early when it isn't.
static void speed_box(const PlayerRecord *p, const ObjectSlot *own)
{
    const TextBox b = {1, g_hudSpeedTextX, g_hudSpeedTextY, 75, BOX_HEIGHT, BOX_BUFFER_SPEED, g_hudCenterX - 160, 2};
    if (!box_begin(&b)) return;
    FlightText_DrawString(overlay_string(1));
    FlightText_SetCursor(value_column(), 0);
    if (p->hyperspaceState == HYPERSPACE_SPEED_PHASE) {
        FlightText_DrawString("999+");
    } else {
        draw_number((int32_t)MATH2_fraction(own->mobileObject->speed, 29127), 3, 1);
    }
    box_end(&b);
}

static void throttle_box(const CraftRecord *c)
{
    // Tested before box_begin, so a craft without the readout opens no pane and needs no box_end.
    if (!(c->componentFlagsWorking & THROTTLE_READOUT)) return;
    const TextBox b = {2,          g_hudThrottleTextX,  g_hudThrottleTextY, 75,
                       BOX_HEIGHT, BOX_BUFFER_THROTTLE, g_hudCenterX - 160, 11};
    if (!box_begin(&b)) return;
    FlightText_DrawString(overlay_string(3));
    FlightText_SetCursor(value_column(), 0);
    // Dividing by 655 turns the throttle into whole percent: 32768 gives 50 and 65500 gives 100.
    // The boost doubles the truncated figure, so 32768 then reads 100.
    const int32_t percent = c->throttle / 655;
    draw_number(c->speedBoost ? 2 * percent : percent, 3, 1);
    FlightText_DrawString("%");
    box_end(&b);
}

static void craft_name_box(const PlayerRecord *p)
{
    const TextBox b = {3,  g_hudCraftNameTextX,   g_hudCraftNameTextY, 100,
                       10, BOX_BUFFER_CRAFT_NAME, g_hudCenterX + 100,  2};
    if (!box_begin(&b)) return;
    Hud_AppendObjectDisplayName(p->craftSlot, 3);
    // The name arrives in the shared scratch buffer, so it is copied before drawing. The "%s"
    // format keeps a percent sign in a name from being read as a format, and snprintf ends the
    // copy with a null.
    char name[FLIGHT_TEXT_SCRATCH_BYTES];
    snprintf(name, sizeof name, "%s", g_flightTextScratchBuffer);
    FlightText_DrawString(name);
    box_end(&b);
}

static int32_t clock_seconds(const MissionClock *clock)
{
    return Mission_GameTimeToSeconds(clock->hours, clock->minutes, clock->seconds);
}

static void clock_box(const YardPlayerCourseRecord *course)
{
    // Unlike the other boxes, this one is copied to the same coordinates that the hardware path
    // draws at.
    const TextBox b = {4,          g_hudMissionClockTextX, g_hudMissionClockTextY, 80,
                       BOX_HEIGHT, BOX_BUFFER_CLOCK,       g_hudMissionClockTextX, g_hudMissionClockTextY};
    if (!box_begin(&b)) return;
    FlightText_DrawString(overlay_string(4));
    // The course counts its own time until a timed run has started.
    const int countdown = g_missionTimeLimitActive && (!course || course->timed);
    draw_minutes_seconds(clock_seconds(countdown ? &g_missionCountdownClock : &g_missionElapsedClock));
    box_end(&b);
}

// Picks the first state that applies: waiting for the start, finished, counting, ended. The order
// matters, since a finished run must show its final time even in a mode that also counts. If none
// applies the box stays empty, but in software it is still copied.
static void course_box(const YardPlayerCourseRecord *r)
{
    const TextBox b = {
        7, g_hudObstacleCourseStatusTextX, g_hudObstacleCourseStatusTextY, 130, BOX_HEIGHT, BOX_BUFFER_COURSE, 275, 11};
    if (!box_begin(&b)) return;
    const int32_t now = clock_seconds(&g_missionElapsedClock);
    // Before the start the box shows the seconds left: with startSeconds 30 and the clock at 12 it
    // draws 18.
    if (now < r->startSeconds) {
        FlightText_DrawString(misc_string(35));
        FlightText_DrawString(":  ");
        draw_number(r->startSeconds - now, 4, 1);
    } else if (r->runFinished) {
        FlightText_SetColor('K');
        FlightText_DrawString(misc_string(44));
        draw_minutes_seconds(r->finalSeconds);
    } else if (g_yardChallengeMode < 6) {
        FlightText_SetColor('J');
        FlightText_DrawString(misc_string(33));
        draw_number(r->countDone, 3, 1);
        FlightText_DrawString(misc_string(34));
        draw_number(r->countToDo, 3, 1);
    } else if (r->endFlag) {
        FlightText_SetColor('K');
        FlightText_DrawString(misc_string(36));
    }
    box_end(&b);
}

// A mount outside the weapon array counts as 0 rounds instead of reading past it.
static int32_t ammunition(const CraftRecord *c, int32_t mount)
{
    return mount >= 0 && mount < CRAFT_WEAPONS ? c->weapon[mount].ammunition : 0;
}

// Draws the rounds of the system's first and last launcher, as in 4:3. When spaced, the colon and
// second number sit at columns measured from the starting x, so they stay put whatever the width
// of the first number. Otherwise each part follows where the previous one left the cursor.
static void draw_system_counts(const CraftRecord *c, const ModelDef *d, int32_t system, int32_t spaced)
{
    const int32_t x = g_flightCursorX;
    draw_number(ammunition(c, d->launcher_first[system]), 2, 1);
    if (spaced) FlightText_SetCursor(x + FlightText_MeasureStringWidth("00 "), g_flightCursorY);
    FlightText_DrawString(":");
    if (spaced) FlightText_SetCursor(x + FlightText_MeasureStringWidth("00 : "), g_flightCursorY);
    draw_number(ammunition(c, d->launcher_last[system]), 2, 1);
}

static void warhead_box(const CraftRecord *c)
{
    const ModelDef *d = c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
    const int32_t systems = c->launcherGroups;
    // Systems 0 and 1 index the launcher arrays, so a count outside 1..2 draws nothing, as does a
    // model with no launcher capacity.
    if (!d || (!d->launcher_capacity[0] && !d->launcher_capacity[1]) || systems < 1 || systems > 2) return;
    const int32_t x = systems == 1 ? g_hudWarheadCountTextX : g_hudDualWarheadCountTextX;
    const TextBox b = {
        5, x, g_hudWarheadCountTextY, 75, BOX_HEIGHT, BOX_BUFFER_WARHEADS, g_hudCenterX - (systems == 1 ? 25 : 32), 11};
    if (!box_begin(&b)) return;
    draw_system_counts(c, d, 0, systems == 1);
    if (systems == 2) {
        // The gap between the two systems is as wide as a "-", but no dash is drawn.
        FlightText_SetCursor(g_flightCursorX + FlightText_MeasureStringWidth("-"), g_flightCursorY);
        draw_system_counts(c, d, 1, 0);
    }
    box_end(&b);
}

static void countermeasure_box(const CraftRecord *c)
{
    const TextBox b = {6,
                       g_hudCountermeasureCountTextX,
                       g_hudCountermeasureCountTextY,
                       25,
                       BOX_HEIGHT,
                       BOX_BUFFER_COUNTERMEASURES,
                       g_hudCenterX + 47,
                       11};
    if (!box_begin(&b)) return;
    draw_number(c->countermeasureCount, 2, 1);
    box_end(&b);
}

// Each pair is a resource id and an offset from the HUD centre. Hud_DrawImageToDIB works on the
// current image, so an image that didn't load is skipped.
static void draw_frame_images(void)
{
    static const int32_t k_images[2][2] = {{4900, -62}, {5000, 20}};
    FlightSurface_Lock();
    for (const auto &image : k_images) {
        Hud_SetupResourceData(HUD_SPRITE_GROUP, image[0]);
        if (g_curImage) Hud_DrawImageToDIB(g_hudCenterX + image[1], 10);
    }
    FlightSurface_Unlock();
}

// Needs a live local craft with a mobile object and a craft record; otherwise it logs and draws no
// box. On an obstacle course the status box takes the place of the warhead and countermeasure
// boxes, and the early return also skips the software frame images.
void Hud_UpdateHUDText(void)
{
    HudTrace_Note("Hud_UpdateHUDText");
    const PlayerRecord *p = Player_Local();
    const ObjectSlot *own = p ? Object_LiveSlot(p->craftSlot) : nullptr;
    if (!own || !own->mobileObject) {
        DebugPrintf("GetCraftPointer() returned NULL in HUD.c\n");
        return;
    }
    const CraftRecord *c = own->mobileObject->craft;
    if (!c) {
        DebugPrintf("NULL craft data pointer in UpdateHUDText()!\n");
        return;
    }
    const YardPlayerCourseRecord record = Yard_GetPlayerCourseRecord(g_localPlayer);
    // A null course tells the boxes that no course is being flown. Otherwise it points at the
    // local copy above, so it must not be kept after this function returns.
    const YardPlayerCourseRecord *course =
        g_obstacleCourseModeActive && g_localPlayer >= 0 && g_localPlayer < 8 ? &record : nullptr;
    speed_box(p, own);
    throttle_box(c);
    craft_name_box(p);
    clock_box(course);
    if (course) {
        course_box(course);
        return;
    }
    warhead_box(c);
    countermeasure_box(c);
    if (software()) draw_frame_images();
}
