// The battle station's tunnel: the eight segment sets generated at the flight's start, the
// scripted objects placed on them, the short window of live segments around the player and the
// tunnel's frame step that moves it, switches sets at links and runs the segments' callbacks.
#include "mission/tarnhold.h"

#include <string.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/scene_billboard.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "platform/log.h"

#include "ai/pai.h"

#define SEGMENT_TAG "THSEGMENT"

// Indexed by object type minus TARNHOLD_FIRST_POINT_TYPE. Tarnhold_FillObjectPointTables must fill
// these before any segment or scripted object is placed: with zero counts every lookup fails,
// every offset comes back as zero, and the tunnel's pieces would all stand on one spot.
TarnholdPointTable g_tarnholdObjectPointTables[TARNHOLD_POINT_TABLES];
// Each set owns its segments array, allocated in Tarnhold_BuildSegmentSets and released in
// Tarnhold_FreeSegmentSets. Count, fixed type and rules come from the built-in initializers
// through reset_set_table, which has to run before the build.
TarnholdSegmentSet g_tarnholdSegmentSets[TARNHOLD_SEGMENT_SETS];
int32_t g_tarnholdReactorCoreObjIdx = OBJECT_SLOT_NONE, g_tarnholdReactorCylinderObjIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdTripodGunObjIdx = OBJECT_SLOT_NONE, g_tarnholdFocusChamberObjIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdPowerSourceLinkedFocusLensObjIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdLaserPowerSourceObjIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdReactorCoreRoomObjIdx = OBJECT_SLOT_NONE;
int16_t g_tarnholdFocusChamberSegmentIdx;
uint16_t g_tarnholdLastGeneratedRandomSegmentType;
uint8_t g_tarnholdRandomChildObjectLimit = 4;

int32_t g_tarnholdReactorCoreRoomFgIdx = OBJECT_SLOT_NONE, g_tarnholdActiveSegmentPlaceholderFgIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdDefaultScriptedObjectFgIdx = OBJECT_SLOT_NONE, g_tarnholdGeneratedObjectFgIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdReactorCoreFgIdx = OBJECT_SLOT_NONE, g_tarnholdTripodGunFgIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdFocusChamberFgIdx = OBJECT_SLOT_NONE, g_tarnholdTankLightsFgIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdBentTubeGrayFgIdx = OBJECT_SLOT_NONE, g_tarnholdBentTubeRedFgIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdTankPipeRedFgIdx = OBJECT_SLOT_NONE, g_tarnholdFocusLensFgIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdTankPipeBlueFgIdx = OBJECT_SLOT_NONE, g_tarnholdBentTubeBlueFgIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdReactorAssaultFgIdx = 1;
int32_t g_tarnholdPlayerObjIdx = OBJECT_SLOT_NONE;
int32_t g_tarnholdSegmentSetIdx;
int16_t g_tarnholdCurrentSegmentIdx;
// Runs parallel to g_tarnholdActiveSegmentIdx: entry k holds the object slot that draws the
// segment whose index stands in entry k of the other array. Just the first
// g_tarnholdActiveSegmentCount entries count, and OBJECT_SLOT_NONE here or -1 there marks a hole
// that the loops must skip.
int32_t g_tarnholdActiveSegmentObjIdx[TARNHOLD_WINDOW_SLOTS];
int16_t g_tarnholdActiveSegmentIdx[TARNHOLD_WINDOW_SLOTS];
uint16_t g_tarnholdActiveSegmentCount;
int32_t g_tarnholdTunnelTimer;
uint8_t g_tarnholdSegmentChildInitialHitCount = 1;
// State 0 is not yet begun, 1 is the camera swing running down the timer, 2 is finished.
// step_entrance_camera moves it forward, and Tarnhold_ResetState puts it back to 0.
int32_t g_tarnholdEntranceTransitionState, g_tarnholdEntranceTransitionTimer;
int16_t g_tarnholdEntranceProximityArmed;
int32_t g_tarnholdReactorAssaultCraftObjIdx = OBJECT_SLOT_NONE;
int16_t g_tarnholdReactorCoreRoomSegmentIdx;
int32_t g_tarnholdActive;

// Entry i belongs to object type 348 + i, so the 28 entries cover types 348 to 375.
// set_depth_scale repeats both numbers in its range check; lengthening the table means changing
// that check as well.
const uint16_t g_tarnholdSegmentDepthProjScale[28] = {2048, 512, 138, 2048, 138, 138, 138, 138, 138, 138,
                                                      138,  138, 138, 138,  138, 138, 138, 138, 138, 138,
                                                      138,  138, 138, 138,  138, 138, 138, 138};

// The position in this array is the callback number used by g_tarnholdRuleCallbacks, so entries
// must not be reordered. Entry 0 is null and stands for no callback.
const TarnholdSegmentCallback g_tarnholdSegmentCallbacks[10] = {
    nullptr,
    Tarnhold_UpdateEntranceSegment,
    Tarnhold_ClearAccelChamberContainersAtSegment,
    Tarnhold_UpdateAccelChamberSegment,
    Tarnhold_EnableFollowOverrideAtSegment,
    Tarnhold_UpdateContainerCollisions,
    Tarnhold_ActivateTripodGunsNearFocusChamber,
    Tarnhold_UpdateReactorCylinderAndFollowMode,
    Tarnhold_UpdateLaserChamberFiring,
    Tarnhold_UpdateTunnelExitSegment,
};

// The type ranges adjoin without overlapping: children use 327 to 347 (21 types), the depth table
// starts at 348, and random tunnel pieces use 365 to 375 (11 types).
enum {
    LAST_POINT_TYPE = TARNHOLD_FIRST_POINT_TYPE + TARNHOLD_POINT_TABLES - 1,
    FIRST_RANDOM_TYPE = 365,
    RANDOM_TYPES = 11,
    FIRST_CHILD_TYPE = 327,
    CHILD_TYPES = 21,
    FIRST_DEPTH_TYPE = 348,
    CONNECTIONS = 5,
    MOUNTS = 10,
    DEFAULT_WINDOW = 5,
    END_DISTANCE = 27249,
    ENTRANCE_TICKS = 800,
    HUD_VIEW_COCKPIT = 19,
    POWER_SOURCE_SET = 1,
    WIDE_WINDOW_SET = 1,
};

// ---------------------------------------------------------------- the rule lists

// A live rule never has type 0, which ends the list; rules without 0x001 carry this instead.
enum { RULE_TYPE_UNUSED = 0xFFFF };
// segment, type, flags, heading, pitch, own point, parent, parent point, window, copy set, copy
// segment, link set, link segment; callbacks come from g_tarnholdRuleCallbacks.
#define RULE(seg, type, flags, h, p, own, parent, pp, win, cs, cseg, ls, lseg)                                  \
    {                                                                                                           \
        (int16_t)(seg), (uint16_t)((type) ? (type) : RULE_TYPE_UNUSED), (uint32_t)(flags), (uint16_t)(h),       \
            (uint16_t)(p), (uint16_t)(own), (int16_t)(parent), (uint16_t)(pp), (uint16_t)(win), (uint16_t)(cs), \
            (int16_t)(cseg), (uint16_t)(ls), (int16_t)(lseg), nullptr                                           \
    }
#define PLAIN(seg, type, flags, h, p) RULE(seg, type, flags, h, p, 0, 0, 0, 0, 0, 0, 0, 0)
#define COPY(seg, flags, win, cs, cseg) RULE(seg, 0, flags, 0, 0, 0, 0, 0, win, cs, cseg, 0, 0)
#define COPY_LINK(seg, flags, win, cs, cseg) RULE(seg, 0, flags, 0, 0, 0, 0, 0, win, cs, cseg, cs, cseg)
#define END_RULE                                       \
    {                                                  \
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr \
    }

