// Space: the action offered to the player (another player's order, leaving, reinforcements, a
// mothership hangar, a jump, the end of the flight) carried out, and the offer always dropped;
// with nothing offered, Space moves the map camera.
#include "audio/fsfx.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "net/flight_net.h"
#include "net/net_session.h"

enum { SYS_ORDERS = 0x0004, NAME_ORDERS = 103, STATE_BROKEN = 94, MAP_HEIGHT = 0x40000 };
enum { TOURNAMENT_LEAVE_POINTS = 2000, REINFORCEMENT_POINTS = 5000 };

// The result is -1 for a team number at or past MISSION_TEAMS, so callers test for t >= 0 before
// they index a per-team array.
static int32_t team_index(const PlayerRecord *p) { return p->team < MISSION_TEAMS ? p->team : -1; }

// Only the value 1 in category 0 counts as done. leave() can turn that 1 into 2, and from then on
// this returns 0 for the team.
int32_t FlightAction_GoalsDone(const PlayerRecord *p)
{
    const int32_t t = team_index(p);
    return t >= 0 && g_missionFlightRuntimeState.goalCategoryState[t][0] == 1;
}

static void lose_points(const PlayerRecord *p, int32_t points)
{
    const int32_t t = team_index(p);
    if (t >= 0) g_missionFlightRuntimeState.teamGoalPoints[t] -= points;
}

int32_t FlightAction_Tournament(void)
{
    return g_missionHeader.missionKind == 4 && g_missionHeader.missionKindOption &&
           Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE) == 1;
}

// The map camera onto the object: its x and y, at the rough distance from where the camera is.
static void centre_on(PlayerRecord *p, int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    // The distance is taken before camX and camY are overwritten below. The other way round, the x
    // and y differences would be zero and only the height would count. camZ itself is left alone.
    p->camera.camDistance =
        collide_roughdistance3d(o->worldX - p->camera.camX, o->worldY - p->camera.camY, o->worldZ - p->camera.camZ);
    p->camera.camX = o->worldX, p->camera.camY = o->worldY;
}

static void map_camera(PlayerRecord *p)
{
    if (!p->mapViewMode) return;
    const int32_t target = FlightAction_Target(p);
    // In mode 1 the first live object wins, tried in the order camObject, camLookAtObject, then
    // the player's target; 0xFFFF stands for no object. Whichever is chosen ends up in camObject.
    if (p->mapViewMode == 1) {
        if (p->camera.camObject != 0xFFFF && Object_LiveSlot(p->camera.camObject)) {
            centre_on(p, p->camera.camObject);
        } else if (p->camera.camLookAtObject != 0xFFFF && Object_LiveSlot(p->camera.camLookAtObject)) {
            centre_on(p, p->camera.camLookAtObject);
            p->camera.camObject = p->camera.camLookAtObject;
        } else if (target != 0xFFFF && Object_LiveSlot(target)) {
            centre_on(p, target);
            p->camera.camObject = target;
        } else {
            // With no live object to centre on, only the height and the distance are reset; x and
            // y stay where the player left them.
            p->camera.camDistance = MAP_HEIGHT;
            p->camera.camZ = MAP_HEIGHT;
        }
        p->camera.camLookAtObject = 0xFFFF;
    } else if (target != 0xFFFF && Object_LiveSlot(target)) {
        // In the other mode the camera does not move: it takes the target as its object and
        // measures the distance again from where it stands.
        p->camera.camObject = target;
        const ObjectSlot *o = Object_LiveSlot(target);
        p->camera.camDistance =
            collide_roughdistance3d(o->worldX - p->camera.camX, o->worldY - p->camera.camY, o->worldZ - p->camera.camZ);
    }
    // Flipping bit 0x80 makes presses alternate: 1 becomes 0x81, so the next press takes the
    // second branch, and 0x81 then goes back to 1.
    p->mapViewMode ^= 0x80;
}

// Orders 1 and 5: the craft takes the order's target when its order reception works.
static void accept_target_order(int32_t player, PlayerRecord *p, CraftRecord *c, int32_t code)
{
    if (!(c->systemFlagsWorking & SYS_ORDERS)) return FlightAction_MissingSystem(player, NAME_ORDERS, STATE_BROKEN);
    // lockState and lockTimer are cleared together with the change of target, so lock progress
    // made on the old target is not carried over to the new one.
    p->lockState = 0;
    p->target = p->pendingActionArg;
    c->lockTimer = 0;
    // The order is taken even when its target is negative or no longer live; just the message
    // differs, 330 in that case and 329 otherwise.
    FlightAction_Message(player, p->target < 0 || !Object_LiveSlot(p->target) ? 330 : 329);
    if (p->pendingActionFrom == g_localPlayer && FlightAction_Shown(p->pendingActionFrom))
        msg_radioMessage(FlightAction_CraftSlot(p), c, code == PENDING_COVER_ME ? 158 : 162,
                         code == PENDING_COVER_ME ? 9 : 6, 0);
}

