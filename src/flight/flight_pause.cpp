// The keys that steer a film's playback (pause, single step, fast playback, end and restart) and
// its overlay camera, the objects that camera may follow or aim at, and the options dialog that
// runs over the flight once Esc has opened it.
#include <stdio.h>

#include "audio/music.h"
#include "audio/sound.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_input.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "frontend/frontend_input.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/runtime/math2.h"
#include "host/runtime/time.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "options/game_config.h"

// Must hold the earlier settings by the time the dialog closes, when Flight_RunOptionsDialogFrame
// passes it with g_gameConfig to Flight_ApplyConfigToRuntime.
GameConfig g_flightOptionsModalOldConfig;

// OVERLAY_LOOK_PITCH lies above the int16_t range, so each use casts it: 62746 becomes -2790.
enum {
    SOUND_CLICK = 67,
    NO_OBJECT = 0xFFFF,
    OVERLAY_LOOK_PITCH = 62746,  // a little above the object it orbits
    OVERLAY_CLEARANCE = 512,
    OVERLAY_FREE_DISTANCE = 1024,
    HUD_VIEW_EXTERNAL = 18,
    ZOOM_SPEED_REST = 32,
    ZOOM_SPEED_STEP = 32,
    ZOOM_SPEED_FREE_MAX = 8192,
    ZOOM_SPEED_BOUND_MAX = 1024,
    BOUND_DISTANCE_MIN = 80,
    BOUND_DISTANCE_MAX = 8192,
    OVERLAY_COORD_LIMIT = 16777216,
    QUIT_PENALTY_POINTS = 2000,
    MESSAGE_BACK_TO_FLIGHT = 2,
    MESSAGE_PLAYER_LEFT = 474,
};

// Playback keys (game key codes).
enum {
    KEY_AIM_OFF = 0x2A,
    KEY_PAD_AIM_OFF = 0xBE,
    KEY_OVERLAY = 0x2F,
    KEY_PAD_OVERLAY = 0xBD,
    KEY_BIND = 'c',
    KEY_FAST = 'f',
    KEY_AIM_NEXT = 'g',
    KEY_AIM_PREVIOUS = 'h',
    KEY_BIND_NEXT = 't',
    KEY_BIND_PREVIOUS = 'y',
    KEY_RUN = 'p',
    KEY_STEP = 's',
    KEY_LEFT = 0xA4,
    KEY_END = 'q',
    KEY_RESTART = 'r',
    KEY_OVERLAY_MFDS = 0x12C,
};

// The mask keeps the index within 0 to 7 whatever g_localPlayer holds.
static PlayerRecord *local_player(void) { return &g_players[g_localPlayer & 7]; }

// Cut to 16 bits so that a slot of -1 reads as 65535, which equals NO_OBJECT and can be compared
// with it directly.
static int32_t local_craft(void) { return local_player()->craftSlot & 0xFFFF; }

// The size of the object's type; 0 for a slot outside the table or without an object.
static int32_t type_size(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return 0;
    uint16_t type = g_objectTable[slot].objectType;
    return type && type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].value : 0;
}

// Only the low 16 bits count, so both -1 and 0xFFFF in camObject mean a free camera.
static int bound(const PlayerCameraBlock *v) { return (v->camObject & 0xFFFF) != NO_OBJECT; }

static void sound(void) { fsfx_PlaySound(SOUND_CLICK, -1, g_localPlayer); }

// The sound, and a bound camera put back at its orbit round the object.
static void click(void)
{
    PlayerCameraBlock *v = &g_filmOverlayViewState;
    sound();
    if (!bound(v)) return;
    // The distance grows with the object: a size of 300 gives 300 + 512 = 812, and a slot without
    // a usable type gives just 512. The yaw is left as the user turned it.
    v->camDistance = type_size(v->camObject) + OVERLAY_CLEARANCE;
    v->camLookPitch = (int16_t)OVERLAY_LOOK_PITCH;
}

