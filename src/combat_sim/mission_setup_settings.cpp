// The set-up room's bottom strip: the game-settings carousel, the slot editor's buttons, the save
// dialog's and the list's buttons, and the selected battle's strip of missions.
#include <stdio.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_button.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/room_strings.h"

// Draws the strip under the set-up panels and applies its clicks.
// MissionSetup_DrawGameSettingsPanel clips drawing to the strip, picks the drawer for the active
// panel and lifts the clip again. The settings tiles are driven by a table: tile_present decides
// which ones appear, and a click writes straight into the game settings, which a host then
// broadcasts. The scrolling settings row and the battle's missions share one position, slide and
// queue. The slot editor changes a working copy that Done commits.
int32_t g_missionSetupTileCount;
// Holds the copied slot and has meaning only while g_missionSetupSlotEditBackupValid is set.
CombatSimSlot g_missionSetupSlotEditBackup;

// SLIDE equals TILE_WIDTH, so one slide moves the row by exactly one tile.
enum {
    STRIP_TOP = 351,
    STRIP_BOTTOM = 425,
    TILE_WIDTH = 100,
    STRIP_FONT = 10,
    SLIDE = 100,
    QUEUE_LIMIT = 300,
};
enum { MISSION_SETUP_SETTINGS_STRINGS(ROOM_STRING_NAME) };

// 500 pixels wide, which is room for five tiles; longer rows have to scroll.
static const FrontendRect k_strip = {70, 350, 570, 425};

static int lobby(void)
{
    return g_frontendMissionSessionMode == SESSION_CLIENT || g_frontendMissionSessionMode == SESSION_HOST;
}
// A lobby client sees the settings but cannot change them.
static int may_edit_settings(void) { return !lobby() || g_frontendMissionSessionMode == SESSION_HOST; }

// ---- The settings tiles ----

enum Tile {
    // The order is shared with k_tiles and with the field list in tile_field, both indexed by
    // these values; a new tile needs its entry at the same place in all three.
    TILE_LAPS,
    TILE_CRAFT_SELECTION,
    TILE_TEAMS,
    TILE_ENVIRONMENT,
    TILE_MAX_POINTS,
    TILE_TIME_LIMIT,
    TILE_INITIAL_DISTANCE,
    TILE_LAST_TEAM_TIME,
    TILE_LOCATE_PLAYERS,
    TILE_PASSWORD,
    TILE_DIFFICULTY,
    TILE_COLLISIONS,
    TILE_INVULNERABLE,
    TILE_UNLIMITED_AMMO,
    TILE_KINDS,
};

struct TileLook {
    const char *image;
    int8_t frame_by;  // -1 no frame set, 1 the value, 2 the value / 2
    int16_t label;
    // Two tiles may share an id if they are never shown together: laps needs a melee and
    // invulnerable a battle, so both can use 33.
    int16_t button;
    uint8_t lo, hi;  // the value's range, wrapping both ways
};

// The time-limit tile shows its picture at frame 0: the picture it shares keeps no frame of its
// own otherwise.
static const TileLook k_tiles[TILE_KINDS] = {
    {"laps", -1, STRING_LAPS, 33, 0, 9},
    {"setting5", 1, STRING_CRAFT_SELECTION, 24, 0, 2},
    {"setting8", 2, STRING_TEAMS, 27, 2, 8},
    {"setting9", 1, STRING_ENVIRONMENT, 28, 0, 2},
    {"setting10", 1, STRING_MAX_POINTS, 29, 1, 21},
    {"setting4", 0, STRING_TIME_LIMIT, 37, 1, 20},
    {"setting11", 1, STRING_INITIAL_DISTANCE, 31, 1, 9},
    {"setting4", 1, STRING_LAST_TEAM_TIME, 23, 0, 10},
    {"setting6", 1, STRING_LOCATE_PLAYERS, 25, 0, 1},
    {"setting1", 1, STRING_PASSWORD, 20, 0, 1},
    {"setting2", 1, STRING_DIFFICULTY, 21, 0, 2},
    {"setting3", 1, STRING_COLLISIONS, 22, 0, 1},
    {"setting13", 1, STRING_INVULNERABLE, 33, 0, 1},
    {"setting14", 1, STRING_UNLIMITED_AMMO, 34, 0, 1},
};

// Returns the live byte in the game settings, so writing through the pointer takes effect
// immediately.
static uint8_t *tile_field(int32_t tile)
{
    GameConfig *c = &g_gameConfig;
    uint8_t *const fields[TILE_KINDS] = {
        &c->laps,       &c->craft_selection,  &c->number_of_teams,      &c->environment,    &c->max_points,
        &c->time_limit, &c->initial_distance, &c->last_team_time_limit, &c->locate_players, &c->require_password,
        &c->difficulty, &c->collisions,       &c->invulnerable,         &c->unlimited_ammo};
    return fields[tile];
}

