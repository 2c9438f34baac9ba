// Boarding and docking: the board manoeuvre, the effects of a finished boarding, the team
// transfer with its capture counts; and the player's autopilots (boarding, delivery, keeping
// station on the target) with the battle station's follow override.
#include <string.h>

#include "ai/pai_targets.h"
#include "ai/paiman_local.h"
#include "audio/fsfx.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_bounds.h"
#include "host/runtime/math2.h"
#include "hud/hud_message.h"
#include "mission/player.h"
#include "options/force_feedback.h"

// The SOUND_ values go to fsfx_PlaySound and the MSG_ values to the message emitters;
// OFFICER_REPORT is the event that officer() passes with each line number.
enum {
    SOUND_BOARD_SIDE = 60,
    SOUND_RESTOCKED = 137,
    SOUND_DELIVERED = 18,
    SOUND_PICKED_UP = 136,
    MSG_DOCKED = 299,
    MSG_AWAITING = 325,
    MSG_BOARD_DONE = 180,
    MSG_CAPTURED = 147,
    MSG_PICKED_UP = 342,
    MSG_AUTOPILOT_DONE = 352,
    MSG_DELIVERED = 354,
    OFFICER_REPORT = 4,
};

static int small_genus(uint8_t genus) { return genus == OBJECT_GENUS_STARFIGHTER || genus == OBJECT_GENUS_SMALL_CRAFT; }

// Null for a null slot or for a group number past the mission's count, so callers test the result
// before reading the group.
static FlightGroup *group_of_slot(const ObjectSlot *o)
{
    return o && o->flightGroup < Mission_FlightGroupCount() ? &g_missionFlightGroups[o->flightGroup] : nullptr;
}

// A count by group for objects without a craft record (no special-craft flag then).
static void count_group(int32_t group, int32_t index, int32_t by)
{
    // A group outside the mission is dropped silently, so callers can pass a slot's group field
    // unchecked.
    if (group < 0 || group >= Mission_FlightGroupCount()) return;
    g_missionFgStats[group].outcomeCount[index] = (uint16_t)(g_missionFgStats[group].outcomeCount[index] + by);
}

// Needs a live craft in a known group; an object without a craft record is not special, whatever
// its group says.
static int is_special(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = Object_LiveCraft(slot);
    const FlightGroup *g = group_of_slot(o);
    return c && g && c->craftNumber == g->specialCraft;
}

// Codes from 0x8000 up are not object slots and give null. The board manoeuvre takes that null as
// "no object here" and steers for the resolved mission point.
static const MobileObject *live_mobile(int32_t slot)
{
    const ObjectSlot *o = slot >= 0 && slot < 0x8000 ? Object_LiveSlot(slot) : nullptr;
    return o ? o->mobileObject : nullptr;
}

// The subject is the slot the line is about: the boarder for most lines, the target for 94 and 96.
static void officer(int32_t line, int32_t about) { fsfx_SpeakTacticalOfficerEvent(OFFICER_REPORT, line, about, -1); }

// ---- Docking geometry

struct DockHeights {
    int32_t forward, dock, approach;
};

// The dock and approach heights of the boarder at the target, from both models' docking values.
static DockHeights dock_heights(const ObjectSlot *target, const ObjectSlot *boarder)
{
    // A missing model definition counts as zero heights, so the boarder then docks at the target's
    // own origin plus whatever the other model gives.
    const ModelDef *td = nav_model_def_of_type(target->objectType), *bd = nav_model_def_of_type(boarder->objectType);
    const int32_t L = td ? td->dockHeightSmall : 0, U = td ? td->dockHeightLarge : 0, F = td ? td->dockForward : 0;
    const int32_t s = bd ? bd->ownDockHeightSmall : 0, l = bd ? bd->ownDockHeightLarge : 0;
    const int target_small = small_genus(target->genus), boarder_small = small_genus(boarder->genus);
    DockHeights h;
    h.forward = F;
    // A small target uses its small height less the boarder's small one. Otherwise the boarder's
    // size picks the target's small or large height, less the boarder's large one. With U = 600
    // and l = 200, a large boarder at a large target docks at 400.
    h.dock = target_small ? L - s : boarder_small ? L - l : U - l;
    // The extra clearance of the approach is twice U - l, capped at 932. With U = 600 and l = 200
    // it is 800, so a large pair approaches at 2 * 600 - 200 + 800 = 1800 and docks at 400. With U
    // = 1000 it is capped: 1800 + 932 = 2732 against a dock height of 800.
    const int32_t r = 2 * (U - l) < 932 ? 2 * (U - l) : 932;
    h.approach = (target_small ? L - s : boarder_small ? L + U - l : 2 * U - l) + r;
    return h;
}

// The offset is given in the target's own frame, with no sideways part, and rotated into the
// world, so the point turns and tilts with the target. It must be recomputed at each step while
// the target moves. The slot is used as an index without a test, so callers pass a live object.
static void dock_point(int32_t target, int32_t forward, int32_t height, int32_t out[3])
{
    const ObjectSlot *t = &g_objectTable[target];
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_RotateLocalVectorToWorldScratch(target, 0, height, forward);
    out[0] = t->worldX + g_rotatedX, out[1] = t->worldY + g_rotatedY, out[2] = t->worldZ + g_rotatedZ;
}

// The resolver takes the group, region and order slot from the AI context, so the context must be
// that of the craft concerned. The player's autopilots enter it around this call for that reason.
// The raise is along world Z.
static void resolved_point(uint16_t code, int32_t raise, int32_t out[3])
{
    Mission_ResolveObjectOrMissionPointWorldLoc(code, g_paiContext.flightGroup, g_paiContext.region,
                                                g_paiContext.orderSlot);
    out[0] = worldlocx, out[1] = worldlocy, out[2] = worldlocz + raise;
}

static int ready_queue_holds(uint16_t message)
{
    // The scan stops at the array size, at ten records and at the queue's own count, whichever
    // comes first.
    for (int32_t i = 0; i < READY_QUEUE_RECORDS && i < 10; i++)
        if (i < g_readyMessageQueueCount && g_readyMessagePaneQueue[i].id == message) return 1;
    return 0;
}

// The boarder's and the target's names as message arguments 0 and 1.
static void name_arguments(int32_t boarder, int32_t target)
{
    // Static, because the message arguments are pointers into these buffers and must stay valid
    // after the return. The next call overwrites both names.
    static char names[2][MSG_OBJECT_NAME_BYTES];
    msg_formatObjectName(boarder, 0, names[0]);
    msg_formatObjectName(target, 0, names[1]);
    msg_addMessagePtr(0, names[0]);
    msg_addMessagePtr(1, names[1]);
}