// A player without a craft leaves the camera free, and its old distance then stays.
static void bind_to_own_craft(PlayerCameraBlock *v)
{
    v->camObject = local_craft();
    if (bound(v)) v->camDistance = type_size(v->camObject) + OVERLAY_CLEARANCE;
}

static void toggle_overlay(void)
{
    PlayerRecord *p = local_player();
    // The key is ignored without a sound in these states, even when the overlay is already
    // showing.
    if (p->mapViewMode || p->hyperspaceState || g_inHangarReady) return;
    if (g_filmOverlayActive) {
        // The player's own camera block was not changed by the overlay, so its HUD view state is
        // still the one to go back to.
        Hud_SetHudViewState(p->camera.hudViewState, g_localPlayer);
        g_filmOverlayActive = 0;
        Hud_SyncLocalSoftwareHudMasks(1);
        sound();
        return;
    }
    // The overlay starts from the player's current camera but works on a copy, which is completed
    // here before it is published and the active flag is set.
    PlayerCameraBlock b;
    FlightView_LoadCameraBlock(g_localPlayer, &b);
    b.savedHudViewState = b.hudViewState;
    b.hudViewState = HUD_VIEW_EXTERNAL;
    b.camLookPitch = b.savedCamLookPitch = (int16_t)OVERLAY_LOOK_PITCH;
    b.camLookAtObject = NO_OBJECT;
    b.camDetached = 0;
    b.camExternal = 1;
    b.flybyTicks = 0;
    b.camDistance = bound(&b) ? type_size(b.camObject) + OVERLAY_CLEARANCE : OVERLAY_FREE_DISTANCE;
    g_filmOverlayViewState = b;
    g_filmOverlayActive = 1;
    Hud_SyncLocalSoftwareHudMasks(0);
    sound();
}

static void bind_or_free(void)
{
    PlayerCameraBlock *v = &g_filmOverlayViewState;
    Hud_MarkFilmOverlayElementsVisible();
    // In these three mission kinds the camera can be neither bound nor freed with this key; the
    // overlay elements are still marked visible.
    uint8_t kind = g_missionHeader.missionKind;
    if (kind == 0 || kind == 3 || kind == 5) return;
    if (bound(v)) {
        // Freeing the camera also drops its aim.
        v->camObject = v->camLookAtObject = NO_OBJECT;
        return;
    }
    bind_to_own_craft(v);
    v->camLookPitch = (int16_t)OVERLAY_LOOK_PITCH;
}

static void aim(int32_t step)
{
    PlayerCameraBlock *v = &g_filmOverlayViewState;
    Hud_MarkFilmOverlayElementsVisible();
    const int32_t craft = local_craft();
    if (g_obstacleCourseModeActive) {
        // The course's objects are not stepped through: the aim stays.
    } else if ((v->camLookAtObject & 0xFFFF) != NO_OBJECT) {
        // An aim already set moves on from its present object, passing over the one the camera
        // follows.
        v->camLookAtObject = FilmOverlay_FindNextSelectableObject(v->camLookAtObject, step, v->camObject);
    } else if (v->camObject == craft && craft != NO_OBJECT) {
        // When the camera follows the player's own craft, the first press aims at the player's
        // target. Without a live target the search starts from the craft itself.
        const int32_t target = local_player()->target;
        v->camLookAtObject = target >= 0 && Object_LiveSlot(target)
                                 ? target
                                 : FilmOverlay_FindNextSelectableObject(craft, step, v->camObject);
    } else {
        // A free camera, or one following something else, aims at the player's craft first. If
        // there is no craft this stores NO_OBJECT and the aim stays off.
        v->camLookAtObject = craft;
    }
    sound();
}