// Decides from the type, the session and the goal whether a tile belongs to the row. Since it is
// asked again each frame, changing one setting can add or remove other tiles.
static int tile_present(int32_t tile)
{
    const int32_t type = MissionSetup_CurrentType();
    const int skirmish = type == COMBAT_SIM_TYPE_SKIRMISH, goals = g_gameConfig.goaltype != 0;
    switch (tile) {
        case TILE_LAPS:
            return type == COMBAT_SIM_TYPE_MELEE;
        case TILE_CRAFT_SELECTION:
            // A single player's skirmish shows this tile once a goal type is chosen; in a lobby or
            // a melee it is there regardless.
            return type != COMBAT_SIM_TYPE_BATTLE && (lobby() || !skirmish || goals);
        case TILE_TEAMS:
        case TILE_ENVIRONMENT:
            return skirmish;
        case TILE_MAX_POINTS:
            return skirmish && lobby();
        case TILE_TIME_LIMIT:
            return skirmish && goals;
        case TILE_INITIAL_DISTANCE:
            return skirmish && g_gameConfig.environment <= 2;
        case TILE_LAST_TEAM_TIME:
            // Hidden in a skirmish of goal type 1, and absent for a single player.
            return lobby() && !(skirmish && g_gameConfig.goaltype == 1);
        case TILE_LOCATE_PLAYERS:
            return lobby();
        case TILE_PASSWORD:
            return lobby() && g_frontendMissionSessionMode == SESSION_HOST;
        case TILE_DIFFICULTY:
            return type == COMBAT_SIM_TYPE_BATTLE;
        case TILE_COLLISIONS:
            return 1;
        default:
            // Covers the invulnerable and ammunition tiles, which exist in a single player's
            // battle alone.
            return !lobby() && type == COMBAT_SIM_TYPE_BATTLE;
    }
}

// Steps by one and wraps at both ends. With a range of 1 to 21, 21 goes up to 1 and 1 goes down to
// 21. A value already outside, such as 0, enters at 1 going up or at 21 going down.
static int32_t wrap_step(int32_t value, int32_t direction, int32_t lo, int32_t hi)
{
    if (value < lo || value > hi) return direction > 0 ? lo : hi;
    value += direction;
    return value > hi ? lo : value < lo ? hi : value;
}

// Works out the value after a click without storing it. An unknown tile gives the value back
// unchanged.
int32_t MissionSetup_StepSettingValue(int32_t tile, int32_t value, int32_t direction)
{
    if (tile < 0 || tile >= TILE_KINDS) return value;
    const TileLook &look = k_tiles[tile];
    // Two-way switches ignore the direction, and a stray value above 1 becomes 0.
    if (look.lo == 0 && look.hi == 1) return !value;
    // The skirmish has two choices, so the direction does not matter. A 0 left by another type
    // becomes 1.
    if (tile == TILE_CRAFT_SELECTION && MissionSetup_CurrentType() == COMBAT_SIM_TYPE_SKIRMISH)
        return value == 1 ? 2 : 1;  // the skirmish's rules: each pilot or the host chooses
    // Team counts double or halve instead of stepping by one: going up gives 2, 4, 8 and then 2
    // again, going down 8, 4, 2 and then 8.
    if (tile == TILE_TEAMS) {
        if (direction > 0) return value > 4 || value < 1 ? 2 : value * 2;
        return value < 4 ? 8 : value / 2;
    }
    return wrap_step(value, direction, look.lo, look.hi);
}

// Turns a setting's stored byte into the text under its tile. For the named choices the value is
// added to a first string id, so those strings must follow each other in the order of the values.
static void value_text(int32_t tile, int32_t value, char *out, size_t capacity)
{
    switch (tile) {
        // Laps are stored one lower than shown: 0 reads as 1 and 9 as 10.
        case TILE_LAPS:
            snprintf(out, capacity, "%d", (int)value + 1);
            return;
        case TILE_CRAFT_SELECTION:
            snprintf(out, capacity, "%s", FrontendString_Get(STRING_CRAFT_SELECTIONS + value));
            return;
        case TILE_ENVIRONMENT:
            snprintf(out, capacity, "%s", FrontendString_Get(STRING_ENVIRONMENTS + value));
            return;
        // Points are stored in units of 500, so 4 reads as 2000. From SKM_NO_POINT_LIMIT upwards
        // the text says there is no limit.
        case TILE_MAX_POINTS:
            if (value >= SKM_NO_POINT_LIMIT)
                snprintf(out, capacity, "%s", FrontendString_Get(STRING_NO_POINT_LIMIT));
            else
                snprintf(out, capacity, "%d", (int)value * 500);
            return;
        case TILE_INITIAL_DISTANCE:
            snprintf(out, capacity, "%d %s", (int)value, FrontendString_Get(STRING_KILOMETRES));
            return;
        // 0 stands for no limit; other values are minutes.
        case TILE_LAST_TEAM_TIME:
            if (value == 0)
                snprintf(out, capacity, "%s", FrontendString_Get(STRING_NO_TIME_LIMIT));
            else
                snprintf(out, capacity, "%d %s", (int)value, FrontendString_Get(STRING_MINUTES));
            return;
        case TILE_LOCATE_PLAYERS:
            snprintf(out, capacity, "%s", FrontendString_Get(STRING_LOCATE_CHOICES + value));
            return;
        case TILE_PASSWORD:
            snprintf(out, capacity, "%s", FrontendString_Get(STRING_PASSWORD_CHOICES + value));
            return;
        case TILE_DIFFICULTY:
            snprintf(out, capacity, "%s", FrontendString_Get(STRING_DIFFICULTIES + value));
            return;
        case TILE_COLLISIONS:
        case TILE_INVULNERABLE:
        case TILE_UNLIMITED_AMMO:
            snprintf(out, capacity, "%s", FrontendString_Get(STRING_OFF_ON + value));
            return;
        default:
            snprintf(out, capacity, "%d", (int)value);
            return;
    }
}

