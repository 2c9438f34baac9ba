/*
 * Packs the live flight world into one flat byte buffer, restores it from such a buffer, and
 * produces the checksums and presence maps by which two copies can be compared and lined up.
 * Object slots come first, with their sub-records directly behind them, then flight-group
 * statistics, the mission block, optional course and finish blocks, the counts block and the
 * players. Pointers travel as pool offsets. No table of positions is stored, so restore, checksums
 * and maps find records by re-parsing from the start, using the slot and flight-group counts of
 * the loaded mission. Restore validates the whole buffer before it changes live state.
 */
#include "net/world_state.h"

#include <stddef.h>
#include <string.h>

#include "ai/pai_plan.h"
#include "combat/collision.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "gamedata/model/model_type.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// The state buffer is what save, restore and checksum work on; the duplicate is the one a presence
// map re-lays. A state buffer set without a handle is not owned here.
uint8_t *g_worldStateBuffer, *g_worldStateDupBuffer;
MemHandle g_worldStateHandle, g_worldStateDupHandle;
// Two separate lengths: g_worldStateSize belongs to the state buffer and worldStateSize to the
// duplicate. Saving sets both, while applying a presence map changes only the duplicate's.
int32_t g_worldStateSize, worldStateSize;
// Allocated size of each of the two buffers, not the bytes in use. It is 0 when nothing was
// allocated here, and saving then falls back on the size formula.
int32_t g_worldStateBufferBytes;
uint32_t g_worldChecksum[WORLD_STATE_SEGMENTS];
// Despite the name, the checksum pass here stores the byte length of each closed segment in this
// array, at the same index as its sum in g_worldChecksum.
uint32_t peerChecksum[WORLD_STATE_SEGMENTS];
// Copy of the mission block last saved or restored. It is filled before the bytes go to the buffer
// on save, and from the buffer on restore.
uint8_t g_flightSerializedMissionStateBlock[WORLD_STATE_MISSION_BLOCK_BYTES];
int32_t g_unusedWorldStateSerializedDword;

static const char STATE_TAG[] = "WORLDSTATEDATA", DUP_TAG[] = "DUPWORLDSTATEDATA";

// ---- Record layouts ----

constexpr int32_t OBJ_ORIENT = 2;
constexpr int32_t OBJ_MOBILE_REF = 14;
constexpr int32_t OBJ_SIGNATURE = 18;
// The type is stored twice, at byte 0 and here. The parser uses the first to find the layout; the
// second is the value a restored slot ends up with.
constexpr int32_t OBJ_TYPE_AGAIN = 20;
constexpr int32_t OBJ_GENUS = 22;
constexpr int32_t OBJ_GROUP = 23;
constexpr int32_t OBJ_REGION = 24;
constexpr int32_t OBJ_X = 25;
// The last field of the object record: 37 plus four bytes gives the 41 that the allocation formula
// counts per slot.
constexpr int32_t OBJ_OWNER = 37;
// The three references sit together between the packed head (bytes 0-137) and the packed tail
// (from byte 150), because they need translating while the rest is plain copying.
constexpr int32_t MOB_GUIDANCE_REF = 138;
constexpr int32_t MOB_CRAFT_REF = 142;
constexpr int32_t MOB_CHAR_REF = 146;
constexpr int32_t MOB_REFS_END = 150;
// The craft record is copied verbatim up to its controllingObject pointer. That pointer is
// replaced by a 4-byte reference at the same offset, which makes 1017 bytes in the buffer.
constexpr int32_t CRAFT_HELD_BYTES = 1013;
constexpr int32_t CRAFT_LINK_REF = 1013;
constexpr int32_t ORIENT_BYTES = 12;
constexpr int32_t CHAR_HELD_BYTES = (int)sizeof(MobileObjectCharData);
// Checksummed spans of a record.
constexpr int32_t SUM_OBJECT_FIRST = 2;
// The object sum covers bytes 2 to 36. The leading type word is left out, though its repeat at
// byte 20 is inside, and so is the owner at byte 37.
constexpr int32_t SUM_OBJECT_END = 37;
// The mobile sum runs from byte 0 through the references and 41 bytes into the tail. The
// references are pool offsets, so the sum does not depend on where the pools lie in memory.
constexpr int32_t SUM_MOBILE_END = 191;
// The craft sum stops 28 bytes before the end of the copied part, so a difference there or in the
// link reference does not show in a checksum.
constexpr int32_t SUM_CRAFT_END = 985;
// The orientation is copied as one run starting at yaw, so the slot's fields from yaw to
// visualVariant2 must stay adjacent and in order.
static_assert(offsetof(ObjectSlot, visualVariant2) + 1 - offsetof(ObjectSlot, yaw) == ORIENT_BYTES,
              "the slot's orientation fields are the record's 12 bytes");
static_assert(offsetof(CraftRecord, controllingObject) == CRAFT_HELD_BYTES, "craft record held bytes");
static_assert(CHAR_HELD_BYTES <= WORLD_STATE_CHAR_BYTES, "char data fits its record");
static_assert(sizeof(WarheadGuidance) == WORLD_STATE_GUIDANCE_BYTES, "guidance record");
static_assert(sizeof(FlightGroupStats) == WORLD_STATE_FG_STATS_BYTES, "flight-group statistics");
static_assert(sizeof(PlayerRecord) == WORLD_STATE_PLAYER_BYTES, "player record");
static_assert(sizeof(g_planTable) == PAI_PLAN_TABLE_BYTES, "plan table");
static_assert(sizeof(YardContext) <= WORLD_STATE_COURSE_BLOCK_BYTES, "course context fits its block");

// One data field of a MobileObject; the record holds them packed in this order, the three
// references after the first 138 bytes.
struct MobileField {
    uint16_t at, size;
};
#define MF(f)                                                                                \
    {                                                                                        \
        (uint16_t) offsetof(MobileObject, f), (uint16_t)sizeof(((MobileObject *)nullptr)->f) \
    }
// Fields of the nested proximity list need the list's own offset added, since unpacking works from
// the start of the MobileObject.
#define MP(f)                                                                       \
    {                                                                               \
        (uint16_t)(offsetof(MobileObject, proximity) + offsetof(ProximityList, f)), \
            (uint16_t)sizeof(((ProximityList *)nullptr)->f)                         \
    }
// The order of entries is the byte layout. Swapping two of them keeps the total and passes the
// assertion below, yet changes what existing buffers mean.
static constexpr MobileField g_mobileHead[] = {
    MF(motionClass),
    MF(modelSize),
    MF(lastUpdateTime),
    MF(prevWorldPos),
    MP(count),
    MP(contactTicks),
    MP(slots),
    MP(refreshCountdown),
    MF(rollRate),
    MF(spinRate),
    MF(spinRateRemainder),
    MF(spinRateDecay),
    MF(spinAngle),
    MF(speed),
    MF(speedFraction),
    MF(flags),
    MF(iff),
};
// Follows the references from byte 150 and fills the remaining 79 bytes of the 229-byte record.
// Here too the order is part of the format.
static constexpr MobileField g_mobileTail[] = {
    MF(strength),   MF(lifetime),        MF(link),        MF(ownerSlot),        MF(originType),
    MF(team),       MF(nodeSwitchIndex), MF(flightClass), MF(containingObject), MF(driftActive),
    MF(driftSpeed), MF(driftRemainder),  MF(driftDecay),  MF(driftDir),         MF(spinPivot),
    MF(spinAxis),   MF(moveDirDirty),    MF(moveDir),     MF(orientDirty),      MF(axes),
};
#undef MF
#undef MP

