// Entering the hangar, the launch and landing sequence, and the launch back into the mission.
#include <string.h>

#include "audio/music.h"
#include "audio/sound.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "combat/effects.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/dinput.h"
#include "options/force_feedback.h"
#include "options/game_config.h"

// Carries the local player into the hangar region and back out. Hangar_BeginEnterCraft moves the
// craft there after saving its pose and settings in these globals, or seats a player without a
// craft in the shuttle. Hangar_StepLaunchPhase then advances g_launchSeqPhase: 5, 6, 7, 8 for a
// landing, and from 0 or 8 through 1, 2 and 4 for a launch. Hangar_LaunchPlayerCraft moves the
// craft to the mission region and draws on the saved values. Both directions allocate the new slot
// before the craft is touched, so a full region leaves it where it is.
uint16_t g_hangarSavedPlayerYaw, g_hangarSavedPlayerPitch, g_hangarSavedPlayerRoll, g_hangarSavedPlayerAngleD;
// Position and angles are put back only if the object in g_hangarSourceObjIdx is gone at launch;
// otherwise the craft is placed at that object. The saved pitch also tells fly_out where to stop
// changing the craft's pitch.
int32_t g_hangarSavedPlayerWorldX, g_hangarSavedPlayerWorldY, g_hangarSavedPlayerWorldZ;
// A launch from a live source object overrides this throttle, while the three rates below come
// back on both paths.
uint16_t g_hangarSavedThrottleSpeed;
uint8_t g_hangarSavedBeamLevel, g_hangarSavedShieldRedirect, g_hangarSavedLaserRedirect;

// In the placement code a backdrop other than 308 gets the family base's offsets.
static int32_t is_carrier_hangar(void) { return g_hangarBackdropObjectType == 308; }

// Stops the oldest playing instance of every flight sound slot in the range.
static void stop_sound_slots(int32_t first, int32_t last)
{
    for (int32_t s = first; s <= last; s++) Sound_StopOldestInstance(g_sfxIds[s]);
}

static void warm_up_render(void)
{
    // The software renderer and the family base skip the transition frames and go straight to the
    // clock call.
    if (g_useHardware3D && !(g_hangarBackdropObjectType == 179)) {
        Renderer_FlushTextureCacheAndReturnTrue();
        Hangar_RenderFourStepCameraTransition();
    }
    Time_GetFrameDelta();
}

// Chooses one spoken line, with the first matching case winning: goals complete, goals failed,
// craft damaged, then craft type. A damaged craft of type 58 therefore gets a damage line and not
// one for its type.
static void greet(const CraftRecord *c, int32_t type)
{
    const int32_t goals = Hangar_SideGoalState();
    int32_t voice = 0;
    if (goals == 1) {
        // The 0 entry means silence, so one roll in four says nothing.
        static const int16_t by_roll[4] = {2623, 0, 2625, 2626};
        voice = by_roll[GameRand2() & 3];
    } else if (goals == 2) {
        // Failed goals are met with silence, whatever state the craft is in.
        voice = 0;
    } else if (c->hullDamage * 4 > c->hullStrength || c->componentFlags != c->componentFlagsWorking) {
        // Damage counts from just over a quarter of the hull: with a strength of 1000, 250 is not
        // enough and 251 is. A component that no longer works is enough by itself.
        voice = GameRand2() & 1 ? 2620 : 2619;
    } else if (type == 58 || type == 59 || type == 65) {
        static const int16_t by_roll[4] = {2618, 2621, 2622, 2644};
        voice = by_roll[GameRand2() & 3];
    } else {
        static const int16_t by_roll[3] = {2618, 2621, 2622};
        voice = by_roll[GameRand2() % 3];
    }
    if (voice) fsfx_PlaySound(voice, OBJECT_SLOT_NONE, g_localPlayer);
}

// Ends an entry that has no hangar to go to: the flight ends as after a lost carrier.
static int32_t refuse_with_exit(void)
{
    g_flightMissionEndPending = 1;
    // A request already pending is kept. The result is therefore nonzero on every path, which is
    // how callers recognise a refusal.
    if (!g_flightExitRequest) g_flightExitRequest = 1;
    return g_flightExitRequest;
}

// Overwrites the live settings, so it must run after enter_with_craft has saved them for the
// launch.
static void clear_flight_settings(CraftRecord *c)
{
    c->throttle = 0;
    c->beamRate = 0;
    c->shieldRate = 0;
    c->laserRate = 0;
}

// Sets position and angles but not the rotation built from them. The entry paths call
// Hangar_RebuildRotation after their last use of it.
static void place(ObjectSlot *o, int32_t x, int32_t y, int32_t z, uint16_t heading, uint16_t pitch)
{
    o->worldX = x, o->worldY = y, o->worldZ = z;
    o->yaw = heading, o->pitch = pitch, o->roll = 0;
}

