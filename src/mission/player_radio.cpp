// The player's radio: orders to the AI craft of its side, requests to the other human players,
// its own craft's docking, boarding and pick-up autopilot, and the hyperspace jump.
#include <string.h>

#include "ai/pai.h"
#include "ai/paiman.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "hangar/hangar.h"
#include "host/runtime/trig2.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/player_internal.h"
#include "mission/targeting.h"
#include "net/net_session.h"

// Turns a player's radio, docking and jump commands into changes on craft, AI controllers and
// other players' records, and answers with sounds and messages. Radio commands work on the craft
// passed in or, for slot 0xFFFF, on a default such as the player's target; AI craft get new
// controller state, human pilots get a request in their record. Docking and pick-up write a
// maneuver and target into the player's own craft and set autopilotMode, and a further command
// while that mode is nonzero cancels it. The order-matching helpers read the shared g_paiContext,
// so it must be set up for the right craft first.
enum {
    SYSTEM_RADIO = 0x200,
    SYSTEM_HYPERDRIVE = 0x80,
    MSG_MISSING_SYSTEM = 93,
    MSG_MISSING_TAIL = 94,
    MSG_NO_RADIO = 108,
    MSG_NO_HYPERDRIVE = 106,
    MSG_REFUSED = 154,
    SOUND_REFUSAL = 63,
    SOUND_RADIO_REQUEST = 127,
    RADIO_REQUEST_TICKS = 1416,
    RADIO_REQUEST_COVER = 5,
    RADIO_REQUEST_BREAK_OFF = 9,
    ATTACK_WORD_GO = 251,
    MANEUVER_BOARD = 18,
    MANEUVER_DELIVER = 35,
    CONTROL_WORD_HOLD = 0x4000,
};

static int32_t flight_group_count(void) { return Mission_FlightGroupCount(); }

// Gives null both for a dead slot and for a flight group number beyond the mission's count, so
// callers have one test to make before they read the group.
static const FlightGroup *group_of(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->flightGroup < flight_group_count() ? &g_missionFlightGroups[o->flightGroup] : nullptr;
}

static const FlightGroup *player_group(const PlayerRecord *p)
{
    return p->flightGroup < flight_group_count() ? &g_missionFlightGroups[p->flightGroup] : nullptr;
}

// The range is half open: the start slot belongs to it, the end slot does not. A slot inside the
// range still fails when no live object sits there.
static int in_craft_range(int32_t slot)
{
    return slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd && Object_LiveSlot(slot);
}

// Reads the working flags, so a radio that is fitted but knocked out counts as no radio. An object
// without a craft record has none either.
static int has_radio(int32_t slot)
{
    const CraftRecord *c = Object_LiveCraft(slot);
    return c && (c->systemFlagsWorking & SYSTEM_RADIO);
}

// Message 93 names the missing system in its first argument.
static void missing_system(int32_t player, int32_t system)
{
    // Both arguments are themselves message numbers: callers pass 108 or 106 for the system, and
    // 94 goes in the second place. They have to be in the table before the message is emitted.
    g_msgArgTable[0] = (uint16_t)system;
    g_msgArgTable[1] = MSG_MISSING_TAIL;
    msg_emitInFlightMessage(MSG_MISSING_SYSTEM, player);
}

static void refuse(int32_t player, int32_t message)
{
    fsfx_PlaySound(SOUND_REFUSAL, 0xFFFF, player);
    msg_emitInFlightMessage(message, player);
}

// A craft without a controller yields a string rather than null, so plan_is can hand the result
// straight to strcmp.
static const char *plan_name(const CraftRecord *c)
{
    AiController *ai = pai_GetEffectiveAIController((CraftRecord *)c);
    return ai ? g_planTable[ai->planId].name : "";
}

static int plan_is(const CraftRecord *c, const char *name) { return strcmp(plan_name(c), name) == 0; }

// A craft waiting for the go command takes up its saved plan again.
static void resume_waiting(int32_t slot, CraftRecord *c)
{
    if (!plan_is(c, "craftwaitforgopln")) return;
    AiController *ai = pai_GetEffectiveAIController(c);
    // The saved plan goes back into planId first, so that the context setup and the call that
    // applies the plan's target and maneuver both run with the resumed plan and not with the
    // waiting one.
    ai->planId = ai->savedPlanId;
    pai_setupcraftcontext(slot);
    pai_ApplyPendingPlanTargetAndManeuver(slot);
}

// An ownerPlayer of -1 marks an object that no human player flies. The craft record is required as
// well, so callers that get 1 may use Object_LiveCraft on the slot.
static int ai_flown(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->ownerPlayer == -1 && Object_LiveCraft(slot);
}

