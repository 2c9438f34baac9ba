// One-shot sounds, loops and warnings of the local player: distance volume, pan and priority.
#include "audio/fsfx.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "hangar/hangar.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

int32_t g_incomingMissileLockStrength;
int32_t g_incomingMissileWarningState;
int32_t g_nextNearbyWeaponSfxScanTime;

static int32_t interior_scale(void)
{
    return g_gameConfig.sfx_interior_volume == 10 ? 127 : g_gameConfig.sfx_interior_volume * 13;
}

static void slot_base(int32_t slot, int32_t *v, int32_t *d)
{
    if (slot >= 0 && slot < FSFX_TABLE_SLOTS) {
        *v = g_fsfxBaseVolumeBySfxSlot[slot];
        *d = g_fsfxMinDistanceOrRolloffBySfxSlot[slot];
    } else {
        *v = 112;
        *d = 8192;
    }
}

// The volume of a source at rough distance D for a slot of base volume v and distance scale d.
static int32_t volume_at_distance(uint32_t D, int32_t slot, int32_t *attenuated)
{
    int32_t v, d;
    slot_base(slot, &v, &d);
    int32_t result;
    if (g_sound3DEnabled) {
        // A zero scale gives no roll-off: the 3D buffer alone attenuates.
        if (d == 0)
            result = v, *attenuated = v;
        else if (D > (uint32_t)(2 * d))
            result = *attenuated = 0;
        else
            result = v, *attenuated = (int32_t)(((int64_t)(2 * d) - D) * v / (2 * d));
        return result;
    }
    uint32_t ud = (uint32_t)d;
    if (D / 4 >= ud)
        result = 0;
    else if (D / 2 >= ud)
        result = v >> 3;
    else if (D >= ud)
        result = v >> 2;
    else {
        int64_t quarter = v >> 2;
        int64_t span = d - (d >> 5);
        int64_t V = quarter + (v - quarter) * (int64_t)(ud - D) / (span ? span : 1);
        int32_t ext = g_gameConfig.sfx_exterior_volume;
        if (ext != 10) V = V * ext / 10;
        result = V > 127 ? 127 : (int32_t)V;
    }
    *attenuated = result;
    return result;
}

static const PlayerRecord *local_player(void)
{
    return g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? &g_players[g_localPlayer] : nullptr;
}

int32_t fsfx_ComputeDistanceVolume(int32_t dx, int32_t dy, int32_t dz, int32_t slot, int32_t *attenuated)
{
    int32_t dummy;
    if (!attenuated) attenuated = &dummy;
    return volume_at_distance(collide_roughdistance3d(dx, dy, dz), slot, attenuated);
}

int32_t fsfx_ComputeSourceVolume(int32_t source, int32_t slot, int32_t *attenuated)
{
    int32_t dummy;
    if (!attenuated) attenuated = &dummy;
    const PlayerRecord *p = local_player();
    if (source == 0xFFFF || source < 0 || !g_objectTable || source >= g_objectTableSlotCount || !p) {
        int32_t v, d;
        slot_base(slot, &v, &d);
        *attenuated = interior_scale() * v / 127;
        return *attenuated;
    }
    const ObjectSlot *o = &g_objectTable[source];
    return fsfx_ComputeDistanceVolume(o->worldX - p->cameraX, o->worldY - p->cameraY, o->worldZ - p->cameraZ, slot,
                                      attenuated);
}

static int16_t q15_product(int64_t dot)
{
    if (dot > (1LL << 30) - 1) return 32767;
    if (dot <= -(1LL << 30)) return -32766;
    return (int16_t)(dot >> 15);
}

static int32_t distance_from_half_turn(uint16_t a)
{
    int32_t d = (int16_t)(uint16_t)(a - 0x8000);
    return d < 0 ? -d : d;
}

int32_t fsfx_ComputeSoftwarePan(int32_t dx, int32_t dy, int32_t dz, int32_t *volume)
{
    if (g_sound3DEnabled) return 64;
    int64_t off[3] = {(int16_t)dx, (int16_t)dy, (int16_t)dz};
    int64_t dot[3];
    for (int r = 0; r < 3; r++) dot[r] = g_camMat[r][0] * off[0] + g_camMat[r][1] * off[1] + g_camMat[r][2] * off[2];
    int16_t a = q15_product(dot[0]), b = q15_product(dot[2]), c = q15_product(dot[1]);
    uint16_t A = trig2_arctan(a, b);
    int32_t side = (int16_t)A >> 7;
    int32_t pan = (side < -64 ? -64 : side > 63 ? 63 : side) + 64;
    if ((uint16_t)(A + 0x3FFF) <= 0x7FFE) return pan;
    // Behind the listener: up to half the volume goes, most when straight behind.
    uint16_t B = trig2_arctan(c, b);
    int32_t d1 = distance_from_half_turn(A), d2 = distance_from_half_turn(B);
    int32_t k = ((0x4000 - d2) >> 8) * ((0x4000 - d1) >> 8) / 64;
    if (k < 0) k = 0;
    if (volume) *volume = (int16_t)(*volume - *volume * k / 128);
    return pan;
}