// Moves the player's craft into the slot of the region; the slot keeps its own storage and the
// old one is freed.
static ObjectSlot *move_player_craft(PlayerRecord *p, int32_t region, int32_t slot)
{
    // Kept because p->craftSlot is overwritten below, while the old slot must still be cleared at
    // the end.
    const int32_t old_slot = p->craftSlot;
    p->region = (uint8_t)region;
    Object_CopyStatePreservingStorage(slot, old_slot);
    ObjectSlot *o = &g_objectTable[slot];
    // Set after the copy, so that the region of the old slot cannot remain in the new one.
    o->region = (uint8_t)region;
    p->craftSlot = slot;
    p->camera.camObject = slot;
    g_hangarPlayerObjIdx = slot;
    // Comes last because the copy reads from this slot. Pointers a caller held into the old slot
    // are of no use after this.
    Object_ClearSlotState(old_slot);
    return o;
}

// Expects a live craft and a slot already allocated in the hangar region. A nonzero landing_kind
// starts the fly-in at phase 5; zero leaves the craft parked at phase 0.
static int32_t enter_with_craft(PlayerRecord *p, int32_t carrier, int32_t landing_kind, uint16_t hangar_slot)
{
    const int32_t player = g_localPlayer;
    ObjectSlot *src = &g_objectTable[p->craftSlot];
    CraftRecord *c = src->mobileObject->craft;
    // Once the mission is resolved, the region saved by an earlier entry is kept.
    if (!g_hangarMissionResolved) g_hangarSavedMissionRegionIdx = p->region;
    g_hangarSavedPlayerWorldX = src->worldX, g_hangarSavedPlayerWorldY = src->worldY;
    g_hangarSavedPlayerWorldZ = src->worldZ;
    // A craft that came to a carrier is saved facing the other way. The sum is cut to 16 bits, so
    // 0x2000 becomes 0xA000 and 0xC000 becomes 0x4000.
    g_hangarSavedPlayerYaw = carrier >= 0 ? (uint16_t)(src->yaw + 0x8000) : src->yaw;
    g_hangarSavedPlayerPitch = src->pitch, g_hangarSavedPlayerRoll = src->roll;
    g_hangarSavedPlayerAngleD = src->spin;
    g_hangarSavedThrottleSpeed = c->throttle;
    g_hangarSavedBeamLevel = c->beamRate;
    g_hangarSavedShieldRedirect = c->shieldRate;
    g_hangarSavedLaserRedirect = c->laserRate;
    if (carrier >= 0) {
        const int32_t carrier_type = g_objectTable[carrier].objectType;
        // Carrier types 135 and 148 use the carrier hangar, and other types the family base.
        // Without a carrier the backdrop keeps its value.
        g_hangarBackdropObjectType = carrier_type == 135 || carrier_type == 148 ? 308 : 179;
    }

    g_inHangarReady = 1;
    g_flightExitRequest = 0;
    g_hangarAutoCam = 0;
    g_launchTriggered = g_launchAnimDone = 0;
    // The first entry resets the tips, offers the return to flight and counts a visit in course
    // mode. Later entries start at tip step 6 without that offer.
    if (g_hangarInitialReadyEntryPending) {
        g_hangarInitialReadyEntryPending = 0;
        g_hangarTipDelayMs = 0;
        g_yardFinishPlacementMessagePending = g_yardFinishPlacementResultCode = 0;
        g_hangarTipStep = 0;
        if (g_obstacleCourseModeActive) {
            g_yardSelectedCraftType = 0;
            Pilot_SetInt(&g_pilotData, PILOT_OFFSET_COURSE_VISITS,
                         Pilot_GetInt(&g_pilotData, PILOT_OFFSET_COURSE_VISITS) + 1);
        }
        g_hangarReturnToFlightAvailable = 1;
    } else {
        g_hangarTipStep = 6;
        g_hangarReturnToFlightAvailable = 0;
    }
    g_hangarEvacuateWarningPlayed = g_hangarHullDamageWarningPlayed = 0;
    g_hangarReservedFilmState0 = 0;
    Hud_SetHudEnabled(player, 1);
    g_drawingOwnCraft = 1;
    p->headYaw = p->headPitch = 0;
    FlightView_UpdatePlayerCamera(player);
    // Multiplied as unsigned, so that a large game time wraps around and does not overflow a
    // signed value. A landing starts from 0.
    const int32_t stamp = landing_kind ? 0 : (int32_t)((uint32_t)g_gameTime * 4u);
    g_hangarEntryTime4x = g_hangarLastRandomCameraTime4x = stamp;

    ObjectSlot *o = move_player_craft(p, g_hangarSceneRegionIdx, hangar_slot);
    // Read again because the craft now lives in the new slot's storage; the earlier c belonged to
    // the slot just cleared.
    c = o->mobileObject->craft;

    g_hangarMenuLevel = 0;
    g_hangarMenuCursor[0] = g_hangarMenuCursor[1] = 0;
    Hangar_BuildMenu(1);

    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    const int32_t mx = model ? model->worldX : 0, my = model ? model->worldY : 0;
    clear_flight_settings(c);
    // A landing starts high up and pitched at 0x3800, below the level 0x4000, facing 0x8000 while
    // fly_in moves it toward lower Y. The fly-in covers about 3800 units in the carrier hangar,
    // from +3000 to -800, and 6400 in the family base, from -400 to -6800.
    if (landing_kind) {
        if (is_carrier_hangar())
            place(o, mx, my + 3000, g_launchBaseZ + 547, 0x8000, 0x3800);
        else
            place(o, mx + 142, my - 400, g_launchBaseZ + 547, 0x8000, 0x3800);
        // Gives 32.0 to 33.9 in steps of 0.1; a remainder of 7 gives 32.7.
        g_hangarLaunchMoveSpeed = 32.0f + (float)(GameRand() % 20) * 0.1f;
        warm_up_render();
        const int32_t t = o->objectType;
        // The rates start negative, so the nose first drops further. pitch_toward_level adds 0.5
        // per motion unit, which brings -20 to zero after 40 units, and from then on the nose
        // rises.
        g_hangarLaunchPitchRate = t == 1 || t == 2 || t == 4 ? -20.0f
                                  : t == 3                   ? -30.0f
                                  : t == 58 || t == 65       ? -10.0f
                                  : t == 59                  ? -18.0f
                                                             : -25.0f;
        g_launchSeqPhase = 5;
        // Picks 0 to 9, numbers that both hangars' shot tables contain; 0 keeps the cockpit view.
        Hangar_SetCameraShot((int32_t)(GameRand() % 10));
    } else {
        o->yaw = 0, o->pitch = 0x4000, o->roll = 0;
        Hangar_SetCameraShot(0);
        g_launchSeqPhase = 0;
        g_hangarLaunchMoveSpeed = 0.0f;
        Time_GetFrameDelta();
        g_inputTimestamp = 0;
        g_lastLocalReplayInputTimestamp = 0;
        g_flightSfxSideEffectGate = 0;
        g_gameTime = 0;
    }
    warm_up_render();
    // The angles were set directly above, so the rotation has to be brought into line before the
    // hangar is shown.
    Hangar_RebuildRotation(hangar_slot);
    FlightObject_InitMeshAnimationDefaults(hangar_slot);
    Hangar_SetSingleWhiteLight();
    if (!g_useHardware3D) Hud_SetupCraftEntryHudMasks();
    return 0;
}

