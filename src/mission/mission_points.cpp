// Mission points, formation places and mission times.
#include <string.h>

#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "mission/mission.h"
#include "mission/object.h"

// Turns mission points, object slots and formation places into world coordinates, and decodes the
// mission's time values. The resolving functions return nothing: they leave their answer in
// worldlocx, worldlocy and worldlocz, so a caller has to read these before the next resolve
// overwrites them. If a slot or group does not exist, the old values stay. Formation placement
// begins with the group's current point; static types may replace it by a place of their own, and
// others add an offset turned by the leader's axes.
int32_t worldlocx, worldlocy, worldlocz;
MissionClock g_missionElapsedClock;
MissionClock g_missionCountdownClock;

// The four spare zeros match the + 4 in the table sizes.
#define FORM_TAIL 0, 0, 0, 0
// clang-format off
const int16_t g_formPosX[MISSION_FORMATIONS * MISSION_FORMATION_PLACES + 4] = {
    0, 1, -1, 2, -2, 3,    0, 1, -2, -3, 2, 3,    0, 0, 0, 0, 0, 0,      0, 1, -1, 2, -2, 3,
    1, 2, 3, 4, 5, 6,      -1, -2, -3, -4, -5, -6, 0, -1, 0, -1, 0, -1,  0, 1, -1, 0, 0, 0,
    0, 0, 0, 0, 0, 0,      0, 1, -1, 1, -1, 0,    0, 1, -1, 2, -2, 3,    0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 0, 0,      0, 1, 2, 3, 4, 5,
    -1, -2, -3, -4, -5, -6, 0, 0, 1, 2, 3, 4,     1, 2, 3, 4, 5, 6,      0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,      0, 1, -1, 2, -2, 3,    0, 1, -1, 2, -2, 3,    -1, 1, -1, 1, -1, 1,
    0, 0, 0, 0, 0, 0,      -1, 1, -1, 1, -1, 1,   0, 0, 0, -1, 1, 0,     0, 1, -1, 0, 0, 0,
    0, 2, -3, 3, -2, 0,    0, 0, 0, 0, 0, 0,      0, 2, -3, 3, -2, 0,    -1, 1, -2, 2, -1, 1,
    0, 0, 0, 0, 0, 0,      -1, 1, -2, 2, -1, 1,   FORM_TAIL};
// Places along the leader's forward axis, negative being behind. The resolver uses this table for
// the along component and g_formPosZ for the up component, so the letters do not match the order
// of the local offset.
const int16_t g_formPosY[MISSION_FORMATIONS * MISSION_FORMATION_PLACES + 4] = {
    0, -1, -1, -2, -2, -3, 3, 2, 1, 0, -1, -2,    -1, -2, -3, -4, -5, -6, 0, 0, 0, 0, 0, 0,
    0, -1, -2, -3, -4, -5, 0, -1, -2, -3, -4, -5, 0, 0, -1, -1, -2, -2,  1, 0, 0, -1, 0, 0,
    0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 0, -1,     1, 2, 2, 3, 3, 4,      0, -1, -1, -2, -2, -3,
    1, 2, 2, 3, 3, 4,      0, 1, 2, 3, 4, 5,      0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,      0, 1, 2, 3, 4, 5,      -1, -2, -3, -4, -5, -6, 0, -1, -2, -3, -4, -5,
    0, -1, -2, -3, -4, -5, 0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 0, 0,      1, 1, 0, 0, -1, -1,
    1, 1, 0, 0, -1, -1,    0, 0, 0, 0, 0, 0,      1, 0, 0, 0, 0, -1,     0, 0, 0, 0, 1, -1,
    3, -3, 1, 1, -3, 0,    3, -3, 1, 1, -3, 0,    0, 0, 0, 0, 0, 0,      2, 2, 0, 0, -2, -2,
    2, 2, 0, 0, -2, -2,    0, 0, 0, 0, 0, 0,      FORM_TAIL};
// Places along the leader's up axis. All three tables are read at the same index, so a formation
// must keep the same row in each.
const int16_t g_formPosZ[MISSION_FORMATIONS * MISSION_FORMATION_PLACES + 4] = {
    0, 0, 0, 0, 0, 0,      0, 1, -1, -2, 2, 3,    0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 0, 0,
    0, 1, 2, 3, 4, 5,      0, 1, 2, 3, 4, 5,      0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 1, -1,
    0, 1, 2, 3, 4, 5,      0, 1, 1, -1, -1, 0,    0, 0, 0, 0, 0, 0,      0, 1, -1, 2, -2, 3,
    0, 1, -1, 2, -2, 3,    0, 0, 0, 0, 0, 0,      -1, -2, -3, -4, -5, -6, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,      0, 1, 2, 3, 4, 5,      1, 2, 3, 4, 5, 6,      0, 1, 2, 3, 4, 5,
    -1, -2, -3, -4, -5, -6, 0, 1, 1, 2, 2, 3,     0, -1, -1, -2, -2, -3, 0, 0, 0, 0, 0, 0,
    1, -1, 1, -1, 1, -1,   1, 1, 0, 0, -1, -1,    0, 1, -1, 0, 0, 0,     1, 0, 0, -1, 0, 0,
    0, 0, 0, 0, 0, 0,      0, 2, -3, 3, -2, 0,    3, -3, 1, 1, -3, 0,    0, 0, 0, 0, 0, 0,
    1, -1, 2, -2, 1, -1,   2, 2, 0, 0, -2, -2,    FORM_TAIL};
