// The per-player flight update: one input frame of one player turns into keys, look, weapons,
// chat and the turn of the craft, a turret or the camera.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "classic_render/render_scene_core.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_map.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "frontend/frontend_input.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/console.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/math2.h"
#include "host/runtime/time.h"
#include "host/runtime/trig2.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "options/dinput.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "options/input_bridge.h"
#include "platform/log.h"

int32_t g_flightOptionsModalPending;
int32_t g_flightOptionsModalPlayerIdx;
uint8_t g_flightGraphicsDetailPreset;
uint8_t g_flightRenderStatsDumpRequested;
// Set when the mouse look is switched on, so that the motion reported by the first poll does not
// make the view jump.
uint8_t g_padlockMouseLookIgnoreNextDelta;
int32_t g_flightStoredWantedSpeed;
// Fractions of an angle unit lost to truncation in turret_turn, indexed by player, by seat (1 or
// 2, so row 0 stays unused) and by axis: 0 for angle A, 1 for angle B.
double g_modernTurretAngleRemainders[MISSION_MAX_PLAYERS][3][2];
// Per player: the remainder in eighths left by ramp_increment, then the sign of the increment that
// left it.
int32_t g_modernMapCameraStepRemainders[MISSION_MAX_PLAYERS][2];

enum {
    // A quarter of a second at 236 ticks per second. It divides a tap of the second button, which
    // picks a target, from a hold, which steers or moves the camera.
    SECOND_BUTTON_TICKS = 59,
    // Used bare for a delivered line. With chatMode 1 to 3 added it gives the prompts 469 to 471,
    // so these message numbers have to stay together.
    CHAT_PROMPT_MESSAGE = 468,
    CHAT_CLOSED_MESSAGE = 472,
    CHAT_ESCAPED_MESSAGE = 473,
    KEY_CONSOLE_PAGE_KEEP = 273,
    KEY_GUNNER_SEAT = 103,
    CRAFT_STATE_OUT = 9,
    FIRST_TRANSIENT_TYPE = 264,
    LAST_TRANSIENT_TYPE = 279,
    SCAN_KEYPAD8 = 0x48,
    SCAN_KEYPAD4 = 0x4B,
    SCAN_KEYPAD5 = 0x4C,
    SCAN_KEYPAD6 = 0x4D,
    SCAN_KEYPAD2 = 0x50,
    LOOK_STEP = 1200,
};

// Turns a rate per second into the amount for this step, with 236 ticks to the second: a rate of
// 2360 over 8 ticks gives 80.
static int32_t step_of(int32_t v) { return MATH2_ABoverC32(v, g_elapsedTicks, 236); }
static int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }
static int local_unsuppressed(int32_t player) { return player == g_localPlayer && !g_flightSimSideEffectsSuppressed; }

// Null both for a player without a craft (0xFFFF) and for a craft whose slot is no longer live.
// craft_lost tells the two apart by testing 0xFFFF itself.
static ObjectSlot *craft_slot_of(const PlayerRecord *p)
{
    if ((p->craftSlot & 0xFFFF) == 0xFFFF) return nullptr;
    return Object_LiveSlot(p->craftSlot & 0xFFFF);
}

static CraftRecord *craft_of(const PlayerRecord *p)
{
    ObjectSlot *o = craft_slot_of(p);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

static void load_input(int32_t player)
{
    // In the hangar the local player's controls are not read for the flight, except under film
    // playback. The scaling still runs, so the scaled axes are refreshed either way.
    if (!(player == g_localPlayer && g_inHangarReady && g_filmPlaybackMode == 0)) FlightInput_Read(player);
    FlightInput_ScaleAxesForFlight();
}

// The object type in the slot; 0 (free) for a slot outside the table.
static uint16_t slot_type(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return 0;
    return g_objectTable[slot].objectType;
}

static int is_gone_camera_object(int32_t slot)
{
    // A camera tied to no object is free, not lost, so it must not be sent back to the craft.
    if (slot == PLAYER_NO_CRAFT) return 0;
    uint16_t type = slot_type(slot);
    return type == 0 || (type >= FIRST_TRANSIENT_TYPE && type <= LAST_TRANSIENT_TYPE);
}

static int film_overlay_open(void) { return g_filmPlaybackMode && g_filmOverlayActive; }

// The film overlay's view object, when gone, falls back to the local craft; when that was the
// craft itself the overlay closes. Its second object is dropped when gone or now the same.
static void film_overlay_upkeep(const PlayerRecord *p)
{
    PlayerCameraBlock *v = &g_filmOverlayViewState;
    const uint16_t craft = (uint16_t)(p->craftSlot & 0xFFFF);
    if (is_gone_camera_object(v->camObject)) {
        if (v->camObject == craft) {
            g_filmOverlayActive = 0;
        } else {
            v->camObject = craft;
            if (v->camLookAtObject == craft) v->camLookAtObject = PLAYER_NO_CRAFT;
        }
    }
    // Tests only for a free slot, unlike the view object above: the overlay may go on looking at a
    // transient effect until that effect is gone.
    if (v->camLookAtObject != PLAYER_NO_CRAFT && slot_type(v->camLookAtObject) == 0)
        v->camLookAtObject = PLAYER_NO_CRAFT;
}

// A camera whose object is gone or became a transient effect goes back to the player's craft
// (or, in the map, becomes free).
static void camera_object_upkeep(int32_t player, PlayerRecord *p)
{
    // With side effects suppressed the camera is left alone, since the repair below changes the
    // view and can switch the HUD back on.
    if (g_flightSimSideEffectsSuppressed) return;
    if (is_gone_camera_object(p->camera.camObject)) {
        if (p->mapViewMode) {
            p->camera.camObject = PLAYER_NO_CRAFT;
        } else {
            p->camera.flybyTicks = 0;
            p->camera.camObject = p->craftSlot & 0xFFFF;
            if (film_overlay_open()) g_filmOverlayViewState.camObject = p->camera.camObject;
            Player_StepExtView(player);
            if (p->hudRestore) Hud_SetHudEnabled(player, 1);
        }
    }
    if (p->mapViewMode && p->camera.camLookAtObject != PLAYER_NO_CRAFT && slot_type(p->camera.camLookAtObject) == 0)
        p->camera.camLookAtObject = PLAYER_NO_CRAFT;
    if (player == g_localPlayer && film_overlay_open()) film_overlay_upkeep(p);
}

// The training mission hands the gunner seat to a pilot eight seconds in.
static void automatic_seat_change(const PlayerRecord *p)
{
    int32_t mode = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    if (mode < 0 || mode > PILOT_MODE_COUNT) return;
    if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * mode) != 1) return;
    const MissionClock *clock = &g_missionElapsedClock;
    // Holds for every update within second 8, so the key is repeated until the seat is no longer
    // 0. It replaces whatever key the player pressed.
    if (clock->hours == 0 && clock->minutes == 0 && clock->seconds == 8 && p->seat == 0)
        g_currentActionKey = KEY_GUNNER_SEAT;
}