// The right bar follows the set-up's validity: panel 2 to launch, panel 1 without.
static void right_bar_by_validity(void)
{
    // Unlike the room's want_panel, this requests the switch without waiting for the bar to be
    // fully open. A bar already on the right panel is left alone.
    const int valid = MissionSetup_IsSkirmishSetupValid();
    if (valid && g_frontendRightBarPanelIndex != 2)
        g_frontendRightBarAnimState = SIDEBAR_SWITCH_A;
    else if (!valid && g_frontendRightBarPanelIndex != 1)
        g_frontendRightBarAnimState = SIDEBAR_SWITCH_B;
}

// Deals the flight groups out to the teams in equal consecutive blocks after the team count has
// changed.
void MissionSetup_RegroupSkirmishTeams(void)
{
    int32_t teams = g_gameConfig.number_of_teams;
    // A count out of range is treated as 2, which also keeps the division from failing on 0.
    if (teams < 1 || teams > COMBAT_SIM_SLOTS) teams = 2;
    const int32_t per_team = COMBAT_SIM_SLOTS / teams;
    // Without a loaded mission the loop does not run. With two groups per team, group 5 goes to
    // team 5 / 2 = 2.
    for (int32_t k = 0; g_frontendMission && k < COMBAT_SIM_SLOTS; k++)
        g_frontendMission[FM_GROUPS + (size_t)k * FM_GROUP_BYTES + FM_GROUP_TEAM] = (uint8_t)(k / per_team);
    // With three or more teams, goal values above 1 are put back to 0.
    if (teams >= 3)
        for (uint8_t &goal : g_gameConfig.team_goal)
            if (goal > 1) goal = 0;
    MissionSetup_CountActiveTeams();
}

// What a click on a tile changed besides its own value.
static void after_change(int32_t tile, int32_t click)
{
    // Needs the new value to be stored already, since the regrouping reads the team count from the
    // game settings.
    if (tile == TILE_TEAMS) {
        MissionSetup_RegroupSkirmishTeams();
        MissionSetup_DrawBackgroundAndPreview(0);
    } else if (tile == TILE_MAX_POINTS) {
        if (click == 2 || g_missionSetupActivePanel <= MISSION_SETUP_PANEL_TEAMS) right_bar_by_validity();
    }
}

// One tile at x: its picture (a button when the machine may edit), label and value. 1 when its
// value changed.
static int draw_tile(int32_t tile, int32_t x, int editable, int32_t cx, int32_t cy)
{
    const TileLook &look = k_tiles[tile];
    uint8_t *field = tile_field(tile);
    // The frame is set before the picture is drawn. A team count of 2, 4 or 8 is halved to frame
    // 1, 2 or 4, and a frame_by of 0 always gives frame 0.
    if (look.frame_by >= 0)
        FrontImage_SetSpriteFrame(look.image, look.frame_by == 2 ? *field / 2 : look.frame_by ? *field : 0);
    const FrontendRect rect = {x, STRIP_TOP, x + TILE_WIDTH - 1, STRIP_BOTTOM};
    uint32_t colour = g_colorLightBlue;
    int changed = 0;
    if (editable) {
        const int click = FrontendButton_DrawSpriteHitTest(&rect, look.image, look.image, nullptr, STRIP_FONT,
                                                           (int32_t)g_colorLightBlue, look.button, "settingsound");
        // The tile's rectangle is cut to the visible strip first, so the hidden part of a
        // half-scrolled tile does not react to the cursor.
        FrontendRect shown = rect;
        const int inside = FrontendDraw_RectClipToBounds(&shown) && FrontendDraw_PointInRect(&shown, cx, cy);
        colour = inside ? g_colorYellow : g_colorPaleBlue;
        // A result of 1 steps the value up and 2 steps it down. The field is written before
        // after_change runs, and the value text drawn below already shows the result.
        if (click == 1 || click == 2) {
            *field = (uint8_t)MissionSetup_StepSettingValue(tile, *field, click == 1 ? 1 : -1);
            after_change(tile, click);
            changed = 1;
        }
    } else {
        FrontImage_DrawSprite(look.image, x, STRIP_TOP);
    }
    const FrontendRect label = {x, STRIP_TOP, x + TILE_WIDTH - 1, STRIP_TOP + 12};
    FrontendText_DrawCentered(STRIP_FONT, FrontendString_Get(look.label), &label, colour);
    char value[64];
    value_text(tile, *field, value, sizeof value);
    const FrontendRect below = {x, STRIP_BOTTOM - 12, x + TILE_WIDTH - 1, STRIP_BOTTOM};
    FrontendText_DrawCentered(STRIP_FONT, value, &below, colour);
    return changed;
}