// Rows must stand in rising order of resolved segment, because rule_for stops at the first row
// beyond the one it seeks. A negative segment counts from the end: this set has 20 segments, so -3
// is segment 17. Segments without a row, here 7 to 16, 18 and 19, are generated entirely at
// random.
static TarnholdSegmentRule g_tarnholdSegmentRules0[] = {
    PLAIN(0, 352, 0x047, 0, 0),
    PLAIN(1, 366, 0x003, 0x0800, 0),
    PLAIN(2, 369, 0x003, 0, 0xF800),
    RULE(3, 373, 0x103, 0xF800, 0x0800, 0, 0, 0, 7, 0, 0, 0, 0),
    RULE(4, 356, 0x103, 0x0500, 0xF900, 0, 0, 0, 9, 0, 0, 0, 0),
    RULE(5, 357, 0x183, 0, 0, 0, 4, 1, 7, 0, 0, 0, 0),
    RULE(6, 370, 0x183, 0xE000, 0, 0, 4, 2, 7, 0, 0, 0, 0),
    RULE(-3, 0, 0x400, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3),
    END_RULE,
};
// The first six segments repeat the last six of set 0, so the player sees the same tunnel when the
// sets are switched. Set 0 links its segment 17 to segment 3 here, which is the copy of that very
// piece. Going back, entering segment 2 links to set 0 segment 16, again its own source. The two
// links sit one segment apart, so standing at the join does not flip the sets to and fro.
static TarnholdSegmentRule g_tarnholdSegmentRules1[] = {
    COPY(0, 0x200, 0, 0, -6),
    COPY(1, 0x200, 0, 0, -5),
    COPY_LINK(2, 0x600, 0, 0, -4),
    COPY(3, 0x200, 0, 0, -3),
    COPY(4, 0x300, 9, 0, -2),
    COPY(5, 0x300, 7, 0, -1),
    PLAIN(6, 349, 0x001, 0, 0),
    PLAIN(7, 354, 0x003, 0, 0),
    RULE(8, 349, 0x08B, 0, 0, 1, 7, 1, 0, 0, 0, 0, 0),
    RULE(9, 0, 0x18A, 0, 0, 0, 8, 0, 7, 0, 0, 0, 0),
    PLAIN(10, 0, 0x000, 0, 0),
    PLAIN(-9, 0, 0x030, 0, 0),
    PLAIN(-8, 0, 0x030, 0, 0),
    RULE(-7, 355, 0x131, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0),
    RULE(-6, 362, 0x403, 0x2000, 0, 0, 0, 0, 0, 0, 0, 3, 1),
    PLAIN(-5, 363, 0x003, 0, 0),
    RULE(-4, 359, 0x483, 0xD000, 0, 0, -7, 2, 0, 0, 0, 2, 1),
    PLAIN(-3, 360, 0x003, 0, 0),
    RULE(-2, 363, 0x081, 0, 0, 0, -5, 1, 0, 0, 0, 0, 0),
    RULE(-1, 360, 0x081, 0, 0, 0, -3, 1, 0, 0, 0, 0, 0),
    END_RULE,
};
// One of two continuations of set 1. That set's segment -4 (21 of 25) links to segment 1 here, its
// copy, while its segment -6 (19) links to segment 1 of set 3. Segment 0 in both continuations
// copies set 1 segment -7 (18) and links back to it.
static TarnholdSegmentRule g_tarnholdSegmentRules2[] = {
    COPY_LINK(0, 0x600, 0, 1, -7),
    COPY(1, 0x200, 0, 1, -4),
    COPY(2, 0x200, 0, 1, -3),
    COPY(3, 0x300, 7, 1, -1),
    RULE(-4, 0, 0x100, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0),
    PLAIN(-3, 0, 0x010, 0, 0),
    PLAIN(-2, 361, 0x011, 0, 0),
    PLAIN(-1, 350, 0x003, 0, 0xC800),
    END_RULE,
};
static TarnholdSegmentRule g_tarnholdSegmentRules3[] = {
    COPY_LINK(0, 0x600, 0, 1, -7),
    COPY(1, 0x200, 0, 1, -6),
    COPY(2, 0x200, 0, 1, -5),
    COPY(3, 0x300, 7, 1, -2),
    PLAIN(-15, 0, 0x010, 0, 0),
    PLAIN(-14, 0, 0x010, 0, 0),
    PLAIN(-13, 0, 0x010, 0, 0),
    PLAIN(-12, 351, 0x011, 0, 0),
    PLAIN(-11, 0, 0x002, 0x4000, 0),
    PLAIN(-10, 0, 0x020, 0, 0),
    RULE(-6, 0, 0x100, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0),
    RULE(-5, 0, 0x110, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0),
    RULE(-4, 364, 0x103, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0),
    PLAIN(-3, 366, 0x031, 0, 0),
    RULE(-2, 356, 0x49B, 0x0800, 0, 2, -3, 1, 0, 0, 0, 4, 3),
    RULE(-1, 369, 0x089, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0),
    END_RULE,
};
// Some of these rows copy segments of set 3, and set 5 in turn copies segments 3 and 7 from here.
// That makes copies of copies, which Tarnhold_ResolveSegmentRedirect follows back to the real
// segment.
static TarnholdSegmentRule g_tarnholdSegmentRules4[] = {
    COPY(0, 0x200, 0, 3, -5),
    COPY(1, 0x200, 0, 3, -4),
    COPY_LINK(2, 0x600, 0, 3, -3),
    COPY(3, 0x300, 9, 3, -2),
    RULE(4, 359, 0x581, 0, 0, 0, 3, 1, 7, 0, 0, 5, 3),
    PLAIN(5, 360, 0x003, 0, 0),
    PLAIN(6, 360, 0x001, 0, 0),
    COPY(7, 0x300, 9, 3, -1),
    PLAIN(-3, 0, 0x010, 0, 0),
    PLAIN(-2, 0, 0x010, 0, 0),
    PLAIN(-1, 353, 0x011, 0, 0),
    END_RULE,
};
static TarnholdSegmentRule g_tarnholdSegmentRules5[] = {
    COPY(0, 0x200, 0, 4, 7),
    COPY(1, 0x200, 0, 4, 6),
    COPY_LINK(2, 0x600, 0, 4, 3),
    COPY(3, 0x200, 0, 4, 4),
    COPY(4, 0x200, 0, 4, 5),
    RULE(-6, 0, 0x100, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0),
    RULE(-5, 0, 0x100, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0),
    RULE(-4, 361, 0x503, 0, 0, 0, 0, 0, 7, 0, 0, 6, 2),
    PLAIN(-3, 362, 0x001, 0, 0),
    PLAIN(-2, 363, 0x003, 0, 0),
    PLAIN(-1, 363, 0x001, 0, 0),
    END_RULE,
};
static TarnholdSegmentRule g_tarnholdSegmentRules6[] = {
    COPY(0, 0x200, 0, 5, -6),
    COPY(1, 0x200, 0, 5, -5),
    COPY(2, 0x200, 0, 5, -4),
    COPY_LINK(3, 0x700, 7, 5, -3),
    COPY(4, 0x300, 9, 5, -2),
    COPY(5, 0x300, 9, 5, -1),
    RULE(-5, 0, 0x100, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0),
    RULE(-4, 0, 0x100, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0),
    RULE(-3, 364, 0x503, 0, 0, 0, 0, 0, 7, 0, 0, 7, 2),
    PLAIN(-2, 369, 0x001, 0, 0),
    PLAIN(-1, 366, 0x001, 0, 0),
    END_RULE,
};
// The parent columns of the last rows do not simply name the segment before: -5 and -4 both name
// -6, at its points 2 and 0, so the tunnel forks there. The way to the end segment runs on through
// -4, -3, -2 and -1.
static TarnholdSegmentRule g_tarnholdSegmentRules7[] = {
    COPY(0, 0x200, 0, 6, -5),
    COPY(1, 0x200, 0, 6, -4),
    COPY_LINK(2, 0x600, 0, 6, -3),
    COPY(3, 0x300, 7, 6, -2),
    COPY(4, 0x300, 7, 6, -1),
    PLAIN(-8, 0, 0x010, 0, 0),
    PLAIN(-7, 0, 0x010, 0, 0),
    RULE(-6, 356, 0x08B, 0, 0, 1, -7, 1, 0, 0, 0, 0, 0),
    RULE(-5, 357, 0x083, 0xF800, 0, 0, -6, 2, 0, 0, 0, 0, 0),
    RULE(-4, 373, 0x081, 0, 0, 1, -6, 0, 0, 0, 0, 0, 0),
    RULE(-3, 369, 0x081, 0, 0, 1, -4, 0, 0, 0, 0, 0, 0),
    RULE(-2, 366, 0x081, 0, 0, 1, -3, 0, 0, 0, 0, 0, 0),
    RULE(-1, 352, 0x081, 0, 0, 1, -2, 0, 0, 0, 0, 0, 0),
    END_RULE,
};

// Each row gives the segment count, the fixed type for segments whose rule names none (0 means a
// random type), and the rules. Every copy rule takes from a lower-numbered set, and build_pass
// relies on that by building the sets in this order.
const TarnholdSegmentSetInitializer g_tarnholdSegmentSetInitializers[TARNHOLD_SEGMENT_SETS] = {
    {20, 0, g_tarnholdSegmentRules0},   {25, 0, g_tarnholdSegmentRules1}, {15, 360, g_tarnholdSegmentRules2},
    {30, 363, g_tarnholdSegmentRules3}, {15, 0, g_tarnholdSegmentRules4}, {17, 360, g_tarnholdSegmentRules5},
    {17, 363, g_tarnholdSegmentRules6}, {17, 0, g_tarnholdSegmentRules7},
};

// Which rule gets which callback (its number 1-9 in g_tarnholdSegmentCallbacks).
static const struct {
    // The segment is matched against the rule's own segment number as written, before any
    // resolving. Write -1 where the rule says -1; the equal positive index would match nothing and
    // the callback would silently not be installed.
    uint8_t set;
    int16_t segment;
    uint8_t callback;
} g_tarnholdRuleCallbacks[] = {
    {0, 0, 1},  {1, 3, 2},   {1, 6, 3},   {1, 7, 4},   {1, 8, 5},  {1, 9, 4},  {1, 10, 2},
    {2, -1, 8}, {3, -13, 4}, {3, -12, 6}, {3, -11, 4}, {4, -1, 7}, {7, -1, 9},
};

// ---------------------------------------------------------------- helpers

static int32_t resolve(int32_t index, int32_t count) { return index < 0 ? index + count : index; }

// Null means the type has no point table. type_point and Tarnhold_PopulateRandomSegmentChildren
// both treat that as a type without points.
static const TarnholdPointTable *point_table(uint16_t type)
{
    return type >= TARNHOLD_FIRST_POINT_TYPE && type <= LAST_POINT_TYPE
               ? &g_tarnholdObjectPointTables[type - TARNHOLD_FIRST_POINT_TYPE]
               : nullptr;
}

// Point `index` of the type's connection (24) or mount (23) points into `out`; 0 past the count.
// The tables are packed: their words are read by member, never through a pointer.
static int type_point(uint16_t type, int32_t index, int32_t point_type, int32_t out[3])
{
    const TarnholdPointTable *t = point_table(type);
    if (!t || index < 0) return 0;
    // A point type that is neither connection nor mount, or an index past the count, fails on the
    // first round, before anything is written to `out`. The scripted row for type 351 uses this
    // with point type 0, which yields a zero offset on both sides.
    for (int32_t k = 0; k < 3; ++k) {
        if (point_type == TARNHOLD_POINT_CONNECTION && index < t->connectionCount)
            out[k] = t->connection[index][k];
        else if (point_type == TARNHOLD_POINT_MOUNT && index < t->mountCount)
            out[k] = t->mount[index][k];
        else
            return 0;
    }
    return 1;
}

// The type's point turned by the angles; zeros when there is no such point.
static void turned_point(uint16_t type, int32_t index, int32_t point_type, uint16_t heading, uint16_t pitch,
                         int32_t out[3])
{
    int32_t p[3];
    out[0] = out[1] = out[2] = 0;
    if (!type_point(type, index, point_type, p)) return;
    // The rotation leaves its result in the g_rotated globals, so they are read out at once,
    // before another rotation can replace them.
    pai_RotateVectorByExplicitAnglesScratch(p[0], p[1], p[2], heading, pitch, 0, 0);
    out[0] = g_rotatedX, out[1] = g_rotatedY, out[2] = g_rotatedZ;
}

static uint8_t genus_of(uint16_t type) { return type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].type_class : 0; }

// Checks the range alone: the slot returned may be empty. Callers that need a standing object use
// Object_LiveSlot or compare type and signature themselves.
static ObjectSlot *table_slot(int32_t slot)
{
    return g_objectTable && slot >= 0 && slot < g_objectTableSlotCount ? &g_objectTable[slot] : nullptr;
}

static void free_object(int32_t slot)
{
    if (table_slot(slot)) Object_ClearSlotState(slot);
}

// The one checked way to a segment. It also gives null when the set has no memory, as after
// Tarnhold_FreeSegmentSets, so callers holding an old index just find nothing.
TarnholdSegment *Tarnhold_Segment(int32_t set, int32_t index)
{
    if (set < 0 || set >= TARNHOLD_SEGMENT_SETS) return nullptr;
    const TarnholdSegmentSet *s = &g_tarnholdSegmentSets[set];
    return s->segments && index >= 0 && index < s->segmentCount ? &s->segments[index] : nullptr;
}

