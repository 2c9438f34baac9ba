// The battle station's block of a film: the module's whole state byte for byte, little-endian
// and without gaps, so that playback flies the same tunnel without building it again. One list
// of the fixed part's fields serves both directions; the reader takes the block whole into
// buffers and checks it before anything of the module changes.
#include <stddef.h>
#include <string.h>

#include "flight/film.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "host/console.h"
#include "host/runtime/memory.h"
#include "mission/mission.h"
#include "mission/tarnhold.h"

#define SEGMENT_TAG "THSEGMENT"

enum {
    SEGMENT_RECORD = TARNHOLD_FILM_SEGMENT_BYTES,
    MAX_SEGMENTS = 20 + 25 + 15 + 30 + 15 + 17 + 17 + 17,  // the built-in sets' counts
    POINT_BYTES = 8,
    ZERO_G_TROOPER_TYPE = 206,
    CALLBACKS = 9,
    // Offsets of the fixed part that the checks read.
    AT_CURRENT_SEGMENT = 8,
    AT_CURRENT_SET = 10,
    AT_WINDOW_SLOTS = 14,
    AT_WINDOW_INDICES = 54,
    AT_WINDOW_COUNT = 74,
    AT_POINT_TABLES = 76,
    AT_PLAYER_SLOT = 9828,
    AT_GROUPS = 9846,
    AT_PATH = 9875,
    AT_CHAIN = 10607,
    AT_LEADER_SLOT = 10815,
    AT_FOCUS_CHAMBER_SLOT = 10858,
    AT_TRIPOD_SLOT = 10864,
    AT_ROOM_SLOTS = 10872,  // core room, core, cylinder, the five rings
    AT_DRIFT_DIRECTION = 10920,
    AT_WAVE_DISTANCE = 10948,
    AT_BILLBOARD_SCALE = 10956,
    AT_BEAMS = 10968,
    AT_BEAM_COUNT = 11028,
    AT_POWER_SLOTS = 11056,  // power source and its lens
    AT_SETS = 11074,
};
static_assert(sizeof(TarnholdPointTable) * TARNHOLD_POINT_TABLES == AT_PLAYER_SLOT - AT_POINT_TABLES, "point tables");
static_assert(sizeof(TarnholdPathHistory) == 10603 - AT_PATH && sizeof(g_tarnholdFollowChainSlots) == 200,
              "path and chain");
static_assert(sizeof(MissionPoint) == POINT_BYTES && offsetof(FlightGroup, startPoints) == 3466 &&
                  offsetof(FlightGroup, orders) + offsetof(FlightGroupOrder, waypoints) == 222,
              "the flight-group points the block carries");

// One pass over the fixed part: copies each field to or from the buffer.
struct FilmBlockIo {
    uint8_t *bytes;
    int32_t at;
    int reading;
};

static void field(FilmBlockIo *io, void *value, int32_t n)
{
    if (io->reading)
        memcpy(value, io->bytes + io->at, (size_t)n);
    else
        memcpy(io->bytes + io->at, value, (size_t)n);
    io->at += n;
}

// A flight-group index kept in one byte: 255 is none.
static void group_byte(FilmBlockIo *io, int32_t *group)
{
    uint8_t b = (uint8_t)(*group == OBJECT_SLOT_NONE ? 0xFF : *group);
    field(io, &b, 1);
    if (io->reading) *group = b == 0xFF ? OBJECT_SLOT_NONE : b;
}

