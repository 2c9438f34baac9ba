// Gunner seats and turrets, the external and map views' camera and the HUD view state that
// follows the camera, and the direction from a player to any object.
#include "ai/pai.h"
#include "audio/sound.h"
#include "flight/flight.h"
#include "flight/flight_object.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/trig2.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/player_internal.h"

// Moves a player between gunner seats, cockpit, external and map views, and keeps turrets, camera
// and HUD state in step. A seat change resets the head and camera and frees the turrets, while the
// auto-gunner command either runs autopilot mode 5 in a seat or gives the turrets the player's
// target. The view code saves the HUD state when the camera leaves the player's own craft and
// restores it on return to the cockpit. Directions to objects are left in the trig2 globals for
// the caller to read.
enum { TURRET_AIM_PHASE_STEP = 59 };

static int has_gunner_seats(uint16_t type) { return type == 58 || type == 59 || type == 65; }

// Weapon kinds above 3 are the ones on turrets, and -1 means no target. The player's turretMode is
// not changed, so callers set it themselves where it matters.
void player_release_turrets(CraftRecord *c)
{
    for (int32_t i = 0; i < c->weaponCount && i < CRAFT_WEAPONS; i++)
        if (c->weapon[i].kind > 3) c->weapon[i].turretTarget = -1;
}

// The seat the player takes next in a craft with gunner seats.
static int32_t next_seat(int32_t player, const PlayerRecord *p, uint16_t type, int32_t reset)
{
    const int32_t h = p->seat, n = h + 1;
    const int rider = p->sharesCraft;
    const int crewed = !rider && Player_FindLinkedGunnerForFlightGroup(player) >= 0;
    if (type == 58) {
        if (rider || crewed) return h;
        return reset ? 0 : n <= 1 ? n : 0;
    }
    if (rider) return h > 1 ? 1 : n;
    if (crewed) return h;
    return reset || h > 1 ? 0 : n;
}

void Player_CycleGunnerSeat(int32_t player, int32_t reset)
{
    PlayerRecord *p = player_record(player);
    if (!p || g_flightSimSideEffectsSuppressed) return;
    const int32_t slot = player_craft_slot(p);
    const ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = Object_LiveCraft(slot);
    if (!o || !c) return;
    p->padlockView = 0;
    const int32_t seat = has_gunner_seats(o->objectType) ? next_seat(player, p, o->objectType, reset) : -1;
    if (seat >= 0) {
        // The seat is stored before the camera reset, which updates the camera and has to see the
        // new seat.
        p->seat = (int16_t)seat;
        Player_ResetGunnerSeatCameraState(player);
        p->turretMode = p->seat ? 1 : 0;
        msg_emitInFlightMessage(p->seat ? 519 : 520, player);
        player_release_turrets(c);
    }
    // Also reached by craft without gunner seats, for which seat is -1 and nothing above was
    // changed. From here on the player sits at a gun, so the warhead lock and head turn are
    // dropped.
    if (!p->seat) return;
    p->warheadLock = 0;
    p->headYaw = p->headPitch = 0;
    if (player == g_localPlayer) g_padlockMouseLookEnabled = 0;
}

int32_t Player_ResetGunnerSeatCameraState(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return 0;
    p->headYaw = p->headPitch = 0;
    FlightView_UpdatePlayerCamera(player);
    // Mode 5 is the automatic gunner of the seat just left, so it ends with the seat change; other
    // autopilots go on.
    if (p->autopilotMode == 5) p->autopilotMode = 0;
    if (player == g_localPlayer) fsfx_PlaySound(17, 0xFFFF, player);
    return 0;
}

// Just starfighters can be found turretless. Other kinds, or a craft with no valid model
// definition, give 0 and may use the command.
static int turretless(const ObjectSlot *o, const CraftRecord *c)
{
    if (o->genus != OBJECT_GENUS_STARFIGHTER || c->modelDefIndex >= MODEL_DEF_COUNT) return 0;
    const ModelDef *d = &g_modelDefs[c->modelDefIndex];
    return d->turret_counts[0] == 0 && d->turret_counts[1] == 0;
}

// Every turret aims at the target, or lets go of it when it already held it.
static void lock_turrets(int32_t player, PlayerRecord *p, CraftRecord *c)
{
    for (int32_t i = 0; i < c->weaponCount && i < CRAFT_WEAPONS; i++) {
        CraftWeapon *w = &c->weapon[i];
        if (w->kind <= 3) continue;
        if (w->turretTarget == p->target) {
            w->turretTarget = -1;
            p->turretMode = 1;
            msg_emitInFlightMessage(523, player);
        } else {
            w->turretTarget = p->target;
            // Spreads the reload over four steps so that turrets do not start in unison: weapons 0
            // to 3 get 0, 59, 118 and 177, and weapon 4 starts at 0 again.
            w->rackReload = (int16_t)((i & 3) * TURRET_AIM_PHASE_STEP);
            p->turretMode = 2;
            msg_emitInFlightMessage(524, player);
        }
    }
}