// In a copy, children[0] does not describe a child: its objectType holds the source's set and its
// orientationOffset the source's index. Child code must therefore come through here before it
// reads the list. Copy and source share one list, so a child destroyed while seen through the copy
// is gone from the source too.
TarnholdSegment *Tarnhold_ChildSource(TarnholdSegment *segment)
{
    if (!segment || !(segment->flags & TARNHOLD_SEG_COPY)) return segment;
    TarnholdSegment *source = Tarnhold_Segment(segment->children[0].objectType, segment->children[0].orientationOffset);
    return source && !(source->flags & TARNHOLD_SEG_COPY) ? source : nullptr;
}

// The rule of the set for segment j, null when none applies.
static const TarnholdSegmentRule *rule_for(int32_t set, int32_t j)
{
    const TarnholdSegmentSet *s = &g_tarnholdSegmentSets[set];
    // Stopping early depends on the rows being sorted. For set 0 and j = 10, rows 0 to 6 are
    // passed, then -3 resolves to 17, and 10 < 17 ends the search with no rule.
    for (const TarnholdSegmentRule *r = s->rules; r && r->objectType; ++r) {
        const int32_t at = resolve(r->segment, s->segmentCount);
        if (j < at) return nullptr;
        if (j == at) return r;
    }
    return nullptr;
}

// ---------------------------------------------------------------- point tables

void Tarnhold_FillObjectPointTables(void)
{
    memset(g_tarnholdObjectPointTables, 0, sizeof g_tarnholdObjectPointTables);
    for (int32_t type = TARNHOLD_FIRST_POINT_TYPE; type <= LAST_POINT_TYPE; ++type) {
        TarnholdPointTable *t = &g_tarnholdObjectPointTables[type - TARNHOLD_FIRST_POINT_TYPE];
        const int32_t meshes = ModelMesh_GetCount(type);
        for (int32_t n = 0; n < meshes; ++n) {
            // Points of one kind are numbered across all the type's meshes, in mesh order and then
            // hardpoint order. The rule lists and the scripted table refer to points by these
            // numbers, and points beyond MOUNTS or CONNECTIONS are dropped.
            const int32_t points = ModelMesh_CountHardpoints(type, n);
            for (int32_t k = 0; k < points; ++k) {
                int32_t kind = 0, x = 0, y = 0, z = 0;
                ModelMesh_GetHardpoint(type, n, k, &kind, &x, &y, &z);
                // (side, up, forward): the model's z is up, its negated y forward.
                if (kind == TARNHOLD_POINT_MOUNT && t->mountCount < MOUNTS) {
                    const int32_t n = t->mountCount++;
                    // The hardpoint's z is stored as the second word, the height.
                    // Tarnhold_PopulateRandomSegmentChildren later looks at the sign of that word
                    // to decide which way up a child hangs.
                    t->mount[n][0] = x, t->mount[n][1] = z, t->mount[n][2] = y;
                }
                if (kind == TARNHOLD_POINT_CONNECTION && t->connectionCount < CONNECTIONS) {
                    const int32_t n = t->connectionCount++;
                    t->connection[n][0] = x, t->connection[n][1] = z, t->connection[n][2] = y;
                }
            }
        }
    }
}

void Tarnhold_ComputeSegmentPointOffset(const TarnholdSegment *segment, int32_t index, int32_t point_type, int32_t *x,
                                        int32_t *y, int32_t *z)
{
    // The result is the offset from the segment's own place, turned by its angles; the caller adds
    // the segment's position. A null segment or an unknown point gives zeros.
    int32_t out[3] = {0, 0, 0};
    if (segment) turned_point(segment->objectType, index, point_type, segment->heading, segment->pitch, out);
    *x = out[0], *y = out[1], *z = out[2];
}

// ---------------------------------------------------------------- building the sets

// A turn of 0x400 to 0x7FF either way from two draws.
static uint16_t random_turn(void)
{
    // The two draws are separate statements so that their order is fixed, which keeps the sequence
    // equal for equal seeds. With bit 0x100 set the result runs from 0xFC00 (-0x400) down to
    // 0xF801 (-0x7FF), otherwise from 0x400 to 0x7FF, so a piece always bends noticeably.
    const uint32_t r1 = GameRand();
    const uint32_t m = GameRand() & 0x3FF;
    return (uint16_t)(r1 & 0x100 ? 0xFC00 - m : m + 0x400);
}

// Moves the pitch towards 0x4000, the level that place_segment also adds, by 0x1000 a segment.
// Examples: 0x6000 gives 0x5000, 0x2000 gives 0x3000, and 0xF800 wraps to 0x0800. Anything nearer
// than 0x1000 snaps to 0x4000, so the chain settles there and does not swing past.
static uint16_t pitch_step(uint16_t b)
{
    if (b > 0x3000 && b < 0x5000) return 0x4000;
    return (int16_t)(uint16_t)(b - 0x4000) >= 0 ? (uint16_t)(b - 0x1000) : (uint16_t)(b + 0x1000);
}

// Moves the heading towards 0 by 0x800, the shorter way round: 0x2000 gives 0x1800 and 0xE000
// gives 0xE800. Within 0x7FF of zero on either side it becomes 0.
static uint16_t heading_step(uint16_t a)
{
    if (a >= 0xF801 || a <= 0x07FF) return 0;
    return (int16_t)a < 0 ? (uint16_t)(a + 0x800) : (uint16_t)(a - 0x800);
}

// The inherited angles added, then the pitch and heading steps.
static void inherit_angles(TarnholdSegment *s, const TarnholdSegment *p)
{
    // A turned segment takes its parent's direction reversed: half a turn of heading and the pitch
    // mirrored about 0x4000. A parent pitch of 0x4800 becomes 0x3800, the same lean of 0x800 on
    // the other side.
    const uint16_t h = s->flags & TARNHOLD_SEG_TURNED ? (uint16_t)(p->heading + 0x8000) : p->heading;
    const uint16_t v = s->flags & TARNHOLD_SEG_TURNED ? (uint16_t)(0x8000 - p->pitch) : p->pitch;
    s->heading = (uint16_t)(s->heading + h);
    s->pitch = (uint16_t)(s->pitch + v);
    // The steps replace the sums made just above, including the segment's own angles. The pitch
    // step starts from the parent's unmirrored pitch, while the heading step starts from the
    // heading after any half turn.
    if (s->flags & TARNHOLD_SEG_PITCH_STEP) s->pitch = pitch_step(p->pitch);
    if (s->flags & TARNHOLD_SEG_HEADING_STEP) s->heading = heading_step(h);
}

TarnholdSegment *Tarnhold_ApplySegmentOrientationFlags(TarnholdSegment *segment, const TarnholdSegment *parent)
{
    if (segment && parent) inherit_angles(segment, parent);
    return segment;
}

TarnholdSegment *Tarnhold_ResolveSegmentRedirect(const TarnholdSegmentRule *rule, TarnholdSegment *segment)
{
    // Finds the real segment behind a copy rule. Set 5 segment 0 names set 4 segment 7, which is
    // itself a copy, so that segment's rule is read next and names set 3 segment -1. This resolves
    // to 29 of 30, which is no copy, and the pair (3, 29) is what gets stored.
    int32_t set = rule->copySet;
    int32_t index =
        set < TARNHOLD_SEGMENT_SETS ? resolve(rule->copySegment, g_tarnholdSegmentSets[set].segmentCount) : -1;
    const TarnholdSegment *source = Tarnhold_Segment(set, index);
    // A chain of copies ends within the sets' segment count; a longer one is a fault of the tables.
    for (int guard = 0; source && (source->flags & TARNHOLD_SEG_COPY) && guard < 256; ++guard) {
        const TarnholdSegmentRule *next = rule_for(set, index);
        if (!next || !(next->flags & TARNHOLD_SEG_COPY)) break;
        set = next->copySet;
        index = set < TARNHOLD_SEGMENT_SETS ? resolve(next->copySegment, g_tarnholdSegmentSets[set].segmentCount) : -1;
        source = Tarnhold_Segment(set, index);
    }
    // When no real source is found the segment is handed back untouched, still holding the random
    // type and angles it was given at the start of build_segment.
    if (!source || (source->flags & TARNHOLD_SEG_COPY)) return segment;
    memmove(segment, source, sizeof *segment);
    // The copy keeps the source's type, place, angles and window size but takes its own rule's
    // flags, so links apply where the rule says so. Writing set and index over children[0]
    // afterwards is what Tarnhold_ChildSource depends on; the copied child entries are not used as
    // children.
    segment->flags = rule->flags;
    segment->children[0].objectType = (uint16_t)set;
    segment->children[0].orientationOffset = (uint16_t)index;
    return segment;
}

void Tarnhold_PopulateRandomSegmentChildren(int32_t set, TarnholdSegment *segment)
{
    memset(segment->children, 0, sizeof segment->children);
    const uint16_t type = segment->objectType;
    // These pieces stay bare whatever mounts they have; type 356 is bare in set 7 alone.
    if (type == 323 || type == 348 || type == 351 || (type == 356 && set == 7)) return;
    const TarnholdPointTable *t = point_table(type);
    int32_t limit = t ? t->mountCount : 0;
    // The count is the smallest of the type's mounts, the limit set from the difficulty, and the
    // room in the list. Child k hangs at mount k, so an index at or past the mount count would
    // have no point to hang from.
    if (g_tarnholdRandomChildObjectLimit < limit) limit = g_tarnholdRandomChildObjectLimit;
    if (limit > TARNHOLD_SEGMENT_CHILDREN) limit = TARNHOLD_SEGMENT_CHILDREN;
    for (int32_t remaining = limit; remaining > 0; --remaining) {
        // Takes the n-th free entry, with n below the number still to fill. With a limit of 4, a
        // draw of 2 fills entry 2; three remain, and a second draw of 2 counts past 0 and 1 to
        // entry 3. In the end entries 0 to limit - 1 are all filled; the draws change just the
        // order in which types are dealt.
        int32_t n = (int32_t)((uint16_t)GameRand() % remaining);
        int32_t k = 0;
        for (; k < TARNHOLD_SEGMENT_CHILDREN; ++k) {
            if (segment->children[k].objectType) continue;
            if (n-- == 0) break;
        }
        TarnholdSegmentChild *c = &segment->children[k];
        c->objectType = (uint16_t)(FIRST_CHILD_TYPE + (uint16_t)GameRand() % CHILD_TYPES);
        c->objectSlot = OBJECT_SLOT_NONE;
        // The low byte becomes the high byte of the pitch when the child is spawned, so 0x0080 is
        // half a turn (0x8000). Children at mounts above the segment's middle are thus turned
        // over.
        c->orientationOffset = t->mount[k][1] > 0 ? 0x0080 : 0;
    }
}

