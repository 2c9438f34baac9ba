// The per-player flight update: one input frame of one player turns into keys, look, weapons,
// chat and the turn of the craft, a turret or the camera.
#include <stdio.h>
#include <string.h>

#include "ai/pai.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/math2.h"
#include "host/runtime/time.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "platform/log.h"

int32_t g_flightOptionsModalPending;
int32_t g_flightOptionsModalPlayerIdx;
static GameConfig options_old_config;
uint8_t g_flightGraphicsDetailPreset;
uint8_t g_flightRenderStatsDumpRequested;
uint8_t g_padlockMouseLookIgnoreNextDelta;
int32_t g_flightStoredWantedSpeed;
double g_modernTurretAngleRemainders[MISSION_MAX_PLAYERS][3][2];
int32_t g_modernMapCameraStepRemainders[MISSION_MAX_PLAYERS][2];

enum {
    SECOND_BUTTON_TICKS = 59,
    CHAT_PROMPT_MESSAGE = 468,
    CHAT_CLOSED_MESSAGE = 472,
    CHAT_ESCAPED_MESSAGE = 473,
    KEY_ENTER = 13,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ESC = 27,
    KEY_CONSOLE_PAGE_KEEP = 273,
    CRAFT_STATE_OUT = 9,
};

static int32_t step_of(int32_t v) { return MATH2_ABoverC32(v, g_elapsedTicks, 236); }
static int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }
static int local_unsuppressed(int32_t player) { return player == g_localPlayer && !g_flightSimSideEffectsSuppressed; }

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
    if (!(player == g_localPlayer && g_inHangarReady && g_filmPlaybackMode == 0)) FlightInput_Read(player);
    FlightInput_ScaleAxesForFlight();
}

static void rewrite_keys(PlayerRecord *p)
{
    if (p->consoleGrace != 0) {
        p->consoleGrace--;
        return;
    }
    if (p->hud.hudOn && !p->camExternal && p->hud.mfdEnabled[p->mfdSide % 3] && p->hud.mfdPages[p->mfdSide % 3] == 7 &&
        g_currentActionKey != KEY_CONSOLE_PAGE_KEEP)
        g_currentActionKey = 0;
}

// ---- Local keys ----

static void open_options_dialog(int32_t player)
{
    g_inputTimestamp += Time_GetFrameDelta();
    Sound_StopAllInstances();
    options_old_config = g_gameConfig;
    g_flightOptionsModalPending = 1;
    g_flightOptionsModalPlayerIdx = player;
    g_actionKey = 0;
}

// 1 while the dialog keeps the update.
static int run_options_dialog(void)
{
    if (!g_flightOptionsModalPending && !FlightDisplay_IsFrontendModalActive()) return 0;
    if (!g_flightOptionsModalPending && g_flightPlayerCount == 1 && g_filmPlaybackMode == 0)
        open_options_dialog(g_localPlayer);
    if (FlightDisplay_IsFrontendModalActive() || Flight_ContinueOptionsModal() == 0) {
        if (FlightDisplay_IsFrontendModalActive()) {
            g_actionKey = 0;
            return 1;
        }
    }
    g_flightOptionsModalPending = 0;
    Flight_ApplyConfigToRuntime(&options_old_config, &g_gameConfig);
    Time_GetFrameDelta();
    msg_emitInFlightMessage(2, g_localPlayer, nullptr);
    g_actionKey = 0;
    return 1;
}

static void step_strength(int32_t (*get)(void), int (*set)(int32_t), int32_t message)
{
    int32_t strength = get() + 1250;
    if (strength > 10000) strength = 0;
    set(strength);
    char argument[32];
    snprintf(argument, sizeof argument, "%d %d", strength / 1250, 8);
    msg_emitInFlightMessage(message, g_localPlayer, argument);
    fsfx_PlaySound(68, -1, g_localPlayer);
}

// The blocking pause holds the world from frame to frame until a key arrives, so the host's
// frame loop keeps running under it.
int32_t g_flightBlockingPauseActive;

static void blocking_pause(void)
{
    g_inputTimestamp += Time_GetFrameDelta();
    fsfx_PlaySound(68, -1, g_localPlayer);
    msg_emitInFlightMessage(1, g_localPlayer, nullptr);
    FlightDisplay_Flip();
    Sound_StopAllInstances();
    Music_PauseIfInitialized();
    g_flightBlockingPauseActive = 1;
    g_actionKey = 0;
}

int32_t Flight_HoldBlockingPause(void)
{
    if (!g_flightBlockingPauseActive) return 0;
    if (!FlightInput_HasKeyReady()) return 1;
    FlightInput_GetNextKey();
    g_flightBlockingPauseActive = 0;
    Music_ResumeIfInitialized();
    Time_GetFrameDelta();
    msg_emitInFlightMessage(2, g_localPlayer, nullptr);
    g_actionKey = 0;
    return 1;
}