static void fixed_part(FilmBlockIo *io)
{
    int32_t reserved = 0;
    field(io, &reserved, 4);
    field(io, &g_tarnholdTunnelTimer, 4);
    field(io, &g_tarnholdCurrentSegmentIdx, 2);
    field(io, &g_tarnholdSegmentSetIdx, 4);
    field(io, g_tarnholdActiveSegmentObjIdx, sizeof g_tarnholdActiveSegmentObjIdx);
    field(io, g_tarnholdActiveSegmentIdx, sizeof g_tarnholdActiveSegmentIdx);
    field(io, &g_tarnholdActiveSegmentCount, 2);
    field(io, g_tarnholdObjectPointTables, sizeof g_tarnholdObjectPointTables);
    field(io, &g_tarnholdPlayerObjIdx, 4);
    field(io, &g_tarnholdReactorAssaultCraftObjIdx, 4);
    field(io, g_tarnholdLoopSfxActive, sizeof g_tarnholdLoopSfxActive);
    field(io, g_tarnholdLoopSfxVolume, sizeof g_tarnholdLoopSfxVolume);
    group_byte(io, &g_tarnholdReactorCoreRoomFgIdx);
    group_byte(io, &g_tarnholdActiveSegmentPlaceholderFgIdx);
    group_byte(io, &g_tarnholdDefaultScriptedObjectFgIdx);
    group_byte(io, &g_tarnholdGeneratedObjectFgIdx);
    field(io, &g_tarnholdReactorCoreFgIdx, 4);
    field(io, &g_tarnholdTripodGunFgIdx, 4);
    group_byte(io, &g_tarnholdFocusChamberFgIdx);
    group_byte(io, &g_tarnholdTankLightsFgIdx);
    field(io, &g_tarnholdBentTubeGrayFgIdx, 4);
    group_byte(io, &g_tarnholdBentTubeRedFgIdx);
    group_byte(io, &g_tarnholdTankPipeRedFgIdx);
    group_byte(io, &g_tarnholdFocusLensFgIdx);
    group_byte(io, &g_tarnholdTankPipeBlueFgIdx);
    field(io, &g_tarnholdBentTubeBlueFgIdx, 4);
    group_byte(io, &g_tarnholdReactorAssaultFgIdx);
    field(io, &g_tarnholdRandomChildObjectLimit, 1);
    field(io, &g_tarnholdSegmentChildInitialHitCount, 1);
    field(io, &g_tarnholdPathHistory, sizeof g_tarnholdPathHistory);
    field(io, &g_tarnholdFollowLeaderExtentX4, 4);
    field(io, g_tarnholdFollowChainSlots, sizeof g_tarnholdFollowChainSlots);
    field(io, &g_tarnholdFollowRefreshPending, 4);
    field(io, &g_tarnholdFollowChainLastValidateTime, 4);
    field(io, &g_tarnholdFollowLeaderObjIdx, 4);
    field(io, &g_tarnholdFollowLeaderObjectType, 4);
    field(io, &g_tarnholdLastGeneratedRandomSegmentType, 2);
    field(io, &g_tarnholdFollowBaseDesiredSpacing, 4);
    field(io, &g_tarnholdEntranceTransitionState, 4);
    field(io, &g_tarnholdEntranceProximityArmed, 2);
    field(io, &g_tarnholdEntranceTransitionTimer, 4);
    field(io, &g_tarnholdAccelChamberLightTimer, 4);
    field(io, &g_tarnholdContainerCollisionLightTimer, 4);
    field(io, &g_tarnholdAccelChamberLastContainerSpawnTime, 4);
    field(io, &g_tarnholdAccelChamberPitchOffset, 2);
    field(io, &g_tarnholdAccelChamberContainersCleared, 1);
    field(io, &g_tarnholdAccelChamberContainerSpawnInterval, 4);
    field(io, &g_tarnholdFocusChamberObjIdx, 4);
    field(io, &g_tarnholdFocusChamberSegmentIdx, 2);
    field(io, &g_tarnholdTripodGunObjIdx, 4);
    field(io, &g_tarnholdTripodGunsActivated, 4);
    field(io, &g_tarnholdReactorCoreRoomObjIdx, 4);
    field(io, &g_tarnholdReactorCoreObjIdx, 4);
    field(io, &g_tarnholdReactorCylinderObjIdx, 4);
    field(io, g_tarnholdReactorShockwaveObjIdx, sizeof g_tarnholdReactorShockwaveObjIdx);
    field(io, &g_tarnholdReactorCylinderAnimTimer, 4);
    field(io, &g_tarnholdReactorReservedFilmState, 4);
    field(io, &g_tarnholdReactorCoreDriftSpeed, 2);
    field(io, &g_tarnholdReactorCoreRoomSegmentIdx, 2);
    field(io, &g_tarnholdReactorDestructionTimer, 4);
    field(io, &g_tarnholdReactorCoreDriftDirX, 4);
    field(io, &g_tarnholdReactorCoreDriftDirY, 4);
    field(io, &g_tarnholdReactorCoreDriftDirZ, 4);
    field(io, &g_tarnholdReactorExplosionOriginX, 4);
    field(io, &g_tarnholdReactorExplosionOriginY, 4);
    field(io, &g_tarnholdReactorExplosionOriginZ, 4);
    field(io, &g_tarnholdReactorShockwaveSpeed, 4);
    field(io, &g_tarnholdReactorShockwaveDistance, 4);
    field(io, &g_tarnholdReactorExplosionSpawnCount, 4);
    field(io, &g_tarnholdTunnelBillboardScale, 4);
    field(io, &g_tarnholdLaserCooldownTimer, 4);
    field(io, &g_tarnholdLaserFireTimer, 4);
    field(io, g_tarnholdLaserEffectSlots, sizeof g_tarnholdLaserEffectSlots);
    field(io, &g_tarnholdLaserEffectSlotCount, 4);
    field(io, &g_tarnholdLaserChamberX, 4);
    field(io, &g_tarnholdLaserChamberY, 4);
    field(io, &g_tarnholdLaserChamberZ, 4);
    field(io, &g_tarnholdLaserChamberDirX, 4);
    field(io, &g_tarnholdLaserChamberDirY, 4);
    field(io, &g_tarnholdLaserChamberDirZ, 4);
    field(io, &g_tarnholdLaserPowerSourceObjIdx, 4);
    field(io, &g_tarnholdPowerSourceLinkedFocusLensObjIdx, 4);
    field(io, &g_tarnholdLaserGlowExtent, 4);
    field(io, &g_tarnholdLaserChamberSegmentSetIdx, 4);
    field(io, &g_tarnholdLaserChamberSegmentIdx, 2);
}