// Counted once per craft: a boarder that docked, a target docked at.
static void count_docking(int32_t boarder, int32_t target)
{
    // The flags live in the per-craft state, not in the controller, so a second docking by the
    // same craft, or at the same target, adds nothing. Either side may be missing, as when the
    // target is a mission point.
    PaimanCraftState *b = live_mobile(boarder) ? paiman_CraftState(boarder) : nullptr;
    PaimanCraftState *t = live_mobile(target) ? paiman_CraftState(target) : nullptr;
    if (b && !b->dockedCounted) b->dockedCounted = 1, pai_CountFlightGroupStat(boarder, FG_STAT_REACHED_TO_BOARD, 1);
    if (t && !t->boardedCounted) t->boardedCounted = 1, pai_CountFlightGroupStat(target, FG_STAT_REACHED_BY_BOARDER, 1);
}

static void announce_docking(int32_t boarder, int32_t target)
{
    const ObjectSlot *b = Object_LiveSlot(boarder);
    if (!b) return;
    name_arguments(boarder, target);
    if (b->mobileObject) g_msgSenderIff = b->mobileObject->iff;
    // Only dockings in the local player's region are announced; the modulo keeps the player index
    // inside the table.
    if (b->region == g_players[g_localPlayer % MISSION_MAX_PLAYERS].region)
        msg_emitInFlightMessage(MSG_DOCKED, g_localPlayer);
}

// ---- The board manoeuvre

void paiman_initboardmaneuver(void)
{
    // The phases are 0 approach, 1 slide onto the dock, 2 stay docked, 3 back away.
    if (nav_ready()) nav_ai()->maneuverPhase = 0;
}

// The first variable of the current order is the coded docking time; without an order the code is
// 0.
static uint16_t board_time_code(void)
{
    const FlightGroupOrder *o = nav_order();
    return o ? o->variables[0] : 0;
}

// Phase 0: flies under power to a point above the dock, or 0x800 above the mission point when
// there is no object. Phase 1 begins within 0x800 of it, from where the slide takes over from the
// throttle.
static void board_approach(int present, const DockHeights *h)
{
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const int32_t t = ai->target;
    int32_t p[3];
    if (present)
        dock_point(t, h->forward, h->approach, p);
    else
        resolved_point(ai->target, 0x800, p);
    ai->aimX = p[0], ai->aimY = p[1], ai->aimZ = p[2];
    nav_fly_to_aim();
    // Throttle values fall from full to 0x8000 as the distances go down; the last distance is also
    // the arrival limit tested below.
    static const NavRung ladder[] = {{0x4000, 0xFFFF}, {0x2000, 0xC000}, {0x800, 0x8000}};
    const uint32_t d = nav_distance_to_aim();
    nav_throttle_by_distance(d, ladder, 3);
    if (d > 0x800) return;
    const ObjectSlot *to = present ? &g_objectTable[t] : nullptr;
    // A mission point, a craft no player owns and a player's craft at speed 0 are all docked with
    // at once. The throttle must be cut here because phase 1 moves the craft by the slide alone.
    if (!to || to->ownerPlayer == -1 || to->mobileObject->speed == 0) {
        c->throttle = 0;
        ai->maneuverPhase = 1;
        return;
    }
    // A moving player's craft is waited for; the reminder is not queued twice.
    if (to->ownerPlayer != g_localPlayer || ready_queue_holds(MSG_AWAITING)) return;
    // The message is sent in the name of the boarder's group; a boarder without a group sends IFF
    // 0.
    const FlightGroup *g = group_of_slot(nav_obj());
    g_msgSenderIff = g ? g->iff : 0;
    msg_emitInFlightMessage(MSG_AWAITING, g_localPlayer);
    fsfx_PlaySound(SOUND_BOARD_SIDE, (int32_t)g_paiContext.craftSlot, g_localPlayer);
}

static int board_plan_gives_line_104(uint8_t plan)
{
    static const char *const names[] = {"boardtogivepln", "boardtoexchangepln", "boardtocontactpln", "boardtopickuppln",
                                        "boardtorepairpln"};
    for (const char *n : names)
        if (nav_plan_is(plan, n)) return 1;
    return 0;
}

static int board_plan_gives_line_106(uint8_t plan)
{
    return nav_plan_is(plan, "boardtocapturepln") || nav_plan_is(plan, "boardtotakepln") ||
           nav_plan_is(plan, "boardtodestroypln");
}

// Phase 1: slides the boarder onto the dock point while turning it to the target's attitude, then
// starts the docking time. The slide and the goals are set again at each step, so a target that
// drifts or turns is followed.
static void board_dock(int present, const DockHeights *h)
{
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    ObjectSlot *o = nav_obj();
    const int32_t t = ai->target, self = (int32_t)g_paiContext.craftSlot;
    int32_t p[3];
    // The attitude for a mission point, which has none of its own: heading 0, no roll and pitch
    // 0x4000, which is level, a quarter turn from straight down at 0x8000.
    uint16_t heading = 0, pitch = 0x4000, roll = 0;
    if (present) {
        dock_point(t, h->forward, h->dock, p);
        heading = g_objectTable[t].yaw, pitch = g_objectTable[t].pitch, roll = g_objectTable[t].roll;
    } else {
        resolved_point(ai->target, 128, p);
    }
    nav_slide_to(p[0], p[1], p[2]);
    // An axis that already matches is left alone, so no new roll or turn is started once the
    // boarder is aligned.
    if (o->roll != roll) ai->goalRoll = roll, c->rollLoopRate = 0x8000, c->rollRamp = 0xFFFF, c->rollManeuver = 1;
    if (o->yaw != heading) nav_slow_turn(heading, 0xFFFF);
    if (o->pitch != pitch) nav_slow_pitch(pitch);
    // Only the remaining slide decides the contact; the attitude is not tested, so the boarder may
    // still be finishing a turn when the docking starts.
    if (nav_slide_sum(c) > 15) return;
    nav_set_slide(c, 0, 0, 0);
    ai->maneuverPhase = 2;
    const int32_t seconds = Mission_DecodeOrderTime((uint8_t)board_time_code());
    // The timer holds the length of the docking, while the ticks set the pace of the resupply
    // steps inside it.
    ai->maneuverTimer = seconds * NAV_SECOND;
    ai->maneuverTicks = NAV_SECOND;
    count_docking(self, t);
    announce_docking(self, t);
    // Docking and its counts happen for any length, but stays under two seconds pass without an
    // officer line.
    if (seconds < 2) return;
    if (board_plan_gives_line_104(ai->orderPlanId)) officer(104, self);
    if (board_plan_gives_line_106(ai->orderPlanId)) officer(106, self);
}

