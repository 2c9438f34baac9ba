// A player's life in the flight: taking part, losing its craft, watching from the map view when
// its flight has ended, abandoning its craft, and the messages about players who left.
#include <stdio.h>
#include <string.h>

#include "audio/sound.h"
#include "flight/flight.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/player_internal.h"
#include "net/flight_net.h"
#include "net/net_session.h"
#include "options/force_feedback.h"
#include "platform/kelvo.h"

// Moves players from flying to watching or out of the flight as their craft are lost, and reports
// it to the others. Destruction saves the cockpit settings, records the loss, starts the death
// camera and sets craftLost; a later update acts on that flag once the wreck's object is gone. It
// then either binds the player to another craft of its group or ends its flight. The shared state
// is participation: 1 while flying, 2 once the flight has ended, 0 after an abort. When nobody is
// left at 1, the end of the mission becomes pending.
enum { DEATH_SPIN_TICKS = 472, DEATH_SPIN_MIN_SPEED = 20, WATCH_HEIGHT = 262144 };

void Player_EmitRemotePlayerDepartedMessages(int32_t player)
{
    // The local player gets no message about its own departure.
    if (player == g_localPlayer || !player_record(player)) return;
    msg_addMessagePtr(0, NetSession_GetPlayerName(player));
    msg_emitInFlightMessage(475, g_localPlayer);
    const PlayerRecord *local = Player_Local();
    if (!local || local->participation != 1) return;
    int32_t flying = 0;
    // Counts the players still flying, the local one included, so a result of 1 means the local
    // player is alone. A departing player must already have left state 1, or it would be counted
    // too.
    for (const PlayerRecord &q : g_players) flying += q.participation == 1;
    if (flying == 1) {
        msg_emitInFlightMessage(477, g_localPlayer);
        return;
    }
    g_msgArgTable[0] = (uint16_t)flying;
    msg_emitInFlightMessage(476, g_localPlayer);
}

// The order matters: participation changes first, so the messages give the number of players that
// remain.
static void end_with_messages(int32_t player)
{
    Player_EndFlightParticipation(player);
    Player_EmitRemotePlayerDepartedMessages(player);
}

// Gives 0 for an empty slot or a type outside the table.
static int32_t type_size(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[o->objectType].value : 0;
}

// The player's flight has ended but others fly on: it watches from above its last target.
static void start_watching(int32_t player, PlayerRecord *p)
{
    Hud_EnterPlayerMapView(player);
    // Any nonzero value counts as map view, and player_acting_slot then reads commandCraftSlot
    // instead of craftSlot.
    p->mapViewMode = 255;
    Hud_SetHudViewState(21, player);
    p->camera.camExternal = 1;
    p->camera.camDetached = 1;
    p->camera.camLookAtObject = 0xFFFF;
    p->camera.camZ = WATCH_HEIGHT;
    p->camera.camObject = PLAYER_NO_CRAFT;
    p->camera.camDistance = WATCH_HEIGHT;
    // Without a live target the camera keeps its old X and Y and the full watching distance.
    const ObjectSlot *t = p->target >= 0 ? Object_LiveSlot(p->target) : nullptr;
    if (t) {
        p->camera.camX = t->worldX;
        p->camera.camY = t->worldY;
        // The distance grows with the target: a type size of 100 gives 1600.
        p->camera.camDistance = type_size(p->target) * 16;
    }
    // Clearing the flag and the slot keeps later updates from handling the same loss again. The
    // sound loops are refreshed after that, when the player has no craft.
    p->craftLost = 0;
    p->craftSlot = PLAYER_NO_CRAFT;
    p->radioRequestTimer = 0;
    p->radioRequest = 0;
    fsfx_UpdatePlayerEngineLoop();
    fsfx_UpdateChaffLoop();
    fsfx_UpdateBeamEffectLoops();
}