// ---------------------------------------------------------------- little-endian words

static uint16_t get_u16(const uint8_t *b, int32_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }
static int32_t get_i32(const uint8_t *b, int32_t at)
{
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                     (uint32_t)b[at + 3] << 24);
}
static void put_u16(uint8_t *b, int32_t at, uint32_t v) { b[at] = (uint8_t)v, b[at + 1] = (uint8_t)(v >> 8); }
static void put_i32(uint8_t *b, int32_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + k] = (uint8_t)(v >> (8 * k));
}

// ---------------------------------------------------------------- the parts after the fixed one

static int32_t callback_index(TarnholdSegmentCallback callback)
{
    for (int32_t i = 1; callback && i <= CALLBACKS; ++i)
        if (g_tarnholdSegmentCallbacks[i] == callback) return i;
    return 0;
}

// One 110-byte segment record in either direction; the callback travels as its number.
static void segment_record(FilmBlockIo *io, TarnholdSegment *s)
{
    if (io->reading) memset(s, 0, sizeof *s);
    field(io, &s->objectType, 2);
    field(io, &s->flags, 4);
    field(io, &s->x, 4), field(io, &s->y, 4), field(io, &s->z, 4);
    field(io, &s->heading, 2), field(io, &s->pitch, 2);
    field(io, &s->linkSet, 2), field(io, &s->linkSegment, 2);
    field(io, &s->windowSize, 2);
    uint16_t callback = (uint16_t)callback_index(s->callback);
    field(io, &callback, 2);
    if (io->reading) s->callback = callback <= CALLBACKS ? g_tarnholdSegmentCallbacks[callback] : nullptr;
    field(io, s->children, sizeof s->children);
}