// One resupply step of a player's craft docked with a giving craft; non-zero when something
// was restocked or repaired.
static int resupply_step(int32_t target)
{
    const ObjectSlot *t = &g_objectTable[target];
    CraftRecord *tc = t->mobileObject->craft;
    const ModelDef *d = nav_model_def_of_type(t->objectType);
    const FlightGroup *g = group_of_slot(t);
    int gave = 0;
    for (int32_t i = 0; i < 2 && d; i++) {
        // A launcher without a warhead type is skipped, so an empty fitting is never given
        // ammunition.
        if (!tc->warheadTypes[i]) continue;
        const uint8_t setting = g ? g->warheads : 0;
        // A setting past the eight the resupply knows takes full ammunition.
        const uint16_t share = i == 1 ? 0xFFFF : setting < 8 ? g_warheadAmmoCounts[setting] : 0xFFFF;
        int32_t cap = (int32_t)MATH2_fraction(d->launcher_capacity[i], share);
        if (cap < 1) cap = 1;
        // Group status 1 doubles the limit and 2 halves it, and the result stays within 1 to 99. A
        // limit of 60 doubled is 120 and becomes 99; 5 halved is 2; 1 halved is 0 and becomes 1.
        if (g && g->status == 1) cap *= 2;
        if (g && g->status == 2) cap /= 2;
        cap = cap < 1 ? 1 : cap > 99 ? 99 : cap;
        // The launcher's mounts run from first to last inclusive, bounded by the record's weapon
        // array. Each mount gains at most one round per step, so a mount ten rounds short needs
        // ten steps.
        for (int32_t k = d->launcher_first[i]; k <= d->launcher_last[i] && k < CRAFT_WEAPONS; k++) {
            CraftWeapon *w = &tc->weapon[k];
            if (w->ammunition < cap) {
                w->ammunition++;
                gave = 1;
                if (t->ownerPlayer == g_localPlayer) fsfx_PlaySound(SOUND_RESTOCKED, target, g_localPlayer);
            }
            w->byte4 = 127;  // the mount's charge
        }
    }
    // Countermeasures are filled in one go and do not count as something given, so they do not
    // prolong the docking.
    if (tc->countermeasureType && d) tc->countermeasureCount = d->countermeasure_capacity;
    // Repairs at most one installed system per step, lowest bit first. With 0x7 installed and 0x1
    // working, this step brings back 0x2 and the next one 0x4.
    for (uint16_t bit = 1; bit <= 0x200; bit = (uint16_t)(bit << 1)) {
        if ((tc->systemFlags & bit) && !(tc->systemFlagsWorking & bit)) {
            tc->systemFlagsWorking |= bit;
            gave = 1;
            break;
        }
    }
    return gave;
}

// ---- Effects of a finished boarding

enum BoardEffect {
    EFFECT_NONE,
    EFFECT_GIVE,
    EFFECT_TAKE,
    EFFECT_EXCHANGE,
    EFFECT_CAPTURE,
    EFFECT_DESTROY,
    EFFECT_PICKUP,
    EFFECT_CONTACT,
    EFFECT_REPAIR
};

// Maps a plan to its effect by name. Some effects have both a plain and a player's plan, and both
// lead to the same case; the rules that differ for players come from the player_rules argument of
// apply_effect. A plan without a row has no effect.
static BoardEffect board_effect(uint8_t plan)
{
    static const struct {
        const char *name;
        BoardEffect effect;
    } rows[] = {{"boardtogivepln", EFFECT_GIVE},
                {"boardtotakepln", EFFECT_TAKE},
                {"boardtoexchangepln", EFFECT_EXCHANGE},
                {"boardtocapturepln", EFFECT_CAPTURE},
                {"playerboardtocapturepln", EFFECT_CAPTURE},
                {"boardtodestroypln", EFFECT_DESTROY},
                {"playerboardtodestroypln", EFFECT_DESTROY},
                {"boardtopickuppln", EFFECT_PICKUP},
                {"playerboardtopickuppln", EFFECT_PICKUP},
                {"boardtocontactpln", EFFECT_CONTACT},
                {"boardtorepairpln", EFFECT_REPAIR},
                {"playerboardtorepairpln", EFFECT_REPAIR}};
    for (const auto &r : rows)
        if (nav_plan_is(plan, r.name)) return r.effect;
    return EFFECT_NONE;
}

// Index 255 means the cargo is the text in the record; any other value is the cargo itself and the
// text is ignored.
static int cargo_is_text(const CraftRecord *c) { return c->cargoIndex == 255; }

// Copies the cargo without emptying the giver, which apply_effect does afterwards. Under player
// rules an empty text is not copied, so a player with nothing aboard does not wipe out what the
// target carries.
static void give_cargo(CraftRecord *from, CraftRecord *to, int player_rules)
{
    if (cargo_is_text(from)) {
        if (!player_rules || from->cargoText[0]) {
            memcpy(to->cargoText, from->cargoText, sizeof to->cargoText);
            to->cargoIndex = 255;
        }
    } else {
        to->cargoIndex = from->cargoIndex;
    }
}

// Moves the cargo, so the target's source field is reset as well. Under player rules a target with
// an empty text changes neither craft's cargo.
static void take_cargo(CraftRecord *boarder, CraftRecord *target, int player_rules)
{
    if (cargo_is_text(target)) {
        if (player_rules && !target->cargoText[0]) return;
        memcpy(boarder->cargoText, target->cargoText, sizeof boarder->cargoText);
        boarder->cargoIndex = 255;
        target->cargoText[0] = 0;
    } else {
        boarder->cargoIndex = target->cargoIndex;
        target->cargoIndex = 255;
    }
}

// Every installed equipment bit working again and the damage systems reset.
static void restore_equipment(CraftRecord *c)
{
    // Only the low thirteen equipment bits are switched on, and only where installed; bits already
    // working are kept.
    c->componentFlagsWorking = (uint16_t)(c->componentFlagsWorking | (c->componentFlags & 0x1FFF));
    const int16_t working = 100, none = 0;
    for (int32_t i = 0; i < CRAFT_DAMAGE_SYSTEMS; i++) {
        c->systemRepairOrder[i] = (uint8_t)i;
        // Copied as raw 16-bit values, so the fields need not be aligned.
        memcpy(&c->systemHealth[i], &working, sizeof working);
        memcpy(&c->systemRepairTime[i], &none, sizeof none);
    }
}

// The captured craft's new plan: its order's again when its own team took it back, else home.
static void replan_captured(int32_t target, CraftRecord *tc)
{
    // Reads capturedFlag, which the team transfer sets, so it must run after
    // paiman_TransferObjectToAiTeam. A flag of 0 also covers a target whose team did not change.
    const ObjectSlot *t = &g_objectTable[target];
    const FlightGroup *g = group_of_slot(t);
    uint8_t plan;
    if (tc->capturedFlag == 0) {
        // The plan comes from the first order of the region the craft is in now; a region without
        // orders falls back to order code 0. Leaders and followers get different plans for the
        // same code.
        const uint8_t code = g && t->region < MISSION_ORDER_REGIONS ? g->orders[t->region][0].code : 0;
        plan = tc->leaderSlot == -1 ? pai_OrderLeaderPlanId(code) : pai_OrderFollowerPlanId(code);
    } else {
        // A craft with no top speed cannot fly home, so it gets the stationary plan.
        plan = pai_findplanbyname(tc->maxSpeed == 0 ? "stationaryldrpln" : "flyhomeevadepln");
        msg_emitCraftMessage(MSG_CAPTURED, target);
    }
    paiman_StartPlanForSlot(target, plan);
}

