// The damage page: the damaged systems of the player's craft in repair order with the time left
// for each, a highlight the MFD keys step through, and the repair-first key that moves the
// highlighted system to the head of the queue. The software pane keeps what it drew and clears
// only what changed.
#include <stdio.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "combat/damage.h"
#include "flight/flight_input.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "frontend/frontend_input.h"
#include "gamedata/string_table.h"
#include "host/runtime/debug.h"
#include "hud/hud.h"
#include "hud/mfd.h"
#include "mission/object.h"
#include "mission/player.h"

// Indexed by system id, giving its bit in systemFlags. The bits do not follow the ids (id 0 is 64,
// id 3 is 1), so a test has to go through this table.
const uint16_t g_subsystemIdToFlag[10] = {64, 32, 16, 1, 4, 8, 256, 512, 2, 128};
// -1 means no selection; draw_rows then takes the first row it draws.
int16_t g_damageMfdSelectedSystemId;
int16_t g_damageMfdDamagedSystemCountCached;
int16_t g_damageMfdRightPaneRedrawPending;

constexpr int32_t KEY_REPAIR_FIRST = 193, SELECTED_BACKGROUND = 51;

// Copies the bytes because the field may not be aligned for an int16_t.
static int16_t state_of(const CraftRecord *c, int32_t s)
{
    int16_t v;
    memcpy(&v, &c->systemHealth[s], sizeof v);
    return v;
}

static int32_t fitted(const CraftRecord *c, int32_t s) { return (c->systemFlags & g_subsystemIdToFlag[s]) != 0; }
// A system counts as damaged only at state exactly 0; one at 40 is fitted but gets no row.
static int32_t damaged(const CraftRecord *c, int32_t s) { return fitted(c, s) && state_of(c, s) == 0; }

static CraftRecord *live_craft(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// Writes the text and returns the letter of its colour. State 0 shows the countdown as minutes and
// seconds, so 125 gives "02:05"; other states show a percentage.
char Damage_FormatSystemValue(int32_t is_fitted, int32_t state, int32_t countdown, char *out, size_t size)
{
    if (!is_fitted) {
        snprintf(out, size, "N/A");
        return 'A';
    }
    if (state == 0) {
        const int32_t v = countdown < 0 ? 0 : countdown;
        snprintf(out, size, "%02d:%02d", (v / 60) % 100, v % 60);
        return 'J';
    }
    if (state == 100) {
        snprintf(out, size, "100%%");
        return 'R';
    }
    snprintf(out, size, "%02d%%", state < 0 ? 0 : state % 100);
    return 'N';
}

void Damage_RepairFirst(CraftRecord *c, int32_t system)
{
    if (!c || system < 0 || system >= CRAFT_DAMAGE_SYSTEMS) return;
    const uint8_t at = c->systemRepairOrder[system];
    // Only systems ahead of the chosen one step back, which keeps the positions free of gaps and
    // duplicates. With positions 2,0,1, moving system 0 to the front gives 0,1,2.
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s)
        if (c->systemRepairOrder[s] < at) c->systemRepairOrder[s]++;
    c->systemRepairOrder[system] = 0;
}

// The craft the page shows: the map view's craft in the map view, else the player's own.
static CraftRecord *shown_craft(const PlayerRecord *p)
{
    int32_t slot = p->craftSlot & 0xFFFF;
    if (p->mapViewMode) {
        slot = p->commandCraftSlot & 0xFFFF;
        // The end of the range is exclusive. A slot outside the region's craft yields null, and
        // the page is then not drawn.
        if (slot < g_activeRegionObjectSlotStart || slot >= g_activeRegionCraftObjectSlotEnd) return nullptr;
    }
    return live_craft(slot);
}

static void handle_keys(CraftRecord *c, int32_t side, const PlayerRecord *p)
{
    // Without the side test, a page open in both panes would handle one key press twice. With more
    // than one player the keys do nothing here.
    if (side != p->hud.activeMfdSide || g_flightPlayerCount != 1) return;
    const int32_t key = g_currentActionKey;
    int16_t *sel = &g_damageMfdSelectedSystemId;
    if (key == GAME_KEY_SCROLL_DOWN) {
        const int32_t s = Damage_FindAdjacentDamagedSystem(*sel < 0 ? 0 : *sel, 1);
        // The search is not told which craft is shown, so its answer is checked against c before
        // it becomes the selection.
        if (s >= 0 && s < CRAFT_DAMAGE_SYSTEMS && damaged(c, s)) *sel = (int16_t)s;
    } else if (key == GAME_KEY_SCROLL_UP) {
        // Ten answers at most: the search may keep answering systems the craft does not have.
        int32_t s = *sel < 0 ? 0 : *sel;
        for (int32_t tries = 0; tries < CRAFT_DAMAGE_SYSTEMS; ++tries) {
            s = Damage_FindAdjacentDamagedSystem(s, -1);
            if (s < 0 || s >= CRAFT_DAMAGE_SYSTEMS) return;
            if (fitted(c, s)) break;
        }
        // The loop can also run out of tries on a system that is not fitted, so that is tested
        // again.
        if (s >= 0 && s < CRAFT_DAMAGE_SYSTEMS && fitted(c, s) && state_of(c, s) == 0) *sel = (int16_t)s;
    } else if (key == KEY_REPAIR_FIRST) {
        // The selection may still be -1, which Damage_RepairFirst ignores.
        Damage_RepairFirst(c, *sel);
    }
}