void Player_EndFlightParticipation(int32_t player)
{
    FlightTrace_Note("Player_EndFlightParticipation");
    PlayerRecord *p = player_record(player);
    if (!p) return;
    // Set before the loop, so the player does not find itself among those still flying.
    p->participation = 2;
    for (const PlayerRecord &q : g_players) {
        if (q.participation != 1) continue;
        start_watching(player, p);
        return;
    }
    g_flightMissionEndPending = 1;
    // The goal state is touched just in a flight of one player, and the team is checked here
    // before it indexes the table below.
    if (g_flightPlayerCount != 1 || p->team >= MISSION_TEAMS) return;
    uint8_t *state = &g_missionFlightRuntimeState.goalCategoryState[p->team][0];
    // A state of 1 can turn into 2, and other values stay. It takes either mission kind 7 without
    // an exit request or the end-of-mission penalty.
    if (*state != 1) return;
    if ((!g_flightExitRequest && g_missionHeader.missionKind == 7) || Mission_ShouldApplyEndMissionPenalty(player))
        *state = 2;
}

// The craft the player flew is gone: its slot is free or holds another object now.
static int craft_gone(const PlayerRecord *p)
{
    // An occupied slot is not enough: if another object has moved in, its signature differs from
    // the one stored at binding.
    const ObjectSlot *o = Object_LiveSlot(player_craft_slot(p));
    return !o || o->signature != (uint16_t)p->craftSignature;
}

static void lost_craft(int32_t player, PlayerRecord *p)
{
    // While the wreck still holds its slot nothing happens, which leaves time for the death spin.
    // A sharing player is skipped because the pilot's turn deals with its rider.
    if (g_flightSimSideEffectsSuppressed || player_craft_slot(p) == 0xFFFF || p->sharesCraft || !craft_gone(p)) return;
    // Wave completion runs before the search for a new craft, so a craft it makes available can be
    // found.
    Mission_ProcessFlightGroupWaveCompletion(p->flightGroup);
    const int32_t rider = Player_FindLinkedGunnerForFlightGroup(player);
    const int flies_on = g_missionHeader.missionKind == 4 || g_obstacleCourseModeActive;
    // Binding returns 0 on success and seats the rider too, which is why the message goes to
    // either of them.
    if (flies_on && Player_BindToAvailableCraft(player, 0xFFFF, 0, 0) == 0) {
        // A racer's next craft starts where the lost one was put back.
        if (g_obstacleCourseModeActive) Yard_PlaceCraftAtRecoveryPoint(player, player_craft_slot(p));
        if (player == g_localPlayer || rider == g_localPlayer) msg_emitLocalPlayerCraftMessage(382);
        return;
    }
    // No further craft: pilot and rider each end their flight, and each departure is reported
    // separately.
    end_with_messages(player);
    if (rider >= 0) end_with_messages(rider);
}

static void watcher_without_craft(int32_t player, PlayerRecord *p)
{
    // Covers a player in the map view whose flight has not ended; state 2 is excluded so the
    // ending is not repeated with each update.
    if (!p->mapViewMode || p->participation == 2 || g_flightSimSideEffectsSuppressed) return;
    if (Player_HasAvailableOwnedCraft(player)) return;
    Mission_ProcessFlightGroupWaveCompletion(p->flightGroup);
    // Asked again because the wave completion may have changed which craft the group has.
    if (Player_HasAvailableOwnedCraft(player)) return;
    end_with_messages(player);
}

static void aborted(int32_t player, PlayerRecord *p)
{
    // Done while the player still takes part; the plan is restored so the craft goes on with its
    // group's orders, unless another occupant takes it over.
    if (player_craft_slot(p) != 0xFFFF) Player_UnbindFromCurrentCraft(player, 0, 1);
    if (player == g_localPlayer) g_flightMissionEndPending = 1;
    // Cleared before the active count is refreshed. It also keeps the abort loop from handling
    // this player again while its flag stays set.
    p->participation = 0;
    Flight_UpdateActivePlayerCount();
    if (NetSession_GetHostDplayId() != (uint32_t)p->networkPlayerId) FlightNet_MarkPilotNetworkPlayerLeft(player);
    msg_addMessagePtr(0, NetSession_GetPlayerName(player));
    msg_emitInFlightMessage(474, g_localPlayer);
    if (player == g_localPlayer && NetSession_GetLocalPlayerId() != 0) FlightNet_BroadcastLocalPlayerLeft();
}