// The boarder's agility while it tows: by the volume ratio of the two models.
static uint16_t towing_agility(int32_t boarder_type, int32_t target_type)
{
    // The products of three model sizes are taken in 64 bits because they can pass the 32-bit
    // range.
    const int64_t bv = (int64_t)ModelBounds_GetSizeX(boarder_type) * ModelBounds_GetSizeY(boarder_type) *
                       ModelBounds_GetSizeZ(boarder_type);
    const int64_t tv = (int64_t)ModelBounds_GetSizeX(target_type) * ModelBounds_GetSizeY(target_type) *
                       ModelBounds_GetSizeZ(target_type);
    // Whole-number ratio: a boarder smaller than its load gives 0 and half agility (0x8000), as
    // does a load without volume. A ratio of 3 gives 32768 + 3 * 2621 = 40631. From 10 up the
    // value stays at 0xE666, so a towing craft never gets full agility.
    const int64_t r = tv > 0 ? bv / tv : 0;
    if (r == 0) return 0x8000;
    if (r >= 10) return 0xE666;
    return (uint16_t)(0x8000 + r * 2621);
}

static void pick_up(int32_t boarder, CraftRecord *bc, int32_t target, CraftRecord *tc, int player_rules)
{
    const ObjectSlot *b = &g_objectTable[boarder], *t = &g_objectTable[target];
    // A large AI craft or starship takes course objects and buoys aboard for good: the outcome is
    // recorded, the slot is cleared and no carry link is made. The target's record must not be
    // used after this, which is why board_finish looks it up again. Player rules never come this
    // way.
    if (!player_rules && (b->genus == OBJECT_GENUS_LARGE_CRAFT || b->genus == OBJECT_GENUS_STARSHIP) &&
        (t->genus == OBJECT_GENUS_COURSE_OBJECT || t->genus == OBJECT_GENUS_BUOY)) {
        Mission_RecordCraftOutcome(target, t->flightGroup, CRAFT_OUTCOME_HANGAR);
        Object_ClearSlotState(target);
        return;
    }
    // The team transfer switches all installed systems on, so the working set is saved and put
    // back: a disabled object stays disabled while it is carried.
    const uint16_t working = tc->systemFlagsWorking;
    paiman_TransferObjectToAiTeam(target, tc, 0x80);
    tc->systemFlagsWorking = working;
    // The two links must agree: the carrier names its load and the load names its carrier.
    // paiman_ReleaseCarriedObject clears both.
    bc->carriedObject = (uint16_t)target;
    tc->carrierSlot = (uint16_t)boarder;
    // Only a player's craft is slowed by its load; the delivery autopilot sets the factor back to
    // 0xFFFF.
    if (player_rules) bc->loadFactor = towing_agility(b->objectType, t->objectType);
}

// Applies the plan's effect to both craft. It needs a live boarder, but the target may be a
// mission point or an object without a craft record; tc is then null and only the boarder's side
// of the effect, if there is one, takes place. The context must be the boarder's, as the transfer
// and the order lookup read it.
static void apply_effect(int32_t boarder, int32_t target, uint8_t plan, int player_rules)
{
    CraftRecord *bc = Object_LiveCraft(boarder);
    const MobileObject *tm = live_mobile(target);
    CraftRecord *tc = tm ? tm->craft : nullptr;
    if (!bc) return;
    const ObjectSlot *t = tc ? &g_objectTable[target] : nullptr;
    switch (board_effect(plan)) {
        case EFFECT_GIVE:
            if (tc) give_cargo(bc, tc, player_rules), tc->cargoState = 2;
            // The boarder's cargo is gone even when there was no craft to receive it.
            if (cargo_is_text(bc))
                bc->cargoText[0] = 0;
            else
                bc->cargoIndex = 255;
            bc->cargoState = 1;
            // The full restoration is for players' craft only. A player's boarding gives it to any
            // player's craft; an AI boarding only to the local player's, and only for object types
            // 1 to 4 and 14.
            if (tc && t->ownerPlayer != -1 &&
                (player_rules || (t->ownerPlayer == g_localPlayer &&
                                  ((t->objectType >= 1 && t->objectType <= 4) || t->objectType == 14))))
                restore_equipment(tc);
            msg_emitCraftMessage(MSG_BOARD_DONE, boarder);
            officer(105, boarder);
            break;
        case EFFECT_TAKE:
            if (tc) take_cargo(bc, tc, player_rules), tc->cargoState = 1;
            bc->cargoState = 2;
            msg_emitCraftMessage(MSG_BOARD_DONE, boarder);
            officer(107, boarder);
            break;
        case EFFECT_EXCHANGE:
            // Index and text are swapped together, so the exchange is right whether either side's
            // cargo is an index or a text.
            if (tc) {
                const uint8_t index = bc->cargoIndex;
                char text[sizeof bc->cargoText];
                memcpy(text, bc->cargoText, sizeof text);
                bc->cargoIndex = tc->cargoIndex, memcpy(bc->cargoText, tc->cargoText, sizeof text);
                tc->cargoIndex = index, memcpy(tc->cargoText, text, sizeof text);
                tc->cargoState = 2;
            }
            bc->cargoState = 2;
            msg_emitCraftMessage(MSG_BOARD_DONE, boarder);
            break;
        case EFFECT_CAPTURE:
            if (!tc) break;
            // Transfer first: the new plan depends on the capture flag that the transfer writes.
            paiman_TransferObjectToAiTeam(target, tc, 0x80);
            officer(107, boarder);
            officer(96, target);
            replan_captured(target, tc);
            break;
        case EFFECT_DESTROY:
            if (!tc) break;
            // The contributors are credited at the boarding, before the self-destruct plan starts.
            Mission_CreditDestructionDamageContributors(boarder, target);
            // A lifetime already running is replaced by the time in the order's third variable; a
            // lifetime of 0 is left at 0. The order is the one in the context, so its order slot
            // must be set beforehand.
            if (tm->lifetime != 0) {
                const FlightGroupOrder *o = nav_order();
                g_objectTable[target].mobileObject->lifetime =
                    (uint32_t)(Mission_DecodeOrderTime(o ? o->variables[2] : 0) * NAV_SECOND);
            }
            paiman_StartPlanForSlot(target, pai_findplanbyname("selfdestroypln"));
            officer(107, boarder);
            break;
        case EFFECT_PICKUP:
            // An object without a craft record cannot be carried, so it is counted by its group
            // and removed. The count comes first because clearing the slot would lose the group
            // number.
            if (!tc) {
                const ObjectSlot *s = target >= 0 && target < 0x8000 ? Object_LiveSlot(target) : nullptr;
                if (s) count_group(s->flightGroup, FG_STAT_CAPTURED, 1), Object_ClearSlotState(target);
            } else {
                pick_up(boarder, bc, target, tc, player_rules);
            }
            officer(105, boarder);
            break;
        case EFFECT_CONTACT:
            if (tc) tc->cargoState = 2;
            msg_emitCraftMessage(MSG_BOARD_DONE, boarder);
            officer(107, boarder);
            break;
        case EFFECT_REPAIR:
            if (tc) {
                // Repair ends the disabled state: the ion level goes to 0 and all installed
                // systems work again.
                tc->state = 0, tc->ionLevel = 0;
                tc->systemFlagsWorking = tc->systemFlags;
                tc->cargoState = 3;
            }
            msg_emitCraftMessage(MSG_BOARD_DONE, boarder);
            officer(107, boarder);
            if (tc) officer(94, target);
            break;
        case EFFECT_NONE:
            break;
    }
}