// Decides by elimination, then by kinship. The object must be live and not flown by a player; if
// it has a craft record, that must be in state 0 with at least one system working. A flight group
// with radio channel 0 can't be commanded at all, not even by its own team. After that one match
// is enough: same group, same team, same nonzero unit tag, or a channel that addresses the player
// or the team.
int32_t Player_CanRadioCommandCraft(int32_t slot, int32_t player)
{
    const PlayerRecord *p = player_record(player);
    if (!p || slot == 0xFFFF || slot < 0 || slot >= g_activeRegionCraftObjectSlotEnd) return 0;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || o->ownerPlayer != -1) return 0;
    const CraftRecord *c = Object_LiveCraft(slot);
    if (c && (c->state != 0 || c->systemFlagsWorking == 0)) return 0;
    const FlightGroup *g = group_of(slot), *own = player_group(p);
    if (!g || !g->radioChannel) return 0;
    if (o->flightGroup == p->flightGroup || g->team == p->team) return 1;
    if (own && g->unitTag && g->unitTag == own->unitTag) return 1;
    // Channels from 8 up address one player and the low ones a whole team. With playerNumber 2 the
    // channel is 10; for team 0 the team channel tested below is 1, which keeps 0 free to mean no
    // channel.
    if (own && g->radioChannel == own->playerNumber + 8) return 1;
    return g->radioChannel == p->team + 1;
}

// Plans are matched by exact name against g_planTable, so a plan renamed there must be renamed
// here too or its craft would start to take orders.
static const char *const refusing_plans[] = {
    "nullpln",          "stationaryldrpln", "stationaryflwpln", "formldr1pln",       "formflw1pln",
    "formevadeldr1pln", "formevadeflw1pln", "flyhomeevadepln",  "intohyperspacepln", "enterhangarpln",
};

// 1 when the craft took the order, 0 when its plan refused it.
static int apply_order(int32_t slot, CraftRecord *c, int32_t target, int32_t order)
{
    AiController *ai = pai_GetEffectiveAIController(c);
    if (!ai) return 0;
    // An ignore order is taken whatever the plan, because it comes before the refusal list. It
    // also withdraws the target if the player had earlier ordered an attack on it.
    if (order == PLAYER_ORDER_IGNORE) {
        c->ignoredTarget = (int16_t)target;
        if (ai->playerTarget == target) ai->playerTarget = -1;
        return 1;
    }
    for (const char *name : refusing_plans)
        if (plan_is(c, name)) return 0;
    // A waiting craft is set going before it gets its target. Its waiting plan is not on the
    // refusal list, so an order also serves as the go command.
    resume_waiting(slot, c);
    ai->playerTarget = (int16_t)target;
    // The mirror of the ignore case: a craft told to ignore slot 40 and then ordered onto slot 40
    // drops the ignore, so the target stays in just one of the two fields.
    if (c->ignoredTarget == target) c->ignoredTarget = -1;
    return 1;
}

// A wingman of the player: AI-flown, of its team and ready, of its group, unit or channel.
static int is_wingman(int32_t slot, const PlayerRecord *p)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = Object_LiveCraft(slot);
    if (!o || !c || slot == player_craft_slot(p) || o->ownerPlayer != -1 || c->state != 0) return 0;
    // Being on the player's team is required here but is not enough, unlike in
    // Player_CanRadioCommandCraft: the craft must also share the player's flight group, unit tag
    // or personal channel. This keeps an order to all wingmen from pulling in the rest of the
    // team.
    if (Object_GetTeam(slot) != p->team) return 0;
    const FlightGroup *g = group_of(slot), *own = player_group(p);
    if (o->flightGroup == p->flightGroup) return 1;
    return g && own && ((g->unitTag && g->unitTag == own->unitTag) || g->radioChannel == own->playerNumber + 8);
}

// Gives a target order to one craft, or to all wingmen when craft is 0xFFFF. A named craft is not
// tested with is_wingman, so the caller has to choose one the player may command; it still needs
// state 0 and a plan that accepts the order.
void Player_IssueAiWingmanTargetOrder(int32_t target, int32_t craft, int32_t order, int32_t kind, int32_t player)
{
    const PlayerRecord *p = player_record(player);
    if (!p) return;
    // Orders against a friendly object are dropped without an answer. A negative target or 0xFFFF
    // names no object and so skips the test.
    if (target >= 0 && target != 0xFFFF && Object_IsFriendlyToTeam(target, p->team)) return;
    if (craft != 0xFFFF) {
        CraftRecord *c = Object_LiveCraft(craft);
        if (c && c->state == 0 && apply_order(craft, c, target, order)) msg_radioMessage(craft, c, order, kind, 0);
        return;
    }
    // The whole region is walked, and the last craft that accepted speaks for all of them. If
    // slots 5, 6 and 9 accept, took is 3, slot 9 answers and the final argument is 1 for a group
    // reply; a single taker passes 0.
    int32_t took = 0, last = 0xFFFF;
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < g_activeRegionCraftObjectSlotEnd; slot++) {
        if (!is_wingman(slot, p) || !apply_order(slot, Object_LiveCraft(slot), target, order)) continue;
        took++;
        last = slot;
    }
    // Each wingman's state has been changed by now whoever gave the order, but the spoken reply is
    // kept to the local player's own orders. With no takers, last is still 0xFFFF, so took must be
    // tested before it is used.
    if (player == g_localPlayer && took) msg_radioMessage(last, Object_LiveCraft(last), order, kind, took > 1 ? 1 : 0);
}