// Adds the sizes by recursion so that the sum is usable in a static_assert; sizes 1, 2 and 4 give
// 1 + (2 + (4 + 0)) = 7. A field that changes size then stops the build instead of shifting the
// record.
static constexpr int fields_bytes(const MobileField *f, int n) { return n ? f->size + fields_bytes(f + 1, n - 1) : 0; }
static_assert(fields_bytes(g_mobileHead, sizeof g_mobileHead / sizeof *g_mobileHead) == MOB_GUIDANCE_REF,
              "the mobile record's references start at 138");
static_assert(MOB_REFS_END + fields_bytes(g_mobileTail, sizeof g_mobileTail / sizeof *g_mobileTail) ==
                  WORLD_STATE_MOBILE_BYTES,
              "the mobile record is 229 bytes");

static void pack_fields(uint8_t *out, const MobileObject *m, const MobileField *f, size_t n)
{
    const uint8_t *src = (const uint8_t *)m;
    // The step expression runs after i has been incremented, so f[i - 1] is the field just copied.
    // Fields land back to back without the structure's padding.
    for (size_t i = 0; i < n; i++, out += f[i - 1].size) memcpy(out, src + f[i].at, f[i].size);
}

static void unpack_fields(MobileObject *m, const uint8_t *in, const MobileField *f, size_t n)
{
    uint8_t *dst = (uint8_t *)m;
    // Must be given the same table as the packing call, since the input carries no field names or
    // sizes.
    for (size_t i = 0; i < n; i++, in += f[i - 1].size) memcpy(dst + f[i].at, in, f[i].size);
}

// Mission-state block offsets.
constexpr int32_t MS_END_PENDING = 0;
constexpr int32_t MS_COURSE = 1;
constexpr int32_t MS_YARD_MODE = 3;
constexpr int32_t MS_ELAPSED = 16;
constexpr int32_t MS_COUNTDOWN = 24;
constexpr int32_t MS_SIGNATURE = 32;
constexpr int32_t MS_DIFFICULTY = 38;
constexpr int32_t MS_COLLISIONS = 39;
constexpr int32_t MS_TIME_LIMIT = 46;
constexpr int32_t MS_VICTORY_MINUTES = 47;
constexpr int32_t MS_VICTORY_STARTED = 48;
// The runtime state is stored in three pieces out of order: its bytes 80-9759 go here, its first
// 80 bytes at 11194, and the remainder up to the reserved field in the gap before the unit counts.
constexpr int32_t MS_RUNTIME_HIGH = 50;
constexpr int32_t MS_UNIT_COUNTS = 10368;
constexpr int32_t MS_HYPER_POINTS = 10532;
constexpr int32_t MS_FORMAT_VERSION = 11182;
constexpr int32_t MS_RUNTIME_LOW = 11194;
constexpr int32_t MS_REGION_COUNT = 11566;
constexpr int32_t RUNTIME_LOW_BYTES = 80;
constexpr int32_t RUNTIME_HIGH_BYTES = 9680;
constexpr int32_t RUNTIME_KEPT_BYTES = RUNTIME_LOW_BYTES + RUNTIME_HIGH_BYTES;
constexpr int32_t RUNTIME_TAIL_BYTES = (int)offsetof(MissionRuntimeState, reserved) - RUNTIME_KEPT_BYTES;
// The countdown timers are split as well: the first 24 bytes travel in the counts block and the
// rest in a gap of the mission block, so both blocks are needed to rebuild them.
constexpr int32_t TIMERS_KEPT_BYTES = 24;
constexpr int32_t TIMERS_TAIL_BYTES = (int)sizeof(g_flightGlobalCountdownTimers) - TIMERS_KEPT_BYTES;
constexpr int32_t HYPER_POINT_BYTES = 650;
static_assert(sizeof(g_missionGlobalUnitCraftCount) <= 164 && sizeof(MissionRegionHyperPoints) >= HYPER_POINT_BYTES &&
                  offsetof(MissionRegionHyperPoints, set) + sizeof(((MissionRegionHyperPoints *)nullptr)->set) ==
                      HYPER_POINT_BYTES,
              "unit counts and hyperspace points fit their fields");
static_assert(WORLD_STATE_RUNTIME_TAIL_AT + RUNTIME_TAIL_BYTES <= MS_UNIT_COUNTS &&
                  MS_RUNTIME_HIGH + RUNTIME_HIGH_BYTES <= WORLD_STATE_RUNTIME_TAIL_AT,
              "the runtime state's tail fits the block's gap");
// Since the block is zeroed before filling, a buffer written without a version reads as version 0
// here, which is how the older layout is recognised.
static_assert(WORLD_STATE_VERSION_AT > MS_YARD_MODE && WORLD_STATE_VERSION_AT + 2 <= MS_ELAPSED,
              "the format version lies in bytes the block leaves 0");
static_assert(sizeof(((MissionRuntimeState *)nullptr)->groupFinishSeconds) +
                      sizeof(((MissionRuntimeState *)nullptr)->groupFinished) ==
                  WORLD_STATE_FINISH_BLOCK_BYTES,
              "the finish block holds the flight groups' finish times and flags");
static_assert(WORLD_STATE_TIMERS_TAIL_AT >= MS_RUNTIME_LOW + RUNTIME_LOW_BYTES &&
                  WORLD_STATE_TIMERS_TAIL_AT + TIMERS_TAIL_BYTES <= MS_REGION_COUNT,
              "the countdowns' tail fits the block's gap");

// Counts block offsets.
constexpr int32_t CB_TIMERS = 0;
constexpr int32_t CB_PLAYERS = 24;
constexpr int32_t CB_TOTALS = 28;  // eight i32 slot totals
constexpr int32_t CB_PLANS = 60;
constexpr int32_t CB_PLAN_COUNT = 21820;
constexpr int32_t CB_UNUSED = 21824;
constexpr int32_t CB_PLAN_INDEX = 21828;
constexpr int32_t CB_SEED = 22084;
constexpr int32_t SLOT_TOTALS = 8;
// The plan table must exactly fill the space between bytes 60 and 21820, and the 2-byte seed must
// end the block.
static_assert(CB_PLANS + PAI_PLAN_TABLE_BYTES == CB_PLAN_COUNT && CB_SEED + 2 == WORLD_STATE_COUNTS_BYTES,
              "counts block layout");

// Save, restore and validation go through this table by index, so its order is the order of the
// eight totals in the counts block.
static int32_t *const g_slotTotals[SLOT_TOTALS] = {
    &g_craftObjectSlotsTotal,      &g_mobileObjectCharDataCount,    &g_projectileObjectSlotsTotal,
    &g_debrisObjectSlotsTotal,     &g_explosionObjectSlotsTotal,    &g_localDebrisObjectSlotsTotal,
    &g_regionMainObjectSlotsTotal, &g_regionStaticObjectSlotsTotal,
};

// ---- Pools and references ----

struct Pool {
    const void *base;
    int64_t bytes;
    int32_t record;
};

static Pool mobile_pool(void)
{
    return {g_mobileObjectPoolBase, (int64_t)g_mobileObjectPoolRecords * (int64_t)sizeof(MobileObject),
            (int32_t)sizeof(MobileObject)};
}
static Pool craft_pool(void)
{
    return {g_craftDataPoolBase, (int64_t)g_craftDataPoolRecords * (int64_t)sizeof(CraftRecord),
            (int32_t)sizeof(CraftRecord)};
}
static Pool guidance_pool(void)
{
    return {g_warheadGuidancePoolBase, (int64_t)g_warheadGuidancePoolRecords * WORLD_STATE_GUIDANCE_BYTES,
            WORLD_STATE_GUIDANCE_BYTES};
}
// A negative live count must not become a negative pool size; it is treated as an empty pool.
static int64_t nonneg(int64_t n) { return n < 0 ? 0 : n; }
static Pool char_pool(void)
{
    // With no pool the size is 0, so only the null reference passes validation.
    return {g_mobileObjectCharDataPool,
            g_mobileObjectCharDataPool ? nonneg(g_mobileObjectCharDataCount) * CHAR_HELD_BYTES : 0, CHAR_HELD_BYTES};
}
static Pool object_pool(void)
{
    // Spans the whole object table rather than just the saved slots, so a craft may refer to a
    // controlling object beyond the last slot that is saved.
    return {g_objectTable, g_objectTable ? nonneg(g_objectTableSlotCount) * (int64_t)sizeof(ObjectSlot) : 0,
            (int32_t)sizeof(ObjectSlot)};
}