int32_t fsfx_ComputeSourcePan(int32_t source, int32_t *volume)
{
    const PlayerRecord *p = local_player();
    if (g_sound3DEnabled || source == 0xFFFF || source < 0 || !g_objectTable || source >= g_objectTableSlotCount || !p)
        return 64;
    const ObjectSlot *o = &g_objectTable[source];
    int32_t x = o->worldX, y = o->worldY, z = o->worldZ;
    if (!o->mobileObject) {
        Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)source, 0, 0, 0);
        x = worldlocx, y = worldlocy, z = worldlocz;
    }
    return fsfx_ComputeSoftwarePan(x - p->cameraX, y - p->cameraY, z - p->cameraZ, volume);
}

int32_t fsfx_MissileWarningLevel(int32_t lock_strength, int32_t mission_clock)
{
    if (lock_strength <= 0) return 0;
    if (lock_strength >= 945) return 2;
    return (mission_clock / 59) & 1;
}

// ---- Tones and warning loops --------------------------------------------------------------------

static int32_t effect_of(int32_t slot) { return slot >= 0 && slot < FSFX_SLOT_COUNT ? g_sfxIds[slot] : -1; }
static int slot_playing(int32_t slot) { return Sound_CountPlayingInstances(effect_of(slot)) > 0; }
static void stop_slot(int32_t slot) { Sound_StopOldestInstance(effect_of(slot)); }

// A cockpit sound at the interior scale, centred, without a source.
static void queue_interior(int32_t slot, int32_t loop, int32_t volume)
{
    if (effect_of(slot) >= 0) Sound_QueueEffect(effect_of(slot), 1, loop, 125, volume, 64, -1, SOUND_NO_SOURCE);
}

static void keep_looping(int32_t slot, int32_t volume)
{
    if (!slot_playing(slot)) queue_interior(slot, 1, volume);
}

static int interior_sounds_on(void)
{
    return g_flightConfSfxEnabled && g_gameConfig.sfx_interior && g_gameConfig.sfx_interior_volume;
}

uint8_t g_targetingToneWeaponReadyQueued;
uint32_t g_targetingToneLastSeekBeepTime;
static int32_t targeting_tone_state = -1;

void fsfx_UpdateTargetingTone(int32_t tone)
{
    FlightTrace_Note("fsfx_UpdateTargetingTone");  // the HUD's tests watch the call
    if (!interior_sounds_on()) return;
    if (tone != targeting_tone_state) g_targetingToneWeaponReadyQueued = 0;
    targeting_tone_state = tone;
    const int32_t scale = interior_scale();
    switch (tone) {
        case 0:
            stop_slot(77), stop_slot(76), stop_slot(78);
            g_targetingToneWeaponReadyQueued = 0;
            g_targetingToneLastSeekBeepTime = 0;
            break;
        case 1:
            if (slot_playing(77))
                stop_slot(77);
            else
                stop_slot(76);
            g_targetingToneLastSeekBeepTime = 0;
            if (!slot_playing(78) && !g_targetingToneWeaponReadyQueued) {
                queue_interior(78, 0, scale);
                g_targetingToneWeaponReadyQueued = 1;
            }
            break;
        case 2: {
            if (slot_playing(77))
                stop_slot(77);
            else
                stop_slot(78);
            const PlayerRecord *p = local_player();
            int32_t craft = p ? p->craftSlot : 0xFFFF;
            int32_t P =
                g_objectTable && craft >= 0 && craft < g_objectTableSlotCount && g_objectTable[craft].objectType == 12
                    ? 354
                    : 708;
            int32_t L = p ? p->warheadLock : 0;
            if (L < 0) L = 0;
            if (L > P) L = P;
            uint32_t wait = (uint32_t)((P - L) * 141 / P + 11);
            if (g_gameTime - g_targetingToneLastSeekBeepTime > wait) {
                queue_interior(76, 0, scale);
                g_targetingToneLastSeekBeepTime = g_gameTime;
            }
            break;
        }
        case 3:
            stop_slot(76), stop_slot(78);
            keep_looping(77, scale);
            break;
        default:
            break;
    }
}