// Used when the player has no craft. Nothing is moved between slots: the shuttle itself becomes
// the player's craft. Returns 0 on success, or the nonzero exit request when the arrival is
// refused.
static int32_t arrive_by_shuttle(PlayerRecord *p, int32_t landing_kind)
{
    const int32_t shuttle = g_hangarShuttleState.slot;
    ObjectSlot *o = Object_LiveSlot(shuttle);
    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    // No shuttle (the family base has none): nothing can bring the player in.
    if (!o || !o->mobileObject || !model) return refuse_with_exit();
    Hud_ResetFlightMessagePanes(0);
    // Hangar_StepLaunchPhase has no case for phase 9, so it leaves the shuttle alone; the approach
    // is described by the shuttle's own state and speed, set below.
    g_launchSeqPhase = 9;
    g_flightExitRequest = 0;
    p->craftSlot = shuttle;
    // The player's copy of the signature must match the object's, so it changes together with the
    // slot.
    p->craftSignature = o->signature;
    g_hangarPlayerObjIdx = shuttle;
    g_launchTriggered = 0;
    p->seat = 0;
    p->craftLost = 0;
    p->camera.camLookAtObject = OBJECT_SLOT_NONE;
    p->camera.camDistance = 1024;
    g_inHangarReady = 1;
    g_launchAnimDone = 0;
    g_hangarMissionResolved = 0;
    Hangar_SetCameraShot(0);
    FeDiskIo_LoadCockpitModel();
    FeDiskIo_LoadExteriorModel();
    p->region = (uint8_t)g_hangarSceneRegionIdx;
    p->target = (int16_t)shuttle;
    const int32_t stamp = landing_kind ? 0 : (int32_t)((uint32_t)g_gameTime * 4u);
    g_hangarEntryTime4x = g_hangarLastRandomCameraTime4x = stamp;
    Hangar_SetSingleWhiteLight();
    // Starts the shuttle 9000 units out along Y, level and heading 0x8000.
    place(o, model->worldX + 1127, model->worldY + 9000, g_launchBaseZ + 353, 0x8000, 0x4000);
    g_hangarShuttleState.state = 10;
    g_hangarShuttleState.speed = 40.0f;
    // The shuttle comes in with its moving parts (mesh type 20) at rest.
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(o->objectType);
    for (int32_t n = 0; n < meshes; n++) {
        uint8_t *b = FlightObject_MeshAnimationByte(o->mobileObject->craft, n);
        // Some meshes may have no animation byte, hence the null test.
        if (b && ModelMesh_GetObjectTypeMeshType(o->objectType, n) == 20) *b = 0;
    }
    Hangar_BuildMenu(1);
    fsfx_UpdateMissileThreatWarning();
    stop_sound_slots(4, 2870);
    // Shot 9 never starts an arrival; 10 takes its place.
    const int32_t r = (int32_t)(GameRand() % 10);
    // Rolls 0 to 7 give shots 1 to 8, while 8 and 9 both give 10. Shot 10 is thus twice as likely
    // as any other, and an arrival does not open in the cockpit.
    Hangar_SetCameraShot(r == 8 ? 10 : r + 1);
    Hangar_RebuildRotation(shuttle);
    return 0;
}

