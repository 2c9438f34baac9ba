// The wingman command menu: which craft of the player's unit sit in the six slots each step,
// which items may be chosen, the row transitions and the orders, which reach the craft only as a
// pending command in their craft records for the AI's command-from-player order.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "ai/pai_plan.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/object_type.h"
#include "gamedata/string_table.h"
#include "host/runtime/debug.h"
#include "hud/hud.h"
#include "hud/mfd.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Runs each player's command menu as a small state machine held in bytes of the player record. The
// per-step update empties and refills the slots, then repairs the row and item so the selection
// fits what is left. Selecting either moves to another row or carries out the current one, and
// executing reads the row, item and target index that selecting has just stored. Wingman orders
// then go to one slot or to every slot. Each slot pairs an object number with a signature, because
// the object may be gone by the time an order is given.
char g_mfdCommandPrimaryTargetLabels[MFD_COMMAND_SLOTS][MFD_LABEL_BYTES];
char g_mfdCommandNodeSwitchColorChar = 'J';
MfdCraftCommandExtra g_mfdCraftCommandExtra[MFD_COMMAND_EXTRA_SLOTS];
const uint8_t g_mfdCommandMainMenuRowByItem[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Indexed by the item chosen in a craft row or the all-craft row, so item 3 opens row 30. Item 0
// never gets this far, as selecting it closes the menu.
const uint8_t g_mfdCommandSubMenuRowByItem[6] = {0, 10, 20, 30, 40, 50};
const uint8_t g_mfdCommandSubMenuFirstItemIndex[5] = {0, 8, 12, 20, 22};
// Runs in parallel with the argument table below, both indexed by the zero-based attack item. Item
// 4 sends message 167 with argument 11, so the two tables must keep the same length and order.
const uint16_t g_mfdAttackRadioMsgId[8] = {162, 164, 165, 166, 167, 160, 161, 157};
const uint8_t g_mfdAttackRadioMsgArg[8] = {6, 6, 6, 6, 11, 4, 5, 3};

enum { FORMATION_SPACING_MAX = 10, SLOT_EMPTY = 0xFFFF };

// The result points into the player record itself, not at a copy, so writes through it are at once
// visible to the action keys.
PlayerCommandMenu *Mfd_CommandMenu(int32_t player)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return nullptr;
    return (PlayerCommandMenu *)g_players[player].commandMenuState;
}

int32_t Mfd_CommandingCraft(const PlayerRecord *p)
{
    // The mask folds a slot of -1 into 0xFFFF, the one value callers compare with for no craft.
    return (p->mapViewMode ? p->commandCraftSlot : p->craftSlot) & 0xFFFF;
}