// Encodes a pointer as its byte offset in the pool plus one, leaving 0 free for null. The first
// record becomes 1, and the second record of a pool with 1013-byte records would become 1014. The
// pointer must belong to the given pool.
static uint32_t to_ref(const Pool &pool, const void *p)
{
    if (!p) return 0;
    return (uint32_t)((const uint8_t *)p - (const uint8_t *)pool.base) + 1u;
}

// A reference of 0, or one that lands on a record start inside the pool.
static int ref_ok(const Pool &pool, uint32_t ref)
{
    if (ref == 0) return 1;
    const int64_t at = (int64_t)ref - 1;
    // Both tests matter: the first keeps the reference inside the pool, the second rejects an
    // offset into the middle of a record. With 10-byte records, 11 passes as offset 10 while 12
    // gives offset 11 and fails.
    return at < pool.bytes && at % pool.record == 0;
}

// Reverses to_ref against this process's pool base. It does no checking, so references from a
// buffer have to pass ref_ok first.
static void *from_ref(const Pool &pool, uint32_t ref)
{
    return ref ? (void *)((const uint8_t *)pool.base + (ref - 1)) : nullptr;
}

// Copies through memcpy because packed records put values at odd addresses. Values keep the byte
// order of the machine that wrote them.
static uint16_t get16(const uint8_t *p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
static uint32_t get32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
static void put16(uint8_t *p, uint16_t v) { memcpy(p, &v, 2); }
static void put32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }

// The kind flags of a texture type carry bit 2: such objects travel without their craft record.
static int type_has_craft_record(uint16_t type)
{
    // The range test comes first so that an out-of-range type never indexes the model table.
    return type < MODEL_TYPE_COUNT && !(g_modelTypeTable[type].kind_flags & MODEL_KIND_TEXTURE);
}

// Number of slots that a buffer describes. Save, restore, checksum and maps all use this live
// value, so a buffer can be walked only while the same slot range is loaded. A missing table or an
// end of 0 gives no slots.
static int32_t object_slot_count(void)
{
    if (!g_objectTable || g_regionObjectSlotEnd <= 0) return 0;
    return g_regionObjectSlotEnd < g_objectTableSlotCount ? g_regionObjectSlotEnd : g_objectTableSlotCount;
}

// ---- Walking a buffer ----

// One slot's records as they lie in a buffer.
struct SlotRecords {
    uint16_t type;
    uint8_t present;  // presence-map bits 0-4
    int32_t at, bytes;
    int32_t mobile_at, craft_at, guidance_at, char_at;  // -1 absent
};

// Parses the slot's records at `at`; 0 when they leave the buffer or, with `check`, when a type
// or a reference is out of range.
static int parse_slot(const uint8_t *buf, int32_t at, int32_t len, int check, SlotRecords *r)
{
    *r = SlotRecords{0, 0, at, 0, -1, -1, -1, -1};
    // The bounds are tested by subtracting from the length rather than adding to the position, so
    // the test cannot overflow near the top of the 32-bit range.
    if (at > len - WORLD_STATE_FREE_OBJECT_BYTES) return 0;
    r->type = get16(buf + at);
    // Type 0 marks a free slot, which occupies only its type word.
    if (r->type == 0) {
        r->bytes = WORLD_STATE_FREE_OBJECT_BYTES;
        return 1;
    }
    if (r->type >= MODEL_TYPE_COUNT || at > len - WORLD_STATE_OBJECT_BYTES) return 0;
    r->present = 1;
    int32_t end = at + WORLD_STATE_OBJECT_BYTES;
    // The reference doubles as the flag that a mobile record follows; there is no separate marker.
    // The same holds for guidance and character data.
    const uint32_t mobile = get32(buf + at + OBJ_MOBILE_REF);
    if (check && !ref_ok(mobile_pool(), mobile)) return 0;
    if (mobile) {
        if (end > len - WORLD_STATE_MOBILE_BYTES) return 0;
        const uint8_t *m = buf + end;
        r->mobile_at = end, r->present |= 2;
        end += WORLD_STATE_MOBILE_BYTES;
        const uint32_t guidance = get32(m + MOB_GUIDANCE_REF), craft = get32(m + MOB_CRAFT_REF),
                       chars = get32(m + MOB_CHAR_REF);
        // Validated before the sub-records are located, so that a checked walk never accepts a
        // reference that restoring would turn into a stray pointer.
        if (check &&
            (!ref_ok(guidance_pool(), guidance) || !ref_ok(craft_pool(), craft) || !ref_ok(char_pool(), chars)))
            return 0;
        // A texture type can hold a craft reference without a craft record behind it. Saving
        // applies the same rule; if the two differed, the positions of the following records would
        // be off by 1017 bytes.
        if (craft && type_has_craft_record(r->type)) {
            if (end > len - WORLD_STATE_CRAFT_BYTES) return 0;
            // The link sits in the last four bytes of the craft record, so it can be read only
            // after the bounds test above.
            if (check && !ref_ok(object_pool(), get32(buf + end + CRAFT_LINK_REF))) return 0;
            r->craft_at = end, r->present |= 4;
            end += WORLD_STATE_CRAFT_BYTES;
        }
        if (guidance) {
            if (end > len - WORLD_STATE_GUIDANCE_BYTES) return 0;
            r->guidance_at = end, r->present |= 8;
            end += WORLD_STATE_GUIDANCE_BYTES;
        }
        if (chars) {
            if (end > len - WORLD_STATE_CHAR_BYTES) return 0;
            r->char_at = end, r->present |= 16;
            end += WORLD_STATE_CHAR_BYTES;
        }
    }
    r->bytes = end - at;
    return 1;
}

// Where the sections after the objects start.
struct Sections {
    int32_t fg_at, mission_at, course_at, counts_at, players_at, finish_at, end;  // -1: a block not there
    int32_t players;
};