// clang-format on

// Column steps along x and z and row steps along y and z of a static grid, by status & 3.
const int8_t g_staticGridSteps[4][4] = {{64, 64, 0, 0}, {0, 64, 64, 0}, {64, 0, 0, 64}, {0, 0, 0, 0}};

static void set_scratch_from_point(const MissionPoint *p)
{
    // One point unit is 256 world units and y changes sign: point (2, 3, 1) becomes (512, -768,
    // 256).
    worldlocx = p->x * 256;
    worldlocy = -p->y * 256;
    worldlocz = p->z * 256;
}

static const FlightGroup *group_at(int32_t flight_group)
{
    // Bounded by the size of the table and not by the number of groups in the mission.
    return flight_group >= 0 && flight_group < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[flight_group]
                                                                         : nullptr;
}

// Waypoint of an order the group has; its start point 0 for any other region, order or waypoint.
static const MissionPoint *waypoint(const FlightGroup *g, int32_t region, int32_t order, int32_t index)
{
    if (region < 0 || region >= MISSION_ORDER_REGIONS || order < 0 || order >= MISSION_ORDERS_PER_REGION || index < 0 ||
        index >= MISSION_WAYPOINTS)
        return &g->startPoints[0];
    return &g->orders[region][order].waypoints[index];
}

// A code below 0x8000 is an object slot. Otherwise it is a point of the group: 0x8000 is the
// current point, 0x8001 to 0x8003 are start points 1 to 3, and from 0x8004 on come the waypoints
// of the given order, so 0x8006 is waypoint 2.
void Mission_ResolveObjectOrMissionPointWorldLoc(uint16_t code, int32_t flight_group, int32_t region, int32_t order)
{
    if (code < 0x8000) {
        if (g_objectTable && code < g_objectTableSlotCount) {
            const ObjectSlot *o = &g_objectTable[code];
            worldlocx = o->worldX, worldlocy = o->worldY, worldlocz = o->worldZ;
        }
        return;
    }
    const FlightGroup *g = group_at(flight_group);
    if (!g) return;
    if (code == 0x8000) {
        code = g_missionFgStats[flight_group].currentPoint;
        if (code < 0x8000) code = 0x8000;  // a current point is always a point code
    }
    if (code <= 0x8003)
        set_scratch_from_point(&g->startPoints[code - 0x8000]);
    else
        set_scratch_from_point(waypoint(g, region, order, code - 0x8004));
}

// Rotates the local offset (across, up, along) by the leader's axes into world axes.
static void rotate_by_axes(const MobileObject *m, const int64_t local[3], int64_t out[3])
{
    const int16_t(*ax)[3] = m->axes;
    // Axis components are fixed point with 32768 as one, and 0x4000 rounds to the nearest: 100
    // along a component of 32767 gives 100, where a bare shift would give 99.
    for (int i = 0; i < 3; i++)
        out[i] = (local[0] * ax[OBJECT_AXIS_SIDE][i] + local[1] * ax[OBJECT_AXIS_UP][i] +
                  local[2] * ax[OBJECT_AXIS_FORWARD][i] + 0x4000) >>
                 15;
}