void fsfx_UpdateIncomingMissileWarning(int32_t level)
{
    FlightTrace_Note("fsfx_UpdateIncomingMissileWarning");  // the callers' tests watch the call
    if (!interior_sounds_on()) return;
    if (level == 0)
        stop_slot(63), stop_slot(64);
    else if (level == 1)
        keep_looping(64, interior_scale()), stop_slot(63);
    else if (level == 2)
        keep_looping(63, interior_scale()), stop_slot(64);
}

// ---- One-shot sounds ----------------------------------------------------------------------------

// Gates 1 to 3 of every one-shot sound: side effects, the local player, sound on, the slot loaded,
// and the particular craft's cockpit sounds.
static int one_shot_allowed(int32_t slot, int32_t player)
{
    int32_t gate = g_flightSfxSideEffectGate;
    if (gate == 2 || (gate == 0 && g_flightSimSideEffectsSuppressed) ||
        (gate != 0 && !g_flightSimSideEffectsSuppressed))
        return 0;
    if (player != g_localPlayer || !g_flightSideEffectsEnabled || !g_flightConfSfxEnabled || effect_of(slot) < 0)
        return 0;
    if (slot >= 121 && slot <= 125 && !g_inHangarReady) {
        const PlayerRecord *p = local_player();
        int32_t craft = p ? p->craftSlot : 0xFFFF;
        if (!g_objectTable || craft < 0 || craft >= g_objectTableSlotCount) return 0;
        uint16_t type = g_objectTable[craft].objectType;
        const MobileObject *m = g_objectTable[craft].mobileObject;
        const uint16_t carried = m && m->craft ? m->craft->carriedObject : OBJECT_SLOT_NONE;
        const int carries_209 = carried < g_objectTableSlotCount && g_objectTable[carried].objectType == 209;
        if (type != 1 && type != 2 && !carries_209) return 0;
    }
    return 1;
}

int32_t fsfx_ShouldSuppressFlightSfx(int32_t slot, int32_t player) { return !one_shot_allowed(slot, player); }

static int32_t one_shot_priority(int32_t slot, int32_t attenuated, int own)
{
    if (own) return slot == 61 ? 127 : 125;
    return attenuated > 124 ? 124 : attenuated;
}

int32_t fsfx_PlaySfxAtWorldPosition(int32_t slot, float pitch_factor, int32_t x, int32_t y, int32_t z, int32_t player)
{
    if (!one_shot_allowed(slot, player) || !g_gameConfig.sfx_exterior || !g_gameConfig.sfx_exterior_volume) return 0;
    const PlayerRecord *p = local_player();
    int32_t dx = x - p->cameraX, dy = y - p->cameraY, dz = z - p->cameraZ;
    int32_t attenuated = 0;
    int32_t volume = fsfx_ComputeDistanceVolume(dx, dy, dz, slot, &attenuated);
    if (volume == 0) return 1;
    int32_t pan = fsfx_ComputeSoftwarePan(dx, dy, dz, &volume);
    if (volume == 0) return 1;
    // A world position has no source object: it counts as the player's own sound.
    int32_t priority = one_shot_priority(slot, attenuated, 1);
    if (slot >= 101 && slot <= 114 && slot_playing(slot)) return 0;
    int32_t pitch = (int32_t)(pitch_factor * (g_gameConfig.sfx_quality ? 22050.0f : 11025.0f));
    Sound_QueueEffectAtWorldPosition(effect_of(slot), 1, 0, priority, volume, pan, pitch, x, y, z);
    return 1;
}

void (*g_fsfxPlaySoundObserver)(int32_t sound, int32_t source, int32_t player);

static int has_source(int32_t source)
{
    return source >= 0 && source != 0xFFFF && g_objectTable && source < g_objectTableSlotCount;
}

// The player's own sounds: no source, his own object, or a shot of his.
static int own_sound(int32_t source)
{
    if (!has_source(source)) return 1;
    const ObjectSlot *o = &g_objectTable[source];
    if (o->ownerPlayer != -1 && o->ownerPlayer == g_localPlayer) return 1;
    const MobileObject *m = o->mobileObject;
    if (!m || m->ownerSlot == OBJECT_SLOT_NONE || m->ownerSlot >= g_objectTableSlotCount) return 0;
    const ObjectSlot *parent = &g_objectTable[m->ownerSlot];
    return parent->ownerPlayer != -1 && parent->ownerPlayer == g_localPlayer;
}