// ---- The carousel's slide ----

// Reading where the strip's rule and its queue differ: a click queues one more slide while the
// queue holds 200 or less, so three clicks during a slide queue three more (at most 300).
void MissionSetup_QueueCarouselSlide(int32_t direction)
{
    // Works on the shared offsets by reference. The first click starts a slide and later ones wait
    // in the queue.
    int32_t &slide = g_missionSetupCarouselSlideOffset, &queued = g_missionSetupCarouselQueuedSlideOffset;
    if (direction < 0) {  // the left arrow: the row travels right
        // From rest a left click sets the slide to 100. Three more clicks during it bring the
        // queue to 100, 200 and 300, and a fourth changes nothing. If the queue held -200, the
        // click would replace it with 100, so turning round drops the waiting slides.
        if (slide == 0)
            slide = SLIDE;
        else if (queued < 0)
            queued = SLIDE;
        else if (queued < QUEUE_LIMIT)
            queued += SLIDE;
    } else {
        if (slide == 0)
            slide = -SLIDE;
        else if (queued > 0)
            queued = -SLIDE;
        else if (queued > -QUEUE_LIMIT)
            queued -= SLIDE;
    }
}

// Slows the slide down near its end. From 100 it takes 15 steps of 6 down to 10, two of 2 down to
// 6 and six of 1 to reach 0, which makes 23 frames. The step is never larger than what is left, so
// the slide cannot overshoot.
static int32_t slide_step(int32_t size) { return size > 12 ? 6 : size > 6 ? 2 : size > 0 ? 1 : 0; }

// Moves the slide on by one frame and returns the x at which the row's entry 0 stands. It changes
// the shared state, so a second call in the same frame would double the speed.
int32_t MissionSetup_AdvanceCarousel(int32_t count)
{
    int32_t &position = g_missionSetupBattleSelectedMissionOrdinal;
    int32_t &slide = g_missionSetupCarouselSlideOffset, &queued = g_missionSetupCarouselQueuedSlideOffset;
    if (slide > SLIDE || slide < -SLIDE) slide = 0;
    // The position wraps into the row whatever the count was when it was kept.
    if (count > 0) position = ((position % count) + count) % count;
    // Kept so that the frame in which the slide reaches 0 can be told from a row already at rest.
    const int32_t was = slide;
    if (slide > 0) slide -= slide_step(slide);
    if (slide < 0) slide += slide_step(-slide);
    const int32_t x0 = 70 - TILE_WIDTH * position;
    // A slide of -94, one frame after the start, gives x0 - 100 + 94 = x0 - 6, so the row has
    // moved 6 pixels left. The line below mirrors this for the other direction.
    if (slide < 0) return x0 - TILE_WIDTH - slide;
    if (slide > 0) return x0 + TILE_WIDTH - slide;
    if (was != 0) {
        // The position changes when the slide is finished: -100 ends one tile further on, 100 one
        // tile back. Since x0 used the old position, the returned x is worked out again from the
        // new one.
        position += was < 0 ? 1 : -1;
        // Passing the last tile wraps to 0 and makes the returned x jump by a whole row. Callers
        // hide this by drawing the tiles cyclically. A count of 0 skips the division.
        if (count > 0) position = ((position % count) + count) % count;
        // The next waiting slide starts at once and takes its 100 out of the queue.
        if (queued < 0) {
            slide = -SLIDE;
            queued += SLIDE;
        } else if (queued > 0) {
            slide = SLIDE;
            queued -= SLIDE;
        }
        return 70 - TILE_WIDTH * position;
    }
    return x0;
}

