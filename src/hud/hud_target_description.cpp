// The target description: what the player's team is to do to an object (destroy, capture, board,
// inspect, disable), read from its flight group's open primary goals and the team's first global
// goal, with its role and its relation to the team; shown as message 401.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "flight/flight.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Record fields under their names here: craftNumber is the formation position, teamInspection the
// inspected-by-team byte, commandCraftSlot the craft standing for the player in the map view,
// specialOutcome[8] the group's statistics byte 84, teamGroupRole the per-team designations.

const uint8_t g_targetDescDesignationUsesRelationText[24] = {0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1,
                                                             1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0};

enum {
    WORD_DEFAULT = MSG_DEFAULT_WORD,
    WORD_HOSTILE = 425,
    WORD_FRIENDLY = 426,
    WORD_OWN_TEAM = 427,
    WORD_OTHER = 428,
    WORD_DESTROY = 431,
    WORD_CAPTURE = 435,
    WORD_INSPECT = 438,
    WORD_BOARD = 439,
    WORD_DISABLE = 441,
    DESCRIPTION_MESSAGE = 401,
    DESCRIPTION_TICKS = 1180,
    TIMER_DESCRIPTION = 5,
    // Built-in plans whose orders count as "aimed at the target".
    PLAN_DISABLE = 19,  // "disableldr1pln"
    PLAN_CAPTURE = 31,  // "boardtocapturepln"
    PLAN_ATTACK = 69,   // "capfreeldr1pln"
    PLAN_FOLLOW = 116,  // "followtarget1pln"
};

// The goal flags: t destroy, f4 capture, w inspect, f6 board, u disable, v the special craft only.
enum { GOAL_T = 1, GOAL_F4 = 2, GOAL_W = 4, GOAL_F6 = 8, GOAL_U = 16, GOAL_V = 32 };

static uint32_t kind_flag(int32_t kind)
{
    switch (kind) {
        case 2:
            return GOAL_T;
        case 4:
        case 44:
            return GOAL_F4;
        case 5:
            return GOAL_W;
        case 6:
            return GOAL_F6;
        case 8:
            return GOAL_U;
        default:
            return 0;
    }
}

static uint16_t relation_word(int32_t slot, int32_t team)
{
    if (Object_GetTeam(slot) == team) return WORD_OWN_TEAM;
    if (Object_IsHostileToTeam(slot, team)) return WORD_HOSTILE;
    if (Object_IsFriendlyToTeam(slot, team)) return WORD_FRIENDLY;
    return WORD_OTHER;
}

// The order search sets up the AI context for the player's craft: a caller inside the AI keeps its
// own context.
static int32_t holds_order(const PlayerRecord *p, int32_t plan, int32_t target)
{
    const AiContext saved = g_paiContext;
    CraftRecord *const saved_craft = g_curCraft;
    const int32_t found = pai_OrderSlotMatchingObjectHasOrderClass(p->craftSlot, plan, target) != 0;
    g_paiContext = saved;
    g_curCraft = saved_craft;
    return found;
}

// Words 0-2: the object's name in slot 0, its relation and its role.
static void role_words(int32_t slot, const ObjectSlot *o, const CraftRecord *c, const PlayerRecord *p)
{
    char name[MSG_OBJECT_NAME_BYTES];
    msg_formatObjectName(slot, 0, name);
    FlightText_SetScratch(name);
    msg_addMessagePtr(0, g_flightTextScratchBuffer);
    g_msgArgTable[1] = WORD_DEFAULT;
    g_msgArgTable[2] = WORD_DEFAULT;
    const int32_t team = p->team;
    const int32_t e = team < MISSION_TEAMS ? g_missionFlightRuntimeState.teamGroupRole[team][o->flightGroup] : 0;
    int32_t relation = 0;
    if (e) {
        g_msgArgTable[2] = (uint16_t)(401 + e);
        relation = e < 24 && g_targetDescDesignationUsesRelationText[e];
    } else if (c) {
        if (o->flightGroup == p->flightGroup) {
            g_msgArgTable[2] = slot == p->commandCraftSlot ? 423 : 415;
        } else if (Object_GetTeam(slot) != team) {
            g_msgArgTable[2] = o->genus == OBJECT_GENUS_CONTAINER ? 417 : 416;
            relation = 1;
        } else {
            g_msgArgTable[2] = 414;
        }
    } else {
        const uint16_t t = o->objectType;
        const uint16_t word = o->genus == OBJECT_GENUS_MINE ? 418
                              : t >= 210 && t <= 212        ? 419
                              : t >= 213 && t <= 214        ? 420
                              : t >= 215 && t <= 216        ? 421
                                                            : 0;
        if (word) g_msgArgTable[2] = word, relation = 1;
    }
    if (relation) g_msgArgTable[1] = relation_word(slot, team);
}

const FlightGroupGoal *Hud_OpenPrimaryGoal(int32_t fg, int32_t team, int32_t k)
{
    if (fg < 0 || fg >= MISSION_MAX_FLIGHT_GROUPS || team < 0 || team >= MISSION_TEAMS || k < 0 ||
        k >= MISSION_GROUP_GOALS)
        return nullptr;
    const FlightGroupGoal *goal = &g_missionFlightGroups[fg].goals[k];
    const int open = goal->enabledForTeam[team] && goal->category == 0 && g_missionFgStats[fg].goalState[team][k] == 4;
    return open ? goal : nullptr;
}