// Returns 0 both when the player is in the hangar and when the entry did not happen and the craft
// flies on; nonzero is an exit request. Everything that can turn a craft away is tested before any
// flight state is changed.
int32_t Hangar_BeginEnterCraft(int32_t craft)
{
    PlayerRecord *p = Hangar_LocalPlayer();
    // An index that names no live object counts as no carrier.
    const int32_t carrier = craft >= 0 && craft != OBJECT_SLOT_NONE && Object_LiveSlot(craft) ? craft : -1;
    ObjectSlot *own = Object_LiveSlot(p->craftSlot);
    const int32_t has_craft = own && own->mobileObject && own->mobileObject->craft;
    // No hangar was built: the craft flies on (at a flight's start, it starts in space).
    if (!Object_LiveSlot(g_launchRefObjIdx) || g_hangarSceneRegionIdx < 0) return 0;
    uint16_t hangar_slot = OBJECT_SLOT_NONE;
    if (has_craft) {
        // Without a free slot in the hangar region the entry is refused and the craft flies on.
        Mission_SetActiveRegionObjectRanges(g_hangarSceneRegionIdx);
        hangar_slot = Object_AllocSlotForGenus(own->genus);
        // The ranges go back to the player's region before the result is looked at, so a failed
        // allocation leaves the flight with its own ranges.
        Mission_SetActiveRegionObjectRanges(p->region);
        if (hangar_slot == OBJECT_SLOT_NONE) return 0;
    }

    for (int32_t k = 0; k < FLIGHT_LIGHT_PULSES; k++) FlightLight_SetLocalPlayerPulseEnabled(k, 0, 0);
    if (g_useHardware3D) Particle_FreeAllEffects();
    g_hangarTipStep = 0;
    p->seat = 0;
    p->target = -1;
    p->subTarget = -1;
    p->lostTarget = -1;
    p->lostSubTarget = -1;
    // Without a carrier the earlier source stays, and both the shuttle path and the later launch
    // rely on it.
    if (carrier >= 0) g_hangarSourceObjIdx = carrier;
    RenderScene_SetDepthProjectionScale(512);
    g_selectedMusicState = 1220;
    // The state is recorded above even with music off; only the call depends on the setting.
    if (g_gameConfig.music) Music_SetState(1220);
    if (g_filmPlaybackMode && g_filmOverlayActive) {
        // The player's own view comes back from under the overlay.
        Hud_SetHudViewState(p->camera.hudViewState, g_localPlayer);
        g_filmOverlayActive = 0;
    }
    if (p->camera.camExternal) Player_StepExtView(g_localPlayer);
    p->camera.camLookAtObject = OBJECT_SLOT_NONE;
    int32_t end_of_mission = 0;
    // The global is taken into a local and cleared, which leaves it free for refuse_with_exit to
    // raise again.
    if (g_flightMissionEndPending) {
        g_flightMissionEndPending = 0;
        end_of_mission = 1;
    }
    // Zero is left for one case: no carrier, no mission end and nothing resolved, when the craft
    // simply starts out parked.
    const int32_t landing_kind = carrier >= 0 || end_of_mission || g_hangarMissionResolved;

    if (has_craft) {
        enter_with_craft(p, carrier, landing_kind, hangar_slot);
    } else {
        const CraftRecord *host = Object_LiveCraft(g_hangarSourceObjIdx);
        // At the end of the mission a destroyed source object means there is nowhere to arrive. If
        // its craft record cannot be found, the shuttle is still tried.
        if (host && host->hullDamage >= host->hullStrength && end_of_mission) return refuse_with_exit();
        if (arrive_by_shuttle(p, landing_kind)) return g_flightExitRequest;
    }
    DInput_DrainKeyboardEvents();
    DInput_PollMouseState();

    // A landing in the player's own craft returns from this block and leaves the ready loop
    // unrequested. The other entries fall through, drop queued voices and ask for the loop at
    // once.
    if (carrier >= 0 && p->craftSlot != g_hangarShuttleState.slot && !end_of_mission) {
        fsfx_UpdateMissileThreatWarning();
        const CraftRecord *c = Object_LiveCraft(p->craftSlot);
        // The greeting gives way to voices already queued and is left out in course mode.
        if (!g_obstacleCourseModeActive && fsfx_IsVoiceQueueEmpty() && c)
            greet(c, g_objectTable[p->craftSlot].objectType);
        return 0;
    }
    fsfx_ClearVoiceQueue();
    g_hangarReadyLoopRequested = 1;
    return 0;
}