static void rewrite_keys(PlayerRecord *p)
{
    automatic_seat_change(p);
    // Counts updates, not ticks. While it lasts, keys pass through even though page 7 is showing.
    if (p->consoleGrace != 0) {
        p->consoleGrace--;
        return;
    }
    // Side 1 is the left display and 2 the right; 0 means neither and leaves the key alone. With
    // page 7 showing on the active side every key except 273 is swallowed, the automatic seat key
    // included.
    const int32_t side = p->hud.activeMfdSide % 3;
    const int32_t shown = side == 1 ? p->hud.leftMfdShown : side == 2 ? p->hud.rightMfdShown : 0;
    if (p->hud.hudOn && !p->camera.camExternal && shown && p->hud.mfdPageBySide[side] == 7 &&
        g_currentActionKey != KEY_CONSOLE_PAGE_KEEP)
        g_currentActionKey = 0;
}

// ---- Local keys ----

static void open_options_dialog(int32_t player)
{
    g_inputTimestamp += Time_GetFrameDelta();
    Sound_StopAllInstances();
    g_flightOptionsModalOldConfig = g_gameConfig;
    g_flightOptionsModalPending = 1;
    g_flightOptionsModalPlayerIdx = player;
    g_actionKey = 0;
}

// While the dialog is pending, or a front-end modal is already open (which in single player,
// without a film, makes the dialog pending too), the dialog runs one frame. 1 while it keeps the
// update.
static int run_options_dialog(void)
{
    if (!g_flightOptionsModalPending && !g_flightModalOps.is_active()) return 0;
    if (!g_flightOptionsModalPending && g_flightPlayerCount == 1 && g_filmPlaybackMode == 0)
        open_options_dialog(g_localPlayer);
    return Flight_RunOptionsDialogFrame();
}

static void step_strength(int32_t (*get)(void), int (*set)(int32_t), int32_t message)
{
    // Nine steps from 0 to 10000: 8750 goes to 10000, shown as 8 of 8, and the next press gives
    // 11250, which wraps to 0.
    int32_t strength = get() + 1250;
    if (strength > 10000) strength = 0;
    set(strength);
    // The template shows the step of the eight.
    g_msgArgTable[0] = (uint16_t)(strength / 1250);
    g_msgArgTable[1] = 8;
    msg_emitInFlightMessage(message, g_localPlayer);
    fsfx_PlaySound(68, -1, g_localPlayer);
}

// The blocking pause holds the world from frame to frame until a key arrives, so the host's
// frame loop keeps running under it.
int32_t g_flightBlockingPauseActive;

// The frame is drawn once more, with the pause message, before the pause holds it.
static void redraw_paused_frame(void)
{
    if (g_useHardware3D) {
        RenderScene_Initialize(1);
        FlightText_FlushQueue();
        RenderScene_DrawVisibleFaces();
        return;
    }
    FlightSw_SetRenderTarget(nullptr, 0, 0, 0);
    FlightSurface_Lock();
    FlightText_SetClipRect(0, 0, g_screenWidth, g_screenHeight);
    if (g_flightFillClipRectFn) g_flightFillClipRectFn();
    FlightSurface_Unlock();
    Hud_BlitSoftwareHudTextPanes();
}

// Only starts the pause and returns; Flight_HoldBlockingPause keeps it. The message is emitted
// before the redraw so that the frame left on screen can show it.
static void blocking_pause(void)
{
    g_inputTimestamp += Time_GetFrameDelta();
    fsfx_PlaySound(68, -1, g_localPlayer);
    msg_emitInFlightMessage(1, g_localPlayer);
    redraw_paused_frame();
    FlightDisplay_Flip();
    Sound_StopAllInstances();
    Music_PauseIfInitialized();
    g_flightBlockingPauseActive = 1;
    g_actionKey = 0;
}

// Returns 1 while the world must stand still, including the call in which a key ends the pause;
// only the next call returns 0.
int32_t Flight_HoldBlockingPause(void)
{
    if (!g_flightBlockingPauseActive) return 0;
    if (!FlightInput_HasKeyReady()) return 1;
    // Takes the key out of the queue, so the key that ends the pause does not also act in the
    // flight.
    FlightInput_GetNextKey();
    g_flightBlockingPauseActive = 0;
    Music_ResumeIfInitialized();
    // The result is dropped: the time spent in the pause must not be added to the input clock.
    Time_GetFrameDelta();
    msg_emitInFlightMessage(2, g_localPlayer);
    g_actionKey = 0;
    return 1;
}

// Clears the key in either case, but gives the message and the sound only while a film is being
// recorded.
static void film_refusal(int32_t message)
{
    g_actionKey = 0;
    if (g_filmRecording) {
        msg_emitInFlightMessage(message, g_localPlayer);
        fsfx_PlaySound(63, -1, g_localPlayer);
    }
}

