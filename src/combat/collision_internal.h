// Small lookups the collision, pair-test and damage files share; not for other subsystems.
#pragma once

#include <string.h>

#include "combat/collision.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "mission/object.h"

// The model definition of an object type, null without one.
static inline const ModelDef *collide_ModelDefOf(int32_t type)
{
    const int32_t d = GetModelIndexFromType(type);
    return d >= 0 && d < MODEL_DEF_COUNT ? &g_modelDefs[d] : nullptr;
}

// The craft record of a live slot with mobile data, else null.
static inline CraftRecord *collide_CraftOf(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

// Linked slot i (0-2) of the packed craft record: the objects exempt from collision with it.
static inline int16_t collide_LinkedSlot(const CraftRecord *c, int i)
{
    int16_t v;
    memcpy(&v, (const uint8_t *)c + offsetof(CraftRecord, pairSlot) + 2 * i, sizeof v);
    return v;
}

// Stages the mover's position as the probe and its previous position as the segment start.
static inline void collide_StageMover(int32_t slot)
{
    const ObjectSlot *o = &g_objectTable[slot];
    const MobileObject *m = o->mobileObject;
    g_collisionProbeWorldX = o->worldX, g_collisionProbeWorldY = o->worldY, g_collisionProbeWorldZ = o->worldZ;
    g_collisionSegmentStartWorldX = m ? m->prevWorldPos[0] : o->worldX;
    g_collisionSegmentStartWorldY = m ? m->prevWorldPos[1] : o->worldY;
    g_collisionSegmentStartWorldZ = m ? m->prevWorldPos[2] : o->worldZ;
}
// Stages the other object's previous and current position as the sweep.
static inline void collide_StageOther(int32_t slot)
{
    const ObjectSlot *o = &g_objectTable[slot];
    const MobileObject *m = o->mobileObject;
    g_collisionSweepEndX = o->worldX, g_collisionSweepEndY = o->worldY, g_collisionSweepEndZ = o->worldZ;
    g_collisionSweepStartX = m ? m->prevWorldPos[0] : o->worldX;
    g_collisionSweepStartY = m ? m->prevWorldPos[1] : o->worldY;
    g_collisionSweepStartZ = m ? m->prevWorldPos[2] : o->worldZ;
}