// A boarder of the target's side inspects it; another side is told by the side sound.
static void same_side_rule(int32_t boarder, int32_t target)
{
    const MobileObject *bm = live_mobile(boarder), *tm = live_mobile(target);
    if (!bm || !tm || !tm->craft) return;
    CraftRecord *tc = tm->craft;
    if (bm->iff != tm->iff) {
        fsfx_PlaySound(SOUND_BOARD_SIDE, target, g_localPlayer);
        return;
    }
    const uint8_t team = bm->team;
    // A team that has already inspected the craft keeps its entry, and the group statistic is not
    // raised a second time.
    if (team >= CRAFT_TEAMS || tc->teamInspection[team] >= 1) return;
    int32_t highest = 0;
    for (int32_t k = 0; k < CRAFT_TEAMS; k++)
        if (tc->teamInspection[k] > highest) highest = tc->teamInspection[k];
    // The entry is a rank: one more than the highest of any team. With entries 2, 0 and 1, the
    // second team gets 3.
    tc->teamInspection[team] = (int8_t)(highest + 1);
    pai_CountFlightGroupStat(target, FG_STAT_INSPECTED, 1);
}

// The boarder's tally of boardings: the tenth entry keeps the latest once nine are counted.
static void note_boarding(int32_t boarder, CraftRecord *bc, int32_t target)
{
    // The index stops at the last entry, so further boardings overwrite that one and never run
    // past the array.
    const uint8_t n = bc->boardingsMade < CRAFT_BOARDED_SIGNATURES ? bc->boardingsMade : CRAFT_BOARDED_SIGNATURES - 1;
    // A mission point or a slot past the table is noted with signature 0.
    Craft_SetBoardedSignature(bc, n,
                              target >= 0 && target < g_objectTableSlotCount ? g_objectTable[target].signature : 0);
    if (n + 1 < CRAFT_BOARDED_SIGNATURES) {
        bc->boardingsMade = (uint8_t)(n + 1);
        // Counts the craft once in its group as having boarded another, at its first boarding
        // only.
        if (bc->boardingsMade == 1) pai_CountFlightGroupStat(boarder, FG_STAT_BOARDED_ANOTHER, 1);
    }
}

// Ends phase 2. The effect runs first and may clear the target's slot, so the target is looked up
// again for everything that follows; the `present` flag was taken before the effect and is not
// enough by itself.
static void board_finish(int present)
{
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const int32_t self = (int32_t)g_paiContext.craftSlot, t = ai->target;
    const uint8_t plan = ai->orderPlanId;
    apply_effect(self, t, plan, 0);
    if (present && Object_LiveCraft(t)) same_side_rule(self, t);
    (*nav_repeat_count())++;
    note_boarding(self, c, t);
    CraftRecord *tc = present ? Object_LiveCraft(t) : nullptr;
    if (tc) tc->timesBoarded++, pai_CountFlightGroupStat(t, FG_STAT_BOARDED, 1);
    ai->maneuverPhase = 3;
    // A pick-up backs away for one second; the other plans take 2360 ticks.
    ai->maneuverTimer = nav_plan_is(plan, "boardtopickuppln") ? NAV_SECOND : 2360;
    const ObjectSlot *to = t < 0x8000 ? Object_LiveSlot(t) : nullptr;
    // Drops the boarder's player target after serving a player's craft, or while command state 1
    // stands.
    if ((to && to->ownerPlayer != -1) || c->playerCommandState == 1) ai->playerTarget = -1;
}

// Runs one step of the phase in the controller and returns 1 only when the backing away is over.
// Whether the target exists is tested anew at each step, so a target lost on the way turns the
// rest of the manoeuvre to the point resolved from its code. The timer and ticks are only tested
// and reloaded here.
int32_t paiman_boardmaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    const int32_t t = ai->target;
    const int present = live_mobile(t) != nullptr;
    DockHeights h = {0, 0, 0};
    if (present) h = dock_heights(&g_objectTable[t], o);
    switch (ai->maneuverPhase) {
        case 0:
            board_approach(present, &h);
            return 0;
        case 1:
            board_dock(present, &h);
            return 0;
        case 2:
            if (ai->maneuverTimer != 0) {
                // Slot 0 only keeps the index inside the table when the target is not an object;
                // the entry is read only when `present` is set.
                const ObjectSlot *to = &g_objectTable[present ? t : 0];
                if (present && to->ownerPlayer != -1 && ai->maneuverTicks == 0 &&
                    nav_plan_is(ai->orderPlanId, "boardtogivepln")) {
                    const int gave = resupply_step(t);
                    ai->maneuverTicks = 472;
                    // 1416 is three steps of 472. Each step that gives something restarts that
                    // wait, so the docking ends once the steps have given nothing for that long.
                    if (gave) ai->maneuverTimer = 1416;  // the docking lasts while there is something to give
                }
                return 0;
            }
            board_finish(present);
            return 0;
        case 3:
            // Giving up the target before returning 1 leaves the controller free to pick another
            // one.
            if (ai->maneuverTimer == 0) {
                ai->targetPicked = 0;
                ai->target = OBJECT_SLOT_NONE;
                return 1;
            }
            if (present) {
                const MobileObject *m = o->mobileObject;
                const ObjectSlot *to = &g_objectTable[t];
                // The axes are fixed point with 15 fraction bits, so a full up axis of 32767 gives
                // 32767 * 0x4000 >> 15 = 16383. The boarder heads for a point about 0x4000 from
                // the target along the boarder's own up axis, which takes it away from the dock.
                nav_slide_to(to->worldX + ((m->axes[OBJECT_AXIS_UP][0] * 0x4000) >> 15),
                             to->worldY + ((m->axes[OBJECT_AXIS_UP][1] * 0x4000) >> 15),
                             to->worldZ + ((m->axes[OBJECT_AXIS_UP][2] * 0x4000) >> 15));
            } else {
                // Without a target the craft simply rises along world Z.
                nav_set_slide(c, 0, 0, 500);
            }
            return 0;
        default:
            return 0;
    }
}