// Accepts a layout when three chosen segments lie at rising distances from the origin, near which
// the first segment stands: set 1 segment 20, set 3 segment 18 and set 4 segment 14. If one of
// them is missing the answer is yes, so Tarnhold_BuildSegmentSets does not retry for nothing.
int32_t Tarnhold_AreSegmentSetStartDistancesOrdered(void)
{
    const TarnholdSegment *a = Tarnhold_Segment(1, g_tarnholdSegmentSets[1].segmentCount - 5);
    const TarnholdSegment *b = Tarnhold_Segment(3, g_tarnholdSegmentSets[3].segmentCount - 12);
    const TarnholdSegment *c = Tarnhold_Segment(4, g_tarnholdSegmentSets[4].segmentCount - 1);
    if (!a || !b || !c) return 1;
    const int32_t da = (int32_t)collide_roughdistance3d(a->x, a->y, a->z);
    const int32_t db = (int32_t)collide_roughdistance3d(b->x, b->y, b->z);
    const int32_t dc = (int32_t)collide_roughdistance3d(c->x, c->y, c->z);
    return da < db && db < dc;
}

static void place_segment(int32_t set, int32_t j, TarnholdSegment *s)
{
    // Until this point x, y and z do not hold a place: build_segment uses them to pass own point,
    // parent index and parent point. They must be read out before the position is written at the
    // end.
    const int32_t own = s->x, parent = s->y, parent_point = s->z;
    int32_t base[3] = {0, 0, 0};
    // Three cases. With all of 0x046 the angles are absolute and the parent is ignored; with 0x006
    // the angles are absolute but the segment still joins its parent; otherwise the parent's
    // angles are added. Absolute pitches in the rules are relative to 0x4000, so segment 0 of set
    // 0 with pitch 0 ends at 0x4000.
    if ((s->flags & 0x046) == 0x046) {
        s->pitch = (uint16_t)(s->pitch + 0x4000);
    } else {
        // The parent is an earlier segment of the set; without one the segment stands at the origin.
        const TarnholdSegment *p = parent >= 0 && parent < j ? Tarnhold_Segment(set, parent) : nullptr;
        if ((s->flags & 0x006) == 0x006)
            s->pitch = (uint16_t)(s->pitch + 0x4000);
        else if (p)
            inherit_angles(s, p);
        if (p) {
            turned_point(p->objectType, parent_point, TARNHOLD_POINT_CONNECTION, p->heading, p->pitch, base);
            base[0] += p->x, base[1] += p->y, base[2] += p->z;
        }
    }
    int32_t mine[3];
    // Subtracting the segment's own turned point makes the two connection points meet. With a
    // parent at x 1000, its point at +200 and the segment's own point at -150, x becomes 1000 +
    // 200 + 150 = 1350. The angles must be final by now, since both offsets are turned by them.
    turned_point(s->objectType, own, TARNHOLD_POINT_CONNECTION, s->heading, s->pitch, mine);
    s->x = base[0] - mine[0], s->y = base[1] - mine[1], s->z = base[2] - mine[2];
}

static void build_segment(int32_t set, int32_t j)
{
    const TarnholdSegmentSet *ss = &g_tarnholdSegmentSets[set];
    TarnholdSegment *s = &ss->segments[j];
    memset(s, 0, sizeof *s);
    if (ss->fixedType) {
        s->objectType = (uint16_t)ss->fixedType;
    } else {
        // Draws again while the type equals that of the segment built just before, so two random
        // pieces of one type do not follow each other. The remembered type carries over from set
        // to set and from pass to pass.
        do s->objectType = (uint16_t)(FIRST_RANDOM_TYPE + GameRand() % RANDOM_TYPES);
        while (s->objectType == g_tarnholdLastGeneratedRandomSegmentType);
    }
    s->heading = (uint16_t)(ss->baseHeading + random_turn());
    s->pitch = (uint16_t)(ss->basePitch + random_turn());
    s->windowSize = DEFAULT_WINDOW;
    // The defaults join the segment's point 0 to point 1 of the segment before it. For j = 0 the
    // parent is -1, which place_segment takes as no parent, so the set starts at the origin.
    s->x = 0, s->y = j - 1, s->z = 1;
    // The copy comes first because it overwrites the whole segment; the flags, window, link and
    // callback of the segment's own rule are then laid over it. The other way round the copied
    // data would wipe them out.
    if (const TarnholdSegmentRule *r = rule_for(set, j)) {
        if (r->flags & TARNHOLD_SEG_COPY) Tarnhold_ResolveSegmentRedirect(r, s);
        s->flags = r->flags;
        if (r->flags & TARNHOLD_SEG_TYPE) s->objectType = r->objectType;
        if (r->flags & TARNHOLD_SEG_ANGLES) s->heading = r->heading, s->pitch = r->pitch;
        if (r->flags & TARNHOLD_SEG_POINTS)
            s->x = r->ownPoint, s->y = resolve(r->parentSegment, ss->segmentCount), s->z = r->parentPoint;
        if (r->flags & TARNHOLD_SEG_WINDOW) s->windowSize = r->windowSize;
        if (r->flags & TARNHOLD_SEG_LINK) {
            s->linkSet = r->linkSet;
            // The link is stored as a plain index, so enter_segment need not know the rules: set 1
            // segment 2 links to set 0 segment -4, kept as 16.
            s->linkSegment = (int16_t)(r->linkSet < TARNHOLD_SEGMENT_SETS
                                           ? resolve(r->linkSegment, g_tarnholdSegmentSets[r->linkSet].segmentCount)
                                           : r->linkSegment);
        }
        // Taken from the segment's own rule even when that is null. A copy therefore does not run
        // its source's callback unless g_tarnholdRuleCallbacks names the copy as well, as it does
        // for set 1 segment 3.
        s->callback = r->callback;
    }
    // A copy already has its source's final place, and its x, y and z are no longer own point and
    // parent, so placing it would move it. Nor may it get children, because children[0] tells
    // where its source is.
    if (!(s->flags & TARNHOLD_SEG_COPY)) {
        place_segment(set, j, s);
        Tarnhold_PopulateRandomSegmentChildren(set, s);
    }
    g_tarnholdLastGeneratedRandomSegmentType = s->objectType;
}

static void build_pass(void)
{
    // Order matters: a copy needs its source and a segment its parent already built in this pass.
    // On a repeated pass the arrays still hold the former layout, and rising order ensures it is
    // replaced before it is read.
    for (int32_t set = 0; set < TARNHOLD_SEGMENT_SETS; ++set)
        for (int32_t j = 0; g_tarnholdSegmentSets[set].segments && j < g_tarnholdSegmentSets[set].segmentCount; ++j)
            build_segment(set, j);
}

// Writes the function pointers into the rule lists themselves. It has to run before build_pass,
// since each segment takes its callback from its rule while being built. Running it again writes
// the same values.
void Tarnhold_InstallSegmentRuleCallbacks(void)
{
    for (const auto &c : g_tarnholdRuleCallbacks) {
        const TarnholdSegmentSetInitializer *in = &g_tarnholdSegmentSetInitializers[c.set];
        for (TarnholdSegmentRule *r = in->rules; r->objectType; ++r)
            if (r->segment == c.segment) r->callback = g_tarnholdSegmentCallbacks[c.callback];
    }
}

int32_t Tarnhold_BuildSegmentSets(void)
{
    Tarnhold_InstallSegmentRuleCallbacks();
    for (int32_t set = 0; set < TARNHOLD_SEGMENT_SETS; ++set) {
        TarnholdSegmentSet *s = &g_tarnholdSegmentSets[set];
        // The old pointer is dropped without being freed, so Tarnhold_FreeSegmentSets must have
        // run first; Tarnhold_ResetState sees to that.
        s->segments = nullptr;
        if (s->segmentCount)
            s->segments = (TarnholdSegment *)Memory_AllocTagged(SEGMENT_TAG, sizeof(TarnholdSegment) * s->segmentCount);
    }
    int32_t passes = 1;
    build_pass();
    // The angles are random, so an unsuitable layout is answered by building all sets anew. The
    // pass limit bounds the time spent, and the last layout then stands even though out of order.
    // In a multiplayer flight the number of passes also decides how far the random sequence has
    // run on.
    while (!Tarnhold_AreSegmentSetStartDistancesOrdered()) {
        if (passes >= TARNHOLD_MAX_LAYOUT_PASSES) {
            Kelvo_LogWarn("qor", "battle station: layout still out of order after %d passes; keeping the last", passes);
            break;
        }
        build_pass();
        ++passes;
    }
    return 1;
}

void Tarnhold_FreeSegmentSets(void)
{
    for (TarnholdSegmentSet &s : g_tarnholdSegmentSets) {
        if (s.segments) Memory_FreeTagged(SEGMENT_TAG, s.segments);
        s.segments = nullptr;
    }
}

// The set table as the built-in sets give it, no segments.
static void reset_set_table(void)
{
    for (int32_t i = 0; i < TARNHOLD_SEGMENT_SETS; ++i) {
        TarnholdSegmentSet *s = &g_tarnholdSegmentSets[i];
        s->segments = nullptr;
        s->segmentCount = g_tarnholdSegmentSetInitializers[i].segmentCount;
        s->baseHeading = 0, s->basePitch = 0;
        s->fixedType = g_tarnholdSegmentSetInitializers[i].fixedType;
        s->rules = g_tarnholdSegmentSetInitializers[i].rules;
    }
}

// ---------------------------------------------------------------- scripted objects

// number, type, own point type, heading, pitch, own point, parent segment, parent point, craft,
// parent set, slot, parent point type.
#define SCRIPTED(num, type, h, parent_seg, pp, craft, set)                                                       \
    {                                                                                                            \
        num, type, TARNHOLD_POINT_CONNECTION, h, 0, 0, parent_seg, pp, craft, set, -1, TARNHOLD_POINT_CONNECTION \
    }