static void bind_next(int32_t step)
{
    PlayerCameraBlock *v = &g_filmOverlayViewState;
    if (g_missionHeader.missionKind == 5 || g_obstacleCourseModeActive) return;
    Hud_MarkFilmOverlayElementsVisible();
    // Kept because the aim may be turned back on this object once the camera has moved to another.
    const int32_t before = v->camObject;
    if (bound(v))
        v->camObject = FilmOverlay_FindNextSelectableObject(v->camObject, step, NO_OBJECT);
    else
        bind_to_own_craft(v);
    // Must follow the change of object, since it sets the distance from the size of whatever
    // camObject now names.
    click();
    // An active aim is turned on the object just left. If the camera was free, the old value is
    // NO_OBJECT and the aim goes off.
    if ((v->camLookAtObject & 0xFFFF) != NO_OBJECT) v->camLookAtObject = before;
}

// 0 when the key needs the overlay and it is not shown: the call ends there.
static int playback_key(uint16_t key)
{
    const int overlay = g_filmOverlayActive == 1;
    switch (key) {
        case KEY_AIM_OFF:
        case KEY_PAD_AIM_OFF:
            if (!overlay) return 0;
            Hud_MarkFilmOverlayElementsVisible();
            click();
            g_filmOverlayViewState.camLookAtObject = NO_OBJECT;
            break;
        case KEY_OVERLAY:
        case KEY_PAD_OVERLAY:
            toggle_overlay();
            break;
        case KEY_BIND:
            if (!overlay) return 0;
            bind_or_free();
            break;
        case KEY_FAST:
            sound();
            // States 0, 1 and 2 all go to 3, and 3 goes back to 0, so leaving fast playback does
            // not return to an earlier pause.
            g_pauseState = g_pauseState > 2 ? 0 : 3;
            break;
        case KEY_AIM_NEXT:
        case KEY_AIM_PREVIOUS:
            if (!overlay) return 0;
            aim(key == KEY_AIM_NEXT ? 1 : -1);
            break;
        case KEY_BIND_NEXT:
        case KEY_BIND_PREVIOUS:
            if (!overlay) return 0;
            bind_next(key == KEY_BIND_NEXT ? 1 : -1);
            break;
        case KEY_RUN:
            // The sound is played only when the key changes something.
            if (g_pauseState != 0) sound();
            g_pauseState = 0;
            break;
        case KEY_STEP:
            // From running (0) the key gives 1; from any other state it gives 2. Pressed during
            // fast playback (3) it therefore goes straight to 2.
            g_pauseState = g_pauseState ? 2 : 1;
            sound();
            break;
        case KEY_LEFT:
            // Acts only on state 1 and, unlike the step key, never pauses a running film.
            if (g_pauseState == 1) {
                g_pauseState = 2;
                sound();
            }
            break;
        case KEY_END:
            // Ending and restarting both finish the mission through this flag; only the playback
            // mode, 4 here and 3 for a restart, tells them apart.
            g_flightMissionEndPending = 1;
            g_filmPlaybackMode = 4;
            sound();
            break;
        case KEY_RESTART:
            Music_SetState(0);
            Hud_MarkFilmOverlayElementsVisible();
            g_flightMissionEndPending = 1;
            g_filmPlaybackMode = 3;
            sound();
            break;
        case KEY_OVERLAY_MFDS:
            if (g_filmPlaybackMode) Hud_SetFilmOverlayMfdVisible(!g_filmOverlayMfdVisible);
            break;
        default:
            break;
    }
    return 1;
}