static void local_key(int32_t player, PlayerRecord *p)
{
    // A running film, recorded or played, blocks the dialog, the pause and the detail change, as
    // the cases below test it.
    int single = g_flightPlayerCount == 1, film = g_filmRecording || g_filmPlaybackMode;
    switch (g_currentActionKey) {
        case 27:
            if (single && !film) {
                open_options_dialog(player);
                // Runs the first dialog frame in this same update. local_keys can then see whether
                // the dialog is still open and end the update.
                run_options_dialog();
            } else if (g_filmRecording && !g_filmPlaybackMode)
                film_refusal(380);
            else if (g_filmPlaybackMode)
                g_actionKey = 0;
            break;
        case 131:
            if (film) break;
            // Steps 0, 1, 2, 3 and back to 0, which selects messages 109 to 112.
            g_flightGraphicsDetailPreset = (uint8_t)((g_flightGraphicsDetailPreset + 1) % 4);
            Flight_ApplyGraphicsDetailPreset(g_flightGraphicsDetailPreset);
            msg_emitInFlightMessage(109 + g_flightGraphicsDetailPreset, g_localPlayer);
            fsfx_PlaySound(68, -1, g_localPlayer);
            break;
        case 133:
            step_strength(ForceFeedback_GetStrength, ForceFeedback_SetStrength, 376);
            break;
        case 134:
            step_strength(ForceFeedback_GetCenteringStrength, ForceFeedback_SetCenteringStrength, 377);
            break;
        case 136:
            g_sw3dSkipOddScanlines = !g_sw3dSkipOddScanlines;
            break;
        case 143:
            if (single && !film)
                blocking_pause();
            else if (g_filmRecording && !g_filmPlaybackMode)
                film_refusal(379);
            else if (g_filmPlaybackMode)
                g_actionKey = 0;
            break;
        case 146:
            g_flightSystemMessagesEnabled = !g_flightSystemMessagesEnabled;
            // The flag is 0 or 1 after the toggle, so message 494 reports off and 495 on.
            msg_emitInFlightMessage(494 + g_flightSystemMessagesEnabled, g_localPlayer);
            break;
        case 149:
            fsfx_PlaySound(68, -1, g_localPlayer);
            msg_emitInFlightMessage(0, g_localPlayer);
            break;
        case 152:
            g_flightRenderStatsDumpRequested = 1;
            break;
        case 175:
            // The mouse look belongs to the pilot's seat in single player; cockpit_look tests the
            // same seat and player count before using it.
            if (p->seat == 0 && single && !g_filmPlaybackMode) {
                g_padlockMouseLookEnabled = !g_padlockMouseLookEnabled;
                if (g_padlockMouseLookEnabled) g_padlockMouseLookIgnoreNextDelta = 1;
            }
            break;
        case 232:
            if (g_filmPlaybackMode) break;
            fsfx_PlaySound(68, -1, g_localPlayer);
            FlightScreenshot_Capture();
            break;
        default:
            break;
    }
}

// 1 when the update ends here.
static int local_keys(int32_t player, PlayerRecord *p)
{
    if (!local_unsuppressed(player)) return 0;
    // A dialog frame takes the place of the local keys. If the dialog closed in that frame, the
    // rest of the update still goes on.
    if (run_options_dialog()) return g_flightModalOps.is_active();
    local_key(player, p);
    // Esc runs the dialog at once; while it stays open the update ends here.
    return g_flightOptionsModalPending && g_flightModalOps.is_active();
}

static int held(uint8_t scan) { return g_dinputKeyboardState[scan] != 0; }

static void look_keys(PlayerRecord *p)
{
    // At high rate the step follows the elapsed time: 2 ticks turn the look by 300 and 8 ticks by
    // the full 1200, so the look turns at the same speed at both rates.
    int32_t amount = QorModernFlightTiming_IsHighRate() ? g_elapsedTicks * LOOK_STEP / 8 : LOOK_STEP;
    uint16_t key = g_currentActionKey;
    if (held(SCAN_KEYPAD4) || key == 182) p->headYaw = (int16_t)(p->headYaw - amount);
    if (held(SCAN_KEYPAD6) || key == 184) p->headYaw = (int16_t)(p->headYaw + amount);
    if (held(SCAN_KEYPAD8) || key == 186) p->headPitch = (int16_t)(p->headPitch + amount);
    if (held(SCAN_KEYPAD2) || key == 180) p->headPitch = (int16_t)(p->headPitch - amount);
    // Stands last so that centring wins over a direction key held at the same time.
    if (held(SCAN_KEYPAD5) || key == 183) p->headYaw = p->headPitch = 0;
}

// The padlock mouse look: motion turns the look, faster for large moves; the first button
// centres it. The first poll after the look turns on only reads the button.
static void mouse_look(PlayerRecord *p)
{
    if (!g_padlockMouseLookEnabled || g_filmPlaybackMode || g_filmRecording) return;
    DInput_PollMouseState();
    int pressed = (g_dinputMouseState.rgbButtons[0] & 0x80) != 0;
    if (g_padlockMouseLookIgnoreNextDelta) {
        if (pressed) p->headYaw = p->headPitch = 0;
        g_padlockMouseLookIgnoreNextDelta = 0;
        return;
    }
    int32_t dx = g_dinputMouseState.lX, dy = g_dinputMouseState.lY;
    // One large axis speeds up both: a move of 85 turns the look by 1275, a move of 86 by 3440.
    int32_t factor = magnitude(dx) > 85 || magnitude(dy) > 85 ? 40 : 15;
    p->headYaw = (int16_t)(p->headYaw + dx * factor);
    p->headPitch = (int16_t)(p->headPitch + dy * factor * (g_padlockMouseLookInvertPitch ? 1 : -1));
    // The button is applied after the motion, so the look stays centred for as long as it is held.
    if (pressed) p->headYaw = p->headPitch = 0;
}

static void cockpit_look(PlayerRecord *p)
{
    // Read ahead of the checks, because held() looks at this snapshot and not at the device.
    DInput_ReadKeyboardState();
    if (p->camera.camExternal || p->hyperspaceState || !p->lookEnabled) return;
    if (p->seat != 0 || g_flightPlayerCount != 1 || !p->lookPilotAllowed) return;
    look_keys(p);
    mouse_look(p);
}

// The look follows the target: its direction in the camera object's frame. A target or camera
// object whose slot was freed since it was chosen, or a camera object without a frame of its own
// (no mobile object), gives no direction: the look centres.
static void track_target_look(PlayerRecord *p)
{
    if (p->camera.camExternal || p->hyperspaceState || !p->lookEnabled || !p->lookTrackTarget) return;
    // Each seat has its own permission: seats above 0 use the gunner's, seat 0 the pilot's, and a
    // negative seat gets no tracking.
    if (!(p->seat > 0 ? p->lookGunnerAllowed : p->seat == 0 && p->lookPilotAllowed)) return;
    const ObjectSlot *t = Object_LiveSlot(p->target);
    const int32_t cam = p->camera.camObject;
    const ObjectSlot *o = cam != PLAYER_NO_CRAFT ? Object_LiveSlot(cam) : nullptr;
    if (!t || !o || !o->mobileObject) {
        p->headYaw = p->headPitch = 0;
        return;
    }
    // The object's frame has to be current before the offset is turned into its axes; otherwise
    // the look would lag behind the craft's own turning.
    FVIEW_RefreshObjectFrame(cam);
    // Widened to 64 bits first, since the difference of two 32-bit world coordinates can overflow
    // 32 bits.
    const int64_t d[3] = {(int64_t)t->worldX - o->worldX, (int64_t)t->worldY - o->worldY,
                          (int64_t)t->worldZ - o->worldZ};
    int64_t local[3];
    FVIEW_OffsetInModelAxes(o->mobileObject, d, local);
    trig2_ctop((int32_t)local[0], (int32_t)local[1], (int32_t)local[2]);
    // The angles come from globals, not from a return value, so they are read straight after
    // trig2_ctop, before another call can replace them.
    p->headYaw = (int16_t)(0x7FF8 - trig2_xyangle);
    p->headPitch = (int16_t)(0x3FFC - targetPitch);
}