// Parent set 8 is no segment set: it means that the parent is the object of the row with that
// number, so types 323 and 324 hang on the type 348 object of row 0. That row has to come earlier,
// or its object does not stand yet. Negative parent segments count from the set's end, as in the
// rules.
TarnholdScriptedObjectDef g_tarnholdScriptedObjectDefs[TARNHOLD_SCRIPTED_OBJECTS + 1] = {
    SCRIPTED(0, 348, 0, -1, 1, 1, 4),      SCRIPTED(1, 323, 0x4000, 0, 1, 1, 8),
    SCRIPTED(2, 324, 0, 0, 2, 1, 8),       SCRIPTED(3, 327, 0, -1, 2, 0, 7),
    SCRIPTED(4, 329, 0, 0, 2, 0, 0),       SCRIPTED(5, 331, 0, 4, 3, 0, 0),
    SCRIPTED(6, 330, 0, 6, 2, 0, 1),       SCRIPTED(7, 337, 0, -7, 3, 0, 1),
    SCRIPTED(8, 338, 0, 0, 2, 0, 0),       SCRIPTED(9, 364, 0, -12, 0, 0, 3),
    SCRIPTED(10, 325, 0, -12, 2, 1, 3),    {11, 351, 0, 0, 0, 0, -12, 0, 1, 3, -1, 0},
    SCRIPTED(12, 362, 0, -11, 0, 0, 3),    SCRIPTED(13, 326, 0, -1, 1, 1, 2),
    SCRIPTED(14, 326, 0, -1, 2, 1, 2),     SCRIPTED(14, 326, 0, -1, 3, 1, 2),
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0},
};

// Mission points are in units of 256 world units with y reversed. The negation comes before the
// shift, which rounds down: a worldY of 4608 gives -18, and 4700 gives -19.
static void write_mission_point(MissionPoint *p, const ObjectSlot *o)
{
    p->x = (int16_t)(o->worldX >> 8);
    p->y = (int16_t)(-o->worldY >> 8);
    p->z = (int16_t)(o->worldZ >> 8);
}

void Tarnhold_InitMobileObjectForType(uint16_t type, int32_t slot)
{
    ObjectSlot *o = table_slot(slot);
    MobileObject *m = o ? o->mobileObject : nullptr;
    if (!m || type >= MODEL_TYPE_COUNT) return;
    const ModelTypeEntry *e = &g_modelTypeTable[type];
    m->motionClass = e->reserved;
    m->modelSize = e->value;
    m->strength = (uint32_t)e->value;
    m->lastUpdateTime = 0;
    // Taken from the object's present place, so the object must be positioned before this call.
    // Otherwise its first step would look like a move from wherever the slot stood before.
    m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
    m->rollRate = m->spinRate = 0;
    m->spinRateRemainder = m->spinRateDecay = 0;
    m->spinAngle = 0;
    m->speed = m->speedFraction = 0;
    m->lifetime = 0;
    m->link = 0, m->ownerSlot = OBJECT_SLOT_NONE, m->originType = 0;
    m->iff = 2, m->team = 2;
    m->nodeSwitchIndex = 0;  // the model's markings: its animation frame
    m->flightClass = 0;
    m->containingObject = OBJECT_SLOT_NONE;
    m->driftActive = 0;
    m->moveDirDirty = m->orientDirty = 1;
    CraftRecord *c = m->craft;
    if (c) {
        memset(c, 0, sizeof *c);
        // The slot words that mean "none". A cleared word would name slot 0: steering would then
        // carry or drag whatever craft lives there along with this object every step.
        c->leaderSlot = -1;
        c->ai.target = OBJECT_SLOT_NONE;
        c->ai.targetComponent = -1;
        c->ai.escortGroup = 255;
        c->pairSlot = c->pairOwnerSlot = c->aiLinkSlot = -1;
        c->attachedSlot = -1;
        c->carrierSlot = OBJECT_SLOT_NONE;
        c->lastCollisionSlot = -1;
        memset(c->bytes242, 0xFF, 2);
        memset(c->bytes706, 0xFF, 2);
        c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
    }
    // Types without a model definition keep the zeroed craft record with its "none" words; speed,
    // hull, shields and component strength are filled in for the rest.
    if (c && e->model_def != 0xFFFF && e->model_def < MODEL_DEF_COUNT) {
        const ModelDef *d = &g_modelDefs[e->model_def];
        c->modelDefIndex = e->model_def;
        c->systemFlagsWorking = 1023;
        c->maxSpeed = d->speed;
        c->hullStrength = d->hull_strength;
        c->hullValueB = d->hull_value_b;
        c->shieldBank[0] = 2 * d->shield_strength;
        memset(c->componentHp, 255, sizeof c->componentHp);
    }
    collide_ResetObjectProximityForSlot(slot);
}

void Tarnhold_SetOrderWaypointFromSegmentPoint(int32_t slot, int32_t point, int32_t point_type, int32_t flight_group,
                                               int32_t order, int32_t waypoint)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || flight_group < 0 || flight_group >= MISSION_MAX_FLIGHT_GROUPS || order < 0 ||
        order >= MISSION_ORDERS_PER_REGION || waypoint < 0 || waypoint >= MISSION_WAYPOINTS)
        return;
    int32_t off[3];
    turned_point(o->objectType, point, point_type, o->yaw, o->pitch, off);
    // Works on a copy of the slot, so that adding the point's offset yields the waypoint without
    // moving the object itself.
    ObjectSlot at = *o;
    at.worldX += off[0], at.worldY += off[1], at.worldZ += off[2];
    write_mission_point(&g_missionFlightGroups[flight_group].orders[0][order].waypoints[waypoint], &at);
}

// The group's craft set-up for a scripted craft already placed in its slot.
static void init_as_group_craft(int32_t slot, int32_t group)
{
    if (group < 0 || group >= MISSION_MAX_FLIGHT_GROUPS) return;
    const FlightGroup *g = &g_missionFlightGroups[group];
    ObjectSlot *o = &g_objectTable[slot];
    o->flightGroup = (uint8_t)group;
    // These globals are the arguments of Mission_InitFlightGroupObjectSlot, which is why they are
    // all set before the call. The group number must be valid, since its record supplies them;
    // without one the craft keeps the plain set-up from Tarnhold_InitMobileObjectForType.
    g_currentFlightGroupIdx = group;
    g_spawnGenusId = o->genus;
    g_spawnStatus1 = g->status, g_spawnStatus2 = g->status2;
    g_spawnIff = g->iff, g_spawnTeamId = g->team;
    g_spawnGroupAI = g->aiSkill;
    if (Mission_InitFlightGroupObjectSlot(o->objectType, (uint16_t)slot) == OBJECT_SLOT_NONE) return;
    pai_setupcraftcontext(slot);
    pai_ApplyPendingPlanTargetAndManeuver(slot);
    if (o->mobileObject) o->mobileObject->flightClass = 0;
}

static void take_role(TarnholdScriptedObjectDef *row, int32_t slot, int32_t parent_set, int32_t parent_index)
{
    ObjectSlot *o = &g_objectTable[slot];
    switch (row->objectType) {
        case 323:
            g_tarnholdReactorCoreObjIdx = slot;
            init_as_group_craft(slot, g_tarnholdReactorCoreFgIdx);
            break;
        case 325:
            g_tarnholdTripodGunObjIdx = slot;
            init_as_group_craft(slot, g_tarnholdTripodGunFgIdx);
            break;
        case 324:
            // This object exists with hardware rendering alone. Otherwise its slot is given back
            // at once, and the row's slot goes to -1 so that parent_of cannot pick up whatever
            // uses the slot later.
            if (g_useHardware3D) {
                g_tarnholdReactorCylinderObjIdx = slot;
                if (o->mobileObject) o->mobileObject->nodeSwitchIndex = 0;
            } else {
                free_object(slot);
                row->objectSlot = -1;
            }
            break;
        case 326:
            if (CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr)
                c->shieldBank[0] = c->shieldBank[1] = 0;
            o->flightGroup = (uint8_t)g_tarnholdFocusLensFgIdx;
            o->signature = 0xFFFF;
            if (row->number == 14) g_tarnholdPowerSourceLinkedFocusLensObjIdx = slot;
            break;
        case 327:
            o->flightGroup = (uint8_t)g_tarnholdTankLightsFgIdx;
            break;
        case 330:
            o->flightGroup = (uint8_t)g_tarnholdTankPipeRedFgIdx;
            break;
        case 331:
            o->flightGroup = (uint8_t)g_tarnholdBentTubeRedFgIdx;
            break;
        case 337:
            o->flightGroup = (uint8_t)g_tarnholdTankPipeBlueFgIdx;
            break;
        case 329:
        case 338: {
            // Types 329 and 338 serve to mark a place: the object is put down by the usual joining
            // of points, its position becomes the group's first start point, and the object is
            // removed again.
            const int32_t group = row->objectType == 329 ? g_tarnholdBentTubeGrayFgIdx : g_tarnholdBentTubeBlueFgIdx;
            if (group >= 0 && group < MISSION_MAX_FLIGHT_GROUPS)
                write_mission_point(&g_missionFlightGroups[group].startPoints[0], o);
            free_object(slot);
            row->objectSlot = -1;
            break;
        }
        case 348:
            g_tarnholdReactorCoreRoomObjIdx = slot;
            o->flightGroup = (uint8_t)g_tarnholdReactorCoreRoomFgIdx;
            break;
        case 351:
            o->flightGroup = (uint8_t)g_tarnholdFocusChamberFgIdx;
            g_tarnholdFocusChamberObjIdx = slot;
            // parent_index has a meaning for a segment parent alone. TarnholdTunnel_Update uses
            // the stored index as the player's segment while the player is inside this object and
            // not in a window slot.
            if (parent_set < TARNHOLD_SEGMENT_SETS) g_tarnholdFocusChamberSegmentIdx = (int16_t)parent_index;
            break;
        default:
            break;
    }
}

// The parent's type, place and angles: another row's object or a segment.
static int parent_of(const TarnholdScriptedObjectDef *row, ObjectSlot *out, int32_t *index)
{
    memset(out, 0, sizeof *out);
    // Looks up another row by its number. When that row's object is not standing the row is
    // skipped by the caller, so one failed spawn also leaves out everything that hangs on it.
    if (row->parentSet == TARNHOLD_SEGMENT_SETS) {
        for (const TarnholdScriptedObjectDef *r = g_tarnholdScriptedObjectDefs; r->objectType; ++r) {
            if (r->number != row->parentSegment || r == row) continue;
            const ObjectSlot *p = Object_LiveSlot(r->objectSlot);
            if (!p) return 0;
            *out = *p;
            return 1;
        }
        return 0;
    }
    if (row->parentSet > TARNHOLD_SEGMENT_SETS) return 0;
    *index = resolve(row->parentSegment, g_tarnholdSegmentSets[row->parentSet].segmentCount);
    const TarnholdSegment *s = Tarnhold_Segment(row->parentSet, *index);
    if (!s) return 0;
    // A segment has no object of its own, so the fields needed for joining are written into a
    // zeroed slot record. The caller can then treat both kinds of parent alike.
    out->objectType = s->objectType;
    out->worldX = s->x, out->worldY = s->y, out->worldZ = s->z;
    out->yaw = s->heading, out->pitch = s->pitch;
    return 1;
}