static void accept_ignore_order(int32_t player, PlayerRecord *p, CraftRecord *c)
{
    if (!(c->systemFlagsWorking & SYS_ORDERS)) return FlightAction_MissingSystem(player, NAME_ORDERS, STATE_BROKEN);
    const int32_t ignored = p->pendingActionArg;
    // The target changes only if it is the very object to be ignored. The search is given that
    // object too, and its "none" value 0xFFFF is stored as -1, the form the target field uses.
    if (p->target == ignored) {
        const int32_t other = Player_FindNearestEnemyFighter(player, ignored);
        p->target = other == 0xFFFF ? -1 : (int16_t)other;
    }
    FlightAction_Message(player, ignored >= 0 && Object_LiveSlot(ignored) ? 331 : 330);
    if (p->pendingActionFrom == g_localPlayer && FlightAction_Shown(p->pendingActionFrom))
        msg_radioMessage(FlightAction_CraftSlot(p), c, 163, (GameRand2() & 1) ? 8 : 7, 0);
}

static void end_participation_as_in_session(int32_t player, CraftRecord *c)
{
    int32_t flying = 0;
    // The count includes this player while their participation is still 1, so a result above 1
    // means somebody else is flying too. Only then is the craft unbound, and that happens before
    // the participation ends.
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) flying += g_players[j].participation == 1;
    if (flying > 1) {
        if (c) {
            fsfx_UpdateBeamSystemLoop(0, player);
            fsfx_UpdateIncomingMissileWarning(0);
        }
        Player_UnbindFromCurrentCraft(player, 0, 1);
    }
    Player_EndFlightParticipation(player);
}

static void leave(int32_t player, PlayerRecord *p, CraftRecord *c)
{
    if (g_flightSimSideEffectsSuppressed) return;
    // The argument's sign splits the offer in two: zero or more is passed to the hangar code as
    // the thing to enter, while a negative value means leaving the flight.
    if (p->pendingActionArg >= 0) {
        if (p->sharesCraft) return;
        if (g_filmOverlayActive && g_filmPlaybackMode) {
            const PlayerRecord *local = Player_Local();
            if (local) Hud_SetHudViewState(local->camera.hudViewState, g_localPlayer);
            g_filmOverlayActive = 0;
            Hud_SyncLocalSoftwareHudMasks(1);
        }
        Hangar_BeginEnterCraft(p->pendingActionArg);
        return;
    }
    // A player whose participation is no longer 1 has no craft to unbind here. Participation is
    // set to 0 before the active player count is updated, and the network is told afterwards.
    if (p->participation != 1) {
        if (player == g_localPlayer) g_flightMissionEndPending = 1;
        p->participation = 0;
        Flight_UpdateActivePlayerCount();
        if ((uint32_t)p->networkPlayerId != NetSession_GetHostDplayId()) FlightNet_MarkPilotNetworkPlayerLeft(player);
        if (player == g_localPlayer && NetSession_GetLocalPlayerId()) FlightNet_BroadcastLocalPlayerLeft();
        return;
    }
    // A lone player ends the whole flight. With the goals done and no penalty due, participation
    // is ended as in a session; otherwise just the exit is requested.
    if (g_flightPlayerCount == 1) {
        const int32_t t = team_index(p);
        if (FlightAction_GoalsDone(p) && !Mission_ShouldApplyEndMissionPenalty(player)) {
            g_flightExitRequest = 1;
            return end_participation_as_in_session(player, c);
        }
        // This write must come after the GoalsDone test above, because it makes that function
        // return 0. The tournament deduction below does not ask about goals, so it applies here
        // even when they had been reached.
        if (FlightAction_GoalsDone(p) && t >= 0) g_missionFlightRuntimeState.goalCategoryState[t][0] = 2;
        g_flightExitRequest = 1;
        if (FlightAction_Tournament()) lose_points(p, TOURNAMENT_LEAVE_POINTS);
        return;
    }
    end_participation_as_in_session(player, c);
    if (player != g_localPlayer && !g_flightSimSideEffectsSuppressed) {
        const char *name = FlightAction_PlayerName(player);
        msg_addMessagePtr(0, name);
        msg_emitInFlightMessage(474, g_localPlayer);
    }
    if (FlightAction_Tournament() && !FlightAction_GoalsDone(p)) lose_points(p, TOURNAMENT_LEAVE_POINTS);
}