// A team is never hostile to itself, and a team number out of range counts as not hostile. The
// bounds are tested before the table is read, and the relation is looked up from the first team's
// side.
static int hostile_to(int32_t team, int32_t other)
{
    return team != other && team >= 0 && team < MISSION_TEAMS && other >= 0 && other < MISSION_TEAMS &&
           g_missionTeams[team].relation[other] == 0;
}

// Another player hears the commander's request on its radio.
static void radio_request(int32_t player, int32_t to, uint8_t request, int32_t object, int32_t message)
{
    PlayerRecord *q = &g_players[to];
    q->radioRequest = request;
    q->radioRequestPlayer = (int16_t)player;
    // An object of -2 means the request names none and leaves the earlier radioRequestObject in
    // place; -1 would be stored like any other value.
    if (object != -2) q->radioRequestObject = (int16_t)object;
    q->radioRequestTimer = RADIO_REQUEST_TICKS;
    // The request is recorded for the recipient whoever that is, while the sound and text below
    // are produced just for the local player.
    if (to != g_localPlayer) return;
    fsfx_PlaySound(SOUND_RADIO_REQUEST, 0xFFFF, to);
    msg_addMessagePtr(0, NetSession_GetPlayerName(player));
    msg_emitInFlightMessage(message, to);
}

// Asks for help in two ways: AI wingmen are ordered onto the attacker, and other human players
// receive a timed request. The AI part needs a known attacker and, when one craft is named, an AI
// pilot in it. The requests to humans go out even without an attacker and are not limited to the
// named craft.
void Player_HandleCoverMeCommand(int32_t player, int32_t craft)
{
    const PlayerRecord *p = player_record(player);
    if (!p) return;
    const int32_t acting = player_acting_slot(p);
    if (acting == 0xFFFF || !Object_LiveSlot(acting)) return;
    if (!has_radio(acting)) return missing_system(player, MSG_NO_RADIO);
    const int32_t attacker = Player_FindAttackerOfTarget(acting, acting);
    if (attacker != 0xFFFF && (craft == 0xFFFF || ai_flown(craft)))
        Player_IssueAiWingmanTargetOrder(attacker, craft, PLAYER_ORDER_COVER_ME, 9, player);
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        const int32_t qs = player_craft_slot(q);
        // The attacker may itself be flown by a human player, who must not be asked to give cover
        // against himself.
        if (j == player || q->participation != 1 || qs == 0xFFFF || qs == attacker) continue;
        // A player with a request still pending is passed over, so a new call for cover does not
        // replace the one being shown. Hostile teams and craft without a working radio are left
        // out too.
        if (hostile_to(p->team, q->team) || q->radioRequest || !has_radio(qs)) continue;
        // With an attacker known, the request points at it and uses message 364. Otherwise it
        // points at the caller's own craft and uses 365.
        radio_request(player, j, RADIO_REQUEST_COVER, attacker != 0xFFFF ? attacker : acting,
                      attacker != 0xFFFF ? 364 : 365);
    }
}

// The commands that answer from the cockpit need the player's craft with its radio.
static int cockpit_radio_missing(int32_t player, const PlayerRecord *p)
{
    if (p->mapViewMode) return 0;
    if (has_radio(player_craft_slot(p))) return 0;
    missing_system(player, MSG_NO_RADIO);
    return 1;
}

static void refused_by_radio(int32_t player, const PlayerRecord *p)
{
    // The sender's side is kept in a global that belongs to the message, so it is set before the
    // message goes out.
    g_msgSenderIff = (uint8_t)p->iff;
    msg_emitInFlightMessage(MSG_REFUSED, player);
}

void Player_HandleEvadeCommand(int32_t player, int32_t craft)
{
    const PlayerRecord *p = player_record(player);
    if (!p || cockpit_radio_missing(player, p)) return;
    const int32_t commanded = craft != 0xFFFF ? craft : p->target;
    // A craft named by the caller need only be AI-flown, but the player's current target must also
    // pass the command test for group, team or channel.
    const int ai = craft != 0xFFFF ? ai_flown(commanded) : Player_CanRadioCommandCraft(commanded, player);
    if (ai) {
        CraftRecord *c = Object_LiveCraft(commanded);
        resume_waiting(commanded, c);
        AiController *controller = pai_GetEffectiveAIController(c);
        // Ordinary orders put an object slot in playerTarget; here it takes the constant
        // ATTACK_WORD_GO instead. Code that reads the field has to tell the two apart before it
        // uses the value as a slot.
        if (controller) controller->playerTarget = ATTACK_WORD_GO;
        return;
    }
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        if (j == player || !q->participation || commanded < 0 || player_craft_slot(q) != commanded) continue;
        // This branch is reached when the chosen craft belongs to another player. A teammate gets
        // the break-off request, with -2 because no object goes with it; anyone else's craft
        // brings the refusal back to the sender.
        if (q->team == p->team)
            radio_request(player, j, RADIO_REQUEST_BREAK_OFF, -2, 362);
        else
            refused_by_radio(player, p);
    }
}