// ---- Weapons, targets and chat ----

static void fire_and_pick(int32_t player, PlayerRecord *p)
{
    if (p->hyperspaceState) return;
    // Bit 0 fires only while bits 2 and 3 are clear. Bit 1 is masked out of the test, so firing
    // works while the second button is held.
    if ((g_flightKeyMods & 0xD) == 1 && !p->camera.camDetached && !p->mapViewMode) laser_fireplayerweapon(player);
    // Saved before the bit may be cleared below, so that prevKeyMods remembers the real button and
    // the release can be noticed.
    uint16_t mods = g_flightKeyMods;
    if ((mods & 0xE) == 2) {
        p->modHoldTicks = (uint16_t)(p->modHoldTicks + g_elapsedTicks);
        // Hides a press that may still become a tap from the steering and the camera, which run
        // later in the update. Held for 40 ticks and released, it only picks a target; from 59
        // ticks on, it acts as a held button.
        if (p->modHoldTicks < SECOND_BUTTON_TICKS) g_flightKeyMods &= (uint16_t)~2;
    } else {
        if ((p->prevKeyMods & 2) && p->modHoldTicks < SECOND_BUTTON_TICKS) {
            // On the map the tap takes the object nearest the map's centre.
            int32_t slot = p->mapViewMode          ? FlightMap_PickObjectNearestScreenCenter(player)
                           : p->camera.camDetached ? 0xFFFF
                                                   : Player_PickTargetInSight(player);
            // 0xFFFF means nothing was picked, and the old target stays.
            if (slot != 0xFFFF) Player_SetTarget(slot, player);
        }
        p->modHoldTicks = 0;
    }
    p->prevKeyMods = mods;
}

static void chat_prompt(int32_t player, PlayerRecord *p)
{
    msg_addMessagePtr(0, p->chatText);
    msg_emitInFlightMessage(CHAT_PROMPT_MESSAGE + p->chatMode, player);
}

// The cursor is part of the text buffer. It and the terminator take two places after the last
// character, so chatText needs room for PLAYER_CHAT_CHARS + 2.
static void chat_set_cursor(PlayerRecord *p)
{
    p->chatText[p->chatLength] = '_';
    p->chatText[p->chatLength + 1] = 0;
}

static void chat_send(int32_t player, PlayerRecord *p, const char *text)
{
    // Cuts the cursor off before the line is sent.
    p->chatText[p->chatLength] = 0;
    for (int32_t other = 0; other < MISSION_MAX_PLAYERS; other++) {
        const PlayerRecord *q = &g_players[other];
        if (!q->participation) continue;
        int same = q->team == p->team;
        // Mode 1 reaches the sender's own team, mode 2 the other teams and mode 3 everyone taking
        // part. In modes 1 and 3 a participating sender gets the line too.
        if (p->chatMode == 1 && !same) continue;
        if (p->chatMode == 2 && same) continue;
        // As a taunt: the sender's name and the line, in the chat colour.
        msg_addMessagePtr(0, FlightAction_PlayerName(player));
        msg_addMessagePtr(1, text);
        g_msgSenderIff = 3;
        msg_emitInFlightMessage(CHAT_PROMPT_MESSAGE, other);
    }
    // Mode 0 hands the keys back to Flight_ProcessPlayerActions in the next update.
    p->chatMode = 0;
    msg_emitInFlightMessage(CHAT_CLOSED_MESSAGE, player);
}

static void chat_key(int32_t player, PlayerRecord *p)
{
    uint16_t key = g_currentActionKey;
    if (key == GAME_KEY_ENTER) {
        chat_send(player, p, p->chatText);
        return;
    }
    if (key == GAME_KEY_ESCAPE) {
        p->chatMode = 0;
        msg_emitInFlightMessage(CHAT_ESCAPED_MESSAGE, player);
        return;
    }
    if (key >= 155 && key <= 158) {
        // The taunt text of the key goes out in place of the line, cut to its field.
        char taunt[FLIGHT_TAUNT_BYTES];
        // Keys 155 to 158 select rows 0 to 3. The precision stops the copy at the field's width
        // even if a row fills its field and has no terminator.
        snprintf(taunt, sizeof taunt, "%.*s", FLIGHT_TAUNT_BYTES - 1,
                 &g_playerTauntText[player & 7][(key - 155) * FLIGHT_TAUNT_BYTES]);
        chat_send(player, p, taunt);
        return;
    }
    if (key == GAME_KEY_BACKSPACE) {
        if (p->chatLength > 0) p->chatLength--;
    } else if (key == GAME_KEY_TAB) {
        // Steps through the recipients 1, 2, 3 and back to 1; 0 is skipped because it would close
        // the chat.
        p->chatMode = (uint8_t)(p->chatMode % 3 + 1);
    } else if (key == 0) {
        // Without a key the local player's prompt is still emitted again on every update, which
        // keeps it showing; other players get it only when a key arrives.
        if (player != g_localPlayer) return;
    } else if (key >= 0x20 && key <= 0x7E && p->chatLength < PLAYER_CHAT_CHARS) {
        // Only printable codes join the line.
        p->chatText[p->chatLength++] = (char)key;
    }
    chat_set_cursor(p);
    chat_prompt(player, p);
}

// ---- Flight controls ----

struct Turn {
    int32_t yaw, pitch, roll;  // input after dead zones and swaps
    int32_t target_yaw, target_pitch, target_roll;
    int32_t step_yaw, step_pitch, step_roll;
};

// The turn factor peaks at a third of the throttle: throttle 0 gives 0x5555, 0x5555 gives 0xFFFF
// and full throttle falls back to 0xAAAA. With system 0x040 out it stays at 0x5555.
static uint16_t pilot_speed_factor(const CraftRecord *c)
{
    if (!(c->systemFlags & 0x040)) return 0x5555;
    uint32_t t = c->throttle;
    if (t < 0x5555) return (uint16_t)(2 * t + 0x5555);
    return (uint16_t) ~((t - 0x5555) / 2);
}