// The strip's two arrows, the image's rectangle moved to the strip's ends. -1 left, 1 right, 0.
// They stand outside the strip (left of x 57, right of x 582), so they are drawn and hit-tested
// with the clip lifted: under the strip's clip they would be neither seen nor clickable.
static int32_t strip_arrows(int32_t tip_left, int32_t tip_right)
{
    FrontendDisplay_ResetScreenClipRect();
    FrontendRect l, r;
    // An image without a rectangle gets an empty one, so the arithmetic below never works on unset
    // values.
    if (!FrontImage_GetResourceRect("settingleftup", &l)) l = {0, 0, 0, 0};
    if (!FrontImage_GetResourceRect("settingrightup", &r)) r = {0, 0, 0, 0};
    // For an image rectangle starting at 0,0 this puts the right edge at x 57 and centres the
    // height in the strip: a picture 24 high is moved down by (74 - 24) / 2 + 350 = 375. The right
    // arrow starts at x 582.
    FrontendDraw_RectOffsetXY(&l, l.x0 - l.x1 + 57, ((l.y0 - l.y1 + 74) / 2) + 350);
    FrontendDraw_RectOffsetXY(&r, 582, ((r.y0 - r.y1 + 74) / 2) + 350);
    int32_t step = 0;
    if (FrontendButton_DrawSpriteHitTest(&l, "settingleftup", "settingleftdown", FrontendString_Get(tip_left),
                                         STRIP_FONT, (int32_t)g_colorLightBlue, 35, "settingsound"))
        step = -1;
    if (FrontendButton_DrawSpriteHitTest(&r, "settingrightup", "settingrightdown", FrontendString_Get(tip_right),
                                         STRIP_FONT, (int32_t)g_colorLightBlue, 36, "settingsound"))
        step = 1;
    // Puts the strip's clip back, because the caller draws its tiles next.
    FrontendDisplay_SetScreenClipRect640x480(&k_strip);
    return step;
}

// Lists the present tiles in enum order and returns their number. The array must have room for
// TILE_KINDS entries.
static int32_t tiles_in_pass(int32_t *pass)
{
    int32_t n = 0;
    for (int32_t t = 0; t < TILE_KINDS; t++)
        if (tile_present(t)) pass[n++] = t;
    return n;
}

// Picks the rows that outgrow the five visible places: a single player's skirmish with a goal has
// at least five tiles, a lobby's skirmish at least six and a melee host six. The others have five
// or fewer and stand still.
static int scrolling_row(int32_t count)
{
    if (!lobby()) return MissionSetup_CurrentType() == COMBAT_SIM_TYPE_SKIRMISH && g_gameConfig.goaltype != 0;
    if (MissionSetup_CurrentType() == COMBAT_SIM_TYPE_SKIRMISH) return 1;
    return g_frontendMissionSessionMode == SESSION_HOST && count > 0;
}

static void draw_settings_carousel(void)
{
    int32_t pass[TILE_KINDS];
    const int32_t count = tiles_in_pass(pass);
    g_missionSetupTileCount = count;
    if (count == 0) return;
    const int editable = may_edit_settings();
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    int32_t x;
    if (scrolling_row(count)) {
        const int32_t step = strip_arrows(STRING_SETTINGS_ARROWS, STRING_SETTINGS_ARROWS + 1);
        if (step) MissionSetup_QueueCarouselSlide(step);
        // Starting a full pass further left fills the strip for each position. With six tiles and
        // position 5 the row starts at 70 - 500 - 600 = -1030, so the twelfth tile, tile 5, stands
        // at x 70 and tile 0 follows at 170.
        x = MissionSetup_AdvanceCarousel(count) - TILE_WIDTH * count;
    } else {
        // The shared position is reset, or a row that starts scrolling later would begin part-way
        // along. Four centred tiles start at 320 - 200 = 120.
        g_missionSetupBattleSelectedMissionOrdinal = 0;
        g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
        // A fixed row stands centred: a lobby client's five from the strip's left edge.
        x = lobby() ? 70 : 320 - TILE_WIDTH * count / 2;
    }
    int changed = 0, drawn = 0;
    for (int32_t k = 0; x <= 669; k++, x += TILE_WIDTH) {
        const int32_t tile = pass[k % count];
        if (x >= -30) {
            changed |= draw_tile(tile, x, editable, cx, cy);
            drawn++;
        }
        // Ends the row after a complete pass once enough tiles were drawn; a fixed row of four
        // would otherwise repeat itself to the right.
        if (k % count == count - 1 && drawn >= count) break;
    }
    // Sent once after the loop, however many tiles changed. In a lobby only the host gets here,
    // because a client's tiles are not editable.
    if (changed && lobby()) MissionSetup_BroadcastStatePacket(0);
}

// ---- Buttons of the other panels: a picture with its label in its top 13 pixels ----