// The segments a set's record counts: its built array, none while it is not built.
static int32_t stored_count(const TarnholdSegmentSet *s) { return s->segments ? s->segmentCount : 0; }

static int32_t trooper_group_count(void)
{
    int32_t n = 0;
    for (int32_t g = 0; g < Mission_FlightGroupCount(); ++g) {
        const uint8_t craft = g_missionFlightGroups[g].craftType;
        n += craft < CRAFT_TYPE_COUNT && g_objectTypeTables[craft] == ZERO_G_TROOPER_TYPE;
    }
    return n;
}

static int32_t group_bytes(void)
{
    return 2 * POINT_BYTES + 2 * POINT_BYTES * trooper_group_count() + 10 * POINT_BYTES;
}

static FlightGroup *group_at(int32_t g)
{
    return g >= 0 && g < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[g] : nullptr;
}

// Each point of the flight-group data, in the block's order; a group that is none carries zeros.
template <typename F>
static void each_group_point(F f)
{
    static MissionPoint none;
    auto point = [&](int32_t g, MissionPoint *p) {
        none = MissionPoint{};
        f(group_at(g) ? p : &none);
    };
    FlightGroup *gray = group_at(g_tarnholdBentTubeGrayFgIdx), *blue = group_at(g_tarnholdBentTubeBlueFgIdx);
    point(g_tarnholdBentTubeGrayFgIdx, gray ? &gray->startPoints[0] : nullptr);
    point(g_tarnholdBentTubeBlueFgIdx, blue ? &blue->startPoints[0] : nullptr);
    for (int32_t g = 0; g < Mission_FlightGroupCount(); ++g) {
        FlightGroup *fg = &g_missionFlightGroups[g];
        if (fg->craftType >= CRAFT_TYPE_COUNT || g_objectTypeTables[fg->craftType] != ZERO_G_TROOPER_TYPE) continue;
        f(&fg->orders[0][0].waypoints[0]);
        f(&fg->orders[0][0].waypoints[1]);
    }
    FlightGroup *a = group_at(g_tarnholdReactorAssaultFgIdx);
    point(g_tarnholdReactorAssaultFgIdx, a ? &a->orders[0][3].waypoints[0] : nullptr);
    for (int32_t k = 0; k < 8; ++k) point(g_tarnholdReactorAssaultFgIdx, a ? &a->orders[0][1].waypoints[k] : nullptr);
    point(g_tarnholdReactorAssaultFgIdx, a ? &a->startPoints[3] : nullptr);
}

// ---------------------------------------------------------------- writing

int32_t Tarnhold_FilmStateBlockBytes(void)
{
    int32_t n = TARNHOLD_FILM_FIXED_BYTES;
    for (const TarnholdSegmentSet &s : g_tarnholdSegmentSets) n += SEGMENT_RECORD * stored_count(&s);
    return n + group_bytes();
}

int32_t Tarnhold_WriteFilmStateBlock(void)
{
    static uint8_t fixed[TARNHOLD_FILM_FIXED_BYTES];
    FilmBlockIo io = {fixed, 0, 0};
    fixed_part(&io);
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i) {
        const TarnholdSegmentSet *s = &g_tarnholdSegmentSets[i];
        uint8_t *r = fixed + AT_SETS + 10 * i;
        put_u16(r, 0, (uint32_t)stored_count(s));
        put_u16(r, 2, s->baseHeading), put_u16(r, 4, (uint16_t)s->basePitch);
        put_i32(r, 6, (uint16_t)s->fixedType);
    }
    if (!Film_WriteBytesBuffered(fixed, sizeof fixed)) return 0;
    for (const TarnholdSegmentSet &s : g_tarnholdSegmentSets)
        for (int32_t j = 0; j < stored_count(&s); ++j) {
            uint8_t record[SEGMENT_RECORD];
            FilmBlockIo io = {record, 0, 0};
            segment_record(&io, &s.segments[j]);
            if (!Film_WriteBytesBuffered(record, sizeof record)) return 0;
        }
    int ok = 1;
    each_group_point([&](MissionPoint *p) { ok = ok && Film_WriteBytesBuffered(p, POINT_BYTES); });
    return ok;
}

