// Flies the local player's craft through the battle station's tunnel by hand: each frame a step
// toward the front of the current set's next segment, as if the pilot kept to the tunnel.
#pragma once

#include <math.h>
#include <stdint.h>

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

}  // namespace velmora_test