// Has a craft report what it is doing. The default target must be a live, non-hostile craft in the
// region, while a craft passed in skips those tests. An AI craft answers with the message listed
// for its current plan, or 0 when it has no controller.
void Player_HandleReportInCommand(int32_t player, int32_t craft)
{
    const PlayerRecord *p = player_record(player);
    if (!p || cockpit_radio_missing(player, p)) return;
    if (craft == 0xFFFF && (!in_craft_range(p->target) || Object_IsHostileToTeam(p->target, p->team))) return;
    const int32_t commanded = craft != 0xFFFF ? craft : p->target;
    CraftRecord *c = Object_LiveCraft(commanded);
    if (!c) return;
    if (ai_flown(commanded)) {
        const AiController *ai = pai_GetEffectiveAIController(c);
        msg_reportmessage(commanded, c, ai ? g_planReportMessageIdByPlanId[ai->planId] : 0);
        return;
    }
    const int32_t flier = Object_LiveSlot(commanded)->ownerPlayer;
    const PlayerRecord *q = player_record(flier);
    // Nothing is stored for a human pilot, so the request exists just as a sound and message on
    // that pilot's own machine. It is dropped if he is not on the sender's team or his
    // participation is not 1.
    if (!q || q->participation != 1 || q->team != p->team || flier != g_localPlayer) return;
    fsfx_PlaySound(SOUND_RADIO_REQUEST, 0xFFFF, flier);
    msg_addMessagePtr(0, NetSession_GetPlayerName(player));
    msg_emitInFlightMessage(363, flier);
}

void Player_HandleResupplyCommand(int32_t player, int32_t craft)
{
    const PlayerRecord *p = player_record(player);
    if (!p) return;
    const int32_t acting = player_acting_slot(p);
    if (acting == 0xFFFF || !Object_LiveSlot(acting)) return;
    if (!has_radio(acting)) return missing_system(player, MSG_NO_RADIO);
    if (craft == 0xFFFF && !in_craft_range(p->target)) return;
    const int32_t commanded = craft != 0xFFFF ? craft : p->target;
    CraftRecord *c = Object_LiveCraft(commanded);
    if (c) {
        // The order test below receives the player's slot but not the craft being asked, which it
        // takes from the AI context. Without this call it would judge the orders of whichever
        // craft was set up last.
        pai_setupcraftcontext(commanded);
        // A resupply craft accepts when it flies one of the two boarding plans and its current
        // order covers the player's craft. Its playerTarget then becomes that craft. In other
        // cases, a target that is no live craft included, control falls through to the refusal.
        if ((plan_is(c, "boardtogivepln") || plan_is(c, "board3pln")) && pai_CurrentOrderTargetsMatchObject(acting)) {
            AiController *ai = pai_GetEffectiveAIController(c);
            ai->playerTarget = (int16_t)acting;
            msg_radioMessage(commanded, c, 323, 0, 0);
            return;
        }
    }
    refused_by_radio(player, p);
}

// ---- The craft's own autopilot

// While an autopilot runs, a dock or pick-up command cancels it.
static int cancel_autopilot(PlayerRecord *p, int32_t player, CraftRecord *c, int32_t message)
{
    if (!p->autopilotMode) return 0;
    c->ai.maneuver = 0;
    c->ai.target = OBJECT_SLOT_NONE;
    c->ai.targetPicked = 0;
    p->autopilotMode = 0;
    msg_emitInFlightMessage(message, player);
    return 1;
}

static int unboardable_type(uint16_t type) { return type >= 406 && type <= 417; }

// An object without a mobile part can't have a speed and counts as standing still.
static int moving(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject && o->mobileObject->speed != 0;
}

static uint32_t polar_distance(int32_t from, int32_t to)
{
    // The distance comes back through a global, which is first set to its largest value. If the
    // direction call leaves it untouched, the result fails the callers' range limits instead of
    // passing with a distance left from an earlier call.
    trig2_polardistance = 0xFFFFFFFFu;
    pai_ObjectRefDirectionToObjectRef(from, to);
    return trig2_polardistance;
}

// The craft's order plan of order k in its region: the leader's plan of the order code.
static uint8_t order_plan(const ObjectSlot *o, int32_t k)
{
    const FlightGroup *g = &g_missionFlightGroups[o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? o->flightGroup : 0];
    const uint8_t code = g->orders[o->region < MISSION_MAX_REGIONS ? o->region : 0][k].code;
    return g_builtinPlanIdByNameIndex[g_orderLeaderBuiltinPlanNameIndex[code < PAI_ORDER_CODES ? code : 0]];
}