// ---- The team transfer

static uint16_t *held_by_team(int32_t team, int32_t group)
{
    // Null for a team or group outside the table; both callers test the pointer, so such a capture
    // goes uncounted.
    if (team < 0 || team >= MISSION_TEAMS || group < 0 || group >= MISSION_MAX_FLIGHT_GROUPS) return nullptr;
    return &g_missionFlightRuntimeState.teamGroupCounters[1][team][group];
}

// Runs only when the craft leaves its own group's team. A capture also counts as an inspection by
// the new team, unless that team had already inspected it.
static void first_capture(int32_t slot, CraftRecord *craft, int32_t group, uint8_t team)
{
    pai_CountFlightGroupStat(slot, FG_STAT_CAPTURED, 1);
    if (team >= CRAFT_TEAMS || craft->teamInspection[team] > 0) return;
    pai_CountFlightGroupStat(slot, FG_STAT_INSPECTED, 1);
    FlightGroupStats *s = &g_missionFgStats[group];
    s->inspectCountByTeam[0][team]++;
    if (is_special(slot)) s->inspectCountByTeam[1][team] = 1;
    craft->teamInspection[team] = 1;
}

// The new owner is the craft of the AI context, not an argument, so the context must be the
// capturing craft's. Without a live target or a context craft the record is returned unchanged.
CraftRecord *paiman_TransferObjectToAiTeam(int32_t slot, CraftRecord *craft, uint8_t capture_flag)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    MobileObject *m = o ? o->mobileObject : nullptr;
    const MobileObject *cur = g_paiContext.craftMobile;
    if (!m || !craft || !cur) return craft;
    const int32_t group = o->flightGroup < Mission_FlightGroupCount() ? o->flightGroup : -1;
    const uint8_t team = cur->team;
    // The counts move only when the team really changes and the group is known; a boarding by the
    // same team just restores the craft below.
    if (m->team != team && group >= 0) {
        const FlightGroup *g = &g_missionFlightGroups[group];
        if (team == g->team) {
            pai_CountFlightGroupStat(slot, FG_STAT_CAPTURED, -1);  // taken back
            craft->capturedFlag = 0;
        } else {
            if (m->team == g->team) {
                first_capture(slot, craft, group, team);
            } else {
                // The low seven bits of the flag name the group that captured the craft last. Flag
                // 0x80 with group 5 is stored as 0x85, and masking with 0x7F gives 5 again. That
                // group's team loses one held craft, never going below 0.
                const int32_t holder = craft->capturedFlag & 0x7F;
                uint16_t *held = holder < Mission_FlightGroupCount()
                                     ? held_by_team(g_missionFlightGroups[holder].team, group)
                                     : nullptr;
                if (held && *held) (*held)--;
            }
            uint16_t *held = held_by_team(team, group);
            if (held) (*held)++;
            craft->capturedFlag = (uint8_t)(capture_flag | (g_paiContext.flightGroup & 0x7F));
        }
    }
    m->iff = cur->iff;
    m->team = team;
    // Done for every transfer, even within one team: the craft is enabled, its systems work and
    // its last attacker is forgotten. Callers that want the old system state must save it, as
    // pick_up does.
    craft->state = 0;
    craft->systemFlagsWorking = craft->systemFlags;
    craft->ionLevel = 0;
    craft->lastAttacker = -1;
    return craft;
}

// ---- The player's boarding, pick-up and docking autopilot

static int32_t player_craft_slot(int32_t player)
{
    // -1 for a player number out of range or a craft that is no longer live; the autopilots stop
    // their work on it.
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return -1;
    const int32_t s = g_players[player].craftSlot;
    return Object_LiveCraft(s) ? s : -1;
}

// The context set to the craft for the length of a call.
struct SavedContext {
    AiContext context;
    CraftRecord *craft;
};
// Each call must be matched by leave_context with the same saved value, since the thinking craft's
// context is replaced until then.
static SavedContext enter_context(int32_t slot)
{
    SavedContext s = {g_paiContext, g_curCraft};
    pai_setupcraftcontext(slot);
    g_objectPlaceOrAimWrites++;  // what runs here changes that craft, not the thinking one
    return s;
}
static void leave_context(const SavedContext *s)
{
    g_paiContext = s->context;
    g_curCraft = s->craft;
}

void paiman_ApplyBoardingPlanCompletionEffects(uint32_t boarder, uint8_t plan_id, uint8_t order_slot, uint32_t target)
{
    CraftRecord *bc = Object_LiveCraft((int32_t)boarder);
    if (!bc) return;
    const SavedContext saved = enter_context((int32_t)boarder);
    // The destroy effect reads its lifetime from the order in this slot.
    g_paiContext.orderSlot = order_slot;
    apply_effect((int32_t)boarder, (int32_t)target, plan_id, 1);
    if (live_mobile((int32_t)target)) same_side_rule((int32_t)boarder, (int32_t)target);
    leave_context(&saved);
    // Looked up after the effect, which may have removed the target.
    const ObjectSlot *t = target < 0x8000 ? Object_LiveSlot((int32_t)target) : nullptr;
    if (t && t->ownerPlayer != -1) bc->ai.playerTarget = -1;
}

// Returns 1 so that the caller can pass it straight on as "finished".
static int32_t hand_back(AiController *ai)
{
    ai->targetPicked = 0;
    ai->maneuver = 0;
    ai->target = OBJECT_SLOT_NONE;
    ai->targetSignature = 0;
    return 1;
}

// The slide is the whole way left to the point, which lets the callers use its sum as the distance
// still to go.
static void autopilot_slide(CraftRecord *c, const ObjectSlot *o, const int32_t p[3])
{
    nav_set_slide(c, p[0] - o->worldX, p[1] - o->worldY, p[2] - o->worldZ);
}

// Lowers all three rates to a quarter for the fine alignment that follows the approach.
static void full_ramps_down(CraftRecord *c) { c->rollRamp = c->headingRamp = c->pitchScale = 0x4000; }

