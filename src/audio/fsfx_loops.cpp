// One-shot sounds, loops and warnings of the local player: distance volume, pan and priority.
#include "ai/pai.h"
#include "ai/paifight.h"
#include "audio/fsfx.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

// Decides which sounds the local player hears and with what volume, pan, priority and rate, then
// hands them to the sound layer. A slot number is turned into an effect id through g_sfxIds, and a
// slot without one is not queued. One-shots pass the gates first, then get volume and pan relative
// to the player's camera. The loops are polled: each update function looks at the craft's state
// and starts, adjusts or stops its slots, so it has to be called repeatedly. The globals here
// carry lock, warning and scan state from one call to the next.
int32_t g_incomingMissileLockStrength;
// The level last computed by fsfx_UpdateMissileThreatWarning: 0 silent, 1 slot 64, 2 slot 63.
int32_t g_incomingMissileWarningState;
// Game time before which fsfx_UpdateNearbyWeaponLoop returns at once; each scan sets it again.
int32_t g_nextNearbyWeaponSfxScanTime;

// Maps the 0 to 10 setting to a volume of 0 to 127. Setting 9 gives 117, but 10 * 13 would be 130,
// above the top of the scale, so 10 is handled apart.
static int32_t interior_scale(void)
{
    return g_gameConfig.sfx_interior_volume == 10 ? 127 : g_gameConfig.sfx_interior_volume * 13;
}

// A slot outside the table falls back to volume 112 and distance 8192, so callers may pass any
// number and always get both values filled in.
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
    // The function gives two numbers: the returned volume to play at, and *attenuated, which
    // callers use to rank the sound. They differ only with 3D sound.
    slot_base(slot, &v, &d);
    int32_t result;
    // With 3D sound the buffer does the fading, so the full base volume is returned while
    // *attenuated falls in a straight line to 0 at 2 * d. For v = 112 and d = 8192, a source at
    // 8192 returns 112 with *attenuated = 56; past 16384 both are 0.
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
    // Without 3D sound the far range drops in steps. For v = 112 and d = 8192: 28 from 8192, 14
    // from 16384 and 0 from 32768. The tests must run from far to near, since a far source also
    // satisfies the later ones. A zero scale meets the first test at any distance and is silent.
    uint32_t ud = (uint32_t)d;
    if (D / 4 >= ud)
        result = 0;
    else if (D / 2 >= ud)
        result = v >> 3;
    else if (D >= ud)
        result = v >> 2;
    else {
        // Inside d the volume rises from a quarter of v, which joins the step outside, to the
        // whole of v at d / 32. Closer still it overshoots a little: v = 112 and d = 8192 give 112
        // at D = 256 and 114 at D = 0, hence the cap at 127.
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

// Null when g_localPlayer is not a valid index; this is the check that keeps g_players from being
// read out of bounds.
static const PlayerRecord *local_player(void)
{
    return g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? &g_players[g_localPlayer] : nullptr;
}

// Takes offsets from the listener, not world positions. attenuated may be null when the caller has
// no use for the priority value.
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
    // Without a usable source, or without a local player to listen, the sound is treated as one in
    // the cockpit and distance plays no part. At interior setting 5 a slot of base volume 112
    // gives 65 * 112 / 127 = 57.
    if (source == 0xFFFF || source < 0 || !g_objectTable || source >= g_objectTableSlotCount || !p) {
        int32_t v, d;
        slot_base(slot, &v, &d);
        *attenuated = interior_scale() * v / 127;
        return *attenuated;
    }
    // The listener is the camera, not the craft, so an external view changes what is heard.
    const ObjectSlot *o = &g_objectTable[source];
    return fsfx_ComputeDistanceVolume(o->worldX - p->camera.camX, o->worldY - p->camera.camY,
                                      o->worldZ - p->camera.camZ, slot, attenuated);
}

// Brings a dot product with the camera matrix back to 16 bits and saturates it. A dot of 2^30
// shifted by 15 would be 32768, which wraps to a negative number and would put the source on the
// opposite side.
static int16_t q15_product(int64_t dot)
{
    if (dot > (1LL << 30) - 1) return 32767;
    if (dot <= -(1LL << 30)) return -32766;
    return (int16_t)(dot >> 15);
}

// Angles are 16-bit with 0x10000 as a full turn. The subtraction wraps on purpose, so both sides
// of the half turn measure alike: 0x7000 and 0x9000 both give 0x1000. The result is 32-bit because
// an angle of 0 gives 32768.
static int32_t distance_from_half_turn(uint16_t a)
{
    int32_t d = (int16_t)(uint16_t)(a - 0x8000);
    return d < 0 ? -d : d;
}