int32_t fsfx_PlaySound(int32_t sound, int32_t source, int32_t player)
{
    FlightTrace_Note("fsfx_PlaySound");
    if (g_fsfxPlaySoundObserver) g_fsfxPlaySoundObserver(sound, source, player);
    if (!one_shot_allowed(sound, player)) return 0;
    const int32_t from = has_source(source) ? source : SOUND_NO_SOURCE;
    if (from == SOUND_NO_SOURCE) {
        if (!g_gameConfig.sfx_interior || !g_gameConfig.sfx_interior_volume) return 0;
    } else if (!g_gameConfig.sfx_exterior || !g_gameConfig.sfx_exterior_volume) {
        return 0;
    }
    // The hyperspace sounds never stack: a new one replaces its oldest instance.
    if (sound == 116 || sound == 118 || sound == 120) stop_slot(sound);
    int32_t attenuated = 0;
    int32_t volume = fsfx_ComputeSourceVolume(from, sound, &attenuated);
    if (volume == 0) return 1;
    const int32_t pan = fsfx_ComputeSourcePan(from, &volume);  // centred with 3D sound
    const int32_t priority = one_shot_priority(sound, attenuated, own_sound(from));
    int32_t pitch = -1;
    if (sound >= 101 && sound <= 114) {
        if (slot_playing(sound)) return 0;
    } else if (sound == 50 || sound == 51) {
        // Signed remainders: 18,701 to 25,299 (or 9,351 to 12,649 at low quality).
        const int32_t r = (int16_t)GameRand2();
        pitch = g_gameConfig.sfx_quality ? 22000 + r % 3300 : 11000 + r % 1650;
    }
    Sound_QueueEffect(effect_of(sound), 1, 0, priority, volume, pan, pitch, from);
    return 1;
}

int32_t fsfx_WeaponSfxSlot(int32_t type, int32_t firer_type)
{
    switch (type) {
        case 288:
        case 297:
        case 301:
        case 302:
            return 12;
        case 289:
        case 303:
        case 304:
        case 305:
            return 13;
        case 291:
        case 292:
            return type - 281;
        case 293:
        case 294:
            return type - 276;
        case 295:
        case 296:
        case 298:
            return 19;
        default:
            break;
    }
    if ((type < 280 || type > 287) && type != 290) return -1;
    const int small_craft = (firer_type >= 5 && firer_type <= 9) || (firer_type >= 18 && firer_type <= 22);
    if (small_craft && type != 286 && type != 287) return 20;
    if ((firer_type == 58 || firer_type == 59 || firer_type == 65) && (type == 280 || type == 281)) return type - 265;
    return type - 276;
}

void fsfx_triggerweaponsfx(int32_t projectile, int32_t player)
{
    if (player != g_localPlayer || !g_flightConfSfxEnabled || !g_gameConfig.sfx_exterior ||
        !g_gameConfig.sfx_exterior_volume || !has_source(projectile))
        return;
    const ObjectSlot *o = &g_objectTable[projectile];
    const int32_t slot = fsfx_WeaponSfxSlot(o->objectType, o->mobileObject ? o->mobileObject->originType : 0);
    if (slot >= 0) fsfx_PlaySound(slot, projectile, player);
}

void fsfx_StopHyperZoomKzv(int32_t player)
{
    if (player != g_localPlayer || g_flightSimSideEffectsSuppressed || !interior_sounds_on()) return;
    stop_slot(116);
}

// ---- Not built yet -------------------------------------------------------------------------------

// The flight's sound updates play nothing until the loops are built; each notes its call.
void fsfx_UpdateNearbyWeaponLoop(void) { FlightTrace_Note("fsfx_UpdateNearbyWeaponLoop"); }
void fsfx_UpdatePlayerEngineLoop(void) { FlightTrace_Note("fsfx_UpdatePlayerEngineLoop"); }
void fsfx_UpdateFlightSfx(void) { FlightTrace_Note("fsfx_UpdateFlightSfx"); }
void fsfx_UpdateMissileThreatWarning(void) { FlightTrace_Note("fsfx_UpdateMissileThreatWarning"); }
void fsfx_UpdateBeamSystemLoop(int32_t on, int32_t player)
{
    (void)on, (void)player;
    FlightTrace_Note("fsfx_UpdateBeamSystemLoop");
}
void fsfx_UpdateChaffLoop(void) { FlightTrace_Note("fsfx_UpdateChaffLoop"); }
void fsfx_UpdateBeamEffectLoops(void) { FlightTrace_Note("fsfx_UpdateBeamEffectLoops"); }