// Tests one chosen order instead of the one the craft is now on. The slot is written after the
// setup so that k is what the match sees. The context is left on the acting craft afterwards.
static int order_targets(int32_t acting, int32_t k, int32_t object)
{
    pai_setupcraftcontext(acting);
    g_paiContext.orderSlot = (uint8_t)k;
    return pai_CurrentOrderTargetsMatchObject(object);
}

// The autopilot heads for the target with the engines held.
static void head_for(CraftRecord *c, int32_t target)
{
    c->ai.target = (uint16_t)target;
    c->ai.targetSignature = g_objectTable[target].signature;
    c->ai.targetPicked = 1;
    c->ai.maneuverTimer = 0;
    c->control204 = c->control212 = c->control219 = CONTROL_WORD_HOLD;
    c->throttle = 0;
}

static void board_target(PlayerRecord *p, int32_t player, int32_t acting, CraftRecord *c)
{
    const int32_t target = p->target;
    const ObjectSlot *t = in_craft_range(target) ? Object_LiveSlot(target) : nullptr;
    if (!t || unboardable_type(t->objectType)) return refuse(player, 347);
    if (moving(target)) return refuse(player, 346);
    const int big = t->genus == OBJECT_GENUS_STARSHIP || t->genus == OBJECT_GENUS_STATION;
    // Large targets may be boarded from farther off. At a distance of 20000 a station is accepted,
    // being under 49152, but a fighter is refused with message 344, being past 12288.
    if (polar_distance(acting, target) >= (big ? 49152u : 12288u)) return refuse(player, big ? 345 : 344);
    const ObjectSlot *o = &g_objectTable[acting];
    // Mode 3 is the approach that no order asks for. If one of the craft's four orders is a
    // boarding plan that covers this target, the first such order is stored in the craft and the
    // mode becomes 1, tying the docking to that order.
    p->autopilotMode = 3;
    for (int32_t k = 0; k < 4; k++) {
        const uint8_t plan = order_plan(o, k);
        if (!pai_IsBoardingPlanId(plan) || !order_targets(acting, k, target)) continue;
        c->ai.orderSlot = (uint8_t)k;
        c->ai.orderPlanId = plan;
        p->autopilotMode = 1;
        break;
    }
    head_for(c, target);
    c->ai.maneuver = MANEUVER_BOARD;
    msg_emitInFlightMessage(343, player);
}

// The free docking point of the target nearest the acting craft, -1 none.
static int32_t nearest_docking_point(int32_t acting, const ObjectSlot *t, const ModelDef *d, int32_t point[3])
{
    const ObjectSlot *a = &g_objectTable[acting];
    int32_t best = -1;
    uint32_t best_distance = 0xFFFFFFFFu;
    for (int32_t i = 0; i < d->docking_point_count && i < 8; i++) {
        const int32_t w[3] = {t->worldX + d->docking_points[i][0], t->worldY + d->docking_points[i][1],
                              t->worldZ + d->docking_points[i][2]};
        int taken = 0;
        for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && !taken; s++) {
            const CraftRecord *other = Object_LiveCraft(s);
            // A point is claimed by aiming at it: any live craft whose aim equals the point on all
            // three axes holds it. deliver_to_target makes its own claim the same way when it
            // stores the aim.
            taken = other && other->ai.aimX == w[0] && other->ai.aimY == w[1] && other->ai.aimZ == w[2];
        }
        if (taken) continue;
        g_collisionSegmentStartWorldX = a->worldX, g_collisionSegmentStartWorldY = a->worldY;
        g_collisionSegmentStartWorldZ = a->worldZ;
        // The collision call reads its path from these globals, so they are filled again for each
        // point. The path ends 16 units above the point, and a point whose path is blocked by the
        // target's hull is skipped.
        g_collisionProbeWorldX = w[0], g_collisionProbeWorldY = w[1], g_collisionProbeWorldZ = w[2] + 16;
        if (collide_CheckSweptModelCollision(acting, (int32_t)(t - g_objectTable))) continue;
        const uint32_t distance = collide_roughdistance3d(w[0] - a->worldX, w[1] - a->worldY, w[2] - a->worldZ);
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
            memcpy(point, w, sizeof w);
        }
    }
    return best;
}