// Returns a pan of 0 to 127 with 64 as the centre and may lower *volume for a source behind. With
// 3D sound it returns the centre and leaves *volume alone. volume may be null.
int32_t fsfx_ComputeSoftwarePan(int32_t dx, int32_t dy, int32_t dz, int32_t *volume)
{
    if (g_sound3DEnabled) return 64;
    // Offsets are cut to 16 bits, so the direction is meaningful only while each of them lies
    // within -32768 to 32767.
    int64_t off[3] = {(int16_t)dx, (int16_t)dy, (int16_t)dz};
    int64_t dot[3];
    for (int r = 0; r < 3; r++) dot[r] = g_camMat[r][0] * off[0] + g_camMat[r][1] * off[1] + g_camMat[r][2] * off[2];
    int16_t a = q15_product(dot[0]), b = q15_product(dot[2]), c = q15_product(dot[1]);
    uint16_t A = trig2_arctan(a, b);
    // An eighth of a turn to either side already reaches full pan: an angle of 0x1000 gives 32 and
    // pan 96, while 0x2000 gives 64, held to 63, and pan 127.
    int32_t side = (int16_t)A >> 7;
    int32_t pan = (side < -64 ? -64 : side > 63 ? 63 : side) + 64;
    // The sum wraps, so one comparison accepts angles from -0x3FFF to 0x3FFF, the front half.
    // Those sources keep their volume.
    if ((uint16_t)(A + 0x3FFF) <= 0x7FFE) return pan;
    // Behind the listener: up to half the volume goes, most when straight behind.
    uint16_t B = trig2_arctan(c, b);
    int32_t d1 = distance_from_half_turn(A), d2 = distance_from_half_turn(B);
    // Each factor runs from 64 straight behind to 0 a quarter turn away from it. Straight behind,
    // k = 64 * 64 / 64 = 64 and a volume of 100 becomes 50; an eighth of a turn off in one plane,
    // k = 32 and it becomes 75.
    int32_t k = ((0x4000 - d2) >> 8) * ((0x4000 - d1) >> 8) / 64;
    // An angle more than a quarter turn from straight behind makes its factor negative, and a
    // negative k would raise the volume.
    if (k < 0) k = 0;
    if (volume) *volume = (int16_t)(*volume - *volume * k / 128);
    return pan;
}

// Applies the same source checks as fsfx_ComputeSourceVolume, so a sound that got the interior
// volume is also centred, and its volume stays as it was.
int32_t fsfx_ComputeSourcePan(int32_t source, int32_t *volume)
{
    const PlayerRecord *p = local_player();
    if (g_sound3DEnabled || source == 0xFFFF || source < 0 || !g_objectTable || source >= g_objectTableSlotCount || !p)
        return 64;
    const ObjectSlot *o = &g_objectTable[source];
    int32_t x = o->worldX, y = o->worldY, z = o->worldZ;
    // An object without a mobile part has its position resolved by the mission code, which leaves
    // it in the worldloc globals. They have to be read right after the call, before another
    // resolve overwrites them.
    if (!o->mobileObject) {
        Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)source, 0, 0, 0);
        x = worldlocx, y = worldlocy, z = worldlocz;
    }
    return fsfx_ComputeSoftwarePan(x - p->camera.camX, y - p->camera.camY, z - p->camera.camZ, volume);
}

// A partial lock, 1 to 944, alternates between 0 and 1 every 59 clock units, so the warning
// pulses: clock 0 to 58 gives 0, 59 to 117 gives 1. From 945 on the level is a steady 2.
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
    // The arguments after the loop flag are priority 125, the level own one-shots get, then
    // volume, centre pan, rate and source.
    if (effect_of(slot) >= 0) Sound_QueueEffect(effect_of(slot), 1, loop, 125, volume, 64, -1, SOUND_NO_SOURCE);
}

// Can be called on every update, as it queues only while no instance plays. The volume therefore
// counts at the start only; a loop already running keeps the one it began with.
static void keep_looping(int32_t slot, int32_t volume)
{
    if (!slot_playing(slot)) queue_interior(slot, 1, volume);
}

// A volume setting of 0 counts as off, so callers skip their work instead of queueing silent
// sounds.
static int interior_sounds_on(void)
{
    return g_flightConfSfxEnabled && g_gameConfig.sfx_interior && g_gameConfig.sfx_interior_volume;
}

// The local player's craft slot and record, or -1 and null without one.
static int32_t local_craft(CraftRecord **craft)
{
    const PlayerRecord *p = local_player();
    *craft = nullptr;
    // *craft has been cleared by now, so on every failure the caller gets both -1 and null and may
    // test either one.
    if (!p || !g_objectTable || p->craftSlot < 0 || p->craftSlot >= g_objectTableSlotCount) return -1;
    *craft = Object_LiveCraft(p->craftSlot);
    return *craft ? p->craftSlot : -1;
}

// Set once slot 78 has been queued, so that it sounds once per stay in tone 1 and not again
// whenever it ends. A change of tone clears it.
uint8_t g_targetingToneWeaponReadyQueued;
// Game time of the last slot 76 beep. Tones 0 and 1 reset it to 0, so that a following tone 2 does
// not wait out an old interval.
uint32_t g_targetingToneLastSeekBeepTime;
// The tone of the previous call; -1 matches none of the handled tones, so the first call counts as
// a change.
static int32_t targeting_tone_state = -1;