// input × base / divisor, magnitude with quotient and a 16-bit fraction, sign restored.
static int32_t rate_target(int32_t input, uint32_t base, uint32_t divisor)
{
    uint32_t m = (uint32_t)magnitude(input);
    uint64_t product = (uint64_t)m * base;
    uint32_t whole = (uint32_t)(product / divisor);
    uint32_t fraction = (uint32_t)((product % divisor) * 65536 / divisor);
    int32_t v = (int32_t)(whole + (fraction >= 0x8000 ? 1 : 0));
    return input < 0 ? -v : v;
}

// Each point of balance changes the rate by 3072/65536, about 4.7 percent: base 10000 becomes
// 10937 at balance 2 and 9063 at -2.
static uint32_t power_scaled(uint32_t base, int32_t balance)
{
    return (uint32_t)((int64_t)base + (int64_t)base * 3072 * balance / 65536);
}

// Closes about 4/g_simStepScale of the gap per call: a gap of 100 at scale 8 moves by 48. The
// least move is 4, so it does not stall, and a gap of 7 or less, or a scale of 4 or less, jumps to
// the target.
static int16_t smooth_toward(int16_t s, int32_t t)
{
    int32_t gap = t - s;
    if (magnitude(gap) > 7 && g_simStepScale > 4) {
        int32_t move = 4 * (magnitude(gap) / g_simStepScale);
        if (move < 4) move = 4;
        return (int16_t)(s + (gap < 0 ? -move : move));
    }
    return (int16_t)t;
}

static void turret_turn(int32_t player, PlayerRecord *p, CraftRecord *c, ObjectSlot *o)
{
    // The seat doubles as the turret number. The craft's arrays start at turret 1, hence t - 1,
    // while the model's limits and the remainders are indexed by t itself.
    int32_t t = p->seat;
    int32_t def = GetModelIndexFromType(o->objectType);
    if (t < 1 || t > 2 || p->camera.camExternal || def < 0 || def >= MODEL_DEF_COUNT) return;
    const ModelDef *d = &g_modelDefs[def];
    int high = QorModernFlightTiming_IsHighRate();
    double scale = high ? g_elapsedTicks / 8.0 : 1.0;
    int16_t *angles[2] = {&c->turretAngleA[t - 1], &c->turretAngleB[t - 1]};
    int16_t *rates[2] = {&c->turretRateA[t - 1], &c->turretRateB[t - 1]};
    const int16_t limits[2] = {d->turretLimitA[t], d->turretLimitB[t]};
    // The 0.25 damping below makes the rate settle at four times this value: a smoothed input of
    // 1000 asks for 100 per step and levels off at 400.
    const double wanted[2] = {0.1 * p->smoothPitch, 0.1 * p->smoothYaw};
    for (int k = 0; k < 2; k++) {
        // A long frame's step overshoots the wanted rate: the rate stays within its 16 bits.
        double rate = *rates[k] + (wanted[k] - 0.25 * *rates[k]) * scale;
        rate = rate > INT16_MAX ? INT16_MAX : rate < INT16_MIN ? INT16_MIN : rate;
        *rates[k] = (int16_t)rate;
        double *carry = &g_modernTurretAngleRemainders[player][t][k];
        // The fraction cut off in short steps is carried on: rate 10 at scale 0.25 moves 2.5, so 2
        // is applied now and 0.5 is added next time.
        double angle = *angles[k] + rate * scale + (high ? *carry : 0.0);
        double whole = trunc(angle);
        *carry = high ? angle - whole : 0.0;
        // A limit of 0 or less means free rotation. At a stop the remainder is dropped too, so it
        // cannot push against the limit later.
        if (limits[k] > 0 && (whole > limits[k] || whole < -limits[k])) {
            whole = whole > 0 ? limits[k] : -limits[k];
            *carry = 0.0;
        }
        // A turret without limits turns round: its angle is a 16-bit turn.
        *angles[k] = (int16_t)(int32_t)fmod(whole, 65536.0);
    }
    // The turret has used up the input and keeps its motion in its own rate, so the smoothing
    // starts from 0 in the next update.
    p->smoothYaw = p->smoothPitch = p->smoothRoll = 0;
}

static void trace_line(int32_t player, const PlayerRecord *p, const Turn *turn, const ObjectSlot *o,
                       const uint16_t before[3])
{
    if (!g_modernJoystickTraceEnabled || !local_unsuppressed(player) || p->seat != 0) return;
    const FlightJoystickInputSample *sample = nullptr;
    for (int32_t i = 1; i <= FLIGHT_JOYSTICK_TRACE_SAMPLES && !sample; i++) {
        // Searches from the newest sample back for the one with this input clock. Adding twice the
        // ring size keeps the index from going negative. Without a match the line falls back to
        // the current axis values.
        const FlightJoystickInputSample *s =
            &g_modernJoystickInputSamples[(g_modernJoystickInputSampleCursor - i + FLIGHT_JOYSTICK_TRACE_SAMPLES * 2) %
                                          FLIGHT_JOYSTICK_TRACE_SAMPLES];
        if (s->valid && s->input_clock == p->inputClock) sample = s;
    }
    const int32_t has_raw = sample ? sample->has_raw : 0;
    const QorJoystickTraceSample *raw = sample ? &sample->raw : nullptr;
    Kelvo_LogInfo("qor.input.trace",
                  "JOYTRACE ts=%d dt=%u joy=%d sdl=%d:%d,%d:%d,%d:%d wm=%u,%u,%u qor=%d,%d,%d pk=%d,%d,%d "
                  "sc_ypr=%d,%d,%d tgt_ypr=%d,%d,%d sm_ypr=%d,%d,%d step_ypr=%d,%d,%d ang_pyr=%u,%u,%u>%u,%u,%u",
                  p->inputClock, (unsigned)g_elapsedTicks, has_raw, has_raw ? raw->yaw_source : -1,
                  has_raw ? raw->yaw_raw : 0, has_raw ? raw->pitch_source : -1, has_raw ? raw->pitch_raw : 0,
                  has_raw ? raw->roll_source : -1, has_raw ? raw->roll_raw : 0, has_raw ? raw->yaw : 0u,
                  has_raw ? raw->pitch : 0u, has_raw ? raw->roll : 0u, sample ? sample->x : g_ctrlAxisX,
                  sample ? sample->y : g_ctrlAxisY, sample ? sample->r : g_ctrlAxisR,
                  sample ? sample->frame_x : (int8_t)g_ctrlAxisX, sample ? sample->frame_y : (int8_t)g_ctrlAxisY,
                  sample ? sample->frame_r : (int8_t)g_ctrlAxisR, turn->yaw, turn->pitch, turn->roll, turn->target_yaw,
                  turn->target_pitch, turn->target_roll, p->smoothYaw, p->smoothPitch, p->smoothRoll, turn->step_yaw,
                  turn->step_pitch, turn->step_roll, before[0], before[1], before[2], o->pitch, o->yaw, o->roll);
}