// The flags of the group's open primary goals for the team. 1 when the fourth condition of the
// team's first global goal is an inspection of the group, which ends the analysis.
static int32_t goal_flags(int32_t fg, int32_t team, uint32_t *flags)
{
    uint32_t f = 0;
    for (int32_t k = 0; k < MISSION_GROUP_GOALS; ++k) {
        const FlightGroupGoal *goal = Hud_OpenPrimaryGoal(fg, team, k);
        if (!goal) continue;
        if (goal->amount == 6) {
            f |= GOAL_V;
            if (!g_missionFgStats[fg].specialOutcome[8]) f |= GOAL_W;
        }
        f |= kind_flag(goal->conditionKind);
    }
    *flags = f;
    if (team >= MISSION_TEAMS) return 0;
    const GlobalGoal *gg = &g_missionGlobalGoals[team * MISSION_GOALS_PER_TEAM];
    const TriggerCondition *conditions[4] = {&gg->trigger1, &gg->trigger2, &gg->trigger3, &gg->trigger4};
    for (int32_t i = 0; i < 4; ++i) {
        const TriggerCondition *k = conditions[i];
        if (k->kind == 10 || !Mission_FlightGroupMatchesTriggerVariable(fg, k->variableType, k->variable)) continue;
        if (i == 3 && k->kind == 5) return 1;
        *flags |= kind_flag(k->kind);
    }
    return 0;
}

struct Outcome {
    uint16_t word;
    int32_t result;
};

// Step 6: capture and boarding goals, then destruction.
static Outcome order_outcome(uint32_t f, const PlayerRecord *p, int32_t slot)
{
    if (f & (GOAL_F4 | GOAL_F6))
        return {(uint16_t)(f & GOAL_F4 ? WORD_CAPTURE : WORD_BOARD), holds_order(p, PLAN_CAPTURE, slot)};
    if (f & GOAL_T) {
        const int32_t held = holds_order(p, PLAN_ATTACK, slot) || holds_order(p, PLAN_FOLLOW, slot);
        return {(uint16_t)(WORD_DESTROY + held), held};
    }
    return {WORD_DEFAULT, 0};
}

// Steps 4 and 5 for the flags; a craft narrows them by its identification, motion, team and
// formation position first.
static Outcome goal_outcome(uint32_t f, int32_t slot, const ObjectSlot *o, const CraftRecord *c, const PlayerRecord *p)
{
    if (c) {
        const int32_t team = p->team;
        const int32_t special = c->craftNumber == g_missionFlightGroups[o->flightGroup].specialCraft;
        const int32_t moving = o->mobileObject->speed != 0;
        if ((f & GOAL_W) && Hud_CraftIdentification(c, team) >= 1) f &= ~(uint32_t)GOAL_W;
        int32_t s;
        if (f & (GOAL_F4 | GOAL_F6)) {
            if ((f & GOAL_V) && !special) f &= ~(uint32_t)(GOAL_F4 | GOAL_F6);
            s = (f & GOAL_V) && (moving || (f & GOAL_U));
            if (moving) f = (f & ~(uint32_t)GOAL_U) | ((f & (GOAL_F4 | GOAL_F6)) ? GOAL_U : 0);
            if (Object_GetTeam(slot) == team) f &= ~(uint32_t)(GOAL_F4 | GOAL_F6);
        } else {
            s = (f & GOAL_V) && (f & GOAL_U);
        }
        if (!s && (f & GOAL_V) && (f & GOAL_T) && !special) f &= ~(uint32_t)GOAL_T;
        if (s && !special) {
            if (f & GOAL_W) return {WORD_INSPECT, 1};
            if (!(f & GOAL_T)) return order_outcome(f, p, slot);
            if (f & (GOAL_F4 | GOAL_F6))
                return {(uint16_t)(f & GOAL_F4 ? WORD_CAPTURE : WORD_BOARD), holds_order(p, PLAN_CAPTURE, slot)};
            return {WORD_DEFAULT, 0};
        }
    }
    if (f & GOAL_W) return {WORD_INSPECT, 1};
    if (!(f & GOAL_U)) return order_outcome(f, p, slot);
    const uint16_t base = f & GOAL_F4 ? WORD_CAPTURE : f & GOAL_F6 ? WORD_BOARD : WORD_DISABLE;
    const int32_t held = holds_order(p, PLAN_DISABLE, slot);
    return {(uint16_t)(base + held), held};
}

int32_t msg_BuildTargetDescription(int32_t slot, int32_t player, int32_t show, int32_t want_order)
{
    g_msgArgTable[3] = WORD_DEFAULT;
    if (slot == OBJECT_SLOT_NONE || player < 0 || player >= MISSION_MAX_PLAYERS) return 0;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || o->genus == OBJECT_GENUS_SALVAGE_JUNK || o->genus == OBJECT_GENUS_OBSTACLE) return 0;
    if (slot >= g_projectileObjectSlotStart && slot < g_projectileObjectSlotEnd) return 0;
    // A group index past the mission's count (255 none among them) names no record.
    if (o->flightGroup >= Mission_FlightGroupCount()) return 0;
    const PlayerRecord *p = &g_players[player];
    const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
    role_words(slot, o, c, p);
    uint32_t f;
    Outcome out;
    if (goal_flags(o->flightGroup, p->team, &f)) {
        if (c) {
            f = Hud_CraftIdentification(c, p->team) < 1 ? f | GOAL_W : f & ~(uint32_t)GOAL_W;
            out = goal_outcome(f, slot, o, c, p);
        } else {
            out = {WORD_INSPECT, 1};
        }
    } else {
        out = goal_outcome(f, slot, o, c, p);
    }
    g_msgArgTable[3] = out.word;
    if (show && player == g_localPlayer) {
        msg_emitInFlightMessage(DESCRIPTION_MESSAGE, player);
        g_playerFlightTransientTimers[player][TIMER_DESCRIPTION] = DESCRIPTION_TICKS;
        g_targetDescriptionMessageId = out.word;
    }
    return want_order ? out.result : out.word;
}