static void clear_rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Acts only in software drawing. It leaves the clip rectangle and background colour changed,
    // so callers set their own before drawing text.
    if (g_useHardware3D || !g_flightFillClipRectFn) return;
    FlightText_SetClipRect(left, top, right, bottom);
    FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
    g_flightFillClipRectFn();
}

static void draw_rows(const CraftRecord *c, int32_t h, const PlayerRecord *p)
{
    int32_t order[CRAFT_DAMAGE_SYSTEMS];
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s) order[s] = -1;
    // Turns the table round, from system to position into position to system: systemRepairOrder[4]
    // == 0 becomes order[0] = 4. Positions nobody claims stay -1 and are skipped.
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s)
        if (c->systemRepairOrder[s] < CRAFT_DAMAGE_SYSTEMS) order[c->systemRepairOrder[s]] = s;
    int32_t y = 2 * h;
    for (int32_t pos = 0; pos < CRAFT_DAMAGE_SYSTEMS; ++pos) {
        const int32_t s = order[pos];
        // A row that would reach the bottom edge is dropped whole. With h 10 and a pane height of
        // 60, rows at 20, 30 and 40 are drawn and one at 50 is not.
        if (s < 0 || !damaged(c, s) || y + h >= g_hudMfdPaneHeight) continue;
        if (g_damageMfdSelectedSystemId == -1) g_damageMfdSelectedSystemId = (int16_t)s;
        const int selected = g_damageMfdSelectedSystemId == s;
        const CraftRecord *own = live_craft(p->craftSlot & 0xFFFF);
        if (!own) {
            DebugPrintf("NULL Craft data pointer in outputsystem() in Damage.c\n");
            continue;
        }
        char value[16];
        uint16_t countdown;  // the record is packed: copied, never referenced
        memcpy(&countdown, &own->systemRepairTime[s], sizeof countdown);
        char colour = Damage_FormatSystemValue(fitted(own, s), state_of(own, s), countdown, value, sizeof value);
        // The background fill below is for software drawing, so in hardware the letter colour
        // marks the selected row.
        if (selected && g_useHardware3D) colour = 'F';
        FlightText_SetClipRect(0, y, g_hudMfdPaneWidth, y + h);
        FlightText_SetCursor(0, y);
        FlightText_SetBackgroundColor(selected ? SELECTED_BACKGROUND : g_flightColorEscapeBypassChar);
        // Paints over the row's previous text, which the software pane still holds.
        if (!g_useHardware3D && g_flightFillClipRectFn) g_flightFillClipRectFn();
        FlightText_SetColor(colour);
        FlightText_DrawString(MFD_TEXT(g_strDamageSystemNames, s));
        FlightText_SetCursor(0, y);
        FlightText_DrawStringRightAligned(value);
        y += h;
    }
}

void Damage_DisplayMfdPage(int32_t side)
{
    const PlayerRecord *p = Player_Local();
    CraftRecord *c = p ? shown_craft(p) : nullptr;
    if (!c) {
        DebugPrintf("NULL craft data pointer in DisplayDamage()\n");
        return;
    }
    Mfd_BeginPane(side, 0);
    const int32_t h = g_flightFontLineHeight + (int32_t)(2 * g_flightHudScaleFactor);
    int32_t t = 0;
    // damaged yields 0 or 1, so the sum is the number of damaged systems.
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s) t += damaged(c, s);
    if (t == 0) {
        clear_rect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
        FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
        FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
        Mfd_DrawPaneMessage(MFD_TEXT(g_strMfdStrings, 17), 'R');
    } else {
        uint8_t *flag = side == 1 ? &g_mfdLeftNeedsRedraw : &g_mfdRightNeedsRedraw;
        // Hardware drawing repeats the heading at each call; software drawing does so only when
        // the pane is flagged for a redraw.
        if (g_useHardware3D || *flag) {
            if (!g_useHardware3D) clear_rect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
            FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
            FlightText_SetBackgroundColor(g_flightColorEscapeBypassChar);
            FlightText_SetColor('F');
            FlightText_SetCursor(0, 0);
            FlightText_DrawStringCentered(MFD_TEXT(g_strDamageSystemNames, 10));
        }
        *flag = 0;
        // With fewer damaged systems the rows move up and the last one would stay on screen, so
        // the area below the heading is cleared.
        if (t != g_damageMfdDamagedSystemCountCached) {
            clear_rect(0, 2 * h, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
            // The cached count serves both sides: once side 1 has stored the new one, side 2 sees
            // no change. The pending flag makes it clear its rows as well.
            if (side == 1 && p->hud.mfdPageBySide[2] == 3) g_damageMfdRightPaneRedrawPending = 1;
            g_damageMfdDamagedSystemCountCached = (int16_t)t;
            const int32_t sel = g_damageMfdSelectedSystemId;
            // A repaired system loses the selection, and draw_rows then picks the first row.
            if (sel >= 0 && sel < CRAFT_DAMAGE_SYSTEMS && state_of(c, sel) != 0) g_damageMfdSelectedSystemId = -1;
        }
        if (side == 2 && g_damageMfdRightPaneRedrawPending) clear_rect(0, 2 * h, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
        // Keys come before the rows, so a moved highlight or a new repair order shows in this same
        // drawing.
        handle_keys(c, side, p);
        draw_rows(c, h, p);
    }
    FlightText_SetShadowEnabled(0);
    // draw_rows leaves the clip on its last row, so the full pane is restored before the pane is
    // ended.
    FlightText_SetClipRect(0, 0, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    Mfd_EndPane(side, Mfd_PaneBlitX(side));
}