static void deliver_to_target(PlayerRecord *p, int32_t player, int32_t acting, CraftRecord *c)
{
    const int32_t target = p->target;
    const ObjectSlot *t = in_craft_range(target) ? Object_LiveSlot(target) : nullptr;
    if (!t) return refuse(player, 347);
    if (moving(target)) return refuse(player, 346);
    // The limit is the same for all sizes of target: 40959 is accepted and 40960 refused.
    if (polar_distance(acting, target) > 0x9FFF) return refuse(player, 345);
    const uint16_t row = t->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[t->objectType].model_def : 0xFFFF;
    const ModelDef *d = row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
    if (!d || !d->docking_point_count) return refuse(player, 350);
    int32_t point[3] = {0, 0, 0};
    if (nearest_docking_point(acting, t, d, point) < 0) return refuse(player, 349);
    const ObjectSlot *o = &g_objectTable[acting];
    // All refusals lie behind this line, so a refused command leaves the craft's AI state as it
    // was. Plain boarding is the starting choice, replaced below if an order asks for the
    // delivery.
    c->ai.maneuver = MANEUVER_BOARD;
    for (int32_t k = 0; k < 4; k++) {
        const uint8_t plan = order_plan(o, k);
        const FlightGroup *g = &g_missionFlightGroups[o->flightGroup < MISSION_MAX_FLIGHT_GROUPS ? o->flightGroup : 0];
        const FlightGroupOrder *order = &g->orders[o->region < MISSION_MAX_REGIONS ? o->region : 0][k];
        // An order counts as this delivery when its plan is deliverpln, its first variable names
        // the target's flight group, and its own target covers the object being carried. Then the
        // maneuver is 35 and the message 348 instead of 343.
        if (strcmp(g_planTable[plan].name, "deliverpln") != 0 || order->variables[0] != t->flightGroup) continue;
        if (!order_targets(acting, k, c->pairSlot)) continue;
        c->ai.orderSlot = (uint8_t)k;
        c->ai.orderPlanId = plan;
        c->ai.maneuver = MANEUVER_DELIVER;
        break;
    }
    head_for(c, target);
    c->ai.aimX = point[0], c->ai.aimY = point[1], c->ai.aimZ = point[2];
    p->autopilotMode = 4;
    msg_emitInFlightMessage(c->ai.maneuver == MANEUVER_DELIVER ? 348 : 343, player);
}

// The carried object decides the meaning of the command: with pairSlot at -1 the craft boards its
// target, otherwise it takes its load to the target.
void Player_HandleDockBoardCommand(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    const int32_t acting = player_acting_slot(p);
    CraftRecord *c = Object_LiveCraft(acting);
    if (!c || cancel_autopilot(p, player, c, 351)) return;
    if (c->pairSlot == -1)
        board_target(p, player, acting, c);
    else
        deliver_to_target(p, player, acting, c);
}

// A craft of the player's team already picking the target up, 0xFFFF none.
static int32_t picked_up_by(int32_t target, int32_t team)
{
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++) {
        const CraftRecord *c = Object_LiveCraft(s);
        if (c && Object_GetTeam(s) == team && c->ai.maneuver == MANEUVER_BOARD && c->ai.target == target) return s;
    }
    return 0xFFFF;
}

static int too_big(const ObjectSlot *t, const ObjectSlot *acting)
{
    // Every small craft but genus 1 (a small craft that is not a fighter) may be picked up.
    if ((Object_GenusIsSmallCraft(t->genus) && t->genus != OBJECT_GENUS_SMALL_CRAFT) || t->objectType == 81) return 0;
    const int32_t own = acting->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[acting->objectType].value : 0;
    // Half the target's value must stay below the picking craft's. With an own value of 100, a
    // target of 199 halves to 99 and passes, while 200 halves to 100 and is refused.
    return g_modelTypeTable[t->objectType].value / 2 >= own;
}

// The refusal message of a pick-up, 0 when it may go ahead.
static int32_t pickup_refusal(const PlayerRecord *p, int32_t acting, const CraftRecord *c)
{
    const int32_t target = p->target;
    const ObjectSlot *t = target >= 0 ? Object_LiveSlot(target) : nullptr;
    if (!t) return 335;
    if (!in_craft_range(target) || t->ownerPlayer != -1 || unboardable_type(t->objectType)) return 336;
    if (c->pairSlot != -1) return 337;
    const int32_t other = picked_up_by(target, p->team);
    if (other != 0xFFFF) {
        const FlightGroup *g = group_of(other);
        msg_addMessagePtr(0, g ? g->name : "");
        return 534;
    }
    const uint16_t flags = t->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[t->objectType].type_flags : 0;
    // On the obstacle course a moving object may be picked up; elsewhere it has to stand still.
    // Types with flag 4 are refused in both cases.
    if ((moving(target) && !g_obstacleCourseModeActive) || (flags & 4)) return 338;
    if (too_big(t, &g_objectTable[acting])) return 339;
    if (polar_distance(acting, target) > 8191) return 340;
    return 0;
}