static void film_refusal(int32_t message)
{
    g_actionKey = 0;
    if (g_filmRecording) {
        msg_emitInFlightMessage(message, g_localPlayer, nullptr);
        fsfx_PlaySound(63, -1, g_localPlayer);
    }
}

static void local_key(int32_t player, PlayerRecord *p)
{
    int single = g_flightPlayerCount == 1, film = g_filmRecording || g_filmPlaybackMode;
    switch (g_currentActionKey) {
        case 27:
            if (single && !film)
                open_options_dialog(player);
            else if (g_filmRecording && !g_filmPlaybackMode)
                film_refusal(380);
            else if (g_filmPlaybackMode)
                g_actionKey = 0;
            break;
        case 131:
            if (film) break;
            g_flightGraphicsDetailPreset = (uint8_t)((g_flightGraphicsDetailPreset + 1) % 4);
            Flight_ApplyGraphicsDetailPreset(g_flightGraphicsDetailPreset);
            msg_emitInFlightMessage(109 + g_flightGraphicsDetailPreset, g_localPlayer, nullptr);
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
            msg_emitInFlightMessage(494 + g_flightSystemMessagesEnabled, g_localPlayer, nullptr);
            break;
        case 149:
            fsfx_PlaySound(68, -1, g_localPlayer);
            msg_emitInFlightMessage(0, g_localPlayer, nullptr);
            break;
        case 152:
            g_flightRenderStatsDumpRequested = 1;
            break;
        case 175:
            if (p->seat == 0 && single && !g_filmPlaybackMode) {
                g_padlockMouseLookEnabled = !g_padlockMouseLookEnabled;
                if (g_padlockMouseLookEnabled) g_padlockMouseLookIgnoreNextDelta = 1;
            }
            break;
        case 232:
            if (!g_filmPlaybackMode) fsfx_PlaySound(68, -1, g_localPlayer);
            break;
        default:
            break;
    }
}

// 1 when the update ends here.
static int local_keys(int32_t player, PlayerRecord *p)
{
    if (!local_unsuppressed(player)) return 0;
    if (run_options_dialog()) return FlightDisplay_IsFrontendModalActive();
    local_key(player, p);
    return 0;
}

static void cockpit_look(PlayerRecord *p)
{
    if (p->camExternal || p->hyperspaceState || !p->lookEnabled) return;
    if (p->seat != 0 || g_flightPlayerCount != 1 || !p->lookPilotAllowed) return;
    int32_t amount = QorModernFlightTiming_IsHighRate() ? g_elapsedTicks * 1200 / 8 : 1200;
    switch (g_currentActionKey) {
        case 182:
            p->headYaw = (int16_t)(p->headYaw - amount);
            break;
        case 184:
            p->headYaw = (int16_t)(p->headYaw + amount);
            break;
        case 186:
            p->headPitch = (int16_t)(p->headPitch + amount);
            break;
        case 180:
            p->headPitch = (int16_t)(p->headPitch - amount);
            break;
        case 183:
            p->headYaw = p->headPitch = 0;
            break;
        default:
            break;
    }
}

// ---- Weapons, targets and chat ----

static void fire_and_pick(int32_t player, PlayerRecord *p)
{
    if (p->hyperspaceState) return;
    if ((g_flightKeyMods & 0xD) == 1 && !p->camDetached && !p->mapViewMode) laser_fireplayerweapon(player);
    uint16_t mods = g_flightKeyMods;
    if ((mods & 0xE) == 2) {
        p->modHoldTicks = (uint16_t)(p->modHoldTicks + g_elapsedTicks);
        if (p->modHoldTicks < SECOND_BUTTON_TICKS) g_flightKeyMods &= (uint16_t)~2;
    } else {
        if ((p->prevKeyMods & 2) && p->modHoldTicks < SECOND_BUTTON_TICKS) {
            int32_t slot = p->camDetached || p->mapViewMode ? 0xFFFF : Player_PickTargetInSight(player);
            if (slot != 0xFFFF) Player_SetTarget(slot, player);
        }
        p->modHoldTicks = 0;
    }
    p->prevKeyMods = mods;
}

static void chat_prompt(int32_t player, PlayerRecord *p)
{
    msg_emitInFlightMessage(CHAT_PROMPT_MESSAGE + p->chatMode, player, p->chatText);
}

static void chat_set_cursor(PlayerRecord *p)
{
    p->chatText[p->chatLength] = '_';
    p->chatText[p->chatLength + 1] = 0;
}