void Player_UpdateParticipationState(void)
{
    FlightTrace_Note("Player_UpdateParticipationState");
    const int32_t count = g_flightPlayerCount < MISSION_MAX_PLAYERS ? g_flightPlayerCount : MISSION_MAX_PLAYERS;
    for (int32_t player = 0; player < count; player++) {
        PlayerRecord *p = &g_players[player];
        if (!p->participation) continue;
        // The helpers read slot ranges of the active region, so it is switched to the player's
        // own; a region out of range becomes 0. The region of the last player visited stays active
        // afterwards.
        Mission_SetActiveRegionObjectRanges(p->region < MISSION_MAX_REGIONS ? p->region : 0);
        if (p->craftLost)
            lost_craft(player, p);
        else
            watcher_without_craft(player, p);
    }
    if (g_flightSimSideEffectsSuppressed) return;
    // Runs over all player records rather than the flight's player count, after the losses have
    // been settled.
    for (int32_t player = 0; player < MISSION_MAX_PLAYERS; player++)
        if (g_playerAbortFlags[player] && g_players[player].participation) aborted(player, &g_players[player]);
}

int32_t Player_AppendKillMessageActorName(int32_t arg, char *buffer, int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = Object_LiveCraft(slot);
    const PlayerRecord *local = Player_Local();
    const int32_t team = o && o->mobileObject ? o->mobileObject->team : -1;
    const int32_t local_team = local ? local->team : 0;
    // True while the local player's team has not inspected the craft.
    const int unidentified = c && local_team < CRAFT_TEAMS && c->teamInspection[local_team] < 1;
    const int hostile = team >= 0 && team < MISSION_TEAMS && team != local_team && local_team < MISSION_TEAMS &&
                        g_missionTeams[local_team].relation[team] == 0;
    const char *name;
    // All three must hold to hide a player's name: locating players is off, the craft is not
    // inspected, and its team is hostile to the local one. The message then shows the object's
    // display name even if a player flies it.
    if (!g_flightLocatePlayersEnabled && unidentified && hostile) {
        const uint8_t kind = g_missionHeader.missionKind;
        Hud_AppendObjectDisplayName(slot, kind == 2 || kind == 4 ? 1 : 3);
        name = g_flightTextScratchBuffer;
    } else if (o && o->ownerPlayer != -1) {
        name = NetSession_GetPlayerName(o->ownerPlayer);
    } else {
        Hud_AppendObjectDisplayName(slot, 3);
        name = g_flightTextScratchBuffer;
    }
    // Display names come through one shared scratch buffer, so a second name would overwrite the
    // first without this copy. The caller's buffer must hold 64 characters.
    Kelvo_CopyString(buffer, 64, name);
    msg_addMessagePtr(arg, buffer);
    return 1;
}

// One buffer for the killer and one for the credited player; being static, they outlast the call
// that hands their addresses to the message table.
static char kill_names[2][64];

static void kill_message(int32_t killer_slot, int32_t killer_player)
{
    // A killer outside the active region's craft range gives no message, and that includes the
    // 0xFFFF passed by lose_with_craft.
    if (killer_slot < g_activeRegionObjectSlotStart || killer_slot >= g_activeRegionCraftObjectSlotEnd) return;
    const ObjectSlot *killer = Object_LiveSlot(killer_slot);
    if (g_activeFlightPlayerCount < 2) {
        Hud_AppendObjectDisplayName(killer_slot, 3);
        Kelvo_CopyString(kill_names[0], sizeof kill_names[0], g_flightTextScratchBuffer);
        msg_addMessagePtr(0, kill_names[0]);
        msg_emitInFlightMessage(492, g_localPlayer);
        return;
    }
    const PlayerRecord *credited = player_record(killer_player);
    Player_AppendKillMessageActorName(0, kill_names[0], killer_slot);
    // One name is enough when nobody is credited, when the credited player flew the killing craft
    // itself, or when that player has no craft to name.
    if (!credited || (killer && killer->ownerPlayer == killer_player) || player_craft_slot(credited) == 0xFFFF) {
        msg_emitInFlightMessage(492, g_localPlayer);
        return;
    }
    Player_AppendKillMessageActorName(1, kill_names[1], player_craft_slot(credited));
    msg_emitInFlightMessage(493, g_localPlayer);
}