// Null covers a dead slot, an object without a mobile part and a mobile part without a craft, so
// callers need a single test.
static CraftRecord *craft_of(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

static const FlightGroup *group_of(int32_t fg)
{
    // Checked against both the mission's own count and the array size, since the count comes from
    // the mission header. Callers must expect null.
    return fg >= 0 && fg < g_missionHeader.flightGroupCount && fg < MISSION_MAX_FLIGHT_GROUPS
               ? &g_missionFlightGroups[fg]
               : nullptr;
}

// Also clears the target index. A leftover 7 would make the row check act as if an all-craft
// sub-menu were still open.
static void close_menu(PlayerCommandMenu *m) { m->row = m->item = m->targetIndex = 0; }

// A slot entry still names the craft placed there: the object lives and carries its signature.
static int32_t slot_valid(const PlayerCommandMenu *m, int32_t k)
{
    if (k < 0 || k >= MFD_COMMAND_SLOTS) return 0;
    const int32_t s = m->slotObject[k];
    const ObjectSlot *o = s != SLOT_EMPTY ? Object_LiveSlot(s) : nullptr;
    // The signature tells the craft placed here from a later object that reuses the same slot
    // number, so an order can't reach the newcomer.
    return o && o->signature == m->slotSignature[k];
}

// ---------------------------------------------------------------- initialisation

int32_t Mfd_InitCommandMenuRuntimeState(void)
{
    memset(g_mfdCommandPrimaryTargetLabels, 0, sizeof g_mfdCommandPrimaryTargetLabels);
    memset(g_mfdCraftCommandExtra, 0, sizeof g_mfdCraftCommandExtra);
    // Labels were zeroed above, so a missing string leaves an empty label. Longer names are cut to
    // 29 characters and the terminator.
    for (int32_t k = 1; k <= 6; ++k)
        if (g_strFlightCmdMainMenu[k])
            snprintf(g_mfdCommandPrimaryTargetLabels[k], MFD_LABEL_BYTES, "%s", g_strFlightCmdMainMenu[k]);
    const PlayerRecord *lp = Player_Local();
    const ObjectSlot *own = lp ? Object_LiveSlot(lp->craftSlot & 0xFFFF) : nullptr;
    // Without a live local craft the variant is 0, which gives the default letter 'J', as does any
    // value outside 1-3.
    const int32_t variant = own && own->mobileObject ? own->mobileObject->nodeSwitchIndex : 0;
    g_mfdCommandNodeSwitchColorChar = variant == 1 ? 'M' : variant == 2 ? 'F' : variant == 3 ? 'R' : 'J';
    for (int32_t p = 0; p < g_activeFlightPlayerCount && p < MISSION_MAX_PLAYERS; ++p) {
        PlayerCommandMenu *m = Mfd_CommandMenu(p);
        for (int32_t fg = 0; fg < g_missionHeader.flightGroupCount && fg < MISSION_MAX_FLIGHT_GROUPS; ++fg) {
            const FlightGroup *g = &g_missionFlightGroups[fg];
            const TriggerCondition *t[4] = {&g->arrivalTriggers12[0], &g->arrivalTriggers12[1],
                                            &g->arrivalTriggers34[0], &g->arrivalTriggers34[1]};
            // One arrival trigger of kind 20 naming the player's team, in any flight group, is
            // enough. The slot reset leaves this flag alone, so it outlasts the per-step refill.
            for (int32_t i = 0; i < 4; ++i)
                if (t[i]->kind == 20 && t[i]->variable == g_players[p].team) m->reinforcementsAvailable = 1;
        }
    }
    return 1;
}

// ---------------------------------------------------------------- per-step slots

static void reset_slots(PlayerRecord *p, PlayerCommandMenu *m)
{
    // Signatures are cleared with the objects so that no slot keeps half of an old entry.
    for (int32_t k = 0; k < MFD_COMMAND_SLOTS; ++k) m->slotObject[k] = SLOT_EMPTY, m->slotSignature[k] = 0;
    memset(m->slotOccupied, 0, sizeof m->slotOccupied);
    m->craftCount = 0;
    m->extraListSize = 0;
    // Four is the count for an ordinary wingman's row. Placing the player's own craft raises its
    // row to 6.
    for (int32_t r = 1; r <= 6; ++r) p->commandMenuRowItemCount[r] = 4;
}

// The menu number of a craft of the unit (-1 when it is no candidate), newest wave from 1.
static int32_t menu_number(const PlayerRecord *p, const ObjectSlot *o, const CraftRecord *c,
                           const FlightGroup *own_group, int32_t unit)
{
    const FlightGroup *g = group_of(o->flightGroup);
    const FlightGroup *pg = group_of(p->flightGroup);
    // A craft number of 0 counts as 1.
    int32_t n = c->craftNumber ? c->craftNumber : 1;
    const int32_t unit_count = g_missionGlobalUnitCraftCount[unit];
    // A group without further waves may use any number up to 6, even above the unit's count.
    // Otherwise the number must lie within the unit's count. A nonzero craft state rules the craft
    // out in both cases.
    if (!((g && g->waveCount == 0 && n <= 6) || n <= unit_count) || c->state != 0) return -1;
    const int32_t per_wave = pg ? pg->craftCount : 0;
    // Shifts the numbers so the last wave starts at 1. With 3 craft per wave and a unit count of
    // 6, craft 4 becomes 4 + 3 - 6 = 1 and craft 6 becomes 3. Craft 3 becomes 0, the only way into
    // slot 0, and craft 2 becomes -1, which the caller drops.
    if (own_group && own_group->waveCount && per_wave && unit_count / per_wave > 1) n += per_wave - unit_count;
    return n;
}

static void place_craft(PlayerRecord *p, PlayerCommandMenu *m, int32_t own)
{
    const FlightGroup *pg = group_of(p->flightGroup);
    const int32_t unit = pg ? pg->unitTag : 0;
    // Tag 0 means no unit. The upper bound matters because the tag indexes the unit craft counts.
    if (!unit || unit >= MISSION_UNIT_TAGS) return;
    const ObjectSlot *own_o = Object_LiveSlot(own);
    const FlightGroup *own_group = own_o ? group_of(own_o->flightGroup) : nullptr;
    // The scan covers only the active region's craft slots, so the caller must set the region
    // ranges first. It stops once six craft are placed.
    for (int32_t j = g_activeRegionObjectSlotStart; j < g_activeRegionCraftObjectSlotEnd && m->craftCount < 6; ++j) {
        const ObjectSlot *o = Object_LiveSlot(j);
        if (!o) continue;
        const FlightGroup *g = group_of(o->flightGroup);
        // Craft flown by other players are left out, while the player's own craft stays in so that
        // it gets its own row.
        if (!g || g->unitTag != unit || (o->ownerPlayer != -1 && j != own)) continue;
        const CraftRecord *c = craft_of(j);
        if (!c) continue;
        const int32_t n = menu_number(p, o, c, own_group, unit);
        if (n < 0 || n > 6) continue;
        // A taken number moves on to the next free slot: a second craft numbered 2 lands in slot
        // 3, and a later number 3 then goes to 4. A craft pushed past 6 gets no slot.
        int32_t k = n;
        while (k <= 6 && m->slotOccupied[k]) ++k;
        if (k > 6) continue;
        m->slotObject[k] = j, m->slotOccupied[k] = 1, m->slotSignature[k] = o->signature;
        // The count of 6 also marks this row as the own-craft row for the row check.
        if (j == own) p->commandMenuRowItemCount[k] = 6;
        m->craftCount++;
    }
}

// The current row still makes sense with this step's slots.
static void check_row(int32_t player, PlayerRecord *p, PlayerCommandMenu *m)
{
    const int32_t row = m->row;
    if (row == 0) {
        if (m->item <= 5 && !m->slotOccupied[m->item + 1]) {
            // Looks forward for the next occupied slot, testing slot item + 1. From item 2 with
            // slots 3 and 4 empty and 5 occupied, it stops at item 4. With none left it ends at 6,
            // which the next test then handles.
            int32_t i = m->item + 1;
            while (i <= 5 && !m->slotOccupied[i + 1]) ++i;
            m->item = (uint8_t)i;
        }
        if (m->item == 6 && m->craftCount <= 1) m->item = m->reinforcementsAvailable ? 8 : 0;
    } else if (row >= 10 && row <= 40) {
        // An open sub-menu depends on its target craft. When that slot empties, the menu closes
        // rather than address whoever takes it later.
        if (m->targetIndex <= 6 && !m->slotOccupied[m->targetIndex]) close_menu(m);
    } else if (row >= 1 && row <= 6) {
        if (!m->slotOccupied[row]) {
            close_menu(m);
        } else if (p->commandMenuRowItemCount[row] == 6 && m->item) {
            // Steps over own-craft items that can't be used now. With no target, no cargo and no
            // turrets, item 1 moves on to 6. The limit of 7 steps ends the loop even when the
            // craft record is missing and every item is refused.
            for (int32_t t = 0; t < 7 && !Mfd_IsCommandMenuItemAvailable(player, row, m->item); ++t) m->item++;
        }
    }
    if (m->row == 7 ? !m->craftCount : (m->targetIndex == MFD_COMMAND_ALL_CRAFT && !m->craftCount)) close_menu(m);
}

void Mfd_UpdateCommandMenuTargets(void)
{
    FlightTrace_Note("Mfd_UpdateCommandMenuTargets");
    for (int32_t player = 0; player < MISSION_MAX_PLAYERS; ++player) {
        PlayerRecord *p = &g_players[player];
        PlayerCommandMenu *m = Mfd_CommandMenu(player);
        // The reset comes before the participation test, so a player who is out or has no craft is
        // left with empty slots, not last step's.
        reset_slots(p, m);
        const int32_t own = Mfd_CommandingCraft(p);
        if (p->participation != 1 || own == PLAYER_NO_CRAFT) continue;
        // The object ranges are global, and each player may be in a different region. They are put
        // back to the current region after the loop.
        Mission_SetActiveRegionObjectRanges(p->region);
        place_craft(p, m, own);
        p->commandMenuRowItemCount[8] = m->extraListSize;
        check_row(player, p, m);
    }
    Mission_SetActiveRegionObjectRanges(regionIdx);
}

// ---------------------------------------------------------------- availability

static int32_t own_row_item_available(const PlayerRecord *p, int32_t own, int32_t item)
{
    const ObjectSlot *o = Object_LiveSlot(own);
    const CraftRecord *c = craft_of(own);
    if (!c) {
        DebugPrintf("NULL Craft data pointer in CheckPlayerMenuItem()!\n");
        return 0;
    }
    if (!o->objectType || c->modelDefIndex >= MODEL_DEF_COUNT) return 0;
    const ModelDef *d = &g_modelDefs[c->modelDefIndex];
    if (item == 0) return 1;
    // Docking and pickup need a target and nothing carried, while release needs a carried object,
    // so these two cases exclude each other.
    if (item == 1 || item == 2) return p->target != -1 && c->carriedObject == 0xFFFF;
    if (item == 3) return c->carriedObject != 0xFFFF;
    // Both auto-gunner items need guns in both of the first two turret entries.
    if (item == 4 || item == 5) return d->turret_counts[0] != 0 && d->turret_counts[1] != 0;
    return 1;
}

int32_t Mfd_IsCommandMenuItemAvailable(int32_t player, int32_t level, int32_t item)
{
    const PlayerCommandMenu *m = Mfd_CommandMenu(player);
    if (!m) return 0;
    const PlayerRecord *p = &g_players[player];
    const int32_t own = Mfd_CommandingCraft(p);
    if (own == PLAYER_NO_CRAFT) return 0;
    if (level == 0) {
        if (item == 0xFFFF) return 1;
        if (item >= 0 && item <= 5) return m->slotOccupied[item + 1];
        if (item == 6) return m->craftCount != 0;
        if (item == 7) return 0;
        if (item == 8) return m->reinforcementsAvailable;
        return 1;
    }
    // Only the own-craft row is filtered. Items in wingman rows, the all-craft row and the
    // sub-menus are all reported as available.
    if (level >= 1 && level <= 6 && m->slotObject[level] == own) return own_row_item_available(p, own, item);
    return 1;
}

// ---------------------------------------------------------------- selecting

void Mfd_SelectCommandMenuItem(int32_t player)
{
    PlayerCommandMenu *m = Mfd_CommandMenu(player);
    if (!m) return;
    const PlayerRecord *p = &g_players[player];
    const int32_t own = Mfd_CommandingCraft(p);
    if (own == PLAYER_NO_CRAFT || p->participation != 1) return;
    const int32_t r = m->row, i = m->item;
    if (r == 0) {
        if (i < 9) {
            m->row = g_mfdCommandMainMenuRowByItem[i], m->item = 0;
        } else if (i == 9) {
            Mfd_ExecuteCommandMenuSelection(player);
        }
    } else if (r <= 7) {
        if (i == 0) {
            close_menu(m);
            return;
        }
        // Stored before the row changes, because afterwards the row holds the sub-menu number and
        // this is the only record of whom the order is for.
        m->targetIndex = (uint8_t)r;
        // The own-craft row has no sub-menus, so its items run at once and keep their one-based
        // numbers, unlike sub-menu items.
        if (r == 7 || m->slotObject[r] != own) {
            m->row = i <= 5 ? g_mfdCommandSubMenuRowByItem[i] : 0, m->item = 0;
            if (!m->row) close_menu(m);
        } else {
            Mfd_ExecuteCommandMenuSelection(player);
        }
    } else if (r == 8) {
        if (i != 0) {
            m->row = 50, m->item = 0;
        } else {
            Mfd_ExecuteCommandMenuSelection(player);
        }
    } else {
        if (i == 0) {
            close_menu(m);
            return;
        }
        m->item = (uint8_t)(i - 1);
        Mfd_ExecuteCommandMenuSelection(player);
    }
}

// ---------------------------------------------------------------- executing

static MfdCraftCommandExtra *extra_of(int32_t slot)
{
    static MfdCraftCommandExtra spare;
    // Slots outside the table share one spare record, so callers can write without a null test,
    // but what they write there isn't kept for the craft.
    return slot >= 0 && slot < MFD_COMMAND_EXTRA_SLOTS ? &g_mfdCraftCommandExtra[slot] : &spare;
}

// Marks the craft's pending command as the player's, saving its plans when none waited.
static AiController *issue(int32_t player, int32_t slot, CraftRecord *c, uint16_t code)
{
    AiController *ai = pai_GetEffectiveAIController(c);
    // Plans are saved only when no command is pending. A second order given before the first is
    // cleared keeps the plans from before the first, so the mission plan isn't replaced by a
    // commanded one.
    if (!c->playerCommandState && ai) {
        extra_of(slot)->followSavedPlanId = ai->planId;
        ai->savedPlanId = ai->orderPlanId;  // what the resume-mission order brings back
    }
    c->playerCommandState = 2;
    c->followedPlayer = (uint8_t)player;
    c->playerCommandCode = code;
    return ai;
}

static void request_reinforcements(int32_t player, PlayerRecord *p)
{
    const int32_t own = Mfd_CommandingCraft(p);
    const CraftRecord *c = craft_of(own);
    // In the map view no craft check applies. Otherwise the commanding craft must exist and have
    // system flag 0x200 working, or the player gets message 93 instead.
    if (!p->mapViewMode && (own == PLAYER_NO_CRAFT || !c || !(c->systemFlagsWorking & 0x200))) {
        g_msgArgTable[0] = 108, g_msgArgTable[1] = 94;
        msg_emitInFlightMessage(93, player);
        return;
    }
    // A team that has already called gets no second call and no message.
    if (p->team < MISSION_TEAMS && g_missionFlightRuntimeState.reinforcementCalled[p->team]) return;
    const PlayerRecord *lp = Player_Local();
    if (lp && p->iff == lp->iff) msg_emitInFlightMessage(298, player);
    p->pendingAction = 3;
    p->pendingActionTimeout = MFD_REINFORCEMENT_WAIT_TICKS;
}

static void own_craft_order(int32_t player, int32_t item)
{
    switch (item) {
        case 1:
            Player_HandleDockBoardCommand(player);
            break;
        case 2:
            Player_HandlePickupCommand(player);
            break;
        case 3:
            Player_ReleaseCarriedObject(player);
            break;
        case 4:
        case 5:
            Player_AutoGunnerToggle(player);
            break;
        case 6:
            Player_HandleCraftDestruction(player);
            break;
        default:
            break;
    }
}

static int32_t object_type_index(uint16_t type)
{
    // The first match wins, and a type not in the table gives 0, the same result as the first
    // entry.
    for (int32_t i = 0; i < CRAFT_TYPE_COUNT; ++i)
        if (g_objectTypeTables[i] == type) return i;
    return 0;
}

// Radio for one craft (t <= 6) or, from the commanding craft, for all.
static void radio(int32_t t, int32_t s, CraftRecord *last, int32_t own, int32_t id, int32_t voice)
{
    if (t <= 6)
        msg_radioMessage(s, last, id, voice, 0);
    else
        msg_radioMessage(own, craft_of(own), id, voice, 1);
}

static void attack_order(int32_t player, PlayerRecord *p, PlayerCommandMenu *m, int32_t t, int32_t own, int32_t a)
{
    const int32_t target = p->target;
    const ObjectSlot *to = target >= 0 ? Object_LiveSlot(target) : nullptr;
    CraftRecord *last = nullptr;
    int32_t last_slot = SLOT_EMPTY;
    for (int32_t k = 0; k < MFD_COMMAND_SLOTS; ++k) {
        // Walks all seven slots for both forms. A single target matches one slot, the all-craft
        // index 7 matches each, and stale or empty slots drop out.
        if (!(t == MFD_COMMAND_ALL_CRAFT || t == k) || !slot_valid(m, k)) continue;
        const int32_t s = m->slotObject[k];
        CraftRecord *c = craft_of(s);
        if (!c) continue;
        // Items 0-4 need a hostile target that isn't the ordered craft itself. Items 5-7 take no
        // target and skip both tests.
        if (a <= 4 && (target == -1 || target == s || Object_IsFriendlyToTeam(target, p->team))) continue;
        if (a <= 4 && !to) continue;
        MfdCraftCommandExtra *x = extra_of(s);
        if (a == 0 || a == 3) {
            if (g_objectTable[s].ownerPlayer != -1) continue;
            // Attack codes are 10 plus the item, so item 3 is stored as 13. Formation codes start
            // at 30, which keeps the two ranges apart.
            AiController *ai = issue(player, s, c, (uint16_t)(10 + a));
            x->playerTargetType = 0, x->playerTargetTeam = 0;
            if (ai) ai->playerTarget = (int16_t)target;
        } else if (a == 1) {
            if (p->subTarget == -1) continue;
            AiController *ai = issue(player, s, c, 11);
            x->playerTargetType = (uint16_t)(ModelMesh_GetObjectTypeMeshType(to->objectType, p->subTarget) + 1);
            // Only the low byte is replaced, so 0x1203 becomes 0x12FF.
            x->playerTargetTeam = (uint16_t)((x->playerTargetTeam & 0xFF00) | 255);
            if (ai) ai->playerTarget = (int16_t)target;
        } else if (a == 2 || a == 4) {
            AiController *ai = issue(player, s, c, (uint16_t)(10 + a));
            x->playerTargetType = (uint16_t)object_type_index(to->objectType);
            const FlightGroup *g = group_of(to->flightGroup);
            // The team of the moving object comes first, then that of its flight group, and 0 when
            // it has neither.
            const int32_t team = to->mobileObject ? to->mobileObject->team : g ? g->team : 0;
            x->playerTargetTeam = (uint16_t)((x->playerTargetTeam & 0xFF00) | (team & 0xFF));
            // These orders name a type and team, not one object, so any earlier single target is
            // cleared.
            if (ai) ai->playerTarget = -1;
        } else {
            issue(player, s, c, (uint16_t)(10 + a));
        }
        last = c, last_slot = s;
    }
    // Silent when no craft took the order. One call covers the whole command, however many craft
    // received it.
    if (last)
        radio(t, t <= 6 ? m->slotObject[t] : last_slot, last, own, g_mfdAttackRadioMsgId[a], g_mfdAttackRadioMsgArg[a]);
}

static void formation_order(int32_t player, PlayerCommandMenu *m, int32_t t, int32_t own, int32_t f)
{
    int32_t place[MFD_COMMAND_SLOTS] = {0};
    // Places are numbered over all occupied slots except the commander's, even for a single-craft
    // order, so a craft gets the same place either way. With the commander in slot 1 and wingmen
    // in 2 and 4, the places are 1 and 2.
    for (int32_t k = 0, next = 1; k < MFD_COMMAND_SLOTS; ++k)
        if (m->slotOccupied[k] && m->slotObject[k] != own) place[k] = next++;
    CraftRecord *last = nullptr;
    for (int32_t k = 0; k < MFD_COMMAND_SLOTS; ++k) {
        if (t <= 6 ? k != t : m->slotObject[k] == own) continue;
        if (!slot_valid(m, k)) continue;
        CraftRecord *c = craft_of(m->slotObject[k]);
        if (!c) continue;
        issue(player, m->slotObject[k], c, (uint16_t)(30 + f));
        extra_of(m->slotObject[k])->followPlace = (uint8_t)place[k];
        last = c;
    }
    CraftRecord *oc = craft_of(own);
    if (oc) {
        static const int8_t k_shape[8] = {-1, 3, 8, 0, 1, 30, -1, -1};
        // The shape is kept on the commanding craft. An entry of -1 leaves it unchanged, as for
        // items 6 and 7, which alter only the spacing, between 0 and 10.
        if (k_shape[f] >= 0) oc->formation = (uint8_t)k_shape[f];
        if (f == 6 && oc->formationSpacing > 0) oc->formationSpacing--;
        if (f == 7 && oc->formationSpacing < FORMATION_SPACING_MAX) oc->formationSpacing++;
    }
    // Message numbers follow the item from 168, so item 6 sends 174 with voice argument 17.
    if (last) radio(t, t <= 6 ? m->slotObject[t] : own, last, own, 168 + f, f <= 5 ? 16 : f == 6 ? 17 : 18);
    m->item = 0;  // the formation row stays open
}

void Mfd_ExecuteCommandMenuSelection(int32_t player)
{
    PlayerCommandMenu *m = Mfd_CommandMenu(player);
    if (!m) return;
    PlayerRecord *p = &g_players[player];
    const int32_t own = Mfd_CommandingCraft(p);
    const int32_t r = m->row, item = m->item, t = m->targetIndex;
    const int32_t s = t <= 6 ? m->slotObject[t] : SLOT_EMPTY;
    if (r == 0 && item == 9) {
        // Needs row 0 with item 9, so the selector calls here without changing either.
        request_reinforcements(player, p);
    } else if (r >= 1 && r <= 6 && own != PLAYER_NO_CRAFT && m->slotObject[r] == own) {
        own_craft_order(player, item);
    } else if (r == 10 && item < 8) {
        attack_order(player, p, m, t, own, item);
    } else if (r == 20) {
        if (item == 0) {
            Player_HandleCoverMeCommand(player, t <= 6 ? s : SLOT_EMPTY);
        } else if (item == 1) {
            // All craft evade through the handler's all-wingmen form.
            Player_HandleEvadeCommand(player, t <= 6 ? s : SLOT_EMPTY);
            if (t <= 6)
                msg_radioMessage(s, craft_of(s), 159, 1, 0);
            else
                msg_radioMessage(own, craft_of(own), 159, 1, 1);
        }
    } else if (r == 30 && item < 8) {
        if (own == PLAYER_NO_CRAFT) return;
        formation_order(player, m, t, own, item);
        // Returns before the close below, so the player can adjust shape or spacing repeatedly.
        // The other orders fall through and close the menu.
        return;
    } else if (r == 40 && item == 0) {
        if (t <= 6) {
            Player_HandleReportInCommand(player, s);
        } else {
            // Every valid slot reports in once, never an entry past the seventh.
            for (int32_t k = 0; k < MFD_COMMAND_SLOTS; ++k)
                if (slot_valid(m, k) && m->slotObject[k] != own) Player_HandleReportInCommand(player, m->slotObject[k]);
        }
    }
    close_menu(m);
}