// Finds the section starts by walking the slots and then adding the block sizes. With check set it
// also compares references and slot totals with the live world, which restoring needs;
// checksumming leaves that out. The fields of s are complete only when it returns nonzero.
static int walk_sections(const uint8_t *buf, int32_t len, int check, Sections *s)
{
    int32_t at = 0;
    const int32_t slots = object_slot_count();
    for (int32_t i = 0; i < slots; i++) {
        SlotRecords r;
        if (!parse_slot(buf, at, len, check, &r)) return 0;
        at += r.bytes;
    }
    s->fg_at = at;
    s->mission_at = at + Mission_FlightGroupCount() * WORLD_STATE_FG_STATS_BYTES;
    // One test covers the flight-group statistics and the mission block together, and it must pass
    // before the version is read from that block.
    if (s->mission_at > len - WORLD_STATE_MISSION_BLOCK_BYTES) return 0;
    at = s->mission_at + WORLD_STATE_MISSION_BLOCK_BYTES;
    // A buffer of a later format holds blocks this build does not know.
    const uint16_t version = get16(buf + s->mission_at + WORLD_STATE_VERSION_AT);
    if (version > WORLD_STATE_FORMAT_VERSION) return 0;
    s->course_at = -1;
    // Whether the course block is there is decided by the flag in the buffer, not by the current
    // game mode, which may differ before a restore.
    if (buf[s->mission_at + MS_COURSE]) s->course_at = at, at += WORLD_STATE_COURSE_BLOCK_BYTES;
    s->finish_at = -1;
    if (version >= 1) s->finish_at = at, at += WORLD_STATE_FINISH_BLOCK_BYTES;
    s->counts_at = at;
    // Also covers the optional blocks just stepped over, since they lie before this position.
    if (at > len - WORLD_STATE_COUNTS_BYTES) return 0;
    s->players = (int32_t)get32(buf + at + CB_PLAYERS);
    // Bounds the count before it is multiplied into a length and later used to copy into the
    // player table.
    if (s->players < 1 || s->players > MISSION_MAX_PLAYERS) return 0;
    if (check)
        for (int i = 0; i < SLOT_TOTALS; i++)
            if ((int32_t)get32(buf + at + CB_TOTALS + 4 * i) != *g_slotTotals[i]) return 0;
    s->players_at = at + WORLD_STATE_COUNTS_BYTES;
    s->end = s->players_at + s->players * WORLD_STATE_PLAYER_BYTES;
    // The length must match to the byte. A cut-off player section or surplus bytes both make the
    // buffer invalid.
    return s->end == len;
}

// ---- Buffers ----

int32_t Flight_WorldStateAllocationBytes(void)
{
    const int64_t s = 41LL * g_regionObjectSlotEnd + 229LL * g_regionMainObjectSlotsTotal +
                      114LL * g_mobileObjectCharDataCount + 10LL * g_projectileObjectSlotsTotal +
                      4020LL * Mission_FlightGroupCount() + 1017LL * g_craftObjectSlotsTotal +
                      3023LL * g_flightPlayerCount + WORLD_STATE_COUNTS_BYTES + WORLD_STATE_FINISH_BLOCK_BYTES +
                      (g_obstacleCourseModeActive ? WORLD_STATE_COURSE_FIXED_BYTES : WORLD_STATE_FIXED_BYTES);
    return s < 0 || s > INT32_MAX ? INT32_MAX : (int32_t)s;
}

// Releases both buffers and resets every pointer and length. A pointer without a handle is only
// dropped, not freed, and calling this with nothing allocated does no harm.
void Flight_FreeWorldStateBuffers(void)
{
    if (g_worldStateHandle) Memory_FreeHandle(STATE_TAG, g_worldStateHandle);
    if (g_worldStateDupHandle) Memory_FreeHandle(DUP_TAG, g_worldStateDupHandle);
    g_worldStateHandle = g_worldStateDupHandle = 0;
    g_worldStateBuffer = g_worldStateDupBuffer = nullptr;
    g_worldStateSize = worldStateSize = 0;
    g_worldStateBufferBytes = 0;
}

uint8_t *Flight_AllocWorldStateBuffers(void)
{
    // Drops earlier buffers first, as their handles would otherwise be overwritten and lost.
    Flight_FreeWorldStateBuffers();
    const int32_t size = Flight_WorldStateAllocationBytes();
    g_worldStateHandle = Memory_AllocHandleZeroed(STATE_TAG, size);
    // Each step runs only if the one before succeeded, so a single test of the last pointer below
    // covers both allocations and both locks.
    g_worldStateDupHandle = g_worldStateHandle ? Memory_AllocHandleZeroed(DUP_TAG, size) : 0;
    uint8_t *state = g_worldStateDupHandle ? (uint8_t *)Memory_LockHandle(g_worldStateHandle) : nullptr;
    uint8_t *dup = state ? (uint8_t *)Memory_LockHandle(g_worldStateDupHandle) : nullptr;
    if (!dup) {
        // Releases whichever handle was obtained before the failure is reported. The globals still
        // hold no buffer pointers at this point.
        Flight_FreeWorldStateBuffers();
        FeDiskIo_FatalError(0);
        return nullptr;
    }
    g_worldStateBuffer = state;
    g_worldStateDupBuffer = dup;
    g_worldStateBufferBytes = size;
    return dup;
}

uint8_t *Flight_GetDuplicateWorldStateBuffer(void) { return g_worldStateDupBuffer; }
int32_t Flight_GetSerializedWorldStateSize(void) { return worldStateSize; }

// ---- Save ----

// Writes one slot's records; the bytes written, or 0 when they do not fit.
static int32_t save_slot(uint8_t *out, int32_t room, const ObjectSlot *o)
{
    if (o->objectType == 0) {
        if (room < WORLD_STATE_FREE_OBJECT_BYTES) return 0;
        put16(out, 0);
        return WORLD_STATE_FREE_OBJECT_BYTES;
    }
    const MobileObject *m = o->mobileObject;
    const int craft = m && m->craft && type_has_craft_record(o->objectType);
    // The full size is worked out before anything is written, so a slot is stored whole or not at
    // all. A slot with mobile and craft data needs 41 + 229 + 1017 = 1287 bytes.
    const int32_t need =
        WORLD_STATE_OBJECT_BYTES + (m ? WORLD_STATE_MOBILE_BYTES : 0) + (craft ? WORLD_STATE_CRAFT_BYTES : 0) +
        (m && m->warheadGuidance ? WORLD_STATE_GUIDANCE_BYTES : 0) + (m && m->charData ? WORLD_STATE_CHAR_BYTES : 0);
    if (room < need) return 0;
    put16(out, o->objectType);
    memcpy(out + OBJ_ORIENT, &o->yaw, ORIENT_BYTES);
    put32(out + OBJ_MOBILE_REF, to_ref(mobile_pool(), m));
    put16(out + OBJ_SIGNATURE, o->signature);
    put16(out + OBJ_TYPE_AGAIN, o->objectType);
    out[OBJ_GENUS] = o->genus, out[OBJ_GROUP] = o->flightGroup, out[OBJ_REGION] = o->region;
    put32(out + OBJ_X, (uint32_t)o->worldX), put32(out + OBJ_X + 4, (uint32_t)o->worldY);
    put32(out + OBJ_X + 8, (uint32_t)o->worldZ), put32(out + OBJ_OWNER, (uint32_t)o->ownerPlayer);
    uint8_t *p = out + WORLD_STATE_OBJECT_BYTES;
    if (!m) return need;
    pack_fields(p, m, g_mobileHead, sizeof g_mobileHead / sizeof *g_mobileHead);
    put32(p + MOB_GUIDANCE_REF, to_ref(guidance_pool(), m->warheadGuidance));
    // The craft reference is written even when a texture type keeps the craft record itself out of
    // the buffer.
    put32(p + MOB_CRAFT_REF, to_ref(craft_pool(), m->craft));
    put32(p + MOB_CHAR_REF, to_ref(char_pool(), m->charData));
    pack_fields(p + MOB_REFS_END, m, g_mobileTail, sizeof g_mobileTail / sizeof *g_mobileTail);
    p += WORLD_STATE_MOBILE_BYTES;
    if (craft) {
        memcpy(p, m->craft, CRAFT_HELD_BYTES);
        // Overwrites nothing copied above: the verbatim part ends at byte 1013, exactly where this
        // reference begins.
        put32(p + CRAFT_LINK_REF, to_ref(object_pool(), m->craft->controllingObject));
        p += WORLD_STATE_CRAFT_BYTES;
    }
    if (m->warheadGuidance) memcpy(p, m->warheadGuidance, WORLD_STATE_GUIDANCE_BYTES), p += WORLD_STATE_GUIDANCE_BYTES;
    if (m->charData) {
        memcpy(p, m->charData, CHAR_HELD_BYTES);
        // The character record is longer than the structure it holds. Its rest is cleared so that
        // old buffer contents do not enter the checksums, which cover the full record.
        memset(p + CHAR_HELD_BYTES, 0, WORLD_STATE_CHAR_BYTES - CHAR_HELD_BYTES);
    }
    return need;
}