// The death camera: behind the craft's last position along its forward axis.
static void death_camera(PlayerRecord *p, const ObjectSlot *o)
{
    const MobileObject *m = o ? o->mobileObject : nullptr;
    if (!m) return;
    // Starts from the previous position, the last one known before the loss.
    int32_t cam[3] = {m->prevWorldPos[0], m->prevWorldPos[1], m->prevWorldPos[2]};
    const CraftRecord *c = m->craft;
    const int32_t row = o->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[o->objectType].model_def : 0xFFFF;
    // The craft's own model index comes first; the type table serves when there is no craft record
    // or its index is out of range.
    const int32_t def = c && c->modelDefIndex < MODEL_DEF_COUNT ? c->modelDefIndex : row;
    if (def >= 0 && def < MODEL_DEF_COUNT) {
        const ModelDef *d = &g_modelDefs[def];
        // Widened to 64 bits so that the shifted length and its product with an axis component do
        // not overflow 32 bits.
        const int64_t e = ((int64_t)d->scaledSize[2] << (d->scaleShift & 31)) + 1;
        // Two passes put the camera two lengths behind. A size of 250 with shift 2 gives 1001, and
        // an axis component of 32767 moves that coordinate by 1000 in each pass.
        for (int pass = 0; pass < 2; pass++)
            for (int k = 0; k < 3; k++) cam[k] -= (int32_t)((m->axes[OBJECT_AXIS_FORWARD][k] * e) >> 15);
    }
    p->camera.camX = cam[0], p->camera.camY = cam[1], p->camera.camZ = cam[2];
}

void Player_StartPostDestructionState(int32_t player, int32_t killer_slot, int32_t killer_player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    p->hyperspaceState = 0;
    const int local = player == g_localPlayer;
    // A player in the map view is not looking from the craft, so its camera and HUD stay as they
    // are and just the loss is noted.
    if (p->mapViewMode) {
        p->craftLost = 1;
        if (local) Hud_ClearReadyMessageQueue();
        return;
    }
    if (g_filmPlaybackMode && g_filmOverlayActive) {
        g_filmOverlayActive = 0;
        Hud_SyncLocalSoftwareHudMasks(1);
    }
    p->camera.camObject = PLAYER_NO_CRAFT;
    // Reads the craft's object, so it has to run while the slot still holds it.
    death_camera(p, Object_LiveSlot(player_craft_slot(p)));
    p->camera.camExternal = 1;
    p->camera.flybyTicks = p->camera.flybySeconds = 0;
    p->camera.camDetached = 1;
    p->padlockView = 0;
    p->camera.camLookPitch = p->camera.camLookYaw = 0;
    p->headYaw = p->headPitch = 0;
    // take_seat turns the HUD on again for a pilot whose saved choice was on.
    Hud_SetHudEnabled(player, 0);
    if (local) Hud_ClearReadyMessageQueue();
    fsfx_UpdateBeamSystemLoop(0, player);
    fsfx_UpdateIncomingMissileWarning(0);
    fsfx_PlaySound(66, 0xFFFF, player);
    Hud_SetHudViewState(18, player);
    if (local) kill_message(killer_slot & 0xFFFF, killer_player);
    p->craftLost = 1;
}

// The last player in index order that rides in the craft, -1 none.
static int32_t last_rider(int32_t slot)
{
    int32_t rider = -1;
    for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++) {
        const PlayerRecord *q = &g_players[j];
        if (q->participation && q->sharesCraft && player_craft_slot(q) == slot) rider = j;
    }
    return rider;
}