void Tarnhold_SpawnScriptedObjects(void)
{
    if (!g_tarnholdScriptedObjectDefs[0].objectType) return;
    for (TarnholdScriptedObjectDef *row = g_tarnholdScriptedObjectDefs; row->objectType; ++row) {
        row->objectSlot = -1;
        ObjectSlot parent;
        int32_t parent_index = -1;
        if (!parent_of(row, &parent, &parent_index)) continue;
        const uint8_t genus = genus_of(row->objectType);
        // Craft rows need a slot of the genus's own range, with a mobile object behind it; the
        // others take a plain mission slot and have their mobile pointer cleared below. If no slot
        // is found the row keeps -1 and the remaining rows still go on.
        const uint16_t slot = row->craft ? Object_AllocSlotForGenus(genus) : Object_FindFreeMissionSlot();
        ObjectSlot *o = table_slot(slot);
        if (!o) continue;
        row->objectSlot = (int16_t)slot;
        if (!row->craft) o->mobileObject = nullptr;
        o->flightGroup = (uint8_t)g_tarnholdDefaultScriptedObjectFgIdx;
        o->region = 0;
        o->roll = o->spin = 0;
        o->ownerPlayer = -1;
        o->objectType = row->objectType;
        o->genus = genus;
        // The angles are settled before the second turned_point call, since the object's own point
        // is turned by them. The object first goes to the parent's point and is then moved back by
        // its own point, so that the two coincide, just as in place_segment.
        o->yaw = (uint16_t)(row->heading + parent.yaw);
        o->pitch = (uint16_t)(row->pitch + parent.pitch);
        int32_t off[3];
        turned_point(parent.objectType, row->parentPoint, row->parentPointType, parent.yaw, parent.pitch, off);
        o->worldX = parent.worldX + off[0], o->worldY = parent.worldY + off[1], o->worldZ = parent.worldZ + off[2];
        turned_point(row->objectType, row->ownPoint, row->ownPointType, o->yaw, o->pitch, off);
        o->worldX -= off[0], o->worldY -= off[1], o->worldZ -= off[2];
        // Prepared once placed, so its last position is where it stands.
        if (row->craft) Tarnhold_InitMobileObjectForType(row->objectType, slot);
        take_role(row, slot, row->parentSet, parent_index);
    }
}

// ---------------------------------------------------------------- the window

static TarnholdSegment *current_segment(int32_t index) { return Tarnhold_Segment(g_tarnholdSegmentSetIdx, index); }

static void show_segment(int32_t k, int32_t index)
{
    g_tarnholdActiveSegmentIdx[k] = (int16_t)index;
    const TarnholdSegment *s = current_segment(index);
    ObjectSlot *o = table_slot(g_tarnholdActiveSegmentObjIdx[k]);
    if (!s) {
        // Past the end of a short set the entry becomes -1, so searches and callbacks pass over
        // it. The slot's object is left as it was, not cleared.
        g_tarnholdActiveSegmentIdx[k] = -1;
        return;
    }
    if (!o) return;
    o->objectType = s->objectType;
    o->worldX = s->x, o->worldY = s->y, o->worldZ = s->z;
    o->yaw = s->heading, o->pitch = s->pitch;
}

void Tarnhold_ResizeActiveSegmentSlots(int32_t n)
{
    if (n < 0) n = 0;
    if (n > TARNHOLD_WINDOW_SLOTS) n = TARNHOLD_WINDOW_SLOTS;
    // Shrinking frees slots from the end and growing adds them there, so the slots kept retain
    // their object numbers, to which a craft's containingObject may refer.
    for (int32_t k = n; k < g_tarnholdActiveSegmentCount; ++k) {
        if (g_tarnholdActiveSegmentObjIdx[k] != OBJECT_SLOT_NONE) free_object(g_tarnholdActiveSegmentObjIdx[k]);
        g_tarnholdActiveSegmentObjIdx[k] = OBJECT_SLOT_NONE;
    }
    for (int32_t k = g_tarnholdActiveSegmentCount; k < n; ++k) {
        const uint16_t slot = Object_FindFreeMissionSlot();
        g_tarnholdActiveSegmentObjIdx[k] = slot;
        g_tarnholdActiveSegmentIdx[k] = -1;
        ObjectSlot *o = table_slot(slot);
        if (!o) {
            // With no free slot the entry stays as a hole and the count still includes it. Every
            // loop over the window therefore has to test for OBJECT_SLOT_NONE or go through
            // table_slot.
            g_tarnholdActiveSegmentObjIdx[k] = OBJECT_SLOT_NONE;
            continue;
        }
        // A new slot is a placeholder until show_segment gives it a type and place, so a window
        // update must follow each growth.
        o->objectType = TARNHOLD_PLACEHOLDER_TYPE;
        o->genus = OBJECT_GENUS_POWER_NODE;
        o->flightGroup = (uint8_t)g_tarnholdActiveSegmentPlaceholderFgIdx;
        o->region = 0;
        o->roll = o->spin = o->strength = 0;
        o->visualVariant = o->visualVariant2 = 0;
        o->ownerPlayer = -1;
        o->mobileObject = nullptr;
    }
    g_tarnholdActiveSegmentCount = (uint16_t)n;
}

void Tarnhold_UpdateActiveSegmentWindow(int32_t s)
{
    const int32_t c = g_tarnholdActiveSegmentCount;
    const int32_t n = g_tarnholdSegmentSets[g_tarnholdSegmentSetIdx].segmentCount;
    // Centres the window on s and then pushes it inside the set. With 5 slots and 20 segments, s =
    // 10 shows 8 to 12, while s = 18 would start at 16 and is moved back to 15, showing 15 to 19.
    int32_t start = s - c / 2;
    // At the fork of set 1 (segment 18 of 25) the window is moved forward. With the 9 slots its
    // rule asks for, centring would show 14 to 22; starting at 16 shows 16 to 24 and so takes in
    // both branches to their ends.
    if (g_tarnholdSegmentSetIdx == WIDE_WINDOW_SET && s == n - 7) start = s - 2;
    // A set shorter than the window shows from 0; the slots past its end stay empty.
    if (start > n - c) start = n - c;
    if (start < 0) start = 0;
    for (int32_t k = 0; k < c; ++k) show_segment(k, start + k);
}

static void spawn_children(TarnholdSegment *segment)
{
    // Children are placed from the source segment, which stands exactly where its copy does, so it
    // makes no difference through which of the two they are spawned.
    TarnholdSegment *src = Tarnhold_ChildSource(segment);
    if (!src) return;
    for (int32_t k = 0; k < TARNHOLD_SEGMENT_CHILDREN; ++k) {
        TarnholdSegmentChild *c = &src->children[k];
        if (!c->objectType) continue;
        const ObjectSlot *o = Object_LiveSlot(c->objectSlot);
        // The slot number alone proves nothing, as slots are reused. Type and signature must both
        // match before the child counts as still standing; otherwise a new object is spawned.
        if (c->objectSlot != OBJECT_SLOT_NONE && o && o->objectType == c->objectType &&
            o->signature == c->objectSignature)
            continue;  // already standing
        Tarnhold_SpawnSegmentChildObject(src->children, k, src);
    }
}

void Tarnhold_LoadActiveSegments(void)
{
    // Forgets the slots without freeing them, which is right just after Tarnhold_ResetState has
    // emptied the window. Calling it during a flight would leave the former window's objects
    // standing.
    g_tarnholdActiveSegmentCount = 0;
    Tarnhold_ResizeActiveSegmentSlots(DEFAULT_WINDOW);
    for (int32_t i = 0; i < DEFAULT_WINDOW; ++i) {
        show_segment(i, i);
        spawn_children(current_segment(g_tarnholdActiveSegmentIdx[i]));
    }
    for (int32_t k = g_tarnholdActiveSegmentCount - 2; k >= 1; --k)
        if (const ObjectSlot *o = table_slot(g_tarnholdActiveSegmentObjIdx[k]))
            Tarnhold_PreloadSegmentObjectTextures(o, 0, 4);
}

void Tarnhold_SpawnSegmentChildObject(TarnholdSegmentChild *children, int32_t k, const TarnholdSegment *segment)
{
    TarnholdSegmentChild *c = &children[k];
    const uint16_t slot = Object_FindFreeMissionSlot();
    c->objectSlot = slot;
    ObjectSlot *o = table_slot(slot);
    if (!o) {
        c->objectSlot = OBJECT_SLOT_NONE;
        return;
    }
    // The fresh signature goes into both the object and the child entry. Later checks compare the
    // two to tell this child from another object that has since taken the same slot.
    o->signature = c->objectSignature = Object_TakeNextSignature();
    o->flightGroup = (uint8_t)g_tarnholdGeneratedObjectFgIdx;
    o->region = 0;
    o->strength = g_tarnholdSegmentChildInitialHitCount;
    o->roll = o->spin = 0;
    o->visualVariant = o->visualVariant2 = 0;
    o->ownerPlayer = -1;
    o->mobileObject = nullptr;
    o->objectType = c->objectType;
    o->genus = genus_of(c->objectType);
    // The offset packs two turns: its high byte goes to the heading, its low byte to the pitch.
    // For 0x0080 the heading gains nothing and the pitch gains 0x8000.
    o->yaw = (uint16_t)(segment->heading + (c->orientationOffset & 0xFF00));
    o->pitch = (uint16_t)(segment->pitch + (uint16_t)(c->orientationOffset << 8));
    int32_t off[3];
    turned_point(segment->objectType, k, TARNHOLD_POINT_MOUNT, segment->heading, segment->pitch, off);
    o->worldX = segment->x + off[0], o->worldY = segment->y + off[1], o->worldZ = segment->z + off[2];
    // The child hangs by its own first mount point.
    turned_point(c->objectType, 0, TARNHOLD_POINT_MOUNT, o->yaw, o->pitch, off);
    o->worldX -= off[0], o->worldY -= off[1], o->worldZ -= off[2];
}

static int holds_index(const int16_t *indices, int32_t count, int32_t index)
{
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] == index) return 1;
    return 0;
}

