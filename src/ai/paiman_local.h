// Steps the navigation, close-work, boarding, hyperspace and autopilot files of the manoeuvre
// module share. Private to src/ai; the helpers work on the craft of the AI context.
#pragma once

#include <stdint.h>
#include <string.h>

#include "ai/pai.h"
#include "ai/paiman.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"

enum { NAV_SECOND = 236 };

static inline AiController *nav_ai(void) { return g_paiContext.controller; }
static inline ObjectSlot *nav_obj(void) { return g_paiContext.craftObject; }
static inline int nav_ready(void) { return g_paiContext.controller && g_paiContext.craftObject && g_curCraft; }
static inline const FlightGroupOrder *nav_order(void)
{
    return pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
}
// The order's progress byte for the context's region and order slot.
static inline uint8_t *nav_repeat_count(void)
{
    return &nav_ai()->orderSlotRepeatCount[(g_paiContext.region * 4 + g_paiContext.orderSlot) % AI_ORDER_SLOTS];
}
static inline uint16_t nav_order_throttle(void)
{
    const FlightGroupOrder *o = nav_order();
    const uint8_t code = o ? o->throttle : 0;
    return g_orderThrottleToCraftThrottleSpeed[code < PAI_ORDER_THROTTLES ? code : PAI_ORDER_THROTTLES - 1];
}
static inline uint16_t nav_skill(void) { return pai_GetEffectiveSkillValue(g_curCraft); }
static inline void nav_fly_to_aim(void) { paiman_setflighttotarget(0, 1); }
// Distance from the craft to the aim point; heading and pitch stay in the trig results.
static inline uint32_t nav_distance_to_aim(void)
{
    const ObjectSlot *o = nav_obj();
    const AiController *ai = nav_ai();
    trig2_ctop(ai->aimX - o->worldX, ai->aimY - o->worldY, ai->aimZ - o->worldZ);
    return trig2_polardistance;
}
static inline uint32_t nav_distance_to(int32_t x, int32_t y, int32_t z)
{
    const ObjectSlot *o = nav_obj();
    trig2_ctop(x - o->worldX, y - o->worldY, z - o->worldZ);
    return trig2_polardistance;
}
static inline void nav_pitch_start(uint16_t goal)
{
    CraftRecord *c = g_curCraft;
    nav_ai()->goalPitch = goal;
    c->pitchFactor = 0xFFFF;
    c->pitchManeuverRepeat = 0;
    c->pitchManeuver = nav_obj()->pitch < goal ? 2 : 1;
}
static inline void nav_level_roll(uint16_t ramp)
{
    CraftRecord *c = g_curCraft;
    nav_ai()->goalRoll = 0;
    c->rollRamp = ramp;
    c->rollManeuver = 1;
    c->rollLoopRate = 0xFFFF;
}
static inline void nav_level_out(void)
{
    CraftRecord *c = g_curCraft;
    c->divePullout = 0;  // the climb-to-aim flag
    nav_pitch_start(0x4000);
    if (nav_obj()->pitch == 0x4000) c->pitchManeuver = 3;
    nav_level_roll(0xFFFF);
    c->headingTurn = 0;
}
// The close-quarters rest.
static inline void nav_stop_and_level(void)
{
    g_curCraft->throttle = 0;
    nav_level_out();
}
static inline void nav_slow_turn(uint16_t heading, uint16_t ramp)
{
    CraftRecord *c = g_curCraft;
    c->headingRamp = ramp;
    c->headingTurn = 2;
    c->headingFactor = 0x8000;
    nav_ai()->goalHeading = heading;
}
static inline void nav_slow_pitch(uint16_t pitch)
{
    nav_pitch_start(pitch);
    g_curCraft->pitchFactor = 0x8000;
}
static inline void nav_stop_all(void)
{
    CraftRecord *c = g_curCraft;
    c->rollManeuver = c->pitchManeuver = c->headingTurn = 0;
    c->throttle = 0;
}
static inline void nav_set_slide(CraftRecord *c, int32_t x, int32_t y, int32_t z)
{
    c->displacement[0] = x, c->displacement[1] = y, c->displacement[2] = z;
}
static inline uint32_t nav_slide_sum(const CraftRecord *c)
{
    int64_t sum = 0;
    for (int i = 0; i < 3; i++) {
        const int64_t v = c->displacement[i];
        sum += v < 0 ? -v : v;
    }
    return sum > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)sum;
}
// The slide that moves the craft onto the point.
static inline void nav_slide_to(int32_t x, int32_t y, int32_t z)
{
    const ObjectSlot *o = nav_obj();
    nav_set_slide(g_curCraft, x - o->worldX, y - o->worldY, z - o->worldZ);
}
static inline const ModelDef *nav_model_def_of_type(int32_t type)
{
    const int32_t row = GetModelIndexFromType(type);
    return row >= 0 && row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}
static inline int32_t nav_type_radius(int32_t type)
{
    return type >= 0 && type < MODEL_TYPE_COUNT ? g_modelTypeTable[type].value : 0;
}
static inline int nav_used_craft(const ObjectSlot *o)
{
    return o && o->objectType && o->mobileObject && o->mobileObject->craft;
}
static inline int nav_plan_is(uint8_t plan_id, const char *name) { return pai_PlanIs(plan_id, name); }

// A rung of a throttle ladder: beyond the distance, the throttle.
struct NavRung {
    uint32_t beyond;
    uint16_t throttle;
};
static inline void nav_throttle_by_distance(uint32_t d, const NavRung *ladder, int n)
{
    for (int i = 0; i < n; i++)
        if (d > ladder[i].beyond) {
            g_curCraft->throttle = ladder[i].throttle;
            return;
        }
}

// A plan started for another craft from inside the AI: the context and the current craft are
// saved around it.
void paiman_StartPlanForSlot(int32_t slot, uint8_t plan_id);