static int strip_button(int32_t x, const char *image, const char *pressed, int32_t label, int32_t button)
{
    // Draws a 100-pixel button and returns its click. The cursor colours the label from anywhere
    // on the picture, not just over the text.
    const FrontendRect rect = {x, STRIP_TOP, x + TILE_WIDTH - 1, STRIP_BOTTOM};
    const int click = FrontendButton_DrawSpriteHitTest(&rect, image, pressed, nullptr, STRIP_FONT,
                                                       (int32_t)g_colorLightBlue, button, "settingsound");
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    const FrontendRect top = {x, STRIP_TOP, x + TILE_WIDTH - 1, STRIP_TOP + 12};
    FrontendText_DrawCentered(STRIP_FONT, FrontendString_Get(label), &top,
                              FrontendDraw_PointInRect(&rect, cx, cy) ? g_colorYellow : g_colorPaleBlue);
    return click;
}

// Common way back from the editor, the save dialog and the list. The right bar opens anew, and
// text entry is ended so that no field of the closed panel stays active.
void MissionSetup_ReturnToTeamPanel(void)
{
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    g_frontendRightBarAnimState = SIDEBAR_OPENING;
    g_activeTextFieldId = 0;
    MissionSetup_PlayPanelSound("panelarm");
}

// Stores the edited slot and picks the right bar's panel. The validity is asked after the commit,
// so that the new slot contents are taken into account.
static void press_done(int editable)
{
    MissionSetup_ReturnToTeamPanel();
    const int32_t slot = g_selectedCombatSimSlotIdx;
    // In a lobby a slot the player may not edit is not committed; a single player's always is, if
    // its index is valid.
    if (slot >= 0 && slot < COMBAT_SIM_SLOTS && (!lobby() || editable)) MissionSetup_CommitEditedSlot(slot);
    if (MissionSetup_IsSkirmishSetupValid())
        g_frontendRightBarPanelIndex = !lobby() && MissionSetup_CurrentType() == COMBAT_SIM_TYPE_BATTLE ? 4 : 2;
    else
        g_frontendRightBarPanelIndex = 1;
}

// Empties the working copy down to one craft and no extra waves. The slot itself changes when Done
// commits the copy, but the loadout choices below belong to the slot and are cleared at once.
static void press_clear_slot(void)
{
    CombatSimSlot &s = g_selectedCombatSimSlot;
    s.craftType = 0;
    s.extraWaves = 0, s.craftCount = 1, s.aiSkill = 2, s.role = 1;
    s.warhead = s.beam = s.countermeasure = s.isPrimary = 0;
    const int32_t slot = g_selectedCombatSimSlotIdx;
    if (slot >= 0 && slot < COMBAT_SIM_SLOTS) {
        CombatSimLoadout &l = g_combatSimLoadoutOptions[slot];
        l.warheadChoice = l.countermeasureChoice = l.beamChoice = 0;
    }
    MissionSetup_UnloadShipBmp();
    MissionSetup_DrawBackgroundAndPreview(0);
}

void MissionSetup_PasteSlotEditBackup(void)
{
    if (!g_missionSetupSlotEditBackupValid) return;
    CombatSimSlot &s = g_selectedCombatSimSlot;
    // Flight group, player and gunner belong to the place rather than to the craft, so they
    // survive the paste; otherwise a copied slot would bring its own players along.
    const CombatSimSlot kept = s;
    s = g_missionSetupSlotEditBackup;
    s.flightGroup = kept.flightGroup;
    s.playerId = kept.playerId;
    s.gunnerPlayerId = kept.gunnerPlayerId;
    // Corrects what the copied craft cannot have here: a warhead on a craft with no capacity for
    // one, or a craft that cannot be flown in a slot with a player or gunner.
    if (s.craftType && MissionSetup_CraftWarheadCapacity(s.craftType) == 0) s.warhead = 0;
    if ((s.playerId || s.gunnerPlayerId) && !MissionSetup_CraftFlyability(s.craftType)) s.craftType = 0;
    // Runs after the corrections, because the craft type may just have become 0.
    MissionSetup_FitSlotToCraftCategory(&s, MissionSetup_CraftCategory(s.craftType), 0);
    if (s.craftType)
        MissionSetup_LoadShipBmpForCraftType(s.craftType);
    else
        MissionSetup_UnloadShipBmp();
    MissionSetup_DrawBackgroundAndPreview(0);
    const int32_t slot = g_selectedCombatSimSlotIdx;
    if (slot >= 0 && slot < COMBAT_SIM_SLOTS) MissionSetup_SyncLoadoutSelection(&s, &g_combatSimLoadoutOptions[slot]);
}