void Player_HandlePickupCommand(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    const int32_t acting = player_acting_slot(p);
    CraftRecord *c = Object_LiveCraft(acting);
    if (!c || cancel_autopilot(p, player, c, 341)) return;
    const int32_t refusal = pickup_refusal(p, acting, c);
    if (refusal) return refuse(player, refusal);
    const int32_t target = p->target;
    // The obstacle course attaches the object at once, with no approach and no autopilot. An
    // object that already has an owner is left alone without a message.
    if (g_obstacleCourseModeActive) {
        CraftRecord *carried = Object_LiveCraft(target);
        if (!carried || carried->pairOwnerSlot != -1) return;
        // The working systems are kept aside and put back after the transfer, so changing sides
        // does not alter what works on the object.
        const uint16_t working = carried->systemFlagsWorking;
        // The transfer takes the side of the AI context's craft: the picking craft's for the call.
        const AiContext saved = g_paiContext;
        CraftRecord *saved_craft = g_curCraft;
        pai_setupcraftcontext(acting);
        paiman_TransferObjectToAiTeam(target, carried, 128);
        g_paiContext = saved;
        g_curCraft = saved_craft;
        carried->systemFlagsWorking = working;
        // The link is stored at both ends. Player_ReleaseCarriedObject clears both again, and a
        // leftover at either end would block a later pick-up.
        c->pairSlot = (int16_t)target;
        carried->pairOwnerSlot = (int16_t)acting;
        msg_emitInFlightMessage(342, player);
        return;
    }
    // Outside the course the craft flies to the object itself. The run is booked under the first
    // order, whatever that order is, and mode 2 marks the approach as a pick-up.
    c->ai.orderSlot = 0;
    c->ai.orderPlanId = order_plan(&g_objectTable[acting], 0);
    head_for(c, target);
    c->ai.maneuver = MANEUVER_BOARD;
    p->autopilotMode = 2;
    msg_emitInFlightMessage(334, player);
}

void Player_ReleaseCarriedObject(int32_t player)
{
    const PlayerRecord *p = player_record(player);
    if (!p) return;
    const int32_t acting = player_acting_slot(p);
    CraftRecord *c = Object_LiveCraft(acting);
    if (!c || c->pairSlot == -1) return;
    const int32_t carried = c->pairSlot;
    // The slot is copied to aiLinkSlot before pairSlot is cleared, so the craft keeps a trace of
    // what it let go. With pairSlot at -1, the next dock command boards again instead of
    // delivering.
    c->aiLinkSlot = c->pairSlot;
    c->pairSlot = -1;
    c->word198 = -1;
    c->aiWord = 3;
    CraftRecord *released = Object_LiveCraft(carried);
    if (released) released->pairOwnerSlot = -1;
    const ObjectSlot *r = Object_LiveSlot(carried);
    if (r && r->mobileObject) {
        const uint16_t speed = g_objectTable[acting].mobileObject->speed;
        // The object leaves a little slower than its carrier: 20 becomes 15 and 6 becomes 1. At 5
        // or less the speed is passed on as it is, since subtracting from an unsigned value could
        // wrap to a huge one. On the obstacle course the object stops dead.
        r->mobileObject->speed = g_obstacleCourseModeActive ? 0 : speed > 5 ? (uint16_t)(speed - 5) : speed;
    }
    fsfx_PlaySound(18, 0xFFFF, player);
    msg_emitInFlightMessage(353, player);
}

// ---- Hyperspace

// The last object of the flight group in the craft range, 0xFFFF none.
static int32_t last_of_group(int32_t flight_group)
{
    for (int32_t s = g_activeRegionCraftObjectSlotEnd - 1; s >= g_activeRegionObjectSlotStart; s--) {
        const ObjectSlot *o = Object_LiveSlot(s);
        if (o && o->flightGroup == flight_group) return s;
    }
    return 0xFFFF;
}

// One buffer for each possible name: both are handed over by pointer before the single message
// goes out, and static storage keeps them valid after the function returns.
static char mother_names[2][64];

// Without a hyperdrive the player is told which mothership to return to.
static void tell_where_to_return(int32_t player, const PlayerRecord *p)
{
    const FlightGroup *g = group_of(player_craft_slot(p));
    if (!g) return;
    int32_t found[2], n = 0;
    // The main mothership comes first if both are usable. A mothership that is gone leaves no gap:
    // with just the alternate alive, n is 1, its name is argument 0 and message 117 is used. With
    // neither alive, nothing is said.
    if (g->departsViaMother == 1) {
        const int32_t a = last_of_group(g->departureMother);
        const int32_t b = g->departsViaAltMother == 1 ? last_of_group(g->altDepartureMother) : 0xFFFF;
        if (a != 0xFFFF) found[n++] = a;
        if (b != 0xFFFF) found[n++] = b;
    } else if (g->departsViaAltMother == 1) {
        const int32_t b = last_of_group(g->altDepartureMother);
        if (b != 0xFFFF) found[n++] = b;
    }
    for (int32_t i = 0; i < n; i++) {
        msg_formatObjectName(found[i], 3, mother_names[i]);
        msg_addMessagePtr(i, mother_names[i]);
    }
    if (n) msg_emitInFlightMessage(n == 2 ? 118 : 117, player);
}

// A live object of type 137 or 141 stops the jump if its iff differs from the player's and any of
// its systems still works. Distance plays no part, so one anywhere in the region's craft range is
// enough, and disabling all its systems lifts the block.
static int jump_blocked(const PlayerRecord *p)
{
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++) {
        const ObjectSlot *o = Object_LiveSlot(s);
        const CraftRecord *c = Object_LiveCraft(s);
        if (!o || !c || (o->objectType != 137 && o->objectType != 141)) continue;
        if (o->mobileObject->iff != p->iff && c->systemFlagsWorking) return 1;
    }
    return 0;
}