void Tarnhold_RebuildSegmentChildObjects(const int16_t *old_indices, int32_t old_set, int32_t old_count)
{
    // An index means the same segment just as long as the set is the same. After a switch, then,
    // all old children are removed and all new ones spawned, even where a copy shows the piece
    // that was visible before. Removal comes first, because both may share one child list.
    const int same_set = old_set == g_tarnholdSegmentSetIdx;
    for (int32_t i = 0; i < old_count; ++i) {
        if (same_set && holds_index(g_tarnholdActiveSegmentIdx, g_tarnholdActiveSegmentCount, old_indices[i])) continue;
        TarnholdSegment *src = Tarnhold_ChildSource(Tarnhold_Segment(old_set, old_indices[i]));
        if (!src) continue;
        for (TarnholdSegmentChild &c : src->children) {
            if (!c.objectType || c.objectSlot == OBJECT_SLOT_NONE) continue;
            // Only the child's own object goes: a slot taken over by another object stays.
            const ObjectSlot *o = Object_LiveSlot(c.objectSlot);
            if (o && o->objectType == c.objectType && o->signature == c.objectSignature) free_object(c.objectSlot);
            // An empty slot with the type still set means put away for now, so the child returns
            // when its segment is next shown. A destroyed child is marked by type 0 instead, and
            // that is final.
            c.objectSlot = OBJECT_SLOT_NONE;
        }
    }
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) {
        if (same_set && holds_index(old_indices, old_count, g_tarnholdActiveSegmentIdx[k])) continue;
        spawn_children(current_segment(g_tarnholdActiveSegmentIdx[k]));
    }
}

// ---------------------------------------------------------------- the tunnel step

static int32_t window_slot_showing(int32_t index)
{
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k)
        if (g_tarnholdActiveSegmentObjIdx[k] != OBJECT_SLOT_NONE && g_tarnholdActiveSegmentIdx[k] == index) return k;
    return -1;
}

// Types outside the table leave the present scale in force. The scale is global to the renderer,
// which is why Tarnhold_Shutdown resets it.
static void set_depth_scale(const TarnholdSegment *s)
{
    if (s && s->objectType >= FIRST_DEPTH_TYPE && s->objectType < FIRST_DEPTH_TYPE + 28)
        RenderScene_SetDepthProjectionScale((float)g_tarnholdSegmentDepthProjScale[s->objectType - FIRST_DEPTH_TYPE]);
}

static MobileObject *player_mobile(void)
{
    const ObjectSlot *o = Object_LiveSlot(g_tarnholdPlayerObjIdx);
    return o ? o->mobileObject : nullptr;
}

static void forget_destroyed_children(void)
{
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) {
        if (g_tarnholdActiveSegmentObjIdx[k] == OBJECT_SLOT_NONE) continue;
        TarnholdSegment *src = Tarnhold_ChildSource(current_segment(g_tarnholdActiveSegmentIdx[k]));
        if (!src) continue;
        for (TarnholdSegmentChild &c : src->children) {
            if (!c.objectType || c.objectSlot == OBJECT_SLOT_NONE) continue;
            const ObjectSlot *o = table_slot(c.objectSlot);
            // The object is gone or its slot belongs to another, so the child was destroyed.
            // Clearing the type keeps spawn_children from bringing it back when the player
            // returns. Entries with an empty slot are passed over above, since those were merely
            // put away.
            if (!o || o->objectType != c.objectType || o->signature != c.objectSignature) c.objectType = 0;
        }
    }
}

// The player entered segment g of the current set: links, window and children follow.
static int32_t enter_segment(int32_t g, int32_t w)
{
    g_tarnholdCurrentSegmentIdx = (int16_t)g;
    // Must run before the set index changes and before the window moves: it reads the window's
    // indices against the current set, and the rebuild below puts children away in a manner that
    // no longer shows which were destroyed.
    forget_destroyed_children();
    int32_t a = g;
    const int32_t old_set = g_tarnholdSegmentSetIdx;
    const TarnholdSegment *entered = current_segment(g);
    if (entered && (entered->flags & TARNHOLD_SEG_LINK) && entered->linkSet < TARNHOLD_SEGMENT_SETS &&
        g_tarnholdSegmentSets[entered->linkSet].segments) {
        g_tarnholdSegmentSetIdx = entered->linkSet;
        // From here on `a` is the player's segment in the new set, while g remains the index in
        // the old one. The link of the segment arrived at is not followed as well, so one entry
        // makes one switch.
        a = entered->linkSegment;
    }
    int16_t old_indices[TARNHOLD_WINDOW_SLOTS];
    // Saved before the resize, which overwrites entries when it grows the window. The rebuild
    // needs the old indices, set and count together to find the children to remove.
    memcpy(old_indices, g_tarnholdActiveSegmentIdx, sizeof old_indices);
    const int32_t old_count = g_tarnholdActiveSegmentCount;
    const TarnholdSegment *s = current_segment(a);
    if (s && s->windowSize != g_tarnholdActiveSegmentCount) Tarnhold_ResizeActiveSegmentSlots(s->windowSize);
    Tarnhold_UpdateActiveSegmentWindow(a);
    Tarnhold_RebuildSegmentChildObjects(old_indices, old_set, old_count);
    if (g_tarnholdSegmentSetIdx != old_set) g_tarnholdCurrentSegmentIdx = (int16_t)a;
    // The window's slots have just been given other segments and places, so proximity results
    // gathered against the former ones no longer hold for the craft.
    for (int32_t slot = g_activeRegionObjectSlotStart; slot < g_activeRegionCraftObjectSlotEnd; ++slot)
        if (Object_LiveSlot(slot)) collide_ResetObjectProximityForSlot(slot);
    set_depth_scale(s);
    // Reaching segment 17 of set 1 (25 - 8) places the power source, and the two conditions keep a
    // later visit from placing a second one.
    if (g_tarnholdSegmentSetIdx == POWER_SOURCE_SET && a == g_tarnholdSegmentSets[POWER_SOURCE_SET].segmentCount - 8 &&
        g_tarnholdLaserPowerSourceObjIdx == OBJECT_SLOT_NONE && !g_tarnholdLaserPowerSourcePlaced)
        Tarnhold_SpawnLaserPowerSourceObject();
    const int32_t k = window_slot_showing(g);
    return k >= 0 ? k : w;
}

void TarnholdTunnel_Update(void)
{
    if (!g_tarnholdActive) return;
    const int32_t f = g_tarnholdCurrentSegmentIdx;
    g_tarnholdTunnelTimer += g_elapsedTicks;
    const MobileObject *m = player_mobile();
    // The player's segment is taken from the object that contains the craft, not from its
    // coordinates. Where that object is neither a window slot nor one of the special rooms, the
    // segment stays as it was in the last frame.
    const int32_t o = m ? m->containingObject : OBJECT_SLOT_NONE;
    int32_t g = f;
    // These scripted objects stand on top of tunnel segments, so the craft may be inside one of
    // them and not in a window slot. Each is translated into the index of its segment.
    if (o != OBJECT_SLOT_NONE && o == g_tarnholdFocusChamberObjIdx) g = g_tarnholdFocusChamberSegmentIdx;
    if (o != OBJECT_SLOT_NONE && (o == g_tarnholdReactorCoreRoomObjIdx || o == g_tarnholdReactorCoreObjIdx))
        g = g_tarnholdReactorCoreRoomSegmentIdx;
    int32_t w = 0;
    if (g_tarnholdActiveSegmentCount) {
        int32_t found = -1;
        for (int32_t k = 0; k < g_tarnholdActiveSegmentCount && found < 0; ++k)
            if (o != OBJECT_SLOT_NONE && g_tarnholdActiveSegmentObjIdx[k] == o && g_tarnholdActiveSegmentIdx[k] >= 0)
                found = k;
        if (found >= 0) {
            g = g_tarnholdActiveSegmentIdx[found];
            w = found;
        } else {
            const int32_t k = window_slot_showing(g);
            w = k >= 0 ? k : 0;
        }
    }
    // The heavy work is done just on a change of segment. The slot w is taken anew from it,
    // because the window may have moved and the callbacks below compare their own slot with w.
    if (g != f) w = enter_segment(g, w);
    TarnholdTunnel_RecordLeaderPath();
    for (int32_t j = 0; j < g_tarnholdActiveSegmentCount; ++j) {
        if (g_tarnholdActiveSegmentObjIdx[j] == OBJECT_SLOT_NONE) continue;
        // Looked up afresh on each round and not cached, so the segment always fits the window and
        // set as they are at that moment. The callback gets its own slot, the player's slot and
        // the window's size.
        const TarnholdSegment *s = current_segment(g_tarnholdActiveSegmentIdx[j]);
        if (s && s->callback) s->callback(j, w, g_tarnholdActiveSegmentCount);
    }
    if (g_tarnholdReactorDestructionTimer) TarnholdTunnel_UpdateReactorDestructionSequence(w);
}

// ---------------------------------------------------------------- callbacks 1 and 9

static int player_within_end_distance(int32_t window_slot)
{
    const ObjectSlot *p = Object_LiveSlot(g_tarnholdPlayerObjIdx);
    const ObjectSlot *s = window_slot >= 0 && window_slot < TARNHOLD_WINDOW_SLOTS
                              ? Object_LiveSlot(g_tarnholdActiveSegmentObjIdx[window_slot])
                              : nullptr;
    return p && s &&
           collide_roughdistance3d(p->worldX - s->worldX, p->worldY - s->worldY, p->worldZ - s->worldZ) <= END_DISTANCE;
}

// The camera swings from outside the craft into the cockpit. The player's look offsets stand in
// for the external view's yaw and pitch offsets (camLookPitch the yaw, camLookYaw the pitch, as
// the external view keeps them) and camDistance for its range.
static void step_entrance_camera(void)
{
    PlayerRecord *p = &g_players[g_localPlayer];
    const ObjectSlot *craft = Object_LiveSlot(g_tarnholdPlayerObjIdx);
    // All distances below scale with the craft's model size; a missing craft or an unknown type
    // gives 0.
    const int32_t size = craft && craft->objectType < MODEL_TYPE_COUNT ? g_modelTypeTable[craft->objectType].value : 0;
    if (g_tarnholdEntranceTransitionState == 0) {
        g_tarnholdEntranceTransitionState = 1;
        Player_StepExtView(g_localPlayer);
        g_tarnholdEntranceTransitionTimer = ENTRANCE_TICKS;
        // Equals the running formula at its start: 800 * size / 400 + size / 3. The range then
        // shrinks evenly to size / 3, without a jump on the second frame.
        p->camera.camDistance = 2 * size + size / 3;
        p->camera.camLookPitch = (int16_t)0xEFFF;
        p->camera.camLookYaw = 0x7800;
        FlightView_UpdatePlayerCamera(g_localPlayer);
        return;
    }
    if (g_tarnholdEntranceTransitionState != 1) return;
    g_tarnholdEntranceTransitionTimer -= g_elapsedTicks;
    const int32_t t = g_tarnholdEntranceTransitionTimer;
    if (t >= 0) {
        p->camera.camDistance = t * size / 400 + size / 3;
        // The look offsets hold still for the first 300 ticks and turn during the last 500. At t =
        // 500 the formulas give 0xEFFF and 0x7800, the values set at the start, and at t = 0 they
        // give -1 and 0. ENTRANCE_TICKS, these constants and the start values must be changed
        // together.
        if (t <= 499) {
            p->camera.camLookPitch = (int16_t) ~(t * 4096 / 500);
            p->camera.camLookYaw = (int16_t)(t * 30720 / 500);
        }
        FlightView_UpdatePlayerCamera(g_localPlayer);
        return;
    }
    // The time has run out: the craft's state returns to 0, the external view is stepped once more
    // and the cockpit display is set. State 2 then makes every later call return at once.
    g_tarnholdEntranceTransitionTimer = 0;
    if (CraftRecord *c = Object_LiveCraft(g_tarnholdPlayerObjIdx)) c->state = 0;
    Player_StepExtView(g_localPlayer);
    Hud_SetHudViewState(HUD_VIEW_COCKPIT, g_localPlayer);
    g_tarnholdEntranceTransitionState = 2;
}