void Mission_ResolveFormationSlotWorldLoc(int32_t flight_group, int32_t place, uint16_t leader_slot)
{
    const FlightGroup *g = group_at(flight_group);
    if (!g) return;
    const uint16_t point = g_missionFgStats[flight_group].currentPoint;
    // A waypoint code is looked up in region 0, order 0. A value below 0x8000 is no point code and
    // falls back to start point 0.
    const MissionPoint *p = point >= 0x8004   ? waypoint(g, 0, 0, point - 0x8004)
                            : point >= 0x8000 ? &g->startPoints[point - 0x8000]
                                              : &g->startPoints[0];
    set_scratch_from_point(p);
    // A craft type outside the table becomes type 0, which has neither height nor model entry.
    const int32_t type = g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType] : 0;
    const int32_t h = type > 0 && type < MODEL_TYPE_COUNT ? ModelBounds_GetMaxZ(type) : 0;
    const ModelTypeEntry *entry = type > 0 && type < MODEL_TYPE_COUNT ? &g_modelTypeTable[type] : nullptr;
    // Types with this flag need no leader. Class 9 stands at start point 0, class 8 fills a grid
    // centred on it, and other classes keep the current point.
    if (entry && (entry->type_flags & 0x80)) {
        const MissionPoint *s = &g->startPoints[0];
        const int32_t n = g->craftCount;
        if (entry->type_class == 9) {
            set_scratch_from_point(s);
        } else if (entry->type_class == 8 && n > 0 && place >= 0 && place < n * n) {
            // n is the side of the grid, so places run to n * n - 1. With n = 3 and steps of 64 in
            // x and y, place 5 is row 1, column 2: x lies -64 + 128 = 64 point units from the
            // start point and y lies -64 + 64 = 0.
            const int8_t *st = g_staticGridSteps[g->status & 3];
            const int32_t i = place / n, j = place % n, k = n - 1;
            const int32_t xc = st[0], yr = st[1], zc = st[2], zr = st[3];
            worldlocx = (s->x - ((xc * k) >> 1) + xc * j) * 256;
            worldlocy = (-s->y - ((yr * k) >> 1) + yr * i) * 256;
            worldlocz = (s->z - ((zc * k) >> 1) - ((zr * k) >> 1) + zc * j + zr * i) * 256;
        }
        worldlocz += h;
        return;
    }
    const ObjectSlot *leader = leader_slot != OBJECT_SLOT_NONE && g_objectTable && leader_slot < g_objectTableSlotCount
                                   ? &g_objectTable[leader_slot]
                                   : nullptr;
    const MobileObject *m = leader ? leader->mobileObject : nullptr;
    // Only a leader that stands still yields an offset. With a moving leader, or none, the point
    // itself is the answer.
    if (m && m->speed == 0 && place >= 0 && place < MISSION_FORMATION_PLACES) {
        // A formation the tables do not have places every craft at the point itself.
        const int32_t f = g->formation < MISSION_FORMATIONS ? g->formation : -1;
        // With f at -1 this index is negative; the f >= 0 tests keep it from being used.
        const int32_t at = f * MISSION_FORMATION_PLACES + place;
        const int64_t a = f >= 0 ? g_formPosX[at] : 0, b = f >= 0 ? g_formPosZ[at] : 0, c = f >= 0 ? g_formPosY[at] : 0;
        const int32_t s = g->formationSpacing, k = s + 1;
        const int32_t def = GetModelIndexFromType(type);
        const ModelDef *d = def >= 0 && def < MODEL_DEF_COUNT ? &g_modelDefs[def] : nullptr;
        const int64_t e1 = d ? d->scaledSize[0] : 0, e2 = d ? d->scaledSize[1] : 0, e3 = d ? d->scaledSize[2] : 0;
        // Table value times craft size times spacing plus one: value 1, size 100 and spacing 2
        // give 300.
        int64_t local[3] = {a * e1 * k, b * e2 * k, c * e3 * k};
        // At spacing 0 a gap is added, half a size across and up and a quarter along: value -1
        // with length 80 gives -80 - 20 = -100.
        if (s == 0) local[0] += a * (e1 / 2), local[1] += b * (e2 / 2), local[2] += c * (e3 / 4);
        int64_t world[3];
        rotate_by_axes(m, local, world);
        // The model's shift is applied after the rotation: a shift of 3 turns 100 into 800.
        const int shift = d ? d->scaleShift & 31 : 0;
        worldlocx += (int32_t)(world[0] << shift);
        worldlocy += (int32_t)(world[1] << shift);
        worldlocz += (int32_t)(world[2] << shift);
    }
    worldlocz += h;
}

// Three ranges trade precision for reach and join without a gap: 19 is 19 seconds, 20 is 20, 195
// is 895, 196 is 900 and 255 is 1490. Goal limits and message delays in mission_logic.cpp both use
// it.
int32_t Mission_DecodeOrderTime(uint8_t code)
{
    if (code < 20) return code;
    if (code < 196) return 5 * code - 80;
    return 10 * code - 1060;
}

int32_t Mission_GameTimeToSeconds(uint8_t hours, uint8_t minutes, uint8_t seconds)
{
    return hours * 3600 + minutes * 60 + seconds;
}

// A clock of 1 hour, 2 minutes and 3 seconds gives 3723.
int32_t Mission_GetElapsedClockSeconds(void)
{
    return Mission_GameTimeToSeconds(g_missionElapsedClock.hours, g_missionElapsedClock.minutes,
                                     g_missionElapsedClock.seconds);
}