// --- the launch and landing phases ----------------------------------------------------------

static void pitch_toward_level(ObjectSlot *o, int32_t m)
{
    // At 0x4000 or above the pitch is finished, and the rate is no longer changed either.
    if (o->pitch > 0x3FFF) return;
    // Added in 32 bits and then capped, so the craft cannot end above level. From 14336 at a rate
    // of -20 with m of 2, the pitch becomes 14296 and the rate -19.
    int32_t pitch = o->pitch + (int32_t)(g_hangarLaunchPitchRate * (float)m);
    o->pitch = (uint16_t)(pitch > 0x4000 ? 0x4000 : pitch);
    g_hangarLaunchPitchRate += 0.5f * (float)m;
}

static void start_launch(ObjectSlot *o, CraftRecord *c, int32_t slot)
{
    const int32_t t = o->objectType;
    const uint32_t r = GameRand();
    // The remainder sets the strength of the first roll: type 58 gets 0 to 39, a type not named
    // here 0 to 99.
    const int32_t range = t == 2 ? 60 : t == 4 ? 50 : t == 58 ? 40 : t == 59 ? 60 : t == 65 ? 20 : 100;
    g_launchSeqPhase = 1;
    g_hangarLaunchRollRate = (float)(int32_t)(r % (uint32_t)range);
    g_hangarLaunchRollAngle = 0;
    if (t == 58 || t == 59 || t == 65) fsfx_PlaySound(2643, slot, g_localPlayer);
    c->throttle = 4096;
    fsfx_UpdatePlayerEngineLoop();
    fsfx_PlaySound(t == 58 || t == 65 ? 139 : 132, slot, g_localPlayer);
}

static void lift_off(ObjectSlot *o, int32_t t, int32_t m, int32_t half)
{
    (void)half;
    o->worldZ += m;
    // The roll swings like a spring. An angle below 0x8000 lowers the rate and one above raises
    // it, pulling back toward 0 from either side. From angle 0 at rate 50 with m of 2, the angle
    // becomes 100 and the rate 48.
    g_hangarLaunchRollAngle = (uint16_t)(g_hangarLaunchRollAngle + (int32_t)((float)m * g_hangarLaunchRollRate));
    if (g_hangarLaunchRollAngle & 0x8000)
        g_hangarLaunchRollRate += (float)m;
    else
        g_hangarLaunchRollRate -= (float)m;
    // Damping is applied once per motion unit, so m of 2 leaves about 92 percent of the rate.
    if (t >= 4)
        for (int32_t k = 0; k < m; k++) g_hangarLaunchRollRate *= 0.96f;
    // Stops the swing once both angle and rate are small, as it would otherwise go on trembling
    // around 0.
    if (g_hangarLaunchRollAngle <= 9 && g_hangarLaunchRollRate >= -5.0f && g_hangarLaunchRollRate <= 5.0f) {
        g_hangarLaunchRollAngle = 0;
        g_hangarLaunchRollRate = 0.0f;
    }
    o->roll = g_hangarLaunchRollAngle;
    if (o->worldZ > g_launchBaseZ + 247) {
        g_launchSeqPhase = 2;
        g_hangarLaunchRollAngle = 0;
        g_hangarLaunchRollRate = 0.0f;
        o->roll = 0;
        g_hangarLaunchPitchRate = 30.0f;
        // This first step matters: fly_out changes the pitch only while it is above the saved one.
        // A craft level at 0x4000 with the same saved pitch would fail that test and stay level.
        o->pitch = (uint16_t)(o->pitch + m * 30);
        // Only a player in the cockpit is given a random shot; an external view already chosen is
        // kept.
        if (!g_hangarAutoCam) Hangar_SetCameraShot((int32_t)(GameRand() % 10));
    }
}

static void fly_out(ObjectSlot *o, CraftRecord *c, int32_t m, const ObjectSlot *model)
{
    // The speed is cut to a whole number before use: 3.6 with m of 2 moves the craft 6 units, and
    // the speed then grows to 4.0.
    o->worldY += m * (int32_t)g_hangarLaunchMoveSpeed;
    g_hangarLaunchMoveSpeed += 0.2f * (float)m;
    // The sum is an int, so it can be compared before it is cut to 16 bits. From the 4096 of
    // start_launch the throttle reaches 65535 on the sixteenth call.
    c->throttle = (uint16_t)(c->throttle + 3840 > 65535 ? 65535 : c->throttle + 3840);
    if (o->pitch > g_hangarSavedPlayerPitch) {
        o->pitch = (uint16_t)(o->pitch + (int32_t)(g_hangarLaunchPitchRate * (float)m));
        // From 30 the rate falls by 0.4 per unit, crosses zero after 75 units and then brings the
        // nose down toward the saved pitch.
        if (g_hangarLaunchPitchRate > -20.0f) g_hangarLaunchPitchRate -= 0.4f * (float)m;
    }
    const int32_t mouth = model->worldY + (is_carrier_hangar() ? 2500 : -900);
    // Past the mouth the animation is flagged as done. Phase 4 has no case in
    // Hangar_StepLaunchPhase, so the craft is not moved any further by it.
    if (o->worldY > mouth) {
        g_launchAnimDone = 1;
        g_launchSeqPhase = 4;
    }
}