// ---------------------------------------------------------------- reading

static int in_table_or_none(int32_t slot)
{
    return slot == OBJECT_SLOT_NONE || (slot >= 0 && slot < g_objectTableSlotCount);
}

static int slots_ok(const uint8_t *b, int32_t at, int32_t count, int32_t stride)
{
    for (int32_t k = 0; k < count; ++k)
        if (!in_table_or_none(get_i32(b, at + k * stride))) return 0;
    return 1;
}

// A flight group the block names, stored in one byte or four: none or one of the table's.
static int group_ok(int32_t g)
{
    return g == OBJECT_SLOT_NONE || g == 0xFF || (g >= 0 && g < MISSION_MAX_FLIGHT_GROUPS);
}

// The first bound the fixed part breaks, null when it keeps them all; `value` the value.
static const char *fixed_fault(const uint8_t *b, int32_t *value)
{
    int32_t counts[TARNHOLD_SEGMENT_SETS];
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i) {
        counts[i] = get_u16(b, AT_SETS + 10 * i);
        *value = counts[i];
        if (counts[i] > g_tarnholdSegmentSetInitializers[i].segmentCount) return "station segment count";
    }
    const int32_t set = *value = get_i32(b, AT_CURRENT_SET);
    if (set < 0 || set >= TARNHOLD_SEGMENT_SETS) return "station segment set";
    const int32_t window = *value = get_u16(b, AT_WINDOW_COUNT);
    if (window > TARNHOLD_WINDOW_SLOTS) return "station window count";
    const int32_t current = *value = (int16_t)get_u16(b, AT_CURRENT_SEGMENT);
    if (current < 0 || (current >= counts[set] && current != 0)) return "station current segment";
    for (int32_t k = 0; k < window; ++k) {
        const int32_t index = *value = (int16_t)get_u16(b, AT_WINDOW_INDICES + 2 * k);
        if (index < -1 || index >= counts[set]) return "station window segment";
    }
    *value = 0;
    if (!slots_ok(b, AT_WINDOW_SLOTS, TARNHOLD_WINDOW_SLOTS, 4) || !slots_ok(b, AT_PLAYER_SLOT, 2, 4) ||
        !slots_ok(b, AT_CHAIN, TARNHOLD_FOLLOW_SLOTS, (int32_t)sizeof(TarnholdFollowSlot)) ||
        !slots_ok(b, AT_LEADER_SLOT, 1, 4) || !slots_ok(b, AT_FOCUS_CHAMBER_SLOT, 1, 4) ||
        !slots_ok(b, AT_TRIPOD_SLOT, 1, 4) || !slots_ok(b, AT_ROOM_SLOTS, 3 + TARNHOLD_SHOCKWAVE_RINGS, 4) ||
        !slots_ok(b, AT_BEAMS, TARNHOLD_LASER_EFFECT_SLOTS, (int32_t)sizeof(TarnholdLaserEffectSlot)) ||
        !slots_ok(b, AT_POWER_SLOTS, 2, 4))
        return "station object slot";
    // The floats: a direction of unit length at most, a wave and a sprite scale inside the world.
    static const struct {
        int32_t at;
        float limit;
    } floats[] = {{AT_DRIFT_DIRECTION, 1.01f},
                  {AT_DRIFT_DIRECTION + 4, 1.01f},
                  {AT_DRIFT_DIRECTION + 8, 1.01f},
                  {AT_WAVE_DISTANCE, 1.0e9f},
                  {AT_BILLBOARD_SCALE, 1.0e6f}};
    for (const auto &f : floats) {
        float v;
        memcpy(&v, b + f.at, 4);
        *value = get_i32(b, f.at);
        if (!(v >= -f.limit && v <= f.limit)) return "station float";
    }
    const int32_t beams = *value = get_i32(b, AT_BEAM_COUNT);
    if (beams < 0 || beams > TARNHOLD_LASER_EFFECT_SLOTS) return "station beam count";
    const int32_t ring_at = *value = get_i32(b, AT_PATH);
    if (ring_at < 0 || ring_at >= TARNHOLD_PATH_POINTS) return "station path index";
    for (int32_t at = AT_GROUPS; at < AT_PATH - 2; ++at) {
        const int wide = at == 9850 || at == 9854 || at == 9860 || at == 9868;
        *value = wide ? get_i32(b, at) : b[at];
        if (!group_ok(*value)) return "station flight group";
        if (wide) at += 3;
    }
    return nullptr;
}