// Waits for the docking time, then acts by autopilot mode: 2 picks the target up, 3 only docks and
// has no effect on it, and the others apply the order plan's effect. Each way sets the time for
// backing away and goes to phase 3.
static int32_t board_autopilot_docked(int32_t player, int32_t slot, CraftRecord *c, AiController *ai, int present)
{
    const int32_t t = ai->target;
    const uint8_t mode = g_players[player].autopilotMode;
    if (ai->maneuverTimer != 0) return 0;
    if (mode == 2 && !present) {
        // Without a mobile object there is no craft record to count through, so the group is
        // counted directly, before the slot is cleared.
        count_group(g_objectTable[t].flightGroup, FG_STAT_CAPTURED, 1);
        Object_ClearSlotState(t);
        ai->maneuverTimer = 118;
    } else if (mode == 2) {
        CraftRecord *tc = g_objectTable[t].mobileObject->craft;
        // The pick-up hands the target to the team of the context craft, so the player's craft
        // must be in the context here.
        const SavedContext saved = enter_context(slot);
        pick_up(slot, c, t, tc, 1);
        leave_context(&saved);
        tc->timesBoarded++;
        pai_CountFlightGroupStat(t, FG_STAT_BOARDED, 1);
        msg_emitInFlightMessage(MSG_PICKED_UP, player);
        fsfx_PlaySound(SOUND_PICKED_UP, slot, player);
        ai->maneuverTimer = 118;
    } else if (mode == 3) {
        ai->maneuverTimer = NAV_SECOND;
        msg_emitInFlightMessage(MSG_AUTOPILOT_DONE, player);
    } else {
        paiman_ApplyBoardingPlanCompletionEffects((uint32_t)slot, ai->orderPlanId, ai->orderSlot, (uint32_t)t);
        ai->maneuverTimer = 472;
        msg_emitInFlightMessage(MSG_AUTOPILOT_DONE, player);
    }
    ai->maneuverPhase = 3;
    return 0;
}

// The player's counterpart of the board manoeuvre, with the same four phases. It sets the craft's
// slide and steps its orientation directly rather than setting goals. 1 means it is over, also
// when the craft or target is gone; 0 means it goes on.
int32_t paiman_UpdateBoardOrPickupAutopilot(int32_t player)
{
    FlightTrace_Note("paiman_UpdateBoardOrPickupAutopilot");
    const int32_t slot = player_craft_slot(player);
    if (slot < 0) return 1;
    ObjectSlot *o = &g_objectTable[slot];
    CraftRecord *c = o->mobileObject->craft;
    AiController *ai = &c->ai;
    const int32_t t = ai->target;
    // The target must be an occupied slot below the end of the active region's craft; mission
    // point codes end the autopilot.
    if (t == OBJECT_SLOT_NONE || t >= g_activeRegionCraftObjectSlotEnd || t >= g_objectTableSlotCount ||
        g_objectTable[t].objectType == 0)
        return 1;
    const ObjectSlot *to = &g_objectTable[t];
    const int present = to->mobileObject != nullptr;
    const ModelDef *td = nav_model_def_of_type(to->objectType);
    int32_t p[3];
    switch (ai->maneuverPhase) {
        case 0: {
            if (present) {
                const ModelDef *od = nav_model_def_of_type(o->objectType);
                const int32_t L = td ? td->dockHeightSmall : 0, U = td ? td->dockHeightLarge : 0;
                const int32_t s = od ? od->ownDockHeightSmall : 0, l = od ? od->ownDockHeightLarge : 0;
                // The dock height is chosen as in dock_heights, but the clearance of 2 * (U - l)
                // is not capped, and type 170 gets none. With U = 600 and l = 200 a large pair
                // waits at 400 + 800 = 1200. A negative height becomes 0x7000, which puts the
                // point well above the target.
                int32_t h = small_genus(to->genus) ? L - s : small_genus(o->genus) ? L - l : U - l;
                if (to->objectType != 170) h += 2 * (U - l);
                if (h < 0) h = 0x7000;
                dock_point(t, td ? td->dockForward : 0, h, p);
            } else {
                const SavedContext saved = enter_context(slot);
                resolved_point((uint16_t)t, 128, p);
                leave_context(&saved);
            }
            autopilot_slide(c, o, p);
            if (nav_slide_sum(c) > 383) {
                // Turns the nose along the slide, so the craft flies forwards to the point:
                // trig2_ctop leaves the heading and pitch of the vector in its globals.
                trig2_ctop(c->displacement[0], c->displacement[1], c->displacement[2]);
                paiman_SlewCraftOrientation(slot, trig2_xyangle, targetPitch, 0);
            } else {
                nav_set_slide(c, 0, 0, 0);
                ai->maneuverPhase = 1;
                full_ramps_down(c);
            }
            return 0;
        }
        case 1: {
            uint16_t heading = 0, pitch = 0x4000, roll = 0;
            if (present) {
                const DockHeights h = dock_heights(to, o);
                dock_point(t, h.forward, h.dock, p);
                heading = to->yaw, pitch = to->pitch, roll = to->roll;
            } else {
                const SavedContext saved = enter_context(slot);
                resolved_point((uint16_t)t, 128, p);
                leave_context(&saved);
            }
            autopilot_slide(c, o, p);
            paiman_SlewCraftOrientation(slot, heading, pitch, roll);
            // Only the distance ends the alignment, as in board_dock.
            if (nav_slide_sum(c) > 15) return 0;
            nav_set_slide(c, 0, 0, 0);
            ai->maneuverPhase = 2;
            // Mode 1 stays for the time in the order of the player's own group; the other modes
            // have a fixed stay. The order index is wrapped and an unknown region read as 0, so
            // the lookup stays inside the group's orders.
            if (g_players[player].autopilotMode == 1) {
                const FlightGroup *g = group_of_slot(o);
                const uint8_t region = o->region < MISSION_ORDER_REGIONS ? o->region : 0;
                const uint8_t code = g ? g->orders[region][ai->orderSlot % MISSION_ORDERS_PER_REGION].variables[0] : 0;
                ai->maneuverTimer = Mission_DecodeOrderTime(code) * NAV_SECOND;
            } else {
                ai->maneuverTimer = 472;
            }
            ai->maneuverTicks = NAV_SECOND;
            count_docking(slot, t);
            announce_docking(slot, t);
            return 0;
        }
        case 2:
            return board_autopilot_docked(player, slot, c, ai, present);
        case 3:
            if (player == g_localPlayer) ForceFeedback_PlayBoardOrPickupReleaseEffect();
            if (ai->maneuverTimer == 0) return hand_back(ai);
            if (present) {
                const int16_t *up = o->mobileObject->axes[OBJECT_AXIS_UP];
                // A small slide along the craft's own up axis, at most 32767 * 0x100 >> 15 = 255
                // in each direction.
                nav_set_slide(c, (up[0] * 0x100) >> 15, (up[1] * 0x100) >> 15, (up[2] * 0x100) >> 15);
            } else {
                nav_set_slide(c, 0, 0, 500);
            }
            return 0;
        default:
            return 0;
    }
}

// ---- The delivery autopilot

static void count_deliveries(const ObjectSlot *o, const AiController *ai, int32_t carried)
{
    // The carried object is counted for each deliver order of this region that names the target's
    // flight group, so two such orders count it twice.
    const FlightGroup *g = group_of_slot(o);
    const ObjectSlot *named = ai->target < 0x8000 ? Object_LiveSlot(ai->target) : nullptr;
    if (!g || !named || o->region >= MISSION_ORDER_REGIONS) return;
    for (int32_t k = 0; k < MISSION_ORDERS_PER_REGION; k++) {
        const FlightGroupOrder *order = &g->orders[o->region][k];
        if (nav_plan_is(pai_OrderLeaderPlanId(order->code), "deliverpln") && order->variables[0] == named->flightGroup)
            pai_CountFlightGroupStat(carried, FG_STAT_DELIVERED, 1);
    }
}