static void fly_in(ObjectSlot *o, CraftRecord *c, int32_t m, int32_t half, const ObjectSlot *model)
{
    o->worldY -= m * (int32_t)g_hangarLaunchMoveSpeed;
    if (g_hangarLaunchMoveSpeed > 3.0f) {
        g_hangarLaunchMoveSpeed -= (is_carrier_hangar() ? 0.16f : 0.085f) * (float)m;
        // The floor of 3 keeps the craft moving until it reaches the turning point; a speed that
        // ran down to zero would leave it hanging in phase 5.
        if (g_hangarLaunchMoveSpeed < 3.0f) g_hangarLaunchMoveSpeed = 3.0f;
    }
    // Sinks only while above both heights, so the descent ends at the higher of the two, and later
    // phases cover the rest.
    if (o->worldZ > g_launchBaseZ + 147 && o->worldZ > g_launchBaseZ + half)
        o->worldZ -= g_hangarLaunchMoveSpeed > 2.0f ? 2 * m : (int32_t)((float)m * g_hangarLaunchMoveSpeed);
    c->throttle = (uint16_t)(g_hangarLaunchMoveSpeed * 1024.0f);
    pitch_toward_level(o, m);
    if (o->worldY <= model->worldY + (is_carrier_hangar() ? -800 : -6800)) {
        g_launchSeqPhase = 6;
        g_hangarLaunchYawRate = 0.0f;
        c->throttle = 0x3000;
        // After a resolved mission, completed goals ask for the flight to end here, before the
        // craft has touched down. In course mode, or with goals not complete, the view returns to
        // the cockpit.
        if (g_hangarMissionResolved) {
            if (g_obstacleCourseModeActive || Hangar_SideGoalState() != 1)
                Hangar_SetCameraShot(0);
            else
                g_flightExitRequest = 1;
        }
    }
}

// Turns the craft from 0x8000 upward until the 16-bit yaw wraps past 0xFFFF to small values.
static void turn_about(ObjectSlot *o, int32_t m, int32_t half)
{
    if (o->yaw > 0x7000) {
        // The rate starts at 0 and gains 2 per motion unit until it reaches 200, about 100 units
        // later.
        if (g_hangarLaunchYawRate < 200.0f)
            g_hangarLaunchYawRate += 2.0f * (float)m;
        else if (o->yaw > 0xC000)
            g_hangarLaunchYawRate = g_hangarLaunchYawRate > 2.0f ? g_hangarLaunchYawRate - 3.0f * (float)m : 2.0f;
    }
    o->yaw = (uint16_t)(o->yaw + (int32_t)(g_hangarLaunchYawRate * (float)m));
    if (o->worldZ > g_launchBaseZ + half) o->worldZ -= m;
    pitch_toward_level(o, m);
    // As the turn begins at 0x8000 and only goes up, a yaw this low means it has wrapped; the
    // craft is then set to exactly 0.
    if (o->yaw <= 0x5FFF) {
        g_launchSeqPhase = 7;
        o->yaw = 0;
        fsfx_PlaySound(131, OBJECT_SLOT_NONE, g_localPlayer);
    }
}

static void touch_down(ObjectSlot *o, CraftRecord *c, int32_t m, int32_t half, const ObjectSlot *model)
{
    o->worldZ -= m;
    if (o->worldZ > g_launchBaseZ + half) return;
    // fly_in stops at the first step past its mark, so the craft is set on the exact parking place
    // here, level and facing 0.
    if (is_carrier_hangar())
        place(o, model->worldX, model->worldY - 800, g_launchBaseZ + half, 0, 0x4000);
    else
        place(o, model->worldX + 142, model->worldY - 6800, g_launchBaseZ + half, 0, 0x4000);
    g_launchSeqPhase = 8;
    g_hangarServiceCooldown = 236;
    c->throttle = 0;
    fsfx_PlaySound(131, OBJECT_SLOT_NONE, g_localPlayer);
    Hangar_SetCameraShot(0);
    // In course mode the visit ends with the touchdown.
    if (g_obstacleCourseModeActive) g_flightExitRequest = 2;
}

void Hangar_StepLaunchPhase(int32_t t, int32_t m)
{
    const int32_t slot = Hangar_LocalPlayer()->craftSlot;
    ObjectSlot *o = Object_LiveSlot(slot);
    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    // Without a complete craft or the reference object the phase stays as it is, and is tried
    // again on the next call.
    if (!o || !model || !o->mobileObject || !o->mobileObject->craft) return;
    CraftRecord *c = o->mobileObject->craft;
    const int32_t half = Hangar_GetLaunchModelZOffset(o->objectType);
    switch (g_launchSeqPhase) {
        // A landed craft is serviced on each step and then waits for the launch trigger just as
        // phase 0 does.
        case 8:
            Hangar_ServicePlayerCraft(m);
            [[fallthrough]];
        case 0:
            if (g_launchTriggered) start_launch(o, c, slot);
            break;
        case 1:
            lift_off(o, t, m, half);
            break;
        case 2:
            fly_out(o, c, m, model);
            break;
        case 5:
            fly_in(o, c, m, half, model);
            break;
        case 6:
            turn_about(o, m, half);
            break;
        case 7:
            touch_down(o, c, m, half, model);
            break;
        default:
            break;
    }
}