// Each assignment has a counterpart in restore_mission_block; a field added to one must be added
// to the other at the same offset.
static void fill_mission_block(uint8_t *b)
{
    // Clears the gaps between fields too. They are part of the block's checksum and would
    // otherwise carry over bytes from the previous save.
    memset(b, 0, WORLD_STATE_MISSION_BLOCK_BYTES);
    const uint8_t *runtime = (const uint8_t *)&g_missionFlightRuntimeState;
    b[MS_END_PENDING] = g_flightMissionEndPending;
    b[MS_COURSE] = g_obstacleCourseModeActive;
    b[MS_YARD_MODE] = (uint8_t)g_yardChallengeMode;
    put16(b + WORLD_STATE_VERSION_AT, WORLD_STATE_FORMAT_VERSION);
    memcpy(b + MS_ELAPSED, &g_missionElapsedClock, 8);
    memcpy(b + MS_COUNTDOWN, &g_missionCountdownClock, 8);
    put16(b + MS_SIGNATURE, g_nextObjectSignature);
    b[MS_DIFFICULTY] = g_flightDifficulty;
    b[MS_COLLISIONS] = (uint8_t)g_flightCollisionsEnabled;
    b[MS_TIME_LIMIT] = g_missionTimeLimitActive;
    b[MS_VICTORY_MINUTES] = g_teamVictoryTimeLimitMinutes;
    b[MS_VICTORY_STARTED] = g_teamVictoryTimeLimitStarted;
    memcpy(b + MS_RUNTIME_HIGH, runtime + RUNTIME_LOW_BYTES, RUNTIME_HIGH_BYTES);
    memcpy(b + WORLD_STATE_RUNTIME_TAIL_AT, runtime + RUNTIME_KEPT_BYTES, RUNTIME_TAIL_BYTES);
    memcpy(b + MS_UNIT_COUNTS, g_missionGlobalUnitCraftCount, sizeof g_missionGlobalUnitCraftCount);
    memcpy(b + MS_HYPER_POINTS, &g_missionRegionHyperPoints, HYPER_POINT_BYTES);
    put32(b + MS_FORMAT_VERSION, (uint32_t)g_missionFormatVersion);
    memcpy(b + MS_RUNTIME_LOW, runtime, RUNTIME_LOW_BYTES);
    memcpy(b + WORLD_STATE_TIMERS_TAIL_AT, (const uint8_t *)g_flightGlobalCountdownTimers + TIMERS_KEPT_BYTES,
           TIMERS_TAIL_BYTES);
    put32(b + MS_REGION_COUNT, (uint32_t)g_activeMissionRegionCount);
}

// Counterpart of restore_counts_block. The slot totals written here are what a later restore
// compares with its own world, and the player count gives the length of the section that follows.
static void fill_counts_block(uint8_t *b)
{
    memcpy(b + CB_TIMERS, g_flightGlobalCountdownTimers, TIMERS_KEPT_BYTES);
    put32(b + CB_PLAYERS, (uint32_t)g_flightPlayerCount);
    for (int i = 0; i < SLOT_TOTALS; i++) put32(b + CB_TOTALS + 4 * i, (uint32_t)*g_slotTotals[i]);
    memcpy(b + CB_PLANS, g_planTable, PAI_PLAN_TABLE_BYTES);
    put32(b + CB_PLAN_COUNT, (uint32_t)g_planCount);
    put32(b + CB_UNUSED, (uint32_t)g_unusedWorldStateSerializedDword);
    memcpy(b + CB_PLAN_INDEX, g_builtinPlanIdByNameIndex, sizeof g_builtinPlanIdByNameIndex);
    // Only the low 16 bits of the seed are kept, and restoring seeds the generator from those same
    // 16 bits.
    put16(b + CB_SEED, (uint16_t)GameRand_GetPrimarySeed());
}

static void save_finish_block(uint8_t *b)
{
    const MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    memcpy(b, rs->groupFinishSeconds, sizeof rs->groupFinishSeconds);
    memcpy(b + sizeof rs->groupFinishSeconds, rs->groupFinished, sizeof rs->groupFinished);
}

// Writes the sections in the order that walk_sections expects. It returns the bytes used, or 0
// when the capacity runs out, in which case the slots already written stay in the buffer.
static int32_t save_into(uint8_t *buf, int32_t cap)
{
    int32_t at = 0;
    const int32_t slots = object_slot_count();
    for (int32_t i = 0; i < slots; i++) {
        const int32_t n = save_slot(buf + at, cap - at, &g_objectTable[i]);
        if (!n) return 0;
        at += n;
    }
    const int32_t groups = Mission_FlightGroupCount();
    const int32_t players = g_flightPlayerCount < 0 ? 0 : g_flightPlayerCount > 8 ? 8 : g_flightPlayerCount;
    // Everything after the slots is measured in one go, in 64 bits, so the copies below need no
    // bounds tests of their own. A new block has to be added to this sum as well.
    const int64_t rest = (int64_t)groups * WORLD_STATE_FG_STATS_BYTES + WORLD_STATE_MISSION_BLOCK_BYTES +
                         (g_obstacleCourseModeActive ? WORLD_STATE_COURSE_BLOCK_BYTES : 0) + WORLD_STATE_COUNTS_BYTES +
                         (int64_t)players * WORLD_STATE_PLAYER_BYTES + WORLD_STATE_FINISH_BLOCK_BYTES;
    if (rest > cap - at) return 0;
    memcpy(buf + at, g_missionFgStats, (size_t)groups * WORLD_STATE_FG_STATS_BYTES);
    at += groups * WORLD_STATE_FG_STATS_BYTES;
    fill_mission_block(g_flightSerializedMissionStateBlock);
    memcpy(buf + at, g_flightSerializedMissionStateBlock, WORLD_STATE_MISSION_BLOCK_BYTES);
    at += WORLD_STATE_MISSION_BLOCK_BYTES;
    if (g_obstacleCourseModeActive) {
        memcpy(buf + at, &g_yardContext, sizeof g_yardContext);
        // The context may be shorter than its block; the remainder is zeroed to keep the bytes
        // repeatable.
        memset(buf + at + sizeof g_yardContext, 0, WORLD_STATE_COURSE_BLOCK_BYTES - sizeof g_yardContext);
        at += WORLD_STATE_COURSE_BLOCK_BYTES;
    }
    save_finish_block(buf + at);
    at += WORLD_STATE_FINISH_BLOCK_BYTES;
    fill_counts_block(buf + at);
    at += WORLD_STATE_COUNTS_BYTES;
    memcpy(buf + at, g_players, (size_t)players * WORLD_STATE_PLAYER_BYTES);
    return at + players * WORLD_STATE_PLAYER_BYTES;
}

int32_t Flight_SaveWorldState(void)
{
    if (!g_worldStateBuffer) return 0;
    // A film's lent buffer has the formula's size for the world it was taken in.
    const int32_t cap = g_worldStateBufferBytes > 0 ? g_worldStateBufferBytes : Flight_WorldStateAllocationBytes();
    const int32_t n = save_into(g_worldStateBuffer, cap);
    // A failed save sets both lengths to 0, and restore and checksum then refuse the buffer
    // instead of reading a partial one. The duplicate gets the length only; its bytes are not
    // written here.
    g_worldStateSize = worldStateSize = n;
    return n;
}

// ---- Restore ----