static int32_t held_to(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

static void move_overlay_camera(const InputFrame *f)
{
    PlayerCameraBlock *v = &g_filmOverlayViewState;
    // The axes are read as signed bytes, so 0xFF means -1 and not 255.
    const int32_t x = (int8_t)f->axis_x, y = (int8_t)f->axis_y;
    // Scaling by elapsed ticks over 236 keeps the turning speed independent of the frame rate: x =
    // 127 turns 15240 units in 236 ticks.
    const int32_t dx = MATH2_ABoverC32(x * 120, g_elapsedTicks, 236),
                  dy = MATH2_ABoverC32(y * 100, g_elapsedTicks, 236);
    if (bound(v)) {
        // The casts let the angles wrap round at 16 bits instead of stopping at a limit.
        v->camLookPitch = (int16_t)(v->camLookPitch + dy);
        v->camLookYaw = (int16_t)(v->camLookYaw + dx);
    } else if (dx || dy) {
        FlightView_RotateFilmOverlayFreeCameraByInput(dy, -dx);
    }
    // Only exactly 1 or 2 zooms. Both bits together give 3, which counts as no zoom and resets the
    // speed.
    const int32_t zoom = f->modifiers & 0xF;
    if (zoom != 1 && zoom != 2) {
        v->camSpeed = ZOOM_SPEED_REST;
        return;
    }
    const int32_t most = bound(v) ? ZOOM_SPEED_BOUND_MAX : ZOOM_SPEED_FREE_MAX;
    // The speed grows by 32 a call, not by elapsed time. From rest the first zooming call uses 64,
    // and a bound camera reaches its 1024 after 31 calls.
    v->camSpeed = (uint16_t)(v->camSpeed + ZOOM_SPEED_STEP > most ? most : v->camSpeed + ZOOM_SPEED_STEP);
    const int32_t step = MATH2_ABoverC32(v->camSpeed, g_elapsedTicks, 236);
    if (bound(v)) {
        // For a bound camera, 2 moves it away from the object and 1 brings it closer.
        v->camDistance = zoom == 2 ? held_to(v->camDistance + step, BOUND_DISTANCE_MIN, BOUND_DISTANCE_MAX)
                                   : held_to(v->camDistance - step, BOUND_DISTANCE_MIN, BOUND_DISTANCE_MAX);
        return;
    }
    // A free camera has no distance to change, so it travels along the third row of the camera
    // matrix, with 1 going along that row and 2 against it.
    const int32_t along = zoom == 1 ? step : -step;
    const int64_t limit = OVERLAY_COORD_LIMIT;
    int32_t *coords[3] = {&v->camX, &v->camY, &v->camZ};
    for (int k = 0; k < 3; k++) {
        // The shift treats 32768 as one, so a component of 16384 moves that axis by half the step.
        // The product is 64 bits wide to avoid overflow before the limit is applied, and each axis
        // is limited on its own.
        const int64_t moved = *coords[k] + (((int64_t)g_camMat[2][k] * along) >> 15);
        *coords[k] = (int32_t)(moved < -limit ? -limit : moved > limit ? limit : moved);
    }
}

int32_t Pause_ProcessInput(void)
{
    FlightTrace_Note("Pause_ProcessInput");
    InputFrame *f = &g_currentInputFrame;
    const uint16_t key = f->action_key;
    // The driver calls this after every played step and again on the paused tail; the frame's
    // key acts once, or one press would pause and step, or turn fast playback on and off again.
    f->action_key = 0;
    if (!playback_key(key)) return 1;
    // The flag is read again after the key has acted, so the press that opens the overlay can
    // already move its camera in this call.
    if (g_filmOverlayActive == 1) move_overlay_camera(f);
    return 1;
}

// ---- Overlay object selection ----

enum { GENUS_EFFECT = OBJECT_GENUS_EXPLOSION, GROUP_STATUS_UNSELECTABLE = 27 };

static int selectable(int32_t slot)
{
    if (slot < 0 || slot >= g_objectTableSlotCount) return 0;
    const ObjectSlot *o = &g_objectTable[slot];
    // Bit 0 of the type's list_flags admits it to the selection. The type range is tested first
    // because it indexes the table.
    if (!o->objectType || o->objectType >= MODEL_TYPE_COUNT || !(g_modelTypeTable[o->objectType].list_flags & 1))
        return 0;
    const MobileObject *m = o->mobileObject;
    // An object without a mobile record has no further state to test and can be chosen.
    if (!m) return 1;
    if (o->genus == GENUS_EFFECT || Object_HasActiveDecoyBeam(slot)) return 0;
    if (o->flightGroup < MISSION_MAX_FLIGHT_GROUPS &&
        g_missionFlightGroups[o->flightGroup].status == GROUP_STATUS_UNSELECTABLE)
        return 0;
    // An object in normal flight without a craft record counts as one without a craft.
    if (m->motionClass != 0 || !m->craft) return 1;
    const uint8_t state = m->craft->state;
    // Craft in these three states are passed over.
    return state != 3 && state != 4 && state != 7;
}

int32_t FilmOverlay_FindNextSelectableObject(int32_t start, int32_t step, int32_t excluded)
{
    if (g_obstacleCourseModeActive) return start;
    const int32_t first = g_activeRegionObjectSlotStart, end = g_regionStaticObjectSlotEnd;
    // With no table or an empty range the answer is slot 0, not the start.
    if (!g_objectTable || end <= first) return 0;
    // Only the sign of the step counts, and 0 searches upward.
    const int32_t by = step < 0 ? -1 : 1;
    int32_t slot = start;
    // One full turn of the range, ending on the start itself. With slots 0 to 3, start 2 and step
    // 1, the order is 3, 0, 1, 2. A start beyond the range enters it at the first slot.
    for (int32_t n = 0; n < end - first; n++) {
        slot += by;
        if (slot < first)
            slot = end - 1;
        else if (slot >= end)
            slot = first;
        if (slot != excluded && selectable(slot)) return slot;
    }
    // Nothing qualified, so the caller keeps its object even if that one is not selectable.
    return start;
}

// ---- The options dialog over the flight ----

// The dialog asked to leave the flight: the player's flight ends, and quitting a scored
// multiplayer game costs the team points unless its goals are met.
static void leave_flight(void)
{
    const int32_t player = g_flightOptionsModalPlayerIdx & 7;
    g_actionKey = 0;
    g_flightReturnToFrontendRequested = 1;
    Player_EndFlightParticipation(player);
    // The departure is announced only when someone other than the local player leaves.
    if (player != g_localPlayer) {
        msg_addMessagePtr(0, FlightAction_PlayerName(player));
        msg_emitInFlightMessage(MESSAGE_PLAYER_LEFT, g_localPlayer);
    }
    const uint16_t team = g_players[player].team;
    if (g_missionHeader.missionKind == 2 && Pilot_GetInt(&g_pilotData, PILOT_OFFSET_GAME_MODE) == 1 &&
        !FlightAction_GoalsDone(&g_players[player]) && team < MISSION_TEAMS)
        g_missionFlightRuntimeState.teamGoalPoints[team] -= QUIT_PENALTY_POINTS;
}

int32_t Flight_RunOptionsDialogFrame(void)
{
    // The result is used only in the frame where the dialog closes; while it stays active the
    // value is dropped.
    const int32_t result = g_flightModalOps.run_options();
    if (g_flightModalOps.is_active()) {
        // Cleared so that a key meant for the dialog does not also act in the flight.
        g_actionKey = 0;
        return 1;
    }
    g_flightOptionsModalPending = 0;
    // Changed settings take effect even when the player chose to leave the flight.
    Flight_ApplyConfigToRuntime(&g_flightOptionsModalOldConfig, &g_gameConfig);
    // The time spent in the dialog is not flown.
    Time_GetFrameDelta();
    if (result) {
        leave_flight();
        return 1;
    }
    msg_emitInFlightMessage(MESSAGE_BACK_TO_FLIGHT, g_localPlayer);
    g_actionKey = 0;
    if (!g_useHardware3D) Hud_RedrawSoftwareHudFrame();
    return 1;
}

// Returns 0 when no dialog is pending, and 1 when the dialog has used this frame, including the
// one in which it closes.
int32_t Flight_ContinueOptionsModal(void)
{
    if (!g_flightOptionsModalPending) return 0;
    return Flight_RunOptionsDialogFrame();
}