void Tarnhold_UpdateEntranceSegment(int32_t j, int32_t w, int32_t)
{
    // The callback is called for whichever slot shows its segment; j == w holds just while the
    // player is in that one.
    if (j != w) return;
    if (w > 0) g_tarnholdEntranceProximityArmed = 1;
    if ((g_tarnholdEntranceProximityArmed || w > 0) && player_within_end_distance(w)) g_flightMissionEndPending = 1;
    step_entrance_camera();
}

void Tarnhold_UpdateTunnelExitSegment(int32_t j, int32_t w, int32_t)
{
    // Installed on the last segment of set 7: coming near that segment's centre while inside it
    // asks for the end of the flight.
    if (j == w && player_within_end_distance(j)) g_flightMissionEndPending = 1;
}

// ---------------------------------------------------------------- set-up and end

void Tarnhold_ResetState(void)
{
    // Has to come before reset_set_table, which sets the segment pointers to null and would
    // otherwise lose the memory.
    Tarnhold_FreeSegmentSets();
    reset_set_table();
    memset(g_tarnholdObjectPointTables, 0, sizeof g_tarnholdObjectPointTables);
    g_tarnholdReactorCoreObjIdx = g_tarnholdReactorCylinderObjIdx = OBJECT_SLOT_NONE;
    g_tarnholdTripodGunObjIdx = g_tarnholdFocusChamberObjIdx = OBJECT_SLOT_NONE;
    g_tarnholdPowerSourceLinkedFocusLensObjIdx = g_tarnholdLaserPowerSourceObjIdx = OBJECT_SLOT_NONE;
    g_tarnholdReactorCoreRoomObjIdx = g_tarnholdReactorAssaultCraftObjIdx = OBJECT_SLOT_NONE;
    g_tarnholdPlayerObjIdx = OBJECT_SLOT_NONE;
    int32_t *groups[] = {&g_tarnholdReactorCoreRoomFgIdx,       &g_tarnholdActiveSegmentPlaceholderFgIdx,
                         &g_tarnholdDefaultScriptedObjectFgIdx, &g_tarnholdGeneratedObjectFgIdx,
                         &g_tarnholdReactorCoreFgIdx,           &g_tarnholdTripodGunFgIdx,
                         &g_tarnholdFocusChamberFgIdx,          &g_tarnholdTankLightsFgIdx,
                         &g_tarnholdBentTubeGrayFgIdx,          &g_tarnholdBentTubeRedFgIdx,
                         &g_tarnholdTankPipeRedFgIdx,           &g_tarnholdFocusLensFgIdx,
                         &g_tarnholdTankPipeBlueFgIdx,          &g_tarnholdBentTubeBlueFgIdx};
    for (int32_t *g : groups) *g = OBJECT_SLOT_NONE;
    g_tarnholdFocusChamberSegmentIdx = 0;
    g_tarnholdLastGeneratedRandomSegmentType = 0;
    g_tarnholdRandomChildObjectLimit = 4;
    g_tarnholdSegmentChildInitialHitCount = 1;
    g_tarnholdSegmentSetIdx = 0, g_tarnholdCurrentSegmentIdx = 0;
    for (int32_t k = 0; k < TARNHOLD_WINDOW_SLOTS; ++k)
        g_tarnholdActiveSegmentObjIdx[k] = OBJECT_SLOT_NONE, g_tarnholdActiveSegmentIdx[k] = -1;
    g_tarnholdActiveSegmentCount = 0;
    g_tarnholdTunnelTimer = 0;
    g_tarnholdEntranceTransitionState = g_tarnholdEntranceTransitionTimer = 0;
    g_tarnholdEntranceProximityArmed = 0;
    for (TarnholdScriptedObjectDef *r = g_tarnholdScriptedObjectDefs; r->objectType; ++r) r->objectSlot = -1;
    Tarnhold_ResetFollowState();
    Tarnhold_ResetChamberState();
    Tarnhold_ResetReactorState();
    g_tarnholdActive = 0;
}

static void take_role_groups(int32_t n)
{
    int32_t *groups[TARNHOLD_ROLE_GROUPS] = {
        &g_tarnholdReactorCoreRoomFgIdx,       &g_tarnholdActiveSegmentPlaceholderFgIdx,
        &g_tarnholdDefaultScriptedObjectFgIdx, &g_tarnholdGeneratedObjectFgIdx,
        &g_tarnholdReactorCoreFgIdx,           &g_tarnholdTripodGunFgIdx,
        &g_tarnholdFocusChamberFgIdx,          &g_tarnholdTankLightsFgIdx,
        &g_tarnholdBentTubeGrayFgIdx,          &g_tarnholdBentTubeRedFgIdx,
        &g_tarnholdTankPipeRedFgIdx,           &g_tarnholdFocusLensFgIdx,
        &g_tarnholdTankPipeBlueFgIdx,          &g_tarnholdBentTubeBlueFgIdx,
    };
    // The roles belong to the mission's last flight groups, counted backwards in the order of the
    // array: with 20 groups the first role is group 19, the second 18. Missions are laid out to
    // match, so the array's order must not change.
    for (int32_t i = 0; i < TARNHOLD_ROLE_GROUPS; ++i) *groups[i] = n - 1 - i;
    g_tarnholdTunnelTimer = 0;
    // The mission's own spawn must not place the role groups' objects: the station places them.
    const int32_t first_role = n - TARNHOLD_ROLE_GROUPS;
    for (int32_t s = 0; g_objectTable && s < g_objectTableSlotCount; ++s) {
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType && o->flightGroup >= first_role && o->flightGroup < n) Object_ClearSlotState(s);
    }
    g_tarnholdReactorAssaultCraftObjIdx = OBJECT_SLOT_NONE;
    // Runs after the role groups' objects are cleared. If several objects belong to the group, the
    // one in the highest slot is kept.
    for (int32_t s = 0; g_objectTable && s < g_objectTableSlotCount; ++s)
        if (g_objectTable[s].objectType && g_objectTable[s].flightGroup == g_tarnholdReactorAssaultFgIdx)
            g_tarnholdReactorAssaultCraftObjIdx = s;
}

void Tarnhold_Init(void)
{
    Tarnhold_ResetState();
    const int32_t n = Mission_FlightGroupCount();
    // The extra group ensures that at least one ordinary group is left besides the roles. On this
    // early return g_tarnholdActive is still 0, so TarnholdTunnel_Update does nothing.
    if (n < TARNHOLD_ROLE_GROUPS + 1) {
        Kelvo_LogWarn("qor",
                      "battle station: the mission has %d flight groups, fewer than the %d it needs; "
                      "flying it as a plain mission",
                      n, TARNHOLD_ROLE_GROUPS + 1);
        return;
    }
    g_tarnholdActive = 1;
    // Every peer of a multiplayer flight must build the same tunnel: then the mission's seed.
    if (g_flightPlayerCount > 1)
        Math_SeedRandom((uint16_t)(g_missionHeader.randomSeed + 0xBEEF));
    else
        Math_SeedRandom(timeGetTime());
    const int32_t d = g_flightDifficulty;
    g_tarnholdPlayerObjIdx = g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS
                                 ? g_players[g_localPlayer].craftSlot
                                 : OBJECT_SLOT_NONE;
    // Difficulties 0, 1 and 2 give at most 4, 6 and 8 children a segment, and the line below gives
    // each child a strength of 1, 4 and 7. Both must be set before the sets are built and the
    // first children spawned.
    g_tarnholdRandomChildObjectLimit = (uint8_t)(2 * d + 4);
    g_tarnholdSegmentChildInitialHitCount = (uint8_t)(3 * d + 1);
    // The tunnel is tight: a ricochet off its walls costs more the harder the flight.
    g_collideRicochetDamageScale = 0.3f + 0.4f * (float)d;
    take_role_groups(n);
    // Its walls are swept for every craft, owned or not.
    g_collideSweepAllowUnownedTargets = 1;
    // The order from here is fixed: the point tables feed the layout, the layout gives the
    // scripted objects their parents, and the window shows segments already placed.
    Tarnhold_FillObjectPointTables();
    Tarnhold_BuildSegmentSets();
    if (g_tarnholdScriptedObjectDefs[0].objectType) Tarnhold_SpawnScriptedObjects();
    g_tarnholdSegmentSetIdx = 0;
    Tarnhold_LoadActiveSegments();
    // Puts the player in the first segment's slot from the start, so the first
    // TarnholdTunnel_Update finds segment 0 and makes no change.
    if (MobileObject *m = player_mobile()) m->containingObject = g_tarnholdActiveSegmentObjIdx[0];
    g_tarnholdCurrentSegmentIdx = 0;
    set_depth_scale(current_segment(0));
    Tarnhold_InitFollowOverrideState();
    Tarnhold_PositionPlayerAndFollowersAtStart();
    Tarnhold_InitAccelChamberState();
    Tarnhold_InitZeroGVoidtrooperWaypoints();
    Tarnhold_InitReactorAssaultState();
    Tarnhold_InitLaserChamber();
}

void Tarnhold_Shutdown(void)
{
    Tarnhold_FreeSegmentSets();
    if (ObjectSlot *room = Object_LiveSlot(g_tarnholdReactorCoreRoomObjIdx)) room->strength = 0;
    Tarnhold_UpdateLoopingObjectSfxVolume(0, g_tarnholdReactorCoreRoomObjIdx, 0);
    Tarnhold_UpdateLoopingObjectSfxVolume(1, g_tarnholdReactorCoreRoomObjIdx, 0);
    // Undoes the global collision and rendering settings made for the tunnel, which would
    // otherwise carry over into the next flight.
    g_collideSweepAllowUnownedTargets = 0;
    g_collideRicochetDamageScale = 1.0f;
    RenderScene_ResetDepthProjectionScale();
    g_tarnholdActive = 0;
}