static void call_reinforcements(PlayerRecord *p)
{
    if (p->sharesCraft) return;
    p->commandMenuState[PLAYER_MENU_REINFORCEMENTS] = 0;
    lose_points(p, REINFORCEMENT_POINTS);
    const int32_t t = team_index(p);
    if (t >= 0) g_missionFlightRuntimeState.reinforcementCalled[t] = 1;
    const PlayerRecord *local = Player_Local();
    // The points and the called flag are recorded before this test, so they change even while side
    // effects are suppressed. The message and the voice are for local players with the caller's
    // iff.
    if (!local || local->iff != p->iff || g_flightSimSideEffectsSuppressed) return;
    msg_emitInFlightMessage(296, g_localPlayer);
    fsfx_SpeakTacticalOfficerEvent(15, 176, 0xFFFF, 100);
}

static void hyperspace(int32_t player, PlayerRecord *p, CraftRecord *c, int32_t code)
{
    if (p->mapViewMode || p->sharesCraft || !c) return;
    int32_t region = PLAYER_JUMP_OUT_OF_MISSION;
    if (code == PENDING_HYPERSPACE_OUT) {
        if (p->pendingActionFrom == g_localPlayer && FlightAction_Shown(p->pendingActionFrom))
            msg_radioMessage(FlightAction_CraftSlot(p), c, 157, 3, 0);
    } else {
        if (g_flightPlayerCount == 1) Player_CycleGunnerSeat(player, 1);
        // Just the low byte of the argument names the region: 0x0102 would give region 2.
        region = p->pendingActionArg & 0xFF;
    }
    Player_HandleHyperspaceCommand(c, player, region);
    // The first other participating player who shares a craft in the same flight group gets the
    // command for this craft as well, and the loop stops there.
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        if (j == player || !q->sharesCraft || !q->participation || q->flightGroup != p->flightGroup) continue;
        Player_HandleHyperspaceCommand(c, j, PLAYER_JUMP_OUT_OF_MISSION);
        break;
    }
}

static void wait_or_go(int32_t player, PlayerRecord *p, CraftRecord *c, int32_t go)
{
    if (p->mapViewMode || p->sharesCraft || !c) return;
    c->throttle = go ? 0xFFFF : 0;
    FlightAction_Sound(player, 68);
    FlightAction_Message(player, go ? 333 : 332);
    if (p->pendingActionFrom == g_localPlayer && FlightAction_Shown(p->pendingActionFrom))
        msg_radioMessage(FlightAction_CraftSlot(p), c, go ? 161 : 160, go ? 5 : 4, 0);
}

// Handlers may return early when they refuse an offer, but each case ends in a break, so control
// still reaches the last line and a refused offer is not kept for the next press.
void FlightAction_ConfirmPendingAction(int32_t player, CraftRecord *craft)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    // This runs before the offer is looked at and does not depend on one being present.
    if (g_obstacleCourseModeActive && g_yardChallengeMode > 5) Yard_PickUpBotrixObjective(player);
    const int32_t code = p->pendingAction, outside = !p->mapViewMode;
    switch (code) {
        case 0:
            if (!g_flightSimSideEffectsSuppressed) map_camera(p);
            break;
        case PENDING_ATTACK_ORDER:
        case PENDING_COVER_ME:
            if (outside && craft) accept_target_order(player, p, craft, code);
            break;
        case PENDING_LEAVE:
            leave(player, p, craft);
            break;
        case PENDING_REINFORCEMENTS:
            call_reinforcements(p);
            break;
        case PENDING_IGNORE_ORDER:
            if (outside && craft) accept_ignore_order(player, p, craft);
            break;
        case PENDING_HYPERSPACE_OUT:
        case PENDING_HYPERSPACE_REGION:
            hyperspace(player, p, craft, code);
            break;
        case PENDING_WAIT_ORDER:
        case PENDING_GO_ORDER:
            wait_or_go(player, p, craft, code == PENDING_GO_ORDER);
            break;
        case PENDING_NEAREST_ENEMY:
            if (outside && !p->sharesCraft) {
                const int32_t e = Player_FindNearestEnemyFighter(player, p->pendingActionArg);
                if (e == 0xFFFF)
                    p->target = -1;
                else
                    Player_SetTarget(e, player);
                FlightAction_Message(player, 329);
            }
            break;
        case PENDING_END_FLIGHT:
            // During film playback the request is ignored, though the offer is still dropped
            // below.
            if (!g_filmPlaybackMode) {
                g_flightExitRequest = 2;
                Hud_ClearFlightSurface();
            }
            break;
        default:
            break;
    }
    p->pendingAction = 0;
}