int32_t paiman_UpdatePlayerDeliveryAutopilot(int32_t player)
{
    FlightTrace_Note("paiman_UpdatePlayerDeliveryAutopilot");
    const int32_t slot = player_craft_slot(player);
    if (slot < 0) return 1;
    const ObjectSlot *o = &g_objectTable[slot];
    CraftRecord *c = o->mobileObject->craft;
    AiController *ai = &c->ai;
    const ObjectSlot *carried = Object_LiveSlot(c->carriedObject);
    // The load is gone, perhaps destroyed or released; full agility must come back here, as the
    // release step below will not be reached.
    if (!carried) {
        c->loadFactor = 0xFFFF;
        return 1;
    }
    // e is the height at which the load hangs and d the load's own vertical size. With an aim
    // point at 1000, d = 300 and e = 50, the craft first makes for 1000 + 600 - 50 = 1550 and then
    // lowers to 1250.
    const int32_t e = paiman_CarryHeight(o->objectType, carried->genus), d = ModelBounds_GetSizeZ(carried->objectType);
    switch (ai->maneuverPhase) {
        case 0:
            nav_set_slide(c, ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ + 2 * d - e - o->worldZ);
            if (nav_slide_sum(c) > 3071) {
                trig2_ctop(c->displacement[0], c->displacement[1], c->displacement[2]);
                paiman_SlewCraftOrientation(slot, trig2_xyangle, targetPitch, 0);
            } else {
                ai->maneuverPhase = 1;
                full_ramps_down(c);
            }
            return 0;
        case 1:
            paiman_SlewCraftOrientation(slot, 0, 0x4000, 0);
            nav_set_slide(c, ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ + d - e - o->worldZ);
            // Unlike the docking, the release also waits for the exact level attitude, so the load
            // is set down straight.
            if (nav_slide_sum(c) <= 15 && o->yaw == 0 && o->pitch == 0x4000 && o->roll == 0) {
                nav_set_slide(c, 0, 0, 0);
                ai->maneuverPhase = 2;
                ai->maneuverTimer = 472;
            }
            return 0;
        case 2:
            if (ai->maneuverTimer != 0) return 0;
            // Must come before the release, which clears the link to the carried object.
            count_deliveries(o, ai, c->carriedObject);
            paiman_ReleaseCarriedObject(c, slot);
            c->loadFactor = 0xFFFF;
            nav_set_slide(c, 0, 0, 1000);
            ai->maneuverTimer = NAV_SECOND;
            ai->maneuverPhase = 3;
            fsfx_PlaySound(SOUND_DELIVERED, slot, player);
            msg_emitInFlightMessage(MSG_DELIVERED, player);
            return 0;
        default:
            // Rises until the time is up, then reports the end; the target is left as it is.
            return ai->maneuverTimer == 0;
    }
}

// ---- Keeping station on the player's target

int32_t paiman_UpdatePlayerTargetTrackingAutopilot(int32_t player)
{
    FlightTrace_Note("paiman_UpdatePlayerTargetTrackingAutopilot");
    const int32_t slot = player_craft_slot(player);
    if (slot < 0) return 0;
    CraftRecord *c = g_objectTable[slot].mobileObject->craft;
    const int16_t t = g_players[player].target;
    const SavedContext saved = enter_context(slot);
    if (pai_IsObjectTargetable(t)) {
        AiController *ai = &c->ai;
        // The rates are lowered only when the target changes; afterwards the tracking step is free
        // to adjust them.
        if (ai->target != (uint16_t)t) c->headingRamp = c->pitchScale = 0x4000, ai->target = (uint16_t)t;
        paiman_FollowTargetStep(slot, c, ai->target);
    }
    leave_context(&saved);
    // Never reports an end: without a valid target the step does nothing and the autopilot stays
    // on.
    return 0;
}

// ---- The battle station's follow override

static int override_args_valid(int32_t slot, int32_t player)
{
    // Both override functions go through this test, so the calls below it can rely on a live
    // craft.
    return slot != OBJECT_SLOT_NONE && player != -1 && player >= 0 && player < MISSION_MAX_PLAYERS &&
           Object_LiveCraft(slot);
}

void paiman_BeginPlayerFollowOverride(int32_t slot, int32_t player)
{
    if (!override_args_valid(slot, player)) return;
    CraftRecord *c = Object_LiveCraft(slot);
    // Set before the test for a standing follow plan, so a repeated call clears the interval too.
    c->ai.thinkInterval = 0;
    const AiController *ai = pai_GetEffectiveAIController(c);
    if (ai && nav_plan_is(ai->orderPlanId, "tarnholdfollowpln")) return;
    PaimanCraftState *s = paiman_CraftState(slot);
    // The plans are saved only when no command stands, so a second override keeps the first.
    if (c->playerCommandState == 0 && ai) {
        // Two plans are kept apart: the current one in the per-craft state and the order's in the
        // craft's own controller. Both are read from the effective controller, which need not be
        // the craft's own.
        if (s) s->followSavedPlanId = ai->planId;
        c->ai.savedPlanId = ai->orderPlanId;
    }
    c->playerCommandState = 2;
    c->followedPlayer = (uint8_t)player;
    c->playerCommandCode = 60;
    // The place in the formation starts at 0 for the new follow.
    if (s) s->followPlace = 0;
}

void paiman_RefreshTarnholdPlayerFollow(int32_t slot, int32_t player)
{
    if (!override_args_valid(slot, player)) return;
    CraftRecord *c = Object_LiveCraft(slot);
    const AiController *ai = pai_GetEffectiveAIController(c);
    // Only a craft already flying the follow plan is refreshed; others are left to
    // paiman_BeginPlayerFollowOverride.
    if (!ai || !nav_plan_is(ai->orderPlanId, "tarnholdfollowpln")) return;
    c->playerCommandState = 2;
    c->playerCommandCode = 16;
    c->followedPlayer = (uint8_t)player;
    const ObjectSlot *o = &g_objectTable[slot];
    const uint8_t level =
        o->flightGroup < Mission_FlightGroupCount() ? g_missionFlightGroups[o->flightGroup].aiSkill : 0;
    // Brings back the normal think interval that the start of the override set to 0. A skill past
    // the table uses the last entry, and a craft without a group uses level 0.
    c->ai.thinkInterval = g_aiThinkIntervalByGroupAI[level < AI_LEVELS ? level : AI_LEVELS - 1];
}

int32_t paiman_tarnholdfollowmaneuver(void)
{
    if (nav_ready()) Tarnhold_UpdateFollowOverrideCraft((int32_t)g_paiContext.craftSlot);
    // Never finishes by itself, so the manoeuvre lasts until the plan is changed from outside.
    return 0;
}