static void draw_editor_buttons(void)
{
    // While a sub-panel is open, Cancel is the one button offered, and it closes just the
    // sub-panel.
    if (g_missionSetupSubpanelMode != 0) {
        if (strip_button(270, "cancelsetting", "cancelsetting", STRING_CANCEL, 21)) {
            g_missionSetupSubpanelMode = 0;
            MissionSetup_DrawBackgroundAndPreview(0);
        }
        return;
    }
    const int32_t type = MissionSetup_CurrentType();
    const int skirmish = type == COMBAT_SIM_TYPE_SKIRMISH, client = g_frontendMissionSessionMode == SESSION_CLIENT;
    const int editable = MissionSetup_CanSelectSlotCraft(&g_selectedCombatSimSlot);
    // A craft_selection of 2 bars a client from changing slots, even one it could otherwise
    // select.
    const int may_edit = (g_gameConfig.craft_selection != 2 || !client) && editable;
    // The start depends on the number of buttons, to keep the row centred on x 320: one starts at
    // 270, two at 220, three at 170 and four, with Paste, at 120.
    int32_t x = 220;
    if (!skirmish)
        x = 270;
    else if (may_edit)
        x = g_missionSetupSlotEditBackupValid ? 120 : 170;
    if (strip_button(x, "donesetting", "donesetting", STRING_DONE, 20)) {
        press_done(editable);
        // The editor has just closed, so the remaining buttons must not act on it in this frame.
        return;
    }
    if (!skirmish) return;
    x += TILE_WIDTH;
    if (may_edit) {
        if (strip_button(x, "clearfg", "clearfg", STRING_CLEAR_SLOT, 23)) press_clear_slot();
        x += TILE_WIDTH;
    }
    if (client && g_gameConfig.craft_selection == 2) return;
    if (strip_button(x, "copysetting", "copysetting", STRING_COPY, 21)) {
        // Takes the working copy with any changes not yet committed. Setting the flag is what
        // makes Paste appear.
        g_missionSetupSlotEditBackup = g_selectedCombatSimSlot;
        g_missionSetupSlotEditBackupValid = 1;
    }
    if (may_edit && g_missionSetupSlotEditBackupValid &&
        strip_button(x + TILE_WIDTH, "pastesetting", "pastesetting", STRING_PASTE, 22))
        MissionSetup_PasteSlotEditBackup();
}

static void leave_save_dialog(void)
{
    MissionSetup_ReturnToTeamPanel();
    g_missionSetupSubpanelMode = 0;
}

// Shows either the dialog's own buttons or a yes and no question, depending on the sub-panel mode.
// Save and Yes call the same finishing function; No returns to the dialog, while Cancel leaves it.
static void draw_save_buttons(void)
{
    if (g_missionSetupSubpanelMode == 0) {
        if (strip_button(220, "savesetting", "savesetting", STRING_SAVE, 20)) MissionSetup_FinishSaveSkirmishDialog();
        if (strip_button(320, "cancelsetting", "cancelsetting", STRING_CANCEL, 21)) leave_save_dialog();
        // Returning here keeps a click on Save from being tested against Yes, which stands in the
        // same place with the same id, in the same frame.
        return;
    }
    if (strip_button(220, "yessetting", "yessetting", STRING_YES, 20)) MissionSetup_FinishSaveSkirmishDialog();
    if (strip_button(320, "nosetting", "nosetting", STRING_NO, 21)) g_missionSetupSubpanelMode = 0;
}

static void delete_selected_skirmish(void)
{
    const int32_t i = g_missionSetupSelectedMissionListIndex;
    // Entry 0 cannot be deleted, nor can an index outside the list.
    if (!g_missionList || i <= 0 || i >= g_missionCount) return;
    char path[MISSION_LIST_FILE_NAME_BYTES + 16];
    snprintf(path, sizeof path, "skirmish/%s", g_missionList[i].fileName);
    // Saves live in the user folder; a file of the game data stays.
    File_Remove(1, path);
    // The list is read again because the entries after the deleted one have moved. Selecting entry
    // 0 means a second click on delete removes nothing.
    MissionSetup_LoadMissionList(MissionSetup_CurrentType());
    g_missionSetupSelectedMissionListIndex = 0;
}

static void draw_list_buttons(void)
{
    if (strip_button(170, "loadsetting", "loadsetting", STRING_LOAD, 20)) {
        const int32_t i = g_missionSetupSelectedMissionListIndex;
        // An index outside the list loads nothing, but the panel still closes.
        if (g_missionList && i >= 0 && i < g_missionCount) MissionSetup_PickListEntry(i);
        MissionSetup_ReturnToTeamPanel();
        return;
    }
    if (strip_button(270, "cancelsetting", "cancelsetting", STRING_CANCEL, 21)) {
        MissionSetup_ReturnToTeamPanel();
        return;
    }
    if (strip_button(370, "deletesetting", "deletesettingd", STRING_DELETE, 22)) delete_selected_skirmish();
}

// ---- The battle's missions ----

