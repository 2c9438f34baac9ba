// The command menu page: its title block, the order line of the addressed craft, the items with
// their numbers and availability colours, and the craft-list name the list pages share.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_text.h"
#include "gamedata/string_table.h"
#include "host/runtime/memory.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "hud/mfd.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"

// Both the orders of a craft and its listed name are worked out here each time the page is drawn,
// and nothing is cached apart from the six target labels. The page function first refreshes those
// labels, then draws a title chosen by the current row, and then the numbered items. The name
// builder leaves its result in the shared flight text scratch buffer, so a caller has to copy it
// before other text work reuses the buffer. The order line works from live AI or player state, and
// its early returns draw nothing at all. Slots are looked up through this null-tolerant helper,
// because a slot may hold no live object or no craft.
static CraftRecord *craft_of(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// ---------------------------------------------------------------- list name

void Mfd_BuildScratchCraftListName(uint16_t object, int32_t player, uint8_t with_colour)
{
    // Clearing first means that each early return below leaves an empty name and not the previous
    // craft's.
    FlightText_SetScratch("");
    const ObjectSlot *o = Object_LiveSlot(object);
    if (!o || !o->mobileObject || o->mobileObject->motionClass != 0) return;
    const MobileObject *mo = o->mobileObject;
    if (with_colour) {
        const int32_t iff = mo->iff;
        const char letter = iff == 0 ? 'R' : iff == 1 || iff == 4 ? 'J' : iff == 2 ? 'F' : iff == 5 ? 'V' : 'N';
        FlightText_AppendScratchChar((char)FLIGHT_TEXT_COLOR_ESCAPE);
        FlightText_AppendScratchChar(letter);
    }
    // A player number outside the table falls back to team 0 for the identification test.
    const int32_t team = player >= 0 && player < MISSION_MAX_PLAYERS ? g_players[player].team : 0;
    const CraftRecord *c = mo->craft;
    const FlightGroup *g =
        o->flightGroup < MISSION_MAX_FLIGHT_GROUPS && o->flightGroup < g_missionHeader.flightGroupCount
            ? &g_missionFlightGroups[o->flightGroup]
            : nullptr;
    char number[8];
    // A craft the team has not identified is shown by position only, with both parts counted from
    // 1: flight group 2, craft 0 gives "3-1".
    if (c && Hud_CraftIdentification(c, team) < 0) {
        FlightText_AppendScratchString(MFD_TEXT(g_strPanelStrings, 28));
        snprintf(number, sizeof number, "%d-%d", o->flightGroup + 1, c->craftNumber + 1);
        FlightText_AppendScratchString(number);
        return;
    }
    if (!g) return;
    // The name field has a fixed width and may fill it without a terminator, so it is copied into
    // a buffer one byte longer and closed by hand.
    char name[sizeof g->name + 1];
    memcpy(name, g->name, sizeof g->name);
    name[sizeof g->name] = 0;
    FlightText_AppendScratchString(name);
    // A group that is one craft in one wave needs no number; waveCount counts the waves after the
    // first, so 0 means a single wave.
    const int unnumbered = g->numberFromName == 1 || (g->unitTag == 0 && g->craftCount == 1 && g->waveCount == 0);
    const int32_t n = c ? c->displayNumber : 0;
    if (unnumbered || n <= 0) return;
    // Only the last two digits are kept: display number 112 prints as " 12".
    snprintf(number, sizeof number, " %d", n % 100);
    FlightText_AppendScratchString(number);
}

// ---------------------------------------------------------------- order line

uint16_t Mfd_OrderLineDistance(uint32_t polar)
{
    // The product is formed in 64 bits and capped before the cut to 16 bits, so a far craft shows
    // 99.99 rather than a wrapped small figure.
    const uint64_t d = ((uint64_t)polar * 161u) >> 16;
    // The result is in hundredths: a polar distance of 65536 gives 161, which the order line
    // prints as 1.61.
    return (uint16_t)(d > 9999 ? 9999 : d);
}

// These plans describe travel, so for a craft at a standstill the order line replaces them with
// the wait plan.
static int standing_plan(uint8_t plan)
{
    static const char *const k_moving[] = {
        "flyhomepln",    "followhomepln",     "flyhomeevadepln",    "followhomeevadepln",   "enterhangarpln",
        "exithangarpln", "intohyperspacepln", "outofhyperspacepln", "starshipintohyperpln", "starshipfollowhomepln"};
    for (const char *name : k_moving)
        if (pai_PlanIs(plan, name)) return 1;
    return 0;
}

void Mfd_DrawCommandObjectOrderLine(uint32_t object, int32_t y)
{
    const int32_t slot = (int32_t)(object & 0xFFFF);
    const ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = craft_of(slot);
    if (!o || !c) return;
    AiController *a = pai_GetEffectiveAIController(c);
    if (!a) return;
    const PlayerRecord *lp = Player_Local();
    if (!lp) return;
    const int team_game = g_missionHeader.missionKind == 2 || g_missionHeader.missionKind == 4;
    if (team_game && g_flightPlayerCount > 1) {
        if (lp->target < 0) return;
        if (!g_flightLocatePlayersEnabled && Hud_CraftIdentification(c, lp->team) <= 0 &&
            Object_IsHostileToTeam(lp->target, lp->team))
            return;
    }
    // Speed also decides the figure at the end of the line: a clock for a standing craft, a
    // distance for a moving one.
    const int moving = o->mobileObject->speed != 0;
    const uint8_t wait = pai_findplanbyname("waitpln");
    uint8_t plan = a->planId;
    const int disabled = c->systemFlagsWorking == 0;
    // Disabled is tested first, so a drifting or halted disabled craft reads as disabled and never
    // as waiting.
    if (disabled)
        plan = pai_findplanbyname("disabledpln");
    else if (!moving && standing_plan(plan))
        plan = wait;
    const int computer = o->ownerPlayer == -1;
    int32_t target = computer ? a->target : -1;
    if (!computer && o->ownerPlayer >= 0 && o->ownerPlayer < MISSION_MAX_PLAYERS)
        target = g_players[o->ownerPlayer].target;
    // Both branches are run for the distance they leave in the global trig2_polardistance, which
    // is copied straight afterwards because later trigonometry may overwrite it. An AI craft
    // measures to its aim point, a player's craft to the player's target.
    if (computer)
        trig2_ctop(a->aimX - o->worldX, a->aimY - o->worldY, a->aimZ - o->worldZ);
    else if (target >= 0 && target != 0xFFFF)
        pai_ObjectRefDirectionToObjectRef(slot, target);
    const uint32_t polar = trig2_polardistance;
    // The mission's own order text, else the plan's report message.
    const char *text = nullptr;
    char custom[96];
    // Order texts are stored region by region, so the craft's current region picks the block and
    // its order slot the entry within it.
    const int32_t order_text = o->region * MISSION_ORDERS_PER_REGION + a->orderSlot;
    if (o->flightGroup < MISSION_MAX_FLIGHT_GROUPS && order_text >= 0 && order_text < MISSION_ORDER_TEXTS &&
        g_missionOrderStringHandles[o->flightGroup][order_text]) {
        const MemHandle h = g_missionOrderStringHandles[o->flightGroup][order_text];
        const char *locked = (const char *)Memory_LockHandle(h);
        // The text is copied while the handle is locked, since the pointer must not be used after
        // the unlock. It is cut to 95 characters, and a failed lock leaves text null so that the
        // plan message is used.
        if (locked) snprintf(custom, sizeof custom, "%s", locked), text = custom;
        Memory_UnlockHandle(h);
    }
    if (!text) text = MFD_TEXT(g_strInFlightMessages, g_planReportMessageIdByPlanId[plan]);
    // This comes after the distance was taken, so a disabled craft loses only the target's name.
    if (disabled) target = -1;
    FlightText_SetColor('C');
    const int32_t half_w = g_hudMfdPaneWidth / 2, tail = FlightText_MeasureStringWidth(" - 0:00") / 2;
    const int named = plan != wait && target >= 0 && target != 255 && target != 0xFFFF;
    char name[FLIGHT_TEXT_SCRATCH_BYTES] = "";
    if (named) {
        Hud_AppendObjectDisplayName(target, 3);
        snprintf(name, sizeof name, "%s", g_flightTextScratchBuffer);
    }
    // The sample " - 0:00" stands for the trailing figure, so that the whole line is centred. In a
    // pane 200 wide, a text of 60 and a sample of 40 start at 100 - 30 - 20 = 50 and end near 150.
    int32_t x = half_w - FlightText_MeasureStringWidth(text) / 2 - tail;
    if (named) x -= (FlightText_MeasureStringWidth(" ") + FlightText_MeasureStringWidth(name)) / 2;
    FlightText_SetCursor(x, y);
    FlightText_DrawString(text);
    if (named) {
        FlightText_DrawString(" ");
        FlightText_DrawString(name);
    }
    char value[16];
    if (!moving) {
        // Dividing by 236 turns timer ticks into seconds: 21240 gives 90, shown as -1:30. Plans
        // other than boarding and waiting show 0:00.
        const int32_t t = pai_PlanIs(plan, "board2pln") || plan == wait ? a->maneuverTimer / 236 : 0;
        snprintf(value, sizeof value, " -%d:%02d", (t / 60) % 100, t % 60);
    } else {
        const uint16_t d = Mfd_OrderLineDistance(polar);
        snprintf(value, sizeof value, " -%d.%02d", d / 100, d % 100);
    }
    FlightText_DrawString(value);
}

// ---------------------------------------------------------------- the page

// Row 0 highlights line item + 1 (its items count from 0); other rows highlight line item.
static char item_colour(int32_t player, const PlayerCommandMenu *m, int32_t row, int32_t line, int own_row)
{
    // The highlight is tested before availability, so the selected line keeps its 'F' even when it
    // cannot be used.
    if (row == 0 ? line - 1 == m->item : line == m->item) return 'F';
    if (row == 0) {
        if (line >= 1 && line <= 6 && !m->slotOccupied[line]) return 'A';
        if (line == 7 && m->craftCount < 2) return 'A';
        if (line == 8) return 'A';
        if (line == 9 && !m->reinforcementsAvailable) return 'A';
    } else if (own_row && !Mfd_IsCommandMenuItemAvailable(player, row, line)) {
        return 'A';
    }
    return g_mfdCommandNodeSwitchColorChar;
}

// The answer points either into the caller's buffer or into a string table, so it is good only as
// long as that buffer is.
static const char *item_label(const PlayerCommandMenu *m, int32_t own, int32_t row, int32_t n, int own_row,
                              char *buffer, size_t size)
{
    if (row == 0) {
        if (n >= 1 && n <= 6) {
            snprintf(buffer, size, "%s%s", g_mfdCommandPrimaryTargetLabels[n],
                     m->slotObject[n] == own ? MFD_TEXT(g_strMfdStrings, 11) : "");
            return buffer;
        }
        return MFD_TEXT(g_strFlightCmdMainMenu, n);
    }
    if (n == 0) return MFD_TEXT(g_strMfdStrings, 21);
    if (own_row) return MFD_TEXT(g_strFlightCmdMenuItems, n);
    if (row <= 8) return MFD_TEXT(g_strFlightCmdSubMenu, n - 1);
    const int32_t tens = row / 10;
    const int32_t first = tens >= 1 && tens <= 5 ? g_mfdCommandSubMenuFirstItemIndex[tens - 1] : 0;
    return MFD_TEXT(g_strFlightCmdSubMenuItems, first + n - 1);
}

// The count table is indexed by the tens digit itself, while the first-item table in item_label
// uses the digit less one; a change to the submenus must keep both in step.
static int32_t row_item_count(const PlayerRecord *p, int32_t row)
{
    if (row < 9) return p->commandMenuRowItemCount[row];
    const int32_t tens = row / 10;
    return tens >= 0 && tens <= 5 ? g_mfdCommandSubMenuItemCount[tens] : 0;
}

void Mfd_DrawCommandMenuPage(int32_t side)
{
    const PlayerRecord *p = Player_Local();
    if (!p) return;
    PlayerCommandMenu *m = Mfd_CommandMenu(g_localPlayer);
    Mfd_BeginPane(side, 1);
    if (p->hyperspaceState) {
        // The pane is already open here, so this early way out has to close it too.
        Mfd_DrawPaneMessage(MFD_TEXT(g_strMfdStrings, 16), 'C');
        Mfd_EndPane(side, Mfd_PaneBlitX(side));
        return;
    }
    const int32_t own = Mfd_CommandingCraft(p);
    // The labels must be rebuilt before the title and items, which both read them. They are built
    // without colour codes so that the line's own colour holds.
    for (int32_t k = 1; k <= 6; ++k)
        if (m->slotOccupied[k]) {
            Mfd_BuildScratchCraftListName((uint16_t)m->slotObject[k], g_localPlayer, 0);
            snprintf(g_mfdCommandPrimaryTargetLabels[k], MFD_LABEL_BYTES, "%.29s", g_flightTextScratchBuffer);
        }
    const int32_t row = m->row, t = m->targetIndex;
    const int32_t lh = g_flightFontLineHeight;
    // The last test stops a slot holding the no-craft value from passing as the player's own when
    // there is no craft to command from.
    const int own_row = row >= 1 && row <= 6 && m->slotObject[row] == own && own != PLAYER_NO_CRAFT;
    int extra_line = 0;
    char title[128];
    FlightText_SetColor('C');
    FlightText_SetCursor(0, 0);
    if (row == 0) {
        FlightText_DrawStringCentered(MFD_TEXT(g_strFlightCmdMainMenu, 0));
    } else if (row <= 6) {
        FlightText_DrawStringCentered(g_mfdCommandPrimaryTargetLabels[row]);
        FlightText_SetCursor(0, lh);
        if (own_row)
            FlightText_DrawStringCentered(MFD_TEXT(g_strMfdStrings, 11));
        else
            Mfd_DrawCommandObjectOrderLine((uint32_t)m->slotObject[row], lh);
        // The line is reserved even when the order line returns without drawing, so the items do
        // not jump up and down.
        extra_line = 1;
    } else if (row <= 8) {
        FlightText_DrawStringCentered(MFD_TEXT(g_strFlightCmdMainMenu, row));
    } else {
        const char *label = t <= 6 ? g_mfdCommandPrimaryTargetLabels[t] : MFD_TEXT(g_strFlightCmdMainMenu, 7);
        snprintf(title, sizeof title, "%s : %s", label, MFD_TEXT(g_strFlightCmdSubMenu, row / 10 - 1));
        FlightText_DrawStringCentered(title);
        if (t <= 6 && m->slotOccupied[t]) {
            Mfd_DrawCommandObjectOrderLine((uint32_t)m->slotObject[t], lh);
            extra_line = 1;
        }
    }
    // With a line height of 10 the items start at 20, or at 30 below an order line.
    int32_t y = 2 * lh + (extra_line ? lh : 0);
    const int32_t count = row_item_count(p, row);
    char buffer[64], digit[4];
    // Row 0 starts at 1 because entry 0 of its table is the page title. Stopping at 9 keeps each
    // item to a single digit.
    for (int32_t n = row == 0 ? 1 : 0; n <= count && n <= 9; ++n) {
        FlightText_SetColor(item_colour(g_localPlayer, m, row, n, own_row));
        snprintf(digit, sizeof digit, "%d", n % 10);
        FlightText_SetCursor(g_mfdCommandMenuNumberX, y);
        FlightText_DrawString(digit);
        FlightText_SetCursor(g_mfdCommandMenuNumberX + FlightText_MeasureStringWidth("0 "), y);
        FlightText_DrawString("--");
        FlightText_SetCursor(g_mfdCommandMenuTextX, y);
        FlightText_DrawString(item_label(m, own, row, n, own_row, buffer, sizeof buffer));
        y += lh + g_mfdCommandMenuLineExtraSpacingY;
    }
    Mfd_EndPane(side, Mfd_PaneBlitX(side));
}