static const char *segment_fault(const uint8_t *r, int32_t *value)
{
    *value = get_u16(r, 0);
    if (*value >= MODEL_TYPE_COUNT) return "station segment type";
    for (int32_t k = 0; k < TARNHOLD_SEGMENT_CHILDREN; ++k) {
        const uint8_t *c = r + 30 + 8 * k;
        *value = get_u16(c, 0);
        if (*value >= MODEL_TYPE_COUNT) return "station child type";
        *value = get_u16(c, 4);
        if (!in_table_or_none(*value)) return "station child slot";
    }
    return nullptr;
}

// The set's array for `count` segments: kept when it has that many, else made anew. 0 without memory.
static int take_array(TarnholdSegmentSet *s, int32_t count)
{
    if (s->segments && s->segmentCount == count) return 1;
    if (s->segments) Memory_FreeTagged(SEGMENT_TAG, s->segments);
    s->segments = nullptr;
    s->segmentCount = 0;
    if (count == 0) return 1;
    s->segments = (TarnholdSegment *)Memory_AllocTagged(SEGMENT_TAG, sizeof(TarnholdSegment) * (size_t)count);
    if (!s->segments) return 0;
    s->segmentCount = (uint16_t)count;
    return 1;
}

int32_t Tarnhold_ReadFilmStateBlock(void)
{
    static uint8_t fixed[TARNHOLD_FILM_FIXED_BYTES];
    static uint8_t records[MAX_SEGMENTS * SEGMENT_RECORD];
    static uint8_t points[(2 + 2 * MISSION_MAX_FLIGHT_GROUPS + 10) * POINT_BYTES];
    if (!Film_ReadBytes(fixed, sizeof fixed)) return 0;
    int32_t value = 0;
    if (const char *fault = fixed_fault(fixed, &value)) return Film_Damaged(fault, value);
    int32_t total = 0;
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i) total += get_u16(fixed, AT_SETS + 10 * i);
    if (total && !Film_ReadBytes(records, total * SEGMENT_RECORD)) return 0;
    for (int32_t j = 0; j < total; ++j)
        if (const char *fault = segment_fault(records + j * SEGMENT_RECORD, &value)) return Film_Damaged(fault, value);
    // The length of the points depends on the mission alone; where they go, on the block.
    if (!Film_ReadBytes(points, group_bytes())) return 0;
    FilmBlockIo io = {fixed, 0, 1};
    fixed_part(&io);
    FilmBlockIo in = {records, 0, 1};
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i) {
        TarnholdSegmentSet *s = &g_tarnholdSegmentSets[i];
        const uint8_t *rec = fixed + AT_SETS + 10 * i;
        const int32_t count = get_u16(rec, 0);
        if (!take_array(s, count)) return Film_Damaged("station segments without memory, count", count);
        s->baseHeading = get_u16(rec, 2);
        s->basePitch = (int16_t)get_u16(rec, 4);
        s->fixedType = (int16_t)get_u16(rec, 6);
        s->rules = g_tarnholdSegmentSetInitializers[i].rules;
        for (int32_t j = 0; j < count; ++j) segment_record(&in, &s->segments[j]);
    }
    Tarnhold_InstallSegmentRuleCallbacks();
    const uint8_t *p = points;
    each_group_point([&](MissionPoint *m) {
        memcpy(m, p, POINT_BYTES);
        p += POINT_BYTES;
    });
    return 1;
}