// --- back into the mission ----------------------------------------------------------------------

// The launch sound by craft class: the second of its pair with 3D sound on and that slot loaded,
// else the first; 0 none.
static int32_t launch_sound_pair(int32_t t)
{
    // Only the first sound of the pair is chosen here. Type 7 gives 101, and a type not listed,
    // such as 18, gives 0.
    int32_t first = 0;
    if (t == 1 || t == 4 || t == 14 || t == 15 || t == 31)
        first = 105;
    else if (t == 2 || t == 11 || t == 23)
        first = 107;
    else if (t == 3 || t == 10 || t == 13 || t == 27)
        first = 109;
    else if (t >= 5 && t <= 9)
        first = 101;
    else if (t == 12 || t == 16 || t == 24 || t == 25 || t == 29 || (t >= 43 && t <= 45) || (t >= 50 && t <= 56))
        first = 103;
    else if (t == 17 || t == 26 || t == 32 || t == 58 || t == 59 || t == 65)
        first = 111;
    return first;
}

static int32_t launch_sound(int32_t t)
{
    const int32_t first = launch_sound_pair(t);
    // Type 7 gives 102 if 3D sound is on and g_sfxIds[102] is not -1, and 101 otherwise.
    if (first && g_gameConfig.threed_sound_enabled && g_sfxIds[first + 1] != -1) return first + 1;
    return first;
}

// Places the craft at the carrier's hangar exit, heading out.
static void place_at_carrier(ObjectSlot *o, int32_t carrier_slot)
{
    // The slot is used as an index directly, so the caller must have checked that the object is
    // live.
    const ObjectSlot *carrier = &g_objectTable[carrier_slot];
    const CraftRecord *cc = Object_LiveCraft(carrier_slot);
    const ModelDef *def = Hangar_ModelDefOfType(carrier->objectType);
    o->roll = 0;
    // Without a model definition there is no launch point, so the craft takes the carrier's own
    // position and direction.
    if (!def) {
        o->worldX = carrier->worldX, o->worldY = carrier->worldY, o->worldZ = carrier->worldZ;
        o->yaw = carrier->yaw, o->pitch = carrier->pitch;
        return;
    }
    // Mirroring flips only the X of both offsets, which moves the exit to the other side of the
    // carrier.
    const int32_t mirror = g_hangarLaunchMirrorAttachOffsets ? -1 : 1;
    pai_RotateLocalVectorToWorldScratch(carrier_slot, mirror * def->launchPoint[0], def->launchPoint[1],
                                        def->launchPoint[2]);
    // The rotated vector is left in shared globals, and the second rotation overwrites them, so
    // the sums are taken here first.
    const int32_t ax = carrier->worldX + g_rotatedX, ay = carrier->worldY + g_rotatedY,
                  az = carrier->worldZ + g_rotatedZ;
    // For a wrecked carrier this second point stays at the carrier's centre.
    int32_t bx = carrier->worldX, by = carrier->worldY, bz = carrier->worldZ;
    const int32_t intact = cc && cc->hullDamage < cc->hullStrength;
    if (intact) {
        pai_RotateLocalVectorToWorldScratch(carrier_slot, mirror * def->launchDirectionPoint[0],
                                            def->launchDirectionPoint[1], def->launchDirectionPoint[2]);
        bx += g_rotatedX, by += g_rotatedY, bz += g_rotatedZ;
    }
    // Starts a sixth of the way from the launch point to the second point: 600 and 1200 give 700.
    o->worldX = ax + (bx - ax) / 6;
    o->worldY = ay + (by - ay) / 6;
    o->worldZ = az + (bz - az) / 6;
    // An intact carrier sends the craft from the launch point toward the direction point. With a
    // wreck the second point is the centre, so the heading is taken from the centre out through
    // the launch point.
    if (intact)
        trig2_ctop(bx - ax, by - ay, bz - az);
    else
        trig2_ctop(ax - carrier->worldX, ay - carrier->worldY, az - carrier->worldZ);
    o->yaw = trig2_xyangle;
    o->pitch = targetPitch;
}