static void choose_battle_mission(int32_t index)
{
    // Selects the mission and shows its description. The id is stored before the reload, so that
    // the reload finds the new choice.
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_DESCRIPTION;
    g_selectedMissionListIndex = index;
    MissionSetup_StoreSelectedId(MissionSetup_CurrentType(), g_missionList[index].missionId);
    MissionSetup_ReopenRightBar();
    MissionSetup_ReloadMission();
    // The settings row appears next and uses the same position, so it must not start at the
    // mission's place.
    g_missionSetupBattleSelectedMissionOrdinal = 0;
    g_missionSetupCarouselQueuedSlideOffset = 0;
    if (g_frontendMissionSessionMode == SESSION_HOST) MissionSetup_BroadcastStatePacket(0);
    MissionSetup_DrawBackgroundAndPreview(0);
}

static void draw_battle_strip(void)
{
    const int32_t first = g_missionSetupBattleFirstMissionIdx, last = g_missionSetupBattleLastMissionIdx;
    const int32_t count = g_missionSetupBattleSelectableMissionCount;
    // The bounds may be stale or empty after the list has changed, so they are checked against it
    // before any entry is read.
    if (!g_missionList || count <= 0 || first < 0 || last < first || last >= g_missionCount) return;
    int32_t x, entry;
    // Up to five missions fit and stand centred: three start at 320 - 150 = 170. From six on the
    // row scrolls.
    if (count >= 6) {
        const int32_t step = strip_arrows(STRING_MISSION_ARROWS, STRING_MISSION_ARROWS + 1);
        if (step) MissionSetup_QueueCarouselSlide(step);
        // Starts one tile early with the last mission, so that a tile is there to come in from the
        // left during a slide.
        x = MissionSetup_AdvanceCarousel(count) - TILE_WIDTH;
        entry = last;
    } else {
        x = 320 - count * TILE_WIDTH / 2;
        entry = first;
    }
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    int32_t picked = -1;
    for (int32_t k = 0; k < count && x <= 569; x += TILE_WIDTH) {
        // Tiles wholly left of the strip are passed over without being counted in k, so the loop
        // still draws up to count visible ones.
        if (x + TILE_WIDTH - 1 > 68) {
            FrontImage_SetSpriteFrame("missmall", g_missionList[entry].missionId);
            const FrontendRect rect = {x, STRIP_TOP, x + TILE_WIDTH - 1, STRIP_BOTTOM};
            // Ids run downwards from count + 20: six missions get 26 to 21.
            const int32_t button = count + 20 - k;
            int click = 0;
            // Ids come from the list's length: one past the button table gets no button.
            if (button >= 0 && button < FRONTEND_BUTTON_SLOTS)
                click = FrontendButton_DrawSpriteHitTest(&rect, "missmall", "missmall", nullptr, STRIP_FONT,
                                                         (int32_t)g_colorLightBlue, button, "settingsound");
            else
                FrontImage_DrawSprite("missmall", x, STRIP_TOP);
            char label[64];
            // The number is the mission's place in the battle counted from 1, not its id.
            snprintf(label, sizeof label, "%s %d", FrontendString_Get(STRING_MISSION), (int)(entry - first + 1));
            const FrontendRect top = {x, STRIP_TOP, x + TILE_WIDTH - 1, STRIP_TOP + 12};
            FrontendText_DrawCentered(STRIP_FONT, label, &top,
                                      FrontendDraw_PointInRect(&rect, cx, cy) ? g_colorYellow : g_colorPaleBlue);
            // The choice is carried out after the loop, because it changes the panel and the
            // shared position while the row is still being drawn.
            if (click && picked < 0) picked = entry;
            k++;
        }
        // After the last mission the row continues with the first, as the carousel's wrapping
        // position requires.
        entry = entry >= last ? first : entry + 1;
    }
    if (picked >= 0) choose_battle_mission(picked);
}

// Called once per frame by the room's update; the result is always 1. Panels without a case leave
// the strip empty.
int MissionSetup_DrawGameSettingsPanel(void)
{
    FrontendDisplay_SetScreenClipRect640x480(&k_strip);
    switch (g_missionSetupActivePanel) {
        case MISSION_SETUP_PANEL_DESCRIPTION:
        case MISSION_SETUP_PANEL_TEAMS:
        case MISSION_SETUP_PANEL_GOAL_TYPE:
            draw_settings_carousel();
            break;
        case MISSION_SETUP_PANEL_SLOT_EDITOR:
            draw_editor_buttons();
            break;
        case MISSION_SETUP_PANEL_SAVE:
            draw_save_buttons();
            break;
        case MISSION_SETUP_PANEL_LIST:
            draw_list_buttons();
            break;
        case MISSION_SETUP_PANEL_BATTLE:
            draw_battle_strip();
            break;
        default:
            break;
    }
    // Without this the rest of the frame would be cut off at the strip's edges.
    FrontendDisplay_ResetScreenClipRect();
    return 1;
}