static void restore_slot(int32_t index, const uint8_t *buf, const SlotRecords &r)
{
    ObjectSlot *o = &g_objectTable[index];
    if (!r.present) {
        o->objectType = 0;
        // A signature of 0 means the slot was already empty. Otherwise its state is cleared once
        // and the signature reset, so restoring the same free slot again does nothing more.
        if (o->signature != 0) {
            Object_ClearSlotState(index);
            o->signature = 0;
        }
        return;
    }
    const uint8_t *in = buf + r.at;
    o->objectType = get16(in);
    memcpy(&o->yaw, in + OBJ_ORIENT, ORIENT_BYTES);
    o->signature = get16(in + OBJ_SIGNATURE);
    o->objectType = get16(in + OBJ_TYPE_AGAIN);
    o->genus = in[OBJ_GENUS], o->flightGroup = in[OBJ_GROUP], o->region = in[OBJ_REGION];
    o->worldX = (int32_t)get32(in + OBJ_X), o->worldY = (int32_t)get32(in + OBJ_X + 4);
    o->worldZ = (int32_t)get32(in + OBJ_X + 8), o->ownerPlayer = (int32_t)get32(in + OBJ_OWNER);
    MobileObject *m = (MobileObject *)from_ref(mobile_pool(), get32(in + OBJ_MOBILE_REF));
    // Set even when null, so a mobile object the slot had before the restore is detached.
    o->mobileObject = m;
    if (!m) return;
    const uint8_t *p = buf + r.mobile_at;
    unpack_fields(m, p, g_mobileHead, sizeof g_mobileHead / sizeof *g_mobileHead);
    unpack_fields(m, p + MOB_REFS_END, g_mobileTail, sizeof g_mobileTail / sizeof *g_mobileTail);
    m->warheadGuidance = (WarheadGuidance *)from_ref(guidance_pool(), get32(p + MOB_GUIDANCE_REF));
    m->craft = (CraftRecord *)from_ref(craft_pool(), get32(p + MOB_CRAFT_REF));
    m->charData = (MobileObjectCharData *)from_ref(char_pool(), get32(p + MOB_CHAR_REF));
    // A present craft record implies a nonzero craft reference, so m->craft is not null here.
    // Without a record the pointer is still set, and the craft's contents stay as they are.
    if (r.craft_at >= 0) {
        memcpy(m->craft, buf + r.craft_at, CRAFT_HELD_BYTES);
        // The copy above stops short of this pointer, which is rebuilt from its reference to suit
        // the local object table.
        m->craft->controllingObject = (ObjectSlot *)from_ref(object_pool(), get32(buf + r.craft_at + CRAFT_LINK_REF));
    }
    if (r.guidance_at >= 0) memcpy(m->warheadGuidance, buf + r.guidance_at, WORLD_STATE_GUIDANCE_BYTES);
    if (r.char_at >= 0) memcpy(m->charData, buf + r.char_at, CHAR_HELD_BYTES);
}

static void restore_mission_block(const uint8_t *b)
{
    uint8_t *runtime = (uint8_t *)&g_missionFlightRuntimeState;
    memcpy(g_flightSerializedMissionStateBlock, b, WORLD_STATE_MISSION_BLOCK_BYTES);
    g_flightMissionEndPending = b[MS_END_PENDING];
    g_obstacleCourseModeActive = b[MS_COURSE];
    g_yardChallengeMode = b[MS_YARD_MODE];
    memcpy(&g_missionElapsedClock, b + MS_ELAPSED, 8);
    memcpy(&g_missionCountdownClock, b + MS_COUNTDOWN, 8);
    g_nextObjectSignature = get16(b + MS_SIGNATURE);
    g_flightDifficulty = b[MS_DIFFICULTY];
    g_flightCollisionsEnabled = b[MS_COLLISIONS];
    g_missionTimeLimitActive = b[MS_TIME_LIMIT];
    g_teamVictoryTimeLimitMinutes = b[MS_VICTORY_MINUTES];
    g_teamVictoryTimeLimitStarted = b[MS_VICTORY_STARTED];
    // Puts the second piece of the runtime state back at byte 80; the tail and the first 80 bytes
    // follow below from their own places in the block.
    memcpy(runtime + RUNTIME_LOW_BYTES, b + MS_RUNTIME_HIGH, RUNTIME_HIGH_BYTES);
    memcpy(runtime + RUNTIME_KEPT_BYTES, b + WORLD_STATE_RUNTIME_TAIL_AT, RUNTIME_TAIL_BYTES);
    memcpy(g_missionGlobalUnitCraftCount, b + MS_UNIT_COUNTS, sizeof g_missionGlobalUnitCraftCount);
    memcpy(&g_missionRegionHyperPoints, b + MS_HYPER_POINTS, HYPER_POINT_BYTES);
    g_missionFormatVersion = (int32_t)get32(b + MS_FORMAT_VERSION);
    memcpy(runtime, b + MS_RUNTIME_LOW, RUNTIME_LOW_BYTES);
    memcpy((uint8_t *)g_flightGlobalCountdownTimers + TIMERS_KEPT_BYTES, b + WORLD_STATE_TIMERS_TAIL_AT,
           TIMERS_TAIL_BYTES);
    g_activeMissionRegionCount = (int32_t)get32(b + MS_REGION_COUNT);
}

// Null: a buffer of before the block, whose world nobody had finished in.
static void restore_finish_block(const uint8_t *b)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    // The fields are cleared rather than left alone, so finish times of the world being replaced
    // do not survive into the restored one.
    if (!b) {
        memset(rs->groupFinishSeconds, 0, sizeof rs->groupFinishSeconds);
        memset(rs->groupFinished, 0, sizeof rs->groupFinished);
        return;
    }
    memcpy(rs->groupFinishSeconds, b, sizeof rs->groupFinishSeconds);
    memcpy(rs->groupFinished, b + sizeof rs->groupFinishSeconds, sizeof rs->groupFinished);
}

static void restore_counts_block(const uint8_t *b)
{
    memcpy(g_flightGlobalCountdownTimers, b + CB_TIMERS, TIMERS_KEPT_BYTES);
    g_flightPlayerCount = (int32_t)get32(b + CB_PLAYERS);
    // These match the live totals already, because the checked walk has compared them.
    for (int i = 0; i < SLOT_TOTALS; i++) *g_slotTotals[i] = (int32_t)get32(b + CB_TOTALS + 4 * i);
    memcpy(g_planTable, b + CB_PLANS, PAI_PLAN_TABLE_BYTES);
    g_planCount = (int32_t)get32(b + CB_PLAN_COUNT);
    g_unusedWorldStateSerializedDword = (int32_t)get32(b + CB_UNUSED);
    memcpy(g_builtinPlanIdByNameIndex, b + CB_PLAN_INDEX, sizeof g_builtinPlanIdByNameIndex);
    Math_SeedRandom(get16(b + CB_SEED));
}

// Returns 1 when the world was replaced, or 0 with the live world untouched. The pools and the
// object table must already be set up for the same mission, since the buffer holds offsets into
// them and not their sizes.
int32_t Flight_RestoreWorldState(void)
{
    const uint8_t *buf = g_worldStateBuffer;
    const int32_t len = g_worldStateSize;
    Sections s;
    // The complete check comes before the first write. Failing halfway through would leave some
    // slots from the buffer and others from the old world.
    if (!buf || len <= 0 || !walk_sections(buf, len, 1, &s)) return 0;
    int32_t at = 0;
    const int32_t slots = object_slot_count();
    for (int32_t i = 0; i < slots; i++) {
        SlotRecords r;
        // The result needs no test: the walk above parsed the same bytes with the same length.
        parse_slot(buf, at, len, 0, &r);
        restore_slot(i, buf, r);
        at += r.bytes;
    }
    memcpy(g_missionFgStats, buf + s.fg_at, (size_t)(s.mission_at - s.fg_at));
    restore_mission_block(buf + s.mission_at);
    if (s.course_at >= 0) memcpy(&g_yardContext, buf + s.course_at, sizeof g_yardContext);
    // Must come after the mission block, which writes to the same runtime structure.
    restore_finish_block(s.finish_at >= 0 ? buf + s.finish_at : nullptr);
    restore_counts_block(buf + s.counts_at);
    memcpy(g_players, buf + s.players_at, (size_t)s.players * WORLD_STATE_PLAYER_BYTES);
    return 1;
}