void Player_AutoGunnerToggle(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    const int32_t slot = player_acting_slot(p);
    const ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c || turretless(o, c)) return;
    const ObjectSlot *target = p->target >= 0 ? Object_LiveSlot(p->target) : nullptr;
    if (p->seat) {
        // In a seat, the command switches the automatic gunner. Turning it on needs a live target
        // and no other autopilot running; if either fails nothing changes, though the sound at the
        // end still plays.
        if (p->autopilotMode == 5) {
            p->autopilotMode = 0;
            msg_emitInFlightMessage(527, player);
        } else if (p->autopilotMode == 0 && target) {
            p->autopilotMode = 5;
            msg_emitInFlightMessage(526, player);
        }
    } else if (target && !Object_IsFriendlyToTeam(p->target, p->team)) {
        lock_turrets(player, p, c);
    } else {
        p->turretMode = 1;
        msg_emitInFlightMessage(523, player);
    }
    fsfx_PlaySound(133, 0xFFFF, player);
}

// The cockpit view while the camera follows another object stays external.
static void follow_focus_in_cockpit(int32_t player, PlayerRecord *p)
{
    p->camera.camDetached = 0;
    // Back on the player's own craft, the look and HUD state saved when the external view began
    // are restored.
    if (p->camera.camObject == player_craft_slot(p)) {
        p->camera.camLookPitch = p->camera.savedCamLookPitch;
        p->camera.camLookYaw = p->camera.savedCamLookYaw;
        Hud_SetHudViewState(p->camera.savedHudViewState, player);
        return;
    }
    p->camera.camLookPitch = p->camera.camLookYaw = 0;
    Hud_SetHudViewState(18, player);
    p->camera.camExternal = 1;
    p->camera.flybyTicks = p->camera.flybySeconds = 0;
}

void Player_StepExtView(int32_t player)
{
    FlightTrace_Note("Player_StepExtView");
    PlayerRecord *p = player_record(player);
    if (!p) return;
    if (p->mapViewMode) {
        const ObjectSlot *t = p->target >= 0 ? Object_LiveSlot(p->target) : nullptr;
        if (!t) return;
        p->camera.camObject = p->target;
        // The camera stands off in proportion to size: a model value of 500 gives a distance of
        // 2000.
        p->camera.camDistance = t->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[t->objectType].value * 4 : 0;
        if (p->mapViewMode != 1) {
            p->mapViewMode = 1;
            p->camera.camLookPitch = 0;
        }
        return;
    }
    p->camera.camExternal = p->camera.camExternal ? 0 : 1;
    p->camera.flybyTicks = p->camera.flybySeconds = 0;
    p->camera.camLookPitch = p->camera.camLookYaw = 0;
    if (!p->camera.camExternal && player == g_localPlayer)
        FlightObject_AnimateCrewMeshRotations(player_craft_slot(p), 1);
    if (p->camera.camExternal) {
        // The HUD state is saved before it is overwritten with 18, and just when the camera is on
        // the player's own craft, the one case in which follow_focus_in_cockpit reads it back. The
        // saved look is zeroed, so the cockpit view returns facing ahead.
        if (p->camera.camObject == player_craft_slot(p)) {
            p->camera.savedHudViewState = p->camera.hudViewState;
            p->camera.savedCamLookPitch = p->camera.savedCamLookYaw = 0;
        }
        Hud_SetHudViewState(18, player);
        return;
    }
    follow_focus_in_cockpit(player, p);
}

// Brings the HUD in line after the camera's focus has changed, without toggling between inside and
// outside as Player_StepExtView does.
void Player_UpdateHudViewForCameraFocus(int32_t player)
{
    PlayerRecord *p = player_record(player);
    if (!p) return;
    if (p->camera.camExternal)
        Hud_SetHudViewState(18, player);
    else
        follow_focus_in_cockpit(player, p);
}

void Player_ComputePolarToObjectRef(int32_t player, int32_t object)
{
    const PlayerRecord *p = player_record(player);
    if (!p) return;
    const int32_t craft = player_craft_slot(p);
    if (craft != 0xFFFF && Object_LiveSlot(craft)) {
        pai_ObjectRefDirectionToObjectRef(craft, object);
        return;
    }
    // With no live craft to measure from, the direction is taken from the camera. The call fills
    // the worldloc globals that the next line reads, so the two must stay in this order.
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)object, p->flightGroup, p->region, 0);
    trig2_ctop(worldlocx - p->camera.camX, worldlocy - p->camera.camY, worldlocz - p->camera.camZ);
}