// ---- Map view and detached camera ----

enum {
    // Coding of mapViewMode: 0 is no map, bit 7 marks the entering phase with its tick count in
    // the low seven bits, values from 2 to 127 count the leaving phase down, and 1 is where that
    // count rests, still in the map.
    MAP_ENTERING = 0x80,
    MAP_COUNT_MASK = 0x7F,
    CAM_SPEED_REST = 32,
    CAM_SPEED_MAX = 28672,
    CAM_COORD_LIMIT = 16777216,
    CAM_MIN_DISTANCE = 80,
    CAM_MAX_DETACHED_DISTANCE = 8192,
    CAM_OBJECT_CLEARANCE = 512,
};

static int32_t clamp_to(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

static void map_transition(PlayerRecord *p)
{
    uint8_t v = p->mapViewMode;
    if (v & MAP_ENTERING) {
        int32_t c = (v & MAP_COUNT_MASK) + g_elapsedTicks;
        // The count sticks at 127: 0xF0 holds 112, and 16 more ticks pass the mask, which gives
        // 0xFF instead of spilling into bit 7.
        p->mapViewMode = c > MAP_COUNT_MASK ? 0xFF : (uint8_t)(MAP_ENTERING | c);
        // Until the count is full the camera stays on its object. If the object's slot is free by
        // then, the camera keeps its old coordinates and is released all the same.
        if ((p->mapViewMode & MAP_COUNT_MASK) == MAP_COUNT_MASK && p->camera.camObject != PLAYER_NO_CRAFT) {
            // The camera leaves its object and hangs over it.
            if (slot_type(p->camera.camObject)) {
                const ObjectSlot *o = &g_objectTable[p->camera.camObject];
                p->camera.camX = o->worldX, p->camera.camY = o->worldY;
                p->camera.camZ = o->worldZ + p->camera.camDistance;
            }
            p->camera.camObject = PLAYER_NO_CRAFT;
        }
    } else if (v >= 2) {
        int32_t c = v - g_elapsedTicks;
        p->mapViewMode = c < 1 ? 1 : (uint8_t)c;
    }
}

// A ramp increment; at high rate scaled by the step's share of 8 ticks with the remainder
// carried per player, so short steps add up to what 8-tick steps give.
static int32_t ramp_increment(int32_t player, int32_t increment)
{
    if (!QorModernFlightTiming_IsHighRate()) return increment;
    int32_t *carry = g_modernMapCameraStepRemainders[player];
    int32_t sign = increment < 0 ? -1 : 1;
    // A remainder from the other direction is dropped, so it cannot work against the new one. For
    // example, an increment of 33 in 2-tick steps gives 8, 8, 8 and 9, which adds up to 33.
    if (carry[1] != sign) carry[0] = 0, carry[1] = sign;
    int32_t scaled = increment * g_elapsedTicks + carry[0];
    carry[0] = scaled % 8;
    return scaled / 8;
}

static int32_t object_radius(int32_t slot) { return slot_type(slot) ? g_modelTypeTable[slot_type(slot)].value : 0; }

// Sets the speed that camera_move uses right afterwards. Only modifier values of exactly 1 or 2
// drive the camera; anything else slows it down.
static void camera_speed(int32_t player, PlayerRecord *p)
{
    uint16_t mods = g_flightKeyMods & 0xF;
    uint8_t v = p->mapViewMode;
    if (mods != 1 && mods != 2) {
        // In the map the camera coasts, losing an eighth of its speed plus 32 each time: 1024
        // becomes 864. At 256 or below, and outside the map, it drops straight to rest.
        if (v && p->camera.camSpeed > 256)
            p->camera.camSpeed = (uint16_t)(p->camera.camSpeed - ramp_increment(player, p->camera.camSpeed / 8 + 32));
        else
            p->camera.camSpeed = CAM_SPEED_REST;
        return;
    }
    if (v & MAP_ENTERING || v >= 2) {
        // During the transition the speed is half the height: 10000 up gives 5000, below 4096 it
        // stays at 2048, and above 57344 it is capped at 28672, exactly half of that height.
        p->camera.camSpeed = p->camera.camZ > 57344      ? CAM_SPEED_MAX
                             : p->camera.camZ / 2 < 2048 ? 2048
                                                         : p->camera.camZ / 2;
    } else if (v && p->camera.camObject != PLAYER_NO_CRAFT) {
        p->camera.camSpeed = (uint16_t)clamp_to(p->camera.camDistance / 2, 256, CAM_SPEED_MAX);
    } else if (v && p->camera.camLookAtObject != PLAYER_NO_CRAFT && slot_type(p->camera.camLookAtObject)) {
        // Aiming at an object, the camera moves faster the farther it is from it.
        const ObjectSlot *o = &g_objectTable[p->camera.camLookAtObject];
        uint32_t d =
            collide_roughdistance3d(o->worldX - p->camera.camX, o->worldY - p->camera.camY, o->worldZ - p->camera.camZ);
        p->camera.camSpeed = (uint16_t)(d > CAM_SPEED_MAX ? (uint32_t)CAM_SPEED_MAX : d < 1024 ? 1024u : d);
    } else if (v) {
        // The gain grows with the speed itself: 32 goes to 72, and so on up to 16384. The detached
        // camera below gains a flat 32 up to 1024.
        int32_t speed = p->camera.camSpeed + ramp_increment(player, (p->camera.camSpeed + 32) / 8 + 32);
        p->camera.camSpeed = (uint16_t)(speed > 16384 ? 16384 : speed);
    } else {
        int32_t speed = p->camera.camSpeed + ramp_increment(player, 32);
        p->camera.camSpeed = (uint16_t)(speed > 1024 ? 1024 : speed);
    }
}

static void move_free_map_camera(PlayerRecord *p, int32_t distance)
{
    int look = p->camera.camLookAtObject == PLAYER_NO_CRAFT;
    // When the camera aims at an object, its separate look angles are left out, and the move
    // follows pitch and heading alone.
    FVIEW_BuildCameraOrient(0, p->camera.camPitch, p->camera.camHeading, 0, look ? p->camera.camLookPitch : 0,
                            look ? p->camera.camLookYaw : 0, -1, -1);
    int32_t *coords[3] = {&p->camera.camX, &p->camera.camY, &p->camera.camZ};
    int32_t moved[3];
    for (int i = 0; i < 3; i++)
        moved[i] = clamp_to((int32_t)(*coords[i] + (int64_t)g_camMat[2][i] * distance / 32767), -CAM_COORD_LIMIT,
                            CAM_COORD_LIMIT);
    int32_t at = p->camera.camLookAtObject;
    if (distance > 0 && at != PLAYER_NO_CRAFT && slot_type(at)) {
        // Moving in never brings the camera inside the looked-at object's clearance.
        const ObjectSlot *o = &g_objectTable[at];
        int64_t dx = moved[0] - o->worldX, dy = moved[1] - o->worldY, dz = moved[2] - o->worldZ;
        int64_t keep = object_radius(at) + CAM_OBJECT_CLEARANCE;
        // A move that would end too close is dropped whole, not shortened. Moving away is not
        // tested, so a camera already inside the clearance can still leave.
        if (dx * dx + dy * dy + dz * dz < keep * keep) return;
    }
    if (p->mapViewMode >= 2 && !(p->mapViewMode & MAP_ENTERING) && moved[2] < CAM_MIN_DISTANCE)
        moved[2] = CAM_MIN_DISTANCE;
    p->camera.camX = moved[0], p->camera.camY = moved[1], p->camera.camZ = moved[2];
}

static void camera_move(PlayerRecord *p)
{
    uint16_t mods = g_flightKeyMods & 0xF;
    if (mods != 1 && mods != 2) return;
    int32_t distance = step_of(p->camera.camSpeed) * (mods == 1 ? 1 : -1);
    if (!p->mapViewMode) {
        // Moving forward shortens the distance to the craft, hence the minus; it is kept between
        // 80 and 8192.
        p->camera.camDistance = clamp_to(p->camera.camDistance - distance, CAM_MIN_DISTANCE, CAM_MAX_DETACHED_DISTANCE);
    } else if (p->camera.camObject != PLAYER_NO_CRAFT) {
        int32_t d = p->camera.camDistance - distance,
                nearest = object_radius(p->camera.camObject) + CAM_OBJECT_CLEARANCE;
        // The clearance stops only inward moves. Going outward the distance has no upper limit
        // here.
        p->camera.camDistance = distance > 0 && d < nearest ? nearest : d;
    } else {
        move_free_map_camera(p, distance);
    }
}

static void move_camera(int32_t player, PlayerRecord *p)
{
    if (p->mapViewMode && !g_flightSimSideEffectsSuppressed) map_transition(p);
    if (p->mapViewMode) {
        // The map needs a firmer push than flying: a yaw of 65 to 127 passes the dead zone in
        // flight_controls but is ignored here.
        if (magnitude(g_scaledInputYaw) < 128) g_scaledInputYaw = 0;
        if (magnitude(g_scaledInputPitch) < 48) g_scaledInputPitch = 0;
    }
    int32_t dyaw = step_of(g_scaledInputYaw), dpitch = step_of(g_scaledInputPitch);
    if (p->mapViewMode & MAP_ENTERING) {
        // Panning grows with height, so the map does not crawl when seen from far up: at 40000 the
        // factor is 40000 / 16384 + 1, which is 3.
        p->camera.camX += dyaw * (p->camera.camZ / 16384 + 1);
        p->camera.camY += dpitch * (p->camera.camZ / 16384 + 1);
    } else if (p->camera.camObject == PLAYER_NO_CRAFT) {
        FlightView_RotateViewByInput(dpitch, -dyaw, player);
    } else {
        p->camera.camLookPitch = (int16_t)(p->camera.camLookPitch + dpitch);
        p->camera.camLookYaw = (int16_t)(p->camera.camLookYaw + dyaw);
    }
    camera_speed(player, p);
    camera_move(p);
}

static void flight_controls(int32_t player, PlayerRecord *p)
{
    ObjectSlot *o = craft_slot_of(p);
    CraftRecord *c = craft_of(p);
    if (!o || !c) return;
    Turn turn = {};
    // The dead zone is written back to the global as well, because move_camera reads the globals
    // and not the Turn.
    turn.yaw = g_scaledInputYaw = (int16_t)(magnitude(g_scaledInputYaw) <= 64 ? 0 : g_scaledInputYaw);
    turn.roll = g_scaledInputRoll = (int16_t)(magnitude(g_scaledInputRoll) <= 64 ? 0 : g_scaledInputRoll);
    // Pitch has a smaller dead zone and counts double: 24 gives 0 and 25 gives 50. The pitch
    // divisor of 5120 further down applies to this doubled value.
    turn.pitch = g_scaledInputPitch = (int16_t)(magnitude(g_scaledInputPitch) > 24 ? 2 * g_scaledInputPitch : 0);
    if (p->camera.camDetached || p->mapViewMode) {
        move_camera(player, p);
        return;
    }
    if (p->hyperspaceState) return;
    int pilot = p->seat == 0;
    uint16_t s = pilot ? pilot_speed_factor(c) : 0xFFFF;
    // This swap and the held-button swap below cancel out when both apply, so the button gives a
    // pilot with swapped axes the unswapped ones.
    if (pilot && p->swapYawRoll) {
        int32_t t = turn.yaw;
        turn.yaw = turn.roll, turn.roll = t;
    }
    // Sees the second button only after fire_and_pick lets it through, from 59 held ticks on, so a
    // quick tap does not disturb the steering.
    uint16_t mode = (g_flightKeyMods & 0xE) == 2;
    if (mode) {
        int32_t t = turn.yaw;
        turn.yaw = turn.roll, turn.roll = t;
    }
    // Higher laser and shield rates cost turning speed: with both at 2 the balance is 0 and
    // changes nothing. Without equipment bit 0 the laser rate counts twice, so 2 is neutral there
    // too.
    int32_t balance = (c->equipmentFlags & 1) ? 4 - (c->laserRate + c->shieldRate) : 4 - 2 * c->laserRate;
    uint32_t r = MATH2_fraction(c->turnRateYaw, s), q = MATH2_fraction(c->turnRatePitch, s);
    if (pilot) r = MATH2_fraction(r, c->loadFactor), q = MATH2_fraction(q, c->loadFactor);
    r = power_scaled(r, balance), q = power_scaled(q, balance);
    turn.target_yaw = rate_target(turn.yaw, r, 14336);
    turn.target_roll = rate_target(turn.roll, r, 14336);
    turn.target_pitch = rate_target(turn.pitch, q, 5120);
    int blocked = pilot && (!(c->systemFlags & 0x020) || (c->steerBlock && !c->steerBlockRelease));
    if (blocked) turn.target_yaw = turn.target_pitch = turn.target_roll = 0;
    if (mode != p->steerMode) {
        p->steerMode = mode;
        // Yaw and roll trade places when the mode changes, so the old smoothed values would turn
        // the craft about the wrong axis. Pitch keeps its value.
        p->smoothYaw = p->smoothRoll = 0;
    } else {
        p->smoothYaw = smooth_toward(p->smoothYaw, turn.target_yaw);
        p->smoothPitch = smooth_toward(p->smoothPitch, turn.target_pitch);
        p->smoothRoll = smooth_toward(p->smoothRoll, turn.target_roll);
    }
    // A gunner turns the craft only while holding the second button; otherwise the input goes to
    // the turret.
    int flies = pilot || mode == 1;
    // When steering is blocked the smoothed rates still fall toward 0, but none of that remainder
    // reaches the craft.
    if (!(blocked && flies)) {
        turn.step_yaw = step_of(p->smoothYaw);
        turn.step_pitch = step_of(p->smoothPitch);
        turn.step_roll = step_of(p->smoothRoll);
    }
    if (p->autopilotMode) turn.step_roll = 0;
    uint16_t before[3] = {o->pitch, o->yaw, o->roll};
    // With an autopilot or computer control the input must not touch the craft's attitude, though
    // the smoothing above still goes on.
    if (flies && !p->autopilotMode && !p->aiControl) {
        MobileObject *m = o->mobileObject;
        int32_t slot = p->craftSlot & 0xFFFF;
        if (turn.step_yaw || turn.step_pitch) {
            USER_calcdeltapitch((int16_t)turn.step_pitch, (int16_t)-turn.step_yaw, slot);
            m->orientDirty = m->moveDirDirty = 1;
        }
        if (turn.step_roll) {
            o->roll = (uint16_t)(o->roll - 2 * turn.step_roll);
            m->orientDirty = m->moveDirDirty = 1;
        }
        // A starfighter also banks by its yaw step. This needs no dirty flags of its own, since a
        // nonzero yaw step has already set them above.
        if (o->genus == OBJECT_GENUS_STARFIGHTER && turn.step_yaw) o->roll = (uint16_t)(o->roll - turn.step_yaw);
    }
    if (!pilot && (mode == 0 || p->autopilotMode)) turret_turn(player, p, c, o);
    trace_line(player, p, &turn, o, before);
}

// ---- Craft lost, autopilot, carried object ----

// Ends the player's flight; the local player hears who left and how many still fly.
static void end_player(int32_t player)
{
    Player_EndFlightParticipation(player);
    Player_EmitRemotePlayerDepartedMessages(player);
}

static void craft_lost(int32_t player, PlayerRecord *p)
{
    if (!p->craftLost || g_flightSimSideEffectsSuppressed || p->sharesCraft) return;
    // Waits until the slot is no longer live; while the lost craft is still in the table the
    // player's flight goes on.
    if ((p->craftSlot & 0xFFFF) == 0xFFFF || craft_slot_of(p)) return;
    Mission_ProcessFlightGroupWaveCompletion(p->flightGroup);
    int32_t gunner = Player_FindLinkedGunnerForFlightGroup(player);
    // In mission kind 4 a result of 0 means another craft was found, and the flight continues in
    // it. Otherwise the player and a linked gunner both end their flights.
    if (g_missionHeader.missionKind == 4 && Player_BindToAvailableCraft(player, 0xFFFF, 0, 0) == 0) {
        if (player == g_localPlayer || gunner == g_localPlayer) msg_emitLocalPlayerCraftMessage(382);
        return;
    }
    end_player(player);
    if (gunner >= 0) end_player(gunner);
}

static void autopilot_and_carry(int32_t player, PlayerRecord *p)
{
    if (p->autopilotMode) {
        int32_t done = p->autopilotMode == 4   ? paiman_UpdatePlayerDeliveryAutopilot(player)
                       : p->autopilotMode == 5 ? paiman_UpdatePlayerTargetTrackingAutopilot(player)
                                               : paiman_UpdateBoardOrPickupAutopilot(player);
        if (done) p->autopilotMode = 0;
    }
    ObjectSlot *o = craft_slot_of(p);
    CraftRecord *c = craft_of(p);
    if (!o || !c || c->carriedObject == OBJECT_SLOT_NONE) return;
    ObjectSlot *carried = Object_LiveSlot(c->carriedObject);
    if (!carried || !carried->mobileObject) return;
    // The carried object takes over its carrier's attitude on every update, after the controls and
    // the autopilot have turned the carrier. The dirty flags mark its orientation and move
    // direction for rebuilding.
    carried->pitch = o->pitch, carried->yaw = o->yaw, carried->roll = o->roll, carried->spin = o->spin;
    carried->mobileObject->orientDirty = carried->mobileObject->moveDirDirty = 1;
}

// The order matters. Keys are rewritten before anything reads them, target tracking overrides the
// look set by keys or mouse, and fire_and_pick filters the second button before the controls see
// it. The lost-craft and autopilot steps run even when the craft is lost.
void Flight_UpdateEntity(int32_t player)
{
    if (g_flightMissionEndPending == 1 || player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    camera_object_upkeep(player, p);
    load_input(player);
    rewrite_keys(p);
    if (local_keys(player, p)) return;
    if (local_unsuppressed(player)) cockpit_look(p);
    track_target_look(p);
    if (!p->craftLost) {
        fire_and_pick(player, p);
        if (p->chatMode == 0)
            Flight_ProcessPlayerActions(player);
        else
            chat_key(player, p);
        CraftRecord *c = craft_of(p);
        if (p->participation && c && c->state != CRAFT_STATE_OUT) flight_controls(player, p);
    }
    craft_lost(player, p);
    autopilot_and_carry(player, p);
}