// ---- Checksums ----

// The unsigned sum of the bytes, eight at a time: pairs of bytes add into four 16-bit lanes,
// emptied before a lane could overflow (128 words add at most 65,280 to one).
static uint32_t byte_sum(const uint8_t *p, int32_t n)
{
    const uint64_t low = 0x00FF00FF00FF00FFull;
    uint32_t s = 0;
    int32_t i = 0;
    while (n - i >= 8) {
        uint64_t lanes = 0;
        // Each word adds up to 2 * 255 = 510 to a lane, so 128 words reach 65,280, while a 129th
        // could reach 65,790 and carry into the neighbouring lane.
        for (int32_t k = 0; k < 128 && n - i >= 8; k++, i += 8) {
            uint64_t v;
            memcpy(&v, p + i, 8);
            // The first mask takes the bytes at even positions and the shifted one those at odd
            // positions. Only the total matters, so the machine's byte order makes no difference.
            lanes += (v & low) + (v >> 8 & low);
        }
        s += (uint32_t)((lanes & 0xFFFF) + (lanes >> 16 & 0xFFFF) + (lanes >> 32 & 0xFFFF) + (lanes >> 48));
    }
    // Adds the last 0 to 7 bytes singly; a 10-byte record takes one word and then two bytes here.
    for (; i < n; i++) s += p[i];
    return s;
}

// Running state of the segmenting: the open segment's length and sum, the index it will be stored
// under, and the total of the closed ones.
struct SegmentSums {
    int32_t target, length, index;
    uint32_t sum, total;
};

// One record or block of `bytes` bytes whose summed span adds `sum`; closes the segment once it
// covers more than the target.
static void add_record(SegmentSums *g, int32_t bytes, uint32_t sum)
{
    g->length += bytes;
    g->sum += sum;
    // The length must exceed the target, not just reach it. With a target of 100, records of 41
    // bytes close a segment at the third, at 123. Segments thus end on record boundaries and vary
    // in length.
    if (g->length <= g->target || g->index >= WORLD_STATE_SEGMENTS) return;
    peerChecksum[g->index] = (uint32_t)g->length;
    g_worldChecksum[g->index] = g->sum;
    // Only closed segments enter the total; what the last open segment gathered is in neither the
    // arrays nor the return value.
    g->total += g->sum;
    g->index++;
    g->length = 0, g->sum = 0;
}

static void add_block(SegmentSums *g, const uint8_t *p, int32_t n) { add_record(g, n, byte_sum(p, n)); }

// Sums the state buffer as last saved or loaded, not the live world, so a save has to come first
// for current values. Returns 0 with both arrays cleared when the buffer is absent or does not
// parse.
uint32_t Flight_ChecksumWorldState(int32_t context_a, int32_t context_b)
{
    (void)context_a, (void)context_b;
    memset(g_worldChecksum, 0, sizeof g_worldChecksum);
    memset(peerChecksum, 0, sizeof peerChecksum);
    const uint8_t *buf = g_worldStateBuffer;
    const int32_t len = g_worldStateSize;
    Sections s;
    if (!buf || len <= 0 || !walk_sections(buf, len, 0, &s)) return 0;
    // The target is a sixteenth of the length. Closed segments are longer than that, so fewer than
    // sixteen can fit in the buffer.
    SegmentSums g{len >> 4, 0, 0, 0, 0};
    int32_t at = 0;
    const int32_t slots = object_slot_count();
    for (int32_t i = 0; i < slots; i++) {
        SlotRecords r;
        parse_slot(buf, at, len, 0, &r);
        at += r.bytes;
        if (!r.present) {
            // A free slot still counts towards the segment's length, though it adds nothing to the
            // sum.
            add_record(&g, WORLD_STATE_FREE_OBJECT_BYTES, 0);
            continue;
        }
        add_record(&g, WORLD_STATE_OBJECT_BYTES,
                   byte_sum(buf + r.at + SUM_OBJECT_FIRST, SUM_OBJECT_END - SUM_OBJECT_FIRST));
        if (r.mobile_at >= 0) add_record(&g, WORLD_STATE_MOBILE_BYTES, byte_sum(buf + r.mobile_at, SUM_MOBILE_END));
        // The length passed is that of the full record while the sum covers a shorter span, which
        // keeps segment boundaries aligned with positions in the buffer.
        if (r.craft_at >= 0) add_record(&g, WORLD_STATE_CRAFT_BYTES, byte_sum(buf + r.craft_at, SUM_CRAFT_END));
        if (r.guidance_at >= 0) add_block(&g, buf + r.guidance_at, WORLD_STATE_GUIDANCE_BYTES);
        if (r.char_at >= 0) add_block(&g, buf + r.char_at, WORLD_STATE_CHAR_BYTES);
    }
    add_block(&g, buf + s.fg_at, s.mission_at - s.fg_at);
    add_block(&g, buf + s.mission_at, WORLD_STATE_MISSION_BLOCK_BYTES);
    if (s.course_at >= 0) add_block(&g, buf + s.course_at, WORLD_STATE_COURSE_BLOCK_BYTES);
    if (s.finish_at >= 0) add_block(&g, buf + s.finish_at, WORLD_STATE_FINISH_BLOCK_BYTES);
    add_block(&g, buf + s.counts_at, WORLD_STATE_COUNTS_BYTES);
    add_block(&g, buf + s.players_at, s.end - s.players_at);
    return g.total;
}

// Rounds down, so a length below 124 gives 0, whereas the checksum builder below uses the whole
// length as one run in that case.
int32_t Flight_ComputeWorldStateResyncSegmentSize(int32_t length) { return length / 124; }

int32_t Flight_BuildWorldStateResyncSegmentChecksums(uint32_t out[WORLD_STATE_RESYNC_CHECKSUMS], const uint8_t *buffer,
                                                     int32_t length)
{
    // A null buffer is treated as empty, so the loop below reads nothing and the entries all
    // become 0.
    if (!buffer || length < 0) length = 0;
    // A length of 1000 gives runs of 8 bytes; a length of 100 puts all bytes into the first entry
    // and leaves the others 0.
    const int32_t run = length < 124 ? length : length / 124;
    int32_t at = 0;
    for (int i = 0; i < WORLD_STATE_RESYNC_CHECKSUMS; i++) {
        uint32_t s = 0;
        const int32_t end = at + run < length ? at + run : length;
        for (; at < end; at++) {
            s += buffer[at];
            // Rotating left by one after each byte makes the result depend on order: bytes 1, 2
            // give 8, while 2, 1 give 10.
            s = s << 1 | s >> 31;
        }
        out[i] = s;
    }
    return WORLD_STATE_RESYNC_CHECKSUMS;
}

// ---- Presence maps ----

enum { MAP_RUN = 0x80, MAP_RUN_MAX = 126 };