// Returns the exit request, or 0. With no free slot it also returns 0 but leaves g_inHangarReady
// set, so that flag tells waiting apart from a finished launch.
int32_t Hangar_LaunchPlayerCraft(void)
{
    PlayerRecord *p = Hangar_LocalPlayer();
    RenderScene_ResetDepthProjectionScale();
    if (g_obstacleCourseModeActive) Hangar_FreeCourseScoreTable();
    g_hangarTipStep = 4;
    // An exit request ends the visit without moving the craft back into the mission.
    if (g_flightExitRequest) {
        g_inHangarReady = 0;
        return g_flightExitRequest;
    }
    const int32_t hangar_slot = p->craftSlot;
    ObjectSlot *src = Object_LiveSlot(hangar_slot);
    if (!src || !src->mobileObject || !src->mobileObject->craft) {
        g_inHangarReady = 0;
        return g_flightExitRequest;
    }
    // The craft needs a slot in the mission region; without one it waits for the next frame.
    Mission_SetActiveRegionObjectRanges(g_hangarSavedMissionRegionIdx);
    const uint16_t slot = Object_AllocSlotForGenus(src->genus);
    if (slot == OBJECT_SLOT_NONE) {
        // The active ranges were switched for the allocation, and the hangar carries on with its
        // own region's.
        Mission_SetActiveRegionObjectRanges(p->region);
        return 0;
    }
    ForceFeedback_StopAllEffects();
    ForceFeedback_EnableEffects();
    // Must come before the launch sound, whose numbers, 101 to 112, lie inside this range and
    // would be cut off.
    stop_sound_slots(4, 195);
    // Remembered now because src points into the slot that move_player_craft clears.
    const int32_t type = src->objectType;
    const int32_t sound = launch_sound(type);
    if (sound) fsfx_PlaySound(sound, hangar_slot, g_localPlayer);
    if (!g_useHardware3D) {
        Hud_ClearPaneBuffer(g_hudMfdLeftTexPixels, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
        Hud_ClearPaneBuffer(g_hudMfdRightTexPixels, g_hudMfdPaneWidth, g_hudMfdPaneHeight);
    }
    Hangar_SetCameraShot(0);
    p->headYaw = p->headPitch = 0;
    FlightView_UpdatePlayerCamera(g_localPlayer);

    ObjectSlot *o = move_player_craft(p, g_hangarSavedMissionRegionIdx, slot);
    CraftRecord *c = o->mobileObject->craft;
    // Undoes clear_flight_settings; the throttle may still be replaced below.
    c->throttle = g_hangarSavedThrottleSpeed;
    c->beamRate = g_hangarSavedBeamLevel;
    c->shieldRate = g_hangarSavedShieldRedirect;
    c->laserRate = g_hangarSavedLaserRedirect;

    // With no live object to leave from, the craft returns to its saved pose and the mission clock
    // starts from zero.
    if (!Object_LiveSlot(g_hangarSourceObjIdx)) {
        o->worldX = g_hangarSavedPlayerWorldX, o->worldY = g_hangarSavedPlayerWorldY;
        o->worldZ = g_hangarSavedPlayerWorldZ;
        o->yaw = g_hangarSavedPlayerYaw, o->pitch = g_hangarSavedPlayerPitch, o->roll = g_hangarSavedPlayerRoll;
        o->spin = g_hangarSavedPlayerAngleD;
        g_missionElapsedClock.hours = g_missionElapsedClock.minutes = g_missionElapsedClock.seconds = 0;
        g_missionElapsedClock.subSecond = 0;
    } else {
        place_at_carrier(o, g_hangarSourceObjIdx);
        c->throttle = 43690;
        o->mobileObject->speed = (uint16_t)(c->maxSpeed / 8);
        o->mobileObject->lastUpdateTime = (int32_t)g_gameTime;
        p->launchTime = (int32_t)g_gameTime;
        // The object gets a new signature, and the player's copy is updated with it, since the two
        // have to agree.
        o->signature = Object_TakeNextSignature();
        p->craftSignature = o->signature;
    }
    o->mobileObject->ownerSlot = OBJECT_SLOT_NONE;
    o->mobileObject->originType = 0;
    if (type == 1 || type == 4) {
        // The wings toggle as the wing key toggles them: the entry left them open, where no
        // laser fires, so the launch closes them and the moving-parts step carries them there.
        FlightObject_ToggleWings(c);
        fsfx_PlaySound(120, slot, g_localPlayer);
        // An empty first text: a '*' of the template inserts nothing left by another message.
        msg_addMessagePtr(0, "");
        msg_emitInFlightMessage(134, g_localPlayer);
    }
    p->target = -1;
    p->subTarget = -1;
    // Both branches above set the angles directly, so the rotation is rebuilt after them.
    Hangar_RebuildRotation(slot);
    Hud_RestorePlayerHudState(g_localPlayer);
    // Cleared before warm_up_render, whose frames test this flag; left set, they would draw the
    // hangar in place of the flight view.
    g_inHangarReady = 0;
    if (!g_useHardware3D) Hud_RedrawSoftwareHudFrame();
    warm_up_render();
    // The hangar's white light has to go before the region's lights are added, or it would shine
    // on in space.
    FlightLight_ClearDirectionalLights();
    FlightLight_AddCurrentRegionBackdropLights();
    if (g_obstacleCourseModeActive) {
        Yard_InitChallengeScene();
        return 0;
    }
    return g_flightExitRequest;
}