// Passes no killer slot, so the kill message is skipped on this path.
static void lose_with_craft(int32_t player, int32_t credited)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    p->hyperspaceState = 0;
    if (p->mapViewMode)
        p->craftLost = 1;
    else
        Player_StartPostDestructionState(player, 0xFFFF, credited);
}

static void death_spin(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    MobileObject *m = o ? o->mobileObject : nullptr;
    CraftRecord *c = m ? m->craft : nullptr;
    if (!c) return;
    // Gives a rate from 8192 to 24575, which fits the signed 16-bit field.
    uint32_t rate = (GameRand() & 0x3FFF) + 8192;
    // The rate is halved until it fits the limit: 20000 with a limit of 6000 goes to 10000 and
    // then 5000.
    const uint32_t limit = c->modelDefIndex < MODEL_DEF_COUNT ? g_modelDefs[c->modelDefIndex].spin_rate_limit : 0;
    // A definition without a known limit keeps the full rate.
    if (limit)
        while (rate > limit) rate >>= 1;
    m->rollRate = 0;
    m->spinRate = (int16_t)rate;
    m->spinRateRemainder = 0;
    memset(m->spinPivot, 0, sizeof m->spinPivot);
    MobileObject_SetRandomSpinAxis(slot);
    c->state = 3;
    m->lifetime = DEATH_SPIN_TICKS;
    // Raises a slow or standing craft to the minimum, so the wreck drifts while it spins.
    if (m->speed < DEATH_SPIN_MIN_SPEED) m->speed = DEATH_SPIN_MIN_SPEED;
}

void Player_HandleCraftDestruction(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    // Taken before the map view is closed below, since that changes which slot this call returns.
    const int32_t craft = player_acting_slot(p);
    const int32_t rider = craft != 0xFFFF ? last_rider(craft) : -1;
    if (craft != 0xFFFF && g_obstacleCourseModeActive) {
        Yard_SavePlayerRecoveryState(craft);
        // Adds five seconds to whichever is later, the clock or a penalty still running. At 100
        // seconds a penalty until 103 becomes 108, while an old one until 90 gives 105.
        const int32_t elapsed = Mission_GetElapsedClockSeconds();
        int32_t *penalty = &g_yardContext.players[player].penaltyUntilSeconds;
        *penalty = (elapsed > *penalty ? elapsed : *penalty) + 5;
    }
    // Saved before any new binding, because binding copies these settings into the next craft.
    Player_SaveCraftSettings(player);
    if (rider >= 0) Player_SaveCraftSettings(rider);
    if (p->mapViewMode) {
        Mission_ProcessFlightGroupWaveCompletion(p->flightGroup);
        // Cleared before binding, so the player acts through its own craftSlot again. If binding
        // fails, the loss below is shown with the full death camera.
        p->mapViewMode = 0;
        if (Player_BindToAvailableCraft(player, 0xFFFF, p->craftSignature, 0) == 0) {
            Hud_RestorePlayerHudState(player);
            p->commandCraftSlot = PLAYER_NO_CRAFT;
            if (player == g_localPlayer) ForceFeedback_EnableEffects();
        }
    }
    // In hyperspace or in a replay just the sound is played: no loss is recorded and the craft
    // does not spin.
    if (p->hyperspaceState || g_replayViewMode) {
        fsfx_PlaySound(68, 0xFFFF, player);
        return;
    }
    if (craft == 0xFFFF || !Object_LiveCraft(craft)) return;
    const int32_t credited = Mission_RecordPlayerCraftLoss(craft, 1);
    lose_with_craft(player, credited);
    // last_rider can return the player itself when it shares the craft, and the loss must not be
    // applied to it twice.
    if (rider >= 0 && rider != player) lose_with_craft(rider, credited);
    // Comes last, after the death cameras have been placed from the craft's position.
    death_spin(craft);
}