// Writes the slot count in four bytes and then the coded slots, returning the map's length or 0 on
// failure. Each coded byte covers at least one slot, so the output needs room for at most 4 bytes
// plus one per slot.
int32_t Flight_BuildWorldStateObjectPresenceMap(uint8_t *out, const uint8_t *buffer)
{
    if (!out || !buffer) return 0;
    // The two buffers can differ in length, so the pointer decides which length bounds the walk.
    const int32_t len = buffer == g_worldStateDupBuffer ? worldStateSize : g_worldStateSize;
    const int32_t slots = object_slot_count();
    put32(out, (uint32_t)slots);
    int32_t n = 4, at = 0, run = 0;
    for (int32_t i = 0; i < slots; i++) {
        SlotRecords r;
        if (!parse_slot(buffer, at, len, 0, &r)) return 0;
        at += r.bytes;
        if (!r.present) {
            // A full run is written at once and counting starts over: 130 free slots become 0xFE
            // for 126 and 0x84 for the other 4.
            if (++run == MAP_RUN_MAX) out[n++] = MAP_RUN + MAP_RUN_MAX, run = 0;
            continue;
        }
        // A pending run must go out before the occupied slot, as the position in the map is what
        // identifies a slot.
        if (run) out[n++] = (uint8_t)(MAP_RUN + run), run = 0;
        out[n++] = r.present;
    }
    if (run) out[n++] = (uint8_t)(MAP_RUN + run);
    return n;
}

// The buffer being re-laid: `dry` only measures the length the edits give, and fails when a
// step would outgrow the allocation.
struct Relay {
    uint8_t *buf;
    int32_t len, cap;
    int dry, failed;
};

// Replaces `had` bytes at `at` by `want` zero bytes (or removes them), moving the rest.
static void resize_at(Relay *r, int32_t at, int32_t had, int32_t want)
{
    // Tested at each step rather than at the end, because the bytes are really moved in this
    // order. A map that grows the buffer past its capacity midway fails even if later removals
    // would shrink it again.
    if (r->failed || r->len - had + want > r->cap) {
        r->failed = 1;
        return;
    }
    if (!r->dry) {
        // The regions overlap, hence memmove. It must run before the zero fill, which would
        // otherwise wipe bytes still to be moved.
        memmove(r->buf + at + want, r->buf + at + had, (size_t)(r->len - at - had));
        if (want > had) memset(r->buf + at + had, 0, (size_t)(want - had));
    }
    r->len += want - had;
}

// A sub-record of `bytes` at `at` (present locally when `have`) made to match the map's bit;
// the bytes it takes afterwards.
static int32_t match_record(Relay *r, int32_t at, int have, int want, int32_t bytes)
{
    // At most one of the two edits applies. When presence already agrees, the local bytes stay as
    // they are.
    if (have && !want) resize_at(r, at, bytes, 0);
    if (!have && want) resize_at(r, at, 0, bytes);
    return want ? bytes : 0;
}

// One slot of the map against the local slot `s`, which lies at `at`; the bytes the slot takes
// afterwards. A slot the map lists free keeps only its type; a record the map has and the slot
// lacks comes in as zero bytes, for the peer's segments to fill.
static int32_t relay_slot(Relay *r, int32_t at, uint8_t bits, const SlotRecords &s)
{
    if (!bits) {
        // Keeps the type word in place and cuts the rest. The word itself is not cleared here, so
        // until new bytes arrive it still holds the old type.
        if (s.present) resize_at(r, at + WORLD_STATE_FREE_OBJECT_BYTES, s.bytes - WORLD_STATE_FREE_OBJECT_BYTES, 0);
        return WORLD_STATE_FREE_OBJECT_BYTES;
    }
    int32_t end = at + WORLD_STATE_OBJECT_BYTES;
    // The slot's type word is 0 already and the added bytes are 0, so the new record is all zeros.
    // It would parse as a free slot until its real contents arrive.
    if (!s.present)
        resize_at(r, at + WORLD_STATE_FREE_OBJECT_BYTES, 0, WORLD_STATE_OBJECT_BYTES - WORLD_STATE_FREE_OBJECT_BYTES);
    const int mobile_had = s.mobile_at >= 0;
    if (!(bits & 2)) {
        // Craft, guidance and character records hang on the mobile record, so they are all removed
        // in one cut and bits 2 to 4 of the map are ignored.
        if (mobile_had) resize_at(r, end, s.bytes - WORLD_STATE_OBJECT_BYTES, 0);
        return WORLD_STATE_OBJECT_BYTES;
    }
    // The order is that of parse_slot. After each call, end points at the next local sub-record as
    // the edits have left it, so the calls cannot be reordered.
    end += match_record(r, end, mobile_had, 1, WORLD_STATE_MOBILE_BYTES);
    end += match_record(r, end, s.craft_at >= 0, bits & 4, WORLD_STATE_CRAFT_BYTES);
    end += match_record(r, end, s.guidance_at >= 0, bits & 8, WORLD_STATE_GUIDANCE_BYTES);
    end += match_record(r, end, s.char_at >= 0, bits & 16, WORLD_STATE_CHAR_BYTES);
    return end - at;
}

// Walks the map over the buffer; 0 when the map is malformed, the local records do not walk or
// the buffer would outgrow its allocation.
static int relay_object_section(Relay *r, const uint8_t *map, int32_t map_length)
{
    const int32_t slots = object_slot_count();
    // The map must describe the same number of slots as the loaded world, or its entries would be
    // applied to other slots.
    if (map_length < 4 || (int32_t)get32(map) != slots) return 0;
    const int32_t original = r->len;
    int32_t at = 0, src = 0, slot = 0;
    for (int32_t m = 4; m < map_length && slot < slots; m++) {
        const uint8_t byte = map[m];
        const int run = byte > MAP_RUN ? byte - MAP_RUN : 0;
        // Rejects 0x80, which would be a run of none, 0xFF, which is over the maximum, and a run
        // reaching past the last slot.
        if (byte >= MAP_RUN && (run < 1 || run > MAP_RUN_MAX || slot + run > slots)) return 0;
        // An occupied slot must have bit 0 and nothing above bit 4, so a byte of 0 is refused too.
        if (byte < MAP_RUN && (!(byte & 1) || byte & ~31)) return 0;
        // A run byte covers several slots and a presence byte exactly one; the slot index advances
        // with either.
        for (int i = 0; i < (run ? run : 1); i++, slot++) {
            // The dry walk reads the slot where it lay; the real one where the edits moved it.
            SlotRecords s;
            if (!parse_slot(r->buf, r->dry ? src : at, r->dry ? original : r->len, 0, &s)) return 0;
            // The dry walk changes no bytes, so it steps through the old layout by the slots' old
            // sizes, while at follows the new layout.
            src += s.bytes;
            at += relay_slot(r, at, run ? 0 : byte, s);
            if (r->failed) return 0;
        }
    }
    return 1;
}

// Brings the duplicate's records into the layout the map describes, and returns the buffer, or
// null with nothing changed. Both lengths are tested first, because the dry walk trusts them as
// its bounds.
uint8_t *Flight_ApplyWorldStateObjectPresenceMap(const uint8_t *map, int32_t map_length)
{
    uint8_t *buf = g_worldStateDupBuffer;
    if (!buf || !map || worldStateSize < 0 || worldStateSize > g_worldStateBufferBytes) return nullptr;
    Relay dry{buf, worldStateSize, g_worldStateBufferBytes, 1, 0};
    if (!relay_object_section(&dry, map, map_length)) return nullptr;
    Relay wet{buf, worldStateSize, g_worldStateBufferBytes, 0, 0};
    // Makes the same edits the dry walk measured, in the same order, so it meets no failure the
    // first pass did not already rule out.
    relay_object_section(&wet, map, map_length);
    // Only the duplicate has been re-laid; the state buffer and its length are not touched.
    worldStateSize = wet.len;
    return buf;
}