// ---------------------------------------------------------------- the high step rate's state

// The i32 values in their order in the film, each with the largest magnitude a step leaves in it.
struct HighRateWord {
    int32_t *value;
    int32_t low, high;
};
static const HighRateWord k_highRateWords[] = {
    {&g_modernTarnholdReactorCylinderYawRemainder, -235, 235},
    {&g_modernTarnholdReactorRandomDriftRemainderX, -235, 235},
    {&g_modernTarnholdReactorRandomDriftRemainderY, -235, 235},
    {&g_modernTarnholdReactorRandomDriftRemainderZ, -235, 235},
    {&g_modernTarnholdReactorRandomDriftX, -750, 750},
    {&g_modernTarnholdReactorRandomDriftY, -750, 750},
    {&g_modernTarnholdReactorRandomDriftZ, -750, 750},
    {&g_modernTarnholdReactorCoreDriftSpeedRemainder, -235, 235},
    {&g_modernTarnholdReactorCorePitchRemainder, -235, 235},
    {&g_modernTarnholdReactorShockwaveDistanceRemainder, -235, 235},
    {&g_modernTarnholdReactorShockwaveFalloffRemainder, 0, 7 * 2500},  // at most seven ticks held back
};
static double *const k_highRateDoubles[3] = {&g_modernTarnholdReactorCoreDirectedDriftRemainderX,
                                             &g_modernTarnholdReactorCoreDirectedDriftRemainderY,
                                             &g_modernTarnholdReactorCoreDirectedDriftRemainderZ};
enum { HIGH_RATE_WORDS = (int32_t)(sizeof k_highRateWords / sizeof k_highRateWords[0]) };
static_assert(HIGH_RATE_WORDS * 4 + 3 * 8 + 2 == TARNHOLD_FILM_HIGH_RATE_BYTES, "the high-rate item");

int32_t Tarnhold_WriteFilmHighRateState(void)
{
    uint8_t b[TARNHOLD_FILM_HIGH_RATE_BYTES];
    int32_t at = 0;
    for (const HighRateWord &w : k_highRateWords) memcpy(b + at, w.value, 4), at += 4;
    for (double *d : k_highRateDoubles) memcpy(b + at, d, 8), at += 8;
    memcpy(b + at, &g_modernTarnholdShockwaveLightValue, 2);
    return Film_WriteBytesBuffered(b, sizeof b);
}

int32_t Tarnhold_ReadFilmHighRateState(void)
{
    uint8_t b[TARNHOLD_FILM_HIGH_RATE_BYTES];
    if (!Film_ReadBytes(b, sizeof b)) return 0;
    int32_t words[HIGH_RATE_WORDS];
    double doubles[3];
    int16_t light;
    memcpy(words, b, sizeof words);
    memcpy(doubles, b + sizeof words, sizeof doubles);
    memcpy(&light, b + sizeof words + sizeof doubles, 2);
    for (int32_t k = 0; k < HIGH_RATE_WORDS; ++k)
        if (words[k] < k_highRateWords[k].low || words[k] > k_highRateWords[k].high)
            return Film_Damaged("station high-rate value", words[k]);
    for (int32_t k = 0; k < 3; ++k)
        if (!(doubles[k] > -1.0 && doubles[k] < 1.0))  // the high word of a value that may be no number
            return Film_Damaged("station directed-drift remainder", get_i32(b, (int32_t)sizeof words + 8 * k + 4));
    // 0 until the wave's light is first drawn.
    if (light != 0 && (light < 3072 || light > 5119)) return Film_Damaged("station wave light", light);
    for (int32_t k = 0; k < HIGH_RATE_WORDS; ++k) *k_highRateWords[k].value = words[k];
    for (int32_t k = 0; k < 3; ++k) *k_highRateDoubles[k] = doubles[k];
    g_modernTarnholdShockwaveLightValue = light;
    return 1;
}