// Tone 0 is silence, 1 plays slot 78 once, 2 repeats slot 76 faster as the lock builds, and 3
// loops slot 77. Each case also stops what the other tones left playing. Other values change no
// sound, but are still remembered as the current tone.
void fsfx_UpdateTargetingTone(int32_t tone)
{
    FlightTrace_Note("fsfx_UpdateTargetingTone");  // the HUD's tests watch the call
    if (!interior_sounds_on()) return;
    // This comparison has to come before the new tone is stored, or a change would never be seen
    // and the latch would stay set.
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
            CraftRecord *c;
            local_craft(&c);
            // The lock the craft builds on its target, held to 0 ... P: the wait is never negative.
            const int32_t P = laser_FullLockTicks(c);
            int32_t L = c ? c->lockTimer : 0;
            if (L < 0) L = 0;
            if (L > P) L = P;
            // The pause shrinks from 152 ticks without a lock to 11 at a full one; halfway, with P
            // = 200 and L = 100, it is 70 + 11 = 81. P is the divisor, so it must not be zero.
            const uint32_t wait = (uint32_t)((P - L) * 141 / P + 11);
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

// Slots 63 and 64 exclude each other: starting one stops the other. Since a partial lock
// alternates between levels 0 and 1, slot 64 is cut off and restarted, which makes the pulse.
// Levels outside 0 to 2 change nothing.
static void apply_warning_level(int32_t level)
{
    if (!interior_sounds_on()) return;
    if (level == 0)
        stop_slot(63), stop_slot(64);
    else if (level == 1)
        keep_looping(64, interior_scale()), stop_slot(63);
    else if (level == 2)
        keep_looping(63, interior_scale()), stop_slot(64);
}

// Lets other code set a level directly. fsfx_UpdateMissileThreatWarning uses apply_warning_level
// instead, so its own updates do not leave this trace note.
void fsfx_UpdateIncomingMissileWarning(int32_t level)
{
    FlightTrace_Note("fsfx_UpdateIncomingMissileWarning");  // the callers' tests watch the call
    apply_warning_level(level);
}

// ---- One-shot sounds ----------------------------------------------------------------------------

// Gates 1 to 3 of every one-shot sound: side effects, the local player, sound on, the slot loaded,
// and the particular craft's cockpit sounds.
static int one_shot_allowed(int32_t slot, int32_t player)
{
    // Gate 0 lets sounds through only while side effects are not suppressed, 2 blocks them all,
    // and any other value reverses the test: sounds pass only while side effects are suppressed.
    int32_t gate = g_flightSfxSideEffectGate;
    if (gate == 2 || (gate == 0 && g_flightSimSideEffectsSuppressed) ||
        (gate != 0 && !g_flightSimSideEffectsSuppressed))
        return 0;
    // Events of other players are refused here, so callers can report a sound for any player and
    // only the local one hears it.
    if (player != g_localPlayer || !g_flightSideEffectsEnabled || !g_flightConfSfxEnabled || effect_of(slot) < 0)
        return 0;
    // In flight, slots 121 to 125 are heard only in craft of type 1 or 2, or in one carrying an
    // object of type 209. While g_inHangarReady is set the craft is not checked.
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

// Exact opposite of the gate the play functions use. It does not cover the interior and exterior
// settings or the distance, so a sound that passes here may still not be heard.
int32_t fsfx_ShouldSuppressFlightSfx(int32_t slot, int32_t player) { return !one_shot_allowed(slot, player); }

static int32_t one_shot_priority(int32_t slot, int32_t attenuated, int own)
{
    // Own sounds rank above every other: 125, or 127 for slot 61, while the rest are capped at 124
    // however loud they are.
    if (own) return slot == 61 ? 127 : 125;
    return attenuated > 124 ? 124 : attenuated;
}

static FsfxPlayWorldSoundObserver s_playWorldSoundObserver;

void fsfx_SetPlayWorldSoundObserver(FsfxPlayWorldSoundObserver observer) { s_playWorldSoundObserver = observer; }

// Returns 0 when the sound is refused or its slot is already busy, and 1 when it was queued or is
// merely too far away to hear.
int32_t fsfx_PlaySfxAtWorldPosition(int32_t slot, float pitch_factor, int32_t x, int32_t y, int32_t z, int32_t player)
{
    // The observer runs before the gates, so it also sees requests that end up making no sound.
    if (s_playWorldSoundObserver) s_playWorldSoundObserver(slot, x, y, z, player);
    if (!one_shot_allowed(slot, player) || !g_gameConfig.sfx_exterior || !g_gameConfig.sfx_exterior_volume) return 0;
    const PlayerRecord *p = local_player();
    int32_t dx = x - p->camera.camX, dy = y - p->camera.camY, dz = z - p->camera.camZ;
    int32_t attenuated = 0;
    int32_t volume = fsfx_ComputeDistanceVolume(dx, dy, dz, slot, &attenuated);
    if (volume == 0) return 1;
    int32_t pan = fsfx_ComputeSoftwarePan(dx, dy, dz, &volume);
    if (volume == 0) return 1;
    // A world position has no source object: it counts as the player's own sound.
    int32_t priority = one_shot_priority(slot, attenuated, 1);
    // Slots 101 to 114 hold the fly-bys and the linked object's loops; one instance at a time is
    // allowed, so a second request is dropped.
    if (slot >= 101 && slot <= 114 && slot_playing(slot)) return 0;
    // A factor of 1 is the normal rate for the chosen quality; 2 at high quality gives 44,100.
    int32_t pitch = (int32_t)(pitch_factor * (g_gameConfig.sfx_quality ? 22050.0f : 11025.0f));
    Sound_QueueEffectAtWorldPosition(effect_of(slot), 1, 0, priority, volume, pan, pitch, x, y, z);
    return 1;
}

static FsfxPlaySoundObserver s_playSoundObserver;

void fsfx_SetPlaySoundObserver(FsfxPlaySoundObserver observer) { s_playSoundObserver = observer; }

static int has_source(int32_t source)
{
    return source >= 0 && source != 0xFFFF && g_objectTable && source < g_objectTableSlotCount;
}

// The player's own sounds: no source, his own object, or a shot of his.
static int own_sound(int32_t source)
{
    // An unusable source means a cockpit sound, which belongs to the player.
    if (!has_source(source)) return 1;
    const ObjectSlot *o = &g_objectTable[source];
    // Unowned objects carry -1. Without the first test they would match a g_localPlayer of -1 and
    // pass as the player's own.
    if (o->ownerPlayer != -1 && o->ownerPlayer == g_localPlayer) return 1;
    const MobileObject *m = o->mobileObject;
    // A shot need not carry a player itself, so ownership is followed one step up, to the object
    // in its ownerSlot, and no further.
    if (!m || m->ownerSlot == OBJECT_SLOT_NONE || m->ownerSlot >= g_objectTableSlotCount) return 0;
    const ObjectSlot *parent = &g_objectTable[m->ownerSlot];
    return parent->ownerPlayer != -1 && parent->ownerPlayer == g_localPlayer;
}

// Returns like fsfx_PlaySfxAtWorldPosition: 0 for refused or already playing, 1 for queued or out
// of earshot.
int32_t fsfx_PlaySound(int32_t sound, int32_t source, int32_t player)
{
    FlightTrace_Note("fsfx_PlaySound");
    if (s_playSoundObserver) s_playSoundObserver(sound, source, player);
    if (!one_shot_allowed(sound, player)) return 0;
    // From here an invalid source is the same as none: it falls under the interior settings, gets
    // no distance fade and stays centred.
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
    // Must follow the volume step, since it may lower that volume for a source behind the
    // listener. The priority uses the attenuated value from before this cut.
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

// Picks the firing sound from the projectile type and, for some types, from the craft that fired
// it. Returns -1 for types without a sound.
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
            // 291 and 292 give slots 10 and 11, the same ones that 286 and 287 reach through the
            // last line.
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
    // Left over here are types 280 to 287 and 290. The order of the next tests matters: a small
    // firer gets the shared slot 20, except with 286 and 287, before the other rules are tried.
    if ((type < 280 || type > 287) && type != 290) return -1;
    const int small_craft = (firer_type >= 5 && firer_type <= 9) || (firer_type >= 18 && firer_type <= 22);
    if (small_craft && type != 286 && type != 287) return 20;
    // For these three firers 280 and 281 give slots 15 and 16; from other firers that are not
    // small they give 4 and 5.
    if ((firer_type == 58 || firer_type == 59 || firer_type == 65) && (type == 280 || type == 281)) return type - 265;
    return type - 276;
}

void fsfx_triggerweaponsfx(int32_t projectile, int32_t player)
{
    // These tests come first because the projectile's table entry is read below; has_source guards
    // that read.
    if (player != g_localPlayer || !g_flightConfSfxEnabled || !g_gameConfig.sfx_exterior ||
        !g_gameConfig.sfx_exterior_volume || !has_source(projectile))
        return;
    const ObjectSlot *o = &g_objectTable[projectile];
    // Without a mobile part the firer type is taken as 0, which is in none of the special groups,
    // so the general slot is used.
    const int32_t slot = fsfx_WeaponSfxSlot(o->objectType, o->mobileObject ? o->mobileObject->originType : 0);
    if (slot >= 0) fsfx_PlaySound(slot, projectile, player);
}

// Stops one instance of slot 116, the oldest. Calls for other players, or while side effects are
// suppressed, leave the sound alone.
void fsfx_StopHyperZoomKzv(int32_t player)
{
    if (player != g_localPlayer || g_flightSimSideEffectsSuppressed || !interior_sounds_on()) return;
    stop_slot(116);
}

// ---- Per-step loops ----------------------------------------------------------------------------

int32_t g_playerEngineLoopObjectType = -1;
// Rate and volume of the last engine update, kept so that the sound layer is called only when one
// of them changes.
int32_t g_playerEngineLoopFrequency;
int32_t g_playerEngineLoopVolume;

enum { CRAFT_SYSTEM_ENGINE_ON = 0x0040, CRAFT_SYSTEM_BEAM_FITTED = 0x0100 };
// The two effect states the player's craft hears are the enemy beams acting on it: the first
// kind (the pull) and the second (the jamming).
enum { CRAFT_BEAM_EFFECT_FIRST = 1, CRAFT_BEAM_EFFECT_SECOND = 2 };

// Same curve as interior_scale for any 0 to 10 setting: 5 gives 65 and 10 gives 127.
static int32_t scaled_by(int32_t setting) { return setting == 10 ? 127 : setting * 13; }

// Besides the engine this switch also governs the linked object's loop and the fly-bys, since
// fsfx_UpdateFlightSfx returns before them when it is off.
static int engine_sounds_on(void)
{
    return !g_flightSimSideEffectsSuppressed && g_flightConfSfxEnabled && g_gameConfig.sfx_engine &&
           g_gameConfig.sfx_engine_volume;
}

static void stop_linked_loops(void) { stop_slot(113), stop_slot(114); }

// A loop of its own volume and rate: queued once, then only adjusted.
static void queue_loop(int32_t slot, int32_t priority, int32_t volume, int32_t pitch)
{
    if (effect_of(slot) >= 0) Sound_QueueEffect(effect_of(slot), 1, 1, priority, volume, 64, pitch, SOUND_NO_SOURCE);
}

// Slot to loop, rate at zero throttle, and the rate added per percent of throttle; slot -1 means
// the type has no engine sound.
struct EngineSound {
    int32_t slot, rate, step;
};

// The engine loop's slot by craft type; 5,500 Hz rising by 110 per throttle percent for the
// heavy family, else 11,000 Hz by 220 (110 at low quality).
static EngineSound engine_sound_of(int32_t type)
{
    const int32_t fast = g_gameConfig.sfx_quality ? 220 : 110;
    switch (type) {
        case 1:
        case 4:
        case 14:
        case 15:
        case 31:
            return {94, 11000, fast};
        case 2:
        case 11:
        case 23:
            return {95, 11000, fast};
        case 3:
        case 10:
        case 13:
        case 27:
            return {96, 5500, 110};
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return {97, 11000, fast};
        case 12:
        case 16:
        case 24:
        case 25:
        case 29:
            return {98, 11000, fast};
        case 17:
        case 58:
        case 65:
            return {99, 11000, fast};
        case 26:
        case 32:
        case 59:
            return {100, 11000, fast};
        default:
            return {-1, 11000, fast};
    }
}

void fsfx_UpdatePlayerEngineLoop(void)
{
    FlightTrace_Note("fsfx_UpdatePlayerEngineLoop");  // the step's order tests watch the call
    if (!engine_sounds_on()) return;
    const PlayerRecord *p = local_player();
    CraftRecord *c;
    const int32_t craft = local_craft(&c);
    const EngineSound e = craft >= 0 ? engine_sound_of(g_objectTable[craft].objectType) : EngineSound{-1, 0, 0};
    if (craft < 0 || e.slot < 0) {
        // With no craft to ask, the loop is stopped only in the map view, using the remembered
        // type.
        if (p && p->mapViewMode && g_playerEngineLoopObjectType >= 0) {
            const EngineSound last = engine_sound_of(g_playerEngineLoopObjectType);
            if (last.slot >= 0) stop_slot(last.slot);
            stop_linked_loops();
        }
        return;
    }
    g_playerEngineLoopObjectType = g_objectTable[craft].objectType;
    // The engine is a cockpit sound: it stops in the external view as well as when the engine
    // system is off.
    if (p->camera.camExternal == 1 || !(c->systemFlags & CRAFT_SYSTEM_ENGINE_ON)) {
        stop_slot(e.slot);
        stop_linked_loops();
        return;
    }
    int32_t v, d;
    slot_base(e.slot, &v, &d);
    // At setting 10 a base volume of 112 gives 127 * 112 / 128 = 111.
    const int32_t volume = scaled_by(g_gameConfig.sfx_engine_volume) * v / 128;
    // The quotient is a 16-bit fraction (full throttle saturates to 0xFFFF): 0 to 100 percent.
    const int32_t percent = (int32_t)(uint16_t)MATH2_divide(c->throttle, 0xFFFF) / 655;
    // At half throttle and high quality most types play at 11,000 + 50 * 220 = 22,000 Hz, at full
    // throttle at 33,000 Hz. The heavy family ends at 16,500 Hz.
    const int32_t rate = e.rate + percent * e.step;
    // A running loop is adjusted in place; starting it anew would be heard as a break in the
    // sound.
    if (slot_playing(e.slot)) {
        if (rate != g_playerEngineLoopFrequency) Sound_SetLatestInstanceFrequency(effect_of(e.slot), rate);
        if (volume != g_playerEngineLoopVolume) Sound_SetLatestInstanceVolume(effect_of(e.slot), volume);
    } else {
        queue_loop(e.slot, 125, volume, rate);
    }
    g_playerEngineLoopFrequency = rate;
    g_playerEngineLoopVolume = volume;
}

// Interior loops need a craft, no suppression, sound and the cockpit sounds on.
static int interior_loops_on(void) { return !g_flightSimSideEffectsSuppressed && interior_sounds_on(); }

void fsfx_UpdateChaffLoop(void)
{
    FlightTrace_Note("fsfx_UpdateChaffLoop");
    if (!interior_loops_on()) return;
    CraftRecord *c;
    if (local_craft(&c) < 0) {
        stop_slot(22);
        return;
    }
    // Slot 22 belongs to countermeasure type 1; with another type fitted it is neither started nor
    // stopped.
    if (c->countermeasureType != 1) return;
    // local_craft succeeded above, so local_player cannot be null here. The loop lasts while
    // seconds remain and the view is not external, at a quarter of the interior volume: 31 at the
    // top setting.
    if (local_player()->camera.camExternal != 1 && c->countermeasureSeconds != 0)
        keep_looping(22, interior_scale() / 4);
    else
        stop_slot(22);
}

// Runs the play slot and stops the other one, but does nothing while the blocker slot still
// sounds, so the loop begins only after that has ended. A negative other means there is no
// counterpart to stop.
static void keep_only(int32_t play, int32_t other, int32_t blocker, int32_t volume_slot)
{
    if (slot_playing(blocker)) return;
    if (other >= 0 && slot_playing(other)) stop_slot(other);
    int32_t v, d;
    slot_base(volume_slot, &v, &d);
    keep_looping(play, interior_scale() * v / 127);
}

// Each beam kind has its own slots between 79 and 88. Kinds 1 and 2 switch between two loops,
// depending on whether the beam has a target; the others have a single loop.
void fsfx_UpdateBeamSystemLoop(int32_t on, int32_t player)
{
    FlightTrace_Note("fsfx_UpdateBeamSystemLoop");
    if (!interior_loops_on() || player != g_localPlayer) return;
    CraftRecord *c;
    const int32_t craft = local_craft(&c);
    // Off, no craft or no beam fitted: the whole range is cleared, because the kind that started a
    // loop may no longer be known.
    if (!on || craft < 0 || !(c->systemFlags & CRAFT_SYSTEM_BEAM_FITTED)) {
        for (int32_t s = 79; s <= 88; s++)
            if (slot_playing(s)) stop_slot(s);
        return;
    }
    const int targeted = g_localBeamTargetObjIdx != -1;
    switch (c->beamKind) {
        case 1:
            keep_only(targeted ? 81 : 80, targeted ? 80 : 81, 79, targeted ? 81 : 80);
            break;
        case 2:
            keep_only(targeted ? 84 : 83, targeted ? 83 : 84, 82, targeted ? 84 : 83);
            break;
        case 3:
            keep_only(86, -1, 85, 86);
            break;
        default:
            keep_only(88, -1, 87, 88);
            break;
    }
}

void fsfx_UpdateBeamEffectLoops(void)
{
    FlightTrace_Note("fsfx_UpdateBeamEffectLoops");
    if (!interior_loops_on()) return;
    CraftRecord *c;
    if (local_craft(&c) < 0) {
        stop_slot(90), stop_slot(91), stop_slot(92), stop_slot(93);
        return;
    }
    const int32_t scale = interior_scale();
    if (c->beamLoad[CRAFT_BEAM_EFFECT_FIRST]) {
        keep_looping(90, scale);
        // At a high update rate the dice are rolled only on steps of the legacy cadence; otherwise
        // the extra sound would come more often the faster the game runs.
        const int due = !QorModernFlightTiming_IsHighRate() || QorModernFlightTiming_IsLegacyCadenceDue();
        // The chance is 4096 in 65536, one in 16 per due step. The draw stands last, so no random
        // number is used up while the step is not due or slot 91 or 92 plays.
        if (due && !slot_playing(91) && !slot_playing(92) && (GameRand2() & 0xFFFF) < 4096)
            queue_interior((GameRand2() & 1) ? 91 : 90, 1, scale);
    } else {
        stop_slot(90), stop_slot(91), stop_slot(92);
    }
    if (c->beamLoad[CRAFT_BEAM_EFFECT_SECOND])
        keep_looping(93, scale / 2);
    else
        stop_slot(93);
}

// The linked object's loop: 113 for types 137 to 140, 114 for the others, louder with its level.
static void update_linked_object_loop(const PlayerRecord *p)
{
    if (p->linkedObject == OBJECT_SLOT_NONE || !g_objectTable || p->linkedObject >= g_objectTableSlotCount) {
        stop_linked_loops();
        return;
    }
    const uint16_t type = g_objectTable[p->linkedObject].objectType;
    const int32_t slot = type >= 137 && type <= 140 ? 113 : 114;
    // Level 3 gives 48 and level 8 or more gives 127. The exterior setting then scales it in
    // tenths, so 48 at setting 5 plays at 24.
    const int32_t level = p->linkedObjectLevel * 16 > 127 ? 127 : p->linkedObjectLevel * 16;
    const int32_t product = level * g_gameConfig.sfx_exterior_volume;
    const int32_t volume = product >= 1280 ? 127 : product / 10;
    if (slot_playing(slot)) {
        Sound_SetLatestInstanceVolume(effect_of(slot), volume);
        return;
    }
    // Reached only when the loop is about to start, as a playing one returned above; this keeps
    // the message from repeating on every update.
    msg_emitInFlightMessage(286, g_localPlayer);
    queue_loop(slot, 65, volume, -1);
}

// The fly-by slot of a craft type, -1 none; the even slot after it is the 3D one.
int32_t fsfx_FlyBySlot(int32_t type)
{
    switch (type) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return 101;
        case 12:
        case 16:
        case 24:
        case 25:
        case 29:
        case 43:
        case 44:
        case 45:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 55:
        case 56:
            return 103;
        case 1:
        case 4:
        case 14:
        case 15:
        case 31:
            return 105;
        case 2:
        case 11:
        case 23:
            return 107;
        case 3:
        case 10:
        case 13:
        case 27:
            return 109;
        case 17:
        case 26:
        case 32:
        case 58:
        case 59:
        case 65:
            return 111;
        default:
            return -1;
    }
}

// Plays a craft's pass-by sound at the moment it enters a radius around the player, by comparing
// the distance now with the one at the previous update.
static void update_fly_bys(int32_t own)
{
    const ObjectSlot *me = &g_objectTable[own];
    for (int32_t i = g_activeRegionObjectSlotStart; i < g_activeRegionCraftObjectSlotEnd && i < g_objectTableSlotCount;
         i++) {
        if (i == own) continue;
        ObjectSlot *o = &g_objectTable[i];
        const CraftRecord *c = Object_LiveCraft(i);
        MobileObject *m = o->mobileObject;
        // Only live craft that are moving, in state 0 and with some system working can be heard
        // passing.
        if (!o->objectType || !c || c->state != 0 || !c->systemFlags || !m || !m->speed) continue;
        int32_t slot = fsfx_FlyBySlot(o->objectType);
        if (slot < 0) continue;
        // The 3D variant is used only if it is loaded; otherwise the plain slot stays.
        if (g_sound3DEnabled && effect_of(slot + 1) >= 0) slot++;
        const uint32_t now =
            collide_roughdistance3d(o->worldX - me->worldX, o->worldY - me->worldY, o->worldZ - me->worldZ);
        int32_t was[3] = {m->prevWorldPos[0], m->prevWorldPos[1], m->prevWorldPos[2]};
        // For craft owned by a player the earlier position comes from the g_objPrev arrays and not
        // from the mobile object. It is copied out before the current position replaces it for the
        // next update.
        if (o->ownerPlayer >= 0 && o->ownerPlayer < MISSION_MAX_PLAYERS) {
            const int32_t k = o->ownerPlayer;
            was[0] = g_objPrevX[k], was[1] = g_objPrevY[k], was[2] = g_objPrevZ[k];
            g_objPrevX[k] = o->worldX, g_objPrevY[k] = o->worldY, g_objPrevZ[k] = o->worldZ;
        }
        const int32_t l = g_localPlayer;
        // g_objPrev of the local player must still hold his position from the last update here,
        // which is why fsfx_UpdateFlightSfx renews it only after this function.
        const uint32_t before =
            collide_roughdistance3d(g_objPrevX[l] - was[0], g_objPrevY[l] - was[1], g_objPrevZ[l] - was[2]);
        const int32_t model = o->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[o->objectType].value : 0;
        const uint32_t R = (uint32_t)(model + (g_sound3DEnabled ? 2048 : 1024));
        // Both conditions together make it fire on crossing inwards, not while staying inside.
        // With a model value of 500 and no 3D sound R is 1524: going from 1600 to 1500 plays,
        // going on to 1400 does not.
        if (now < R && before >= R) fsfx_PlaySound(slot, i, g_localPlayer);
    }
}

// Runs the flight loops once per step for a player with a live craft. Each loop function checks
// its own settings, so one that is switched off does not hold back the others.
void fsfx_UpdateFlightSfx(void)
{
    FlightTrace_Note("fsfx_UpdateFlightSfx");
    CraftRecord *c;
    const int32_t own = local_craft(&c);
    if (!g_fsfxLoaded || own < 0) return;
    fsfx_UpdateChaffLoop();
    fsfx_UpdatePlayerEngineLoop();
    fsfx_UpdateBeamEffectLoops();
    if (!engine_sounds_on()) return;
    update_linked_object_loop(local_player());
    update_fly_bys(own);
    const ObjectSlot *me = &g_objectTable[own];
    // Has to stay last: update_fly_bys needs the old position to know how far apart the craft were
    // before this step.
    g_objPrevX[g_localPlayer] = me->worldX, g_objPrevY[g_localPlayer] = me->worldY,
    g_objPrevZ[g_localPlayer] = me->worldZ;
}

// ---- Warhead warnings ---------------------------------------------------------------------------

static int homes_on(const ObjectSlot *o, int32_t own)
{
    const MobileObject *m = o->mobileObject;
    if (!m || !m->warheadGuidance || m->warheadGuidance->targetSlot != (uint16_t)own) return 0;
    if (!Object_GenusIsProjectile(o->genus)) return 0;
    const ObjectSlot *me = &g_objectTable[own];
    return collide_roughdistance3d(o->worldX - me->worldX, o->worldY - me->worldY, o->worldZ - me->worldZ) < 0x4000;
}

// Computer craft and player craft show a lock differently: the first by its AI controller
// targeting the player in maneuver 23, the second by its player's target and a lock state other
// than 0.
static int locks_on_player(int32_t i, const CraftRecord *c, int32_t own)
{
    const ObjectSlot *o = &g_objectTable[i];
    if (o->ownerPlayer == -1) {
        const AiController *ai = pai_GetEffectiveAIController(const_cast<CraftRecord *>(c));
        return ai && ai->target == (uint16_t)own && ai->maneuver == 23;
    }
    if (o->ownerPlayer < 0 || o->ownerPlayer >= MISSION_MAX_PLAYERS) return 0;
    const PlayerRecord *k = &g_players[o->ownerPlayer];
    return k->target == own && k->lockState != 0;
}

// The strongest lock on the player's craft among the region's craft with warheads ready.
static int32_t lock_strength_on(int32_t own)
{
    // Stays 0 when nobody has a lock, which is the value the warning reads as silence.
    int32_t strongest = 0;
    for (int32_t i = g_activeRegionObjectSlotStart; i < g_activeRegionCraftObjectSlotEnd && i < g_objectTableSlotCount;
         i++) {
        const ObjectSlot *o = &g_objectTable[i];
        const CraftRecord *c = Object_LiveCraft(i);
        if (i == own || !o->objectType || !c || !o->mobileObject || o->mobileObject->motionClass != 0 ||
            !c->systemFlags || c->state != 0 || !locks_on_player(i, c, own))
            continue;
        int armed = 0;
        // At most the first two launcher groups are looked at; one armed group is enough for the
        // lock to count.
        for (int32_t k = 0; k < c->launcherGroups && k < 2; k++) armed |= paifight_WarheadSystemArmed(c, k) != 0;
        if (armed && c->lockTimer > strongest) strongest = c->lockTimer;
    }
    return strongest;
}

void fsfx_UpdateMissileThreatWarning(void)
{
    FlightTrace_Note("fsfx_UpdateMissileThreatWarning");
    CraftRecord *c;
    const int32_t own = local_craft(&c);
    if (own < 0) return;
    for (int32_t i = g_projectileObjectSlotStart; i < g_projectileObjectSlotEnd && i < g_objectTableSlotCount; i++) {
        const ObjectSlot *o = &g_objectTable[i];
        // The range test must come before the lookup, since the warhead table is indexed from type
        // 280.
        if (o->objectType < 280 || o->objectType > 306 || !g_projectileWarheadClassByType[o->objectType - 280])
            continue;
        // Slot 62 is a one-shot, queued again once it has ended for as long as a warhead homes in.
        // Several warheads at once do not stack it.
        if (homes_on(o, own) && g_flightConfSfxEnabled && !slot_playing(62)) queue_interior(62, 0, interior_scale());
    }
    // Kept before the new value is stored, so that the spoken warning below comes only when the
    // strength rises from 0, not on each update of a lasting lock.
    const int32_t previous = g_incomingMissileLockStrength;
    g_incomingMissileLockStrength = lock_strength_on(own);
    const int32_t level = fsfx_MissileWarningLevel(g_incomingMissileLockStrength, (int32_t)g_gameTime);
    g_incomingMissileWarningState = level;
    if (previous == 0 && g_incomingMissileLockStrength > 0) fsfx_speakorderack(g_localPlayer, -1, 25, 4, own, 0xFFFF);
    apply_warning_level(level);
}

// ---- The emplacement fire loop ------------------------------------------------------------------

void fsfx_UpdateNearbyWeaponLoop(void)
{
    FlightTrace_Note("fsfx_UpdateNearbyWeaponLoop");
    // Scanning the region's objects is spread out in time; until the next scan is due, the loop
    // keeps its last volume and pan.
    if ((int32_t)g_gameTime < g_nextNearbyWeaponSfxScanTime || !g_flightSideEffectsEnabled) return;
    CraftRecord *c;
    const int32_t own = local_craft(&c);
    int32_t v, d;
    // Only the distance scale of slot 134 is used here: it sets the audible range and the length
    // of the wait.
    slot_base(134, &v, &d);
    int32_t nearest = 0x7FFFFFFF;
    int audible = 0;
    if (own >= 0) {
        const int32_t genus = g_modelTypeTable[218].type_class;
        ObjectSlotRange *range = genus < OBJECT_GENUS_COUNT ? &g_objectSlotRangeByGenus[genus] : nullptr;
        if (range)
            range->first = (uint32_t)g_activeRegionObjectSlotStart,
            range->end = (uint32_t)g_activeRegionCraftObjectSlotEnd;
        int32_t best = -1;
        for (int32_t i = g_activeRegionObjectSlotStart;
             i < g_activeRegionCraftObjectSlotEnd && i < g_objectTableSlotCount; i++) {
            const uint16_t type = g_objectTable[i].objectType;
            if (!type || type >= MODEL_TYPE_COUNT || !(g_modelTypeTable[type].list_flags & 0x10)) continue;
            // The call leaves its result in g_targetRangeScore, so it must be read before the next
            // object is scored. On a tie the object found first stays the nearest.
            pai_ObjectRefUpdateApproxRangeScore(i, own);
            if (g_targetRangeScore < nearest) nearest = g_targetRangeScore, best = i;
        }
        if (best >= 0 && nearest < d) {
            const PlayerRecord *p = local_player();
            const ObjectSlot *o = &g_objectTable[best];
            int32_t attenuated = 0;
            int32_t volume = fsfx_ComputeDistanceVolume(o->worldX - p->camera.camX, o->worldY - p->camera.camY,
                                                        o->worldZ - p->camera.camZ, 134, &attenuated);
            if (volume > 0) {
                // Only the pan step can change volume here, and only without 3D sound, so it has
                // to run before the volume is passed on.
                const int32_t pan = g_sound3DEnabled ? 64 : fsfx_ComputeSourcePan(best, &volume);
                const int32_t priority = one_shot_priority(134, attenuated, own_sound(best));
                audible = 1;
                // A running loop follows the nearest source through its volume, pan and priority
                // instead of being queued a second time.
                if (slot_playing(134)) {
                    Sound_SetLatestInstanceVolume(effect_of(134), volume);
                    Sound_SetLatestInstancePan(effect_of(134), pan);
                    Sound_SetEffectCurrentPriority(effect_of(134), priority);
                } else if (effect_of(134) >= 0) {
                    Sound_QueueEffect(effect_of(134), 1, 1, priority, volume, pan, 0, best);
                }
            }
        }
    }
    // Covers each way of not being heard: no craft, no such object, one out of range, or a
    // computed volume of 0.
    if (!audible && slot_playing(134)) stop_slot(134);
    // The nearer the object, the sooner the next scan. With d = 8192 the wait is 118 below 2048,
    // 236 below 16384 and 944 beyond. With nothing found, nearest keeps its huge start value and
    // the longest wait applies.
    const int32_t wait = nearest < d / 4 ? 118 : nearest < 2 * d ? 236 : 944;
    g_nextNearbyWeaponSfxScanTime = (int32_t)g_gameTime + wait;
}