static void chat_send(int32_t player, PlayerRecord *p, const char *text)
{
    p->chatText[p->chatLength] = 0;
    for (int32_t other = 0; other < MISSION_MAX_PLAYERS; other++) {
        const PlayerRecord *q = &g_players[other];
        if (!q->participation) continue;
        int same = q->team == p->team;
        if (p->chatMode == 1 && !same) continue;
        if (p->chatMode == 2 && same) continue;
        msg_emitInFlightMessage(CHAT_PROMPT_MESSAGE, other, text);
    }
    p->chatMode = 0;
    msg_emitInFlightMessage(CHAT_CLOSED_MESSAGE, player, nullptr);
}

static void chat_key(int32_t player, PlayerRecord *p)
{
    uint16_t key = g_currentActionKey;
    if (key == KEY_ENTER) {
        chat_send(player, p, p->chatText);
        return;
    }
    if (key == KEY_ESC) {
        p->chatMode = 0;
        msg_emitInFlightMessage(CHAT_ESCAPED_MESSAGE, player, nullptr);
        return;
    }
    if (key >= 155 && key <= 158) {
        char taunt[16];
        snprintf(taunt, sizeof taunt, "%d", key - 155);
        chat_send(player, p, taunt);
        return;
    }
    if (key == KEY_BACKSPACE) {
        if (p->chatLength > 0) p->chatLength--;
    } else if (key == KEY_TAB) {
        p->chatMode = (uint8_t)(p->chatMode % 3 + 1);
    } else if (key == 0) {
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

static uint32_t power_scaled(uint32_t base, int32_t balance)
{
    return (uint32_t)((int64_t)base + (int64_t)base * 3072 * balance / 65536);
}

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
    int32_t t = p->seat;
    int32_t def = GetModelIndexFromType(o->objectType);
    if (t < 1 || t > 2 || p->camExternal || def < 0 || def >= MODEL_DEF_COUNT) return;
    const ModelDef *d = &g_modelDefs[def];
    int high = QorModernFlightTiming_IsHighRate();
    double scale = high ? g_elapsedTicks / 8.0 : 1.0;
    int16_t *angles[2] = {&c->turretAngleA[t - 1], &c->turretAngleB[t - 1]};
    int16_t *rates[2] = {&c->turretRateA[t - 1], &c->turretRateB[t - 1]};
    const int16_t limits[2] = {d->turretLimitA[t], d->turretLimitB[t]};
    const double wanted[2] = {0.1 * p->smoothPitch, 0.1 * p->smoothYaw};
    for (int k = 0; k < 2; k++) {
        double rate = *rates[k] + (wanted[k] - 0.25 * *rates[k]) * scale;
        *rates[k] = (int16_t)rate;
        double *carry = &g_modernTurretAngleRemainders[player][t][k];
        double angle = *angles[k] + rate * scale + (high ? *carry : 0.0);
        double whole = (double)(int32_t)angle;
        *carry = high ? angle - whole : 0.0;
        if (limits[k] > 0 && (whole > limits[k] || whole < -limits[k])) {
            whole = whole > 0 ? limits[k] : -limits[k];
            *carry = 0.0;
        }
        *angles[k] = (int16_t)whole;
    }
    p->smoothYaw = p->smoothPitch = p->smoothRoll = 0;
}

static void trace_line(int32_t player, const PlayerRecord *p, const Turn *turn, const ObjectSlot *o,
                       const uint16_t before[3])
{
    if (!g_modernJoystickTraceEnabled || !local_unsuppressed(player) || p->seat != 0) return;
    const FlightJoystickInputSample *sample = nullptr;
    for (int32_t i = 1; i <= FLIGHT_JOYSTICK_TRACE_SAMPLES && !sample; i++) {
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

static void move_camera(PlayerRecord *p)
{
    if (p->mapViewMode & 0x80 && !g_flightSimSideEffectsSuppressed) {
        int32_t c = (p->mapViewMode & 0x7F) + g_elapsedTicks;
        p->mapViewMode = c > 0x7F ? 0xFF : (uint8_t)(0x80 | c);
    } else if (p->mapViewMode >= 2 && p->mapViewMode <= 0x7F && !g_flightSimSideEffectsSuppressed) {
        int32_t c = p->mapViewMode - g_elapsedTicks;
        p->mapViewMode = c < 1 ? 1 : (uint8_t)c;
    }
    if (p->mapViewMode) {
        if (magnitude(g_scaledInputYaw) < 128) g_scaledInputYaw = 0;
        if (magnitude(g_scaledInputPitch) < 48) g_scaledInputPitch = 0;
    }
    int32_t dyaw = step_of(g_scaledInputYaw), dpitch = step_of(g_scaledInputPitch);
    if (p->mapViewMode & 0x80) {
        p->cameraX += dyaw * (p->cameraZ / 16384 + 1);
        p->cameraY += dpitch * (p->cameraZ / 16384 + 1);
    } else if (p->cameraFocus != 0xFFFF) {
        p->camLookPitch = (int16_t)(p->camLookPitch + dpitch);
        p->camLookYaw = (int16_t)(p->camLookYaw + dyaw);
    }
    int forward = (g_flightKeyMods & 0xF) == 1, backward = (g_flightKeyMods & 0xF) == 2;
    if (!forward && !backward) {
        p->camSpeed = 32;
        return;
    }
    if (!p->mapViewMode) {
        p->camSpeed = p->camSpeed + 32 > 1024 ? 1024 : p->camSpeed + 32;
        int32_t d = p->camDistance + (forward ? -1 : 1) * step_of(p->camSpeed);
        p->camDistance = d < 80 ? 80 : d > 8192 ? 8192 : d;
    }
}

static void flight_controls(int32_t player, PlayerRecord *p)
{
    ObjectSlot *o = craft_slot_of(p);
    CraftRecord *c = craft_of(p);
    if (!o || !c) return;
    Turn turn = {};
    turn.yaw = g_scaledInputYaw = (int16_t)(magnitude(g_scaledInputYaw) <= 64 ? 0 : g_scaledInputYaw);
    turn.roll = g_scaledInputRoll = (int16_t)(magnitude(g_scaledInputRoll) <= 64 ? 0 : g_scaledInputRoll);
    turn.pitch = g_scaledInputPitch = (int16_t)(magnitude(g_scaledInputPitch) > 24 ? 2 * g_scaledInputPitch : 0);
    if (p->camDetached || p->mapViewMode) {
        move_camera(p);
        return;
    }
    if (p->hyperspaceState) return;
    int pilot = p->seat == 0;
    uint16_t s = pilot ? pilot_speed_factor(c) : 0xFFFF;
    if (pilot && p->swapYawRoll) {
        int32_t t = turn.yaw;
        turn.yaw = turn.roll, turn.roll = t;
    }
    uint16_t mode = (g_flightKeyMods & 0xE) == 2;
    if (mode) {
        int32_t t = turn.yaw;
        turn.yaw = turn.roll, turn.roll = t;
    }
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
        p->smoothYaw = p->smoothRoll = 0;
    } else {
        p->smoothYaw = smooth_toward(p->smoothYaw, turn.target_yaw);
        p->smoothPitch = smooth_toward(p->smoothPitch, turn.target_pitch);
        p->smoothRoll = smooth_toward(p->smoothRoll, turn.target_roll);
    }
    int flies = pilot || mode == 1;
    if (!(blocked && flies)) {
        turn.step_yaw = step_of(p->smoothYaw);
        turn.step_pitch = step_of(p->smoothPitch);
        turn.step_roll = step_of(p->smoothRoll);
    }
    if (p->autopilotMode) turn.step_roll = 0;
    uint16_t before[3] = {o->pitch, o->yaw, o->roll};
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
        if (o->genus == 0 && turn.step_yaw) o->roll = (uint16_t)(o->roll - turn.step_yaw);
    }
    if (!pilot && (mode == 0 || p->autopilotMode)) turret_turn(player, p, c, o);
    trace_line(player, p, &turn, o, before);
}

// ---- Craft lost, autopilot, carried object ----

static void end_player(int32_t player)
{
    Player_EndFlightParticipation(player);
    if (player != g_localPlayer) msg_emitInFlightMessage(475, g_localPlayer, NetSession_GetPlayerName(player));
}

static void craft_lost(int32_t player, PlayerRecord *p)
{
    if (!p->craftLost || g_flightSimSideEffectsSuppressed || p->sharesCraft) return;
    if ((p->craftSlot & 0xFFFF) == 0xFFFF || craft_slot_of(p)) return;
    Mission_ProcessFlightGroupWaveCompletion(p->flightGroup);
    if (g_missionHeader.missionKind == 4 && Player_BindToAvailableCraft(player, 0xFFFF, 0, 0) == 0) {
        if (player == g_localPlayer) msg_emitInFlightMessage(382, g_localPlayer, nullptr);
        return;
    }
    end_player(player);
    for (int32_t other = 0; other < MISSION_MAX_PLAYERS; other++) {
        const PlayerRecord *q = &g_players[other];
        if (other == player || !q->sharesCraft || !q->participation || q->flightGroup != p->flightGroup) continue;
        end_player(other);
        break;
    }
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
    carried->pitch = o->pitch, carried->yaw = o->yaw, carried->roll = o->roll, carried->spin = o->spin;
    carried->mobileObject->orientDirty = carried->mobileObject->moveDirDirty = 1;
}

void Flight_UpdateEntity(int32_t player)
{
    if (g_flightMissionEndPending == 1 || player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    load_input(player);
    rewrite_keys(p);
    if (local_keys(player, p)) return;
    if (local_unsuppressed(player)) cockpit_look(p);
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
