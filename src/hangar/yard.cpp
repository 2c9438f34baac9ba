#include "hangar/yard.h"

#include <stdlib.h>

#include "combat/collision.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"
#include "options/game_config.h"

int32_t g_yardSelectedCraftType;

// Does nothing until the obstacle course is built.
void Yard_InitChallengeScene(void) {}
// Does nothing until the obstacle course is built.
void Yard_UpdateChallengeTick(int32_t ticks) { (void)ticks; }
int32_t Yard_AnyPlayerFinished(void) { return 0; }
void Yard_GetPlayerCourseResults(int32_t player, int32_t *result, float *seconds)
{
    (void)player;
    if (result) *result = 0;
    if (seconds) *seconds = 0;
}
int32_t g_yardChallengeMode;
YardPlayerCourseRecord g_yardPlayerCourseRecords[8];
int32_t Yard_GetPlayerCourseObjectiveSlot(int32_t player) { return (void)player, 0xFFFF; }
void Yard_TargetCurrentObjective(int32_t player) { Player_SetTarget(-1, player); }
void Yard_PickUpBotrixObjective(int32_t player) { (void)player; }

int32_t g_yardRecoveryStandInSlot = -1;
int32_t g_yardPlayerRespawnSecond[8];
void Yard_SavePlayerRecoveryState(int32_t craft_slot) { g_yardRecoveryStandInSlot = craft_slot; }
int32_t g_yardFinishPlacementMessagePending, g_yardFinishPlacementResultCode;

YardContext g_yardContext;
int32_t g_yardAdvancedCourseTubeFirstObjIdx = 0xFFFF, g_yardAdvancedCourseTubeLastObjIdx = 0xFFFF,
        g_yardAccelRingCullAnchorObjIdx = 0xFFFF;

// ---------------------------------------------------------------- drawing rule

enum {
    YARD_CHUTE_MOUTH = 376,
    YARD_CHUTE_TUNNEL = 377,
    YARD_SALVAGE_ROOM = 378,
    YARD_COMPACTOR = 379,
    YARD_ACCEL_RING = 380,
    YARD_ACCEL_RING2 = 381,
    YARD_SMELTING_ROOM = 382,
    YARD_TUBE_FIRST = 383,
    YARD_TUBE_LAST = 387,
    YARD_CENTRIFUGE = 388,
    YARD_ACCEL_RING3 = 389,
    YARD_JUNK_FIRST = 394,
    YARD_COURSE_LAST = 405,
    YARD_MAX_DETAIL = 20,
};

// What each stage of the advanced course shows: types first-last, from detail minDetail on.
struct YardStageShows {
    uint8_t stage;
    uint16_t first, last;
    uint8_t minDetail;
};
static const YardStageShows s_yardStageShows[] = {
    {0, 376, 378, 0}, {0, 391, 391, 0}, {0, 394, 403, 0}, {1, 376, 379, 0}, {1, 394, 404, 0},  {2, 378, 381, 0},
    {2, 392, 392, 0}, {2, 394, 404, 0}, {3, 379, 382, 0}, {3, 390, 392, 0}, {3, 404, 404, 0},  {3, 389, 389, 11},
    {4, 380, 385, 0}, {4, 387, 387, 0}, {4, 391, 391, 0}, {4, 404, 404, 0}, {5, 382, 388, 0},  {6, 380, 380, 0},
    {6, 383, 383, 0}, {6, 388, 389, 0}, {6, 405, 405, 0}, {6, 384, 385, 3}, {6, 392, 392, 3},  {6, 390, 390, 11},
    {7, 380, 380, 0}, {7, 388, 390, 0}, {7, 392, 392, 0}, {7, 405, 405, 0}, {7, 381, 381, 11}, {7, 391, 391, 11},
    {8, 380, 380, 0}, {8, 388, 390, 0}, {8, 392, 392, 0}, {8, 405, 405, 0}, {8, 391, 391, 11},
};

static int stage_shows(int32_t stage, int32_t type, int32_t detail)
{
    for (const YardStageShows &e : s_yardStageShows)
        if (e.stage == stage && type >= e.first && type <= e.last) return detail >= e.minDetail;
    return 0;
}

