// Flies the local player's craft through the battle station's tunnel by hand: each frame a step
// toward the front of the current set's next segment, as if the pilot kept to the tunnel.
#pragma once

#include <math.h>
#include <stdint.h>

#include "ai/pai.h"
#include "gamedata/model/model_mesh.h"
#include "mission/player.h"
#include "mission/tarnhold.h"
#include "support/program_walk.h"

namespace velmora_test {

// One frame's step of `step` units toward connection point `point` of segment `target` of the
// current set (1, its front, by default), looking there; 0 when there is no such segment, or when
// `stop_short` and that point is within two steps.
inline int FlyTowardStationSegment(int32_t target, int32_t step, int stop_short = 1, int32_t point = 1)
{
    const ObjectSlot *craft = Object_LiveSlot(g_players[g_localPlayer].craftSlot);
    const TarnholdSegment *s = Tarnhold_Segment(g_tarnholdSegmentSetIdx, target);
    if (!s || !craft) return 0;
    int32_t front[3];
    Tarnhold_ComputeSegmentPointOffset(s, point, TARNHOLD_POINT_CONNECTION, &front[0], &front[1], &front[2]);
    const int32_t look[3] = {s->x + front[0], s->y + front[1], s->z + front[2]};
    const double d[3] = {(double)look[0] - craft->worldX, (double)look[1] - craft->worldY,
                         (double)look[2] - craft->worldZ};
    const double n = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (n < 2.0 * step && stop_short) return 0;
    if (n == 0.0) return 1;
    const int32_t at[3] = {craft->worldX + (int32_t)(step * d[0] / n), craft->worldY + (int32_t)(step * d[1] / n),
                           craft->worldZ + (int32_t)(step * d[2] / n)};
    HoldLocalCraftAt(at, look);
    return 1;
}

// The same toward the segment after the current one, at most segment `last`: it stops short only
// before the front of `last`.
inline int FlyTowardNextStationSegment(int32_t last, int32_t step)
{
    const int32_t next = g_tarnholdCurrentSegmentIdx < last ? g_tarnholdCurrentSegmentIdx + 1 : last;
    return FlyTowardStationSegment(next, step, next == last);
}

// Puts the local player's craft in the middle of segment `index` of the current set, facing
// along it, as the segment its collision last found it in (a craft held in place keeps that
// one); nothing when the window does not show the segment.
inline void FlyIntoStationSegment(int32_t index)
{
    const TarnholdSegment *b = Tarnhold_Segment(g_tarnholdSegmentSetIdx, index);
    if (!b) return;
    int32_t p[2][3];
    for (int k = 0; k < 2; ++k)
        Tarnhold_ComputeSegmentPointOffset(b, k, TARNHOLD_POINT_CONNECTION, &p[k][0], &p[k][1], &p[k][2]);
    const int32_t middle[3] = {b->x + (p[0][0] + p[1][0]) / 2, b->y + (p[0][1] + p[1][1]) / 2,
                               b->z + (p[0][2] + p[1][2]) / 2};
    const int32_t ahead[3] = {b->x + p[1][0], b->y + p[1][1], b->z + p[1][2]};
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k)
        if (g_tarnholdActiveSegmentIdx[k] == index)
            if (ObjectSlot *held = HoldLocalCraftAt(middle, ahead))
                held->mobileObject->containingObject = g_tarnholdActiveSegmentObjIdx[k];
}

// Holds the local craft `side` along the core's side axis and `up` above the middle of the core's
// mesh `mesh`, facing that middle, inside the core room.
inline void HoldBesideStationCore(int32_t mesh, int32_t side, int32_t up)
{
    const ObjectSlot *core = Object_LiveSlot(g_tarnholdReactorCoreObjIdx);
    if (!core) return;
    pai_RotateLocalVectorToWorldScratch(g_tarnholdReactorCoreObjIdx, ModelMesh_GetCenterX(323, mesh),
                                        ModelMesh_GetCenterZ(323, mesh), -ModelMesh_GetCenterY(323, mesh));
    const int32_t centre[3] = {core->worldX + g_rotatedX, core->worldY + g_rotatedY, core->worldZ + g_rotatedZ};
    pai_RotateLocalVectorToWorldScratch(g_tarnholdReactorCoreObjIdx, side, up, 0);
    const int32_t at[3] = {centre[0] + g_rotatedX, centre[1] + g_rotatedY, centre[2] + g_rotatedZ};
    if (ObjectSlot *held = HoldLocalCraftAt(at, centre))
        held->mobileObject->containingObject = g_tarnholdReactorCoreRoomObjIdx;
}

// Set 0's fork: its stub, where the way on turns off to the right.
enum { STATION_FORK_STUB = 5 };

// One frame of the way to the core room from wherever the pilot is: set 0 flown up to the fork's
// stub, then a segment a frame: set 1 to its fork, the way on to set 3 and at its end into set 4;
// 1 once in the core room. Set 4 goes on from the junction's back (segment 7): its front is the
// way into set 5.
inline int FlyOnTowardStationCoreRoom()
{
    const int32_t fork = g_tarnholdSegmentSets[1].segmentCount - 7, to_set3 = fork + 1;
    const int32_t to_set4 = g_tarnholdSegmentSets[3].segmentCount - 2, room = g_tarnholdSegmentSets[4].segmentCount - 1;
    const int32_t set = g_tarnholdSegmentSetIdx, at = g_tarnholdCurrentSegmentIdx;
    if (set == 4 && at == room) return 1;
    if (set == 0 && at < STATION_FORK_STUB)
        FlyTowardNextStationSegment(STATION_FORK_STUB, 300);
    else
        FlyIntoStationSegment(set == 1 && at == fork          ? to_set3
                              : set == 3 && at >= to_set4 - 1 ? to_set4
                              : set == 4 && at < 7            ? 7
                                                              : at + 1);
    return 0;
}

}  // namespace velmora_test