static void start_jump(int32_t player, PlayerRecord *p, CraftRecord *c, int32_t kind)
{
    const int local = player == g_localPlayer;
    // During film playback with the overlay up, the HUD is first returned to the local player's
    // own view state, so that the jump starts from the view the film shows.
    if (g_filmPlaybackMode && g_filmOverlayActive) {
        const PlayerRecord *l = Player_Local();
        if (l) Hud_SetHudViewState(l->camera.hudViewState, g_localPlayer);
        g_filmOverlayActive = 0;
        Hud_SyncLocalSoftwareHudMasks(1);
    }
    // This has to come before Player_StartHyperspaceView, which clears camExternal and with it the
    // sign that the HUD must be switched on again.
    if (p->camera.camExternal) Hud_SetHudEnabled(player, 1);
    p->padlockView = 0;
    p->headYaw = p->headPitch = 0;
    if (local) {
        if (!g_useHardware3D) Hud_EnableHudDrawElements();
        // The local effects empty the message queue, so they run before message 113 is emitted and
        // can't sweep it away.
        Player_StartLocalHyperspaceEffects();
    }
    msg_emitInFlightMessage(113, player);
    p->hyperspaceKind = (uint8_t)kind;
    Player_StartHyperspaceView(player);
    Player_ForgetTargetMemory(p, -1);
    // Turret mode 2 means the turrets hold a target, which must not be carried through the jump
    // after the target memory has been cleared.
    if (p->turretMode == 2) player_release_turrets(c);
}

void Player_StartLocalHyperspaceEffects(void)
{
    Hud_ClearReadyMessageQueue();
    Flight_InitOutboundHyperspaceStreaks();
    FlightLight_SetLocalPlayerPulseEnabled(4, 0, 0);
    FlightLight_SetLocalPlayerPulseEnabled(5, 0, 0);
    FlightLight_SetLocalPlayerPulseEnabled(3, 1, (int32_t)g_gameTime);
}

void Player_StartHyperspaceView(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    // Resets whatever camera was in use: it returns to the player's own craft, from inside, with
    // no look offset or hit jolt, whether or not the player had been following another object.
    p->hyperspaceState = 2;
    p->camera.camObject = player_craft_slot(p);
    p->hyperspaceTimer = 0;
    p->camera.camDetached = 0;
    p->camera.camExternal = 0;
    Hud_SetHudViewState(19, player);
    // The 24 bytes from the look offsets on: look, hit jolt, the view offsets easing back.
    p->camera.camLookPitch = p->camera.camLookYaw = 0;
    memset(p->camera.hitJolt, 0, sizeof p->camera.hitJolt);
    p->camera.camPitchOffset = p->camera.camHeadingOffset = p->camera.camRollOffset = p->camera.camFourthOffset = 0;
}

static void announce_jump(int32_t player, const PlayerRecord *p)
{
    const ObjectSlot *o = Object_LiveSlot(player_craft_slot(p));
    CraftRecord *c = Object_LiveCraft(player_craft_slot(p));
    if (p->sharesCraft || !o || !c || (o->objectType != 1 && o->objectType != 4) || (c->wingState & 2)) return;
    // Setting both low bits also sets bit 2, which the test above looks for, so a craft is
    // announced once. A wingState of 0 becomes 3, and a second call returns early.
    c->wingState |= 3;
    if (player == g_localPlayer)
        fsfx_PlaySound(120, 0xFFFF, player);
    else {
        msg_addMessagePtr(0, NetSession_GetPlayerName(player));
        msg_emitInFlightMessage(120, g_localPlayer);
    }
}

void Player_HandleHyperspaceCommand(CraftRecord *craft, int32_t player, int32_t kind)
{
    PlayerRecord *p = player_record(player);
    if (!p || !craft || g_flightSimSideEffectsSuppressed) return;
    // This looks at the systems fitted, not at those working. A craft with no hyperdrive is told
    // where to return; one whose drive is merely out of order gets past here and meets the
    // missing-system message further down.
    if (!(craft->systemFlags & SYSTEM_HYPERDRIVE)) return tell_where_to_return(player, p);
    // On the obstacle course the jump command ends the mission at once, so neither a broken drive
    // nor a blocking ship matters.
    if (g_obstacleCourseModeActive) {
        g_flightMissionEndPending = 1;
        p->participation = 2;
        return;
    }
    // A drive that does not work is overlooked while g_inHangarReady is set.
    if (!(craft->systemFlagsWorking & SYSTEM_HYPERDRIVE) && !g_inHangarReady)
        return missing_system(player, MSG_NO_HYPERDRIVE);
    if (jump_blocked(p)) {
        msg_emitInFlightMessage(116, player);
        fsfx_PlaySound(119, 0xFFFF, player);
        return;
    }
    start_jump(player, p, craft, kind);
    announce_jump(player, p);
}