static int is_ring(int32_t type)
{
    return type == YARD_ACCEL_RING || type == YARD_ACCEL_RING2 || type == YARD_ACCEL_RING3;
}
static int is_tube(int32_t type) { return type >= YARD_TUBE_FIRST && type <= YARD_TUBE_LAST; }

static int32_t course_detail(void)
{
    const int32_t l = g_gameConfig.yard_lod[g_flightPlayerCount < 2 ? 0 : 1];
    return l < YARD_MAX_DETAIL ? l : YARD_MAX_DETAIL;
}

// The octagonal distance between two objects, saturated rather than wrapped for far pairs.
static int64_t object_distance(const ObjectSlot *a, const ObjectSlot *b)
{
    const int64_t d[3] = {(int64_t)a->worldX - b->worldX, (int64_t)a->worldY - b->worldY,
                          (int64_t)a->worldZ - b->worldZ};
    uint32_t u[3];
    for (int k = 0; k < 3; ++k) u[k] = (uint32_t)(llabs(d[k]) > 0x3FFFFFFF ? 0x3FFFFFFF : llabs(d[k]));
    return collide_roughdistance3du(u[0], u[1], u[2]);
}

// Rings and loose junk thin out with distance from the player's craft below full detail.
static int beyond_detail_range(int32_t type, const ObjectSlot *o, const ObjectSlot *craft, int32_t detail)
{
    if (detail >= YARD_MAX_DETAIL || !craft) return 0;
    if (!is_ring(type) && type < YARD_JUNK_FIRST) return 0;
    return object_distance(o, craft) > (int64_t)detail * 20480 + 32768;
}

// The per-stage refinements that need only slots and positions. A rule whose reference object
// (a tube end, the craft's containing object) is absent hides nothing.
static int stage_refinement_shows(int32_t slot, int32_t type, const ObjectSlot *o, int32_t stage, int32_t inside,
                                  int32_t detail)
{
    const ObjectSlot *in = Object_LiveSlot(inside);
    const int32_t inside_type = in ? in->objectType : 0;
    const int32_t first_tube = g_yardAdvancedCourseTubeFirstObjIdx, last_tube = g_yardAdvancedCourseTubeLastObjIdx;
    const int tubes = first_tube != OBJECT_SLOT_NONE && last_tube != OBJECT_SLOT_NONE;
    switch (stage) {
        case 0:
            return type != YARD_SALVAGE_ROOM || detail > 9;
        case 1:
            return type != YARD_COMPACTOR || (inside_type != YARD_CHUTE_MOUTH && inside_type != YARD_CHUTE_TUNNEL);
        case 4:
            return !is_tube(type) || !tubes || slot <= first_tube + 4;
        case 5:
            if (!in) return 1;
            if (type == YARD_SMELTING_ROOM) return !tubes || inside <= first_tube + 4;
            if (type == YARD_CENTRIFUGE) return !tubes || inside >= last_tube - 4;
            if (is_tube(type)) return detail > 9 ? abs(slot - inside) < 9 : abs(slot - inside) <= detail / 3 + 4;
            return 1;
        case 6:
            return !is_tube(type) || !tubes || slot >= last_tube - 4;
        case 9:
        case 10: {
            const ObjectSlot *anchor = Object_LiveSlot(g_yardAccelRingCullAnchorObjIdx);
            return !is_ring(type) || !anchor || object_distance(o, anchor) > 46079;
        }
        default:
            return 1;
    }
}

int32_t Yard_ShouldRenderChallengeObject(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return 0;
    const int32_t type = o->objectType;
    if (type < YARD_CHUTE_MOUTH || type > YARD_COURSE_LAST) return 1;
    const PlayerRecord *p = Player_Local();
    const int32_t stage = g_localPlayer >= 0 && g_localPlayer < 8 ? g_yardContext.players[g_localPlayer].stage : 0;
    const int32_t detail = course_detail();
    if (g_yardChallengeMode >= 3 && g_yardChallengeMode <= 7 && !stage_shows(stage, type, detail)) return 0;
    const ObjectSlot *craft = p ? Object_LiveSlot(p->craftSlot) : nullptr;
    if (beyond_detail_range(type, o, craft, detail)) return 0;
    const int32_t inside =
        craft && craft->mobileObject ? craft->mobileObject->containingObject : (int32_t)OBJECT_SLOT_NONE;
    return stage_refinement_shows(slot, type, o, stage, inside, detail);
}
