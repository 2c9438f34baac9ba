// Small lookups the collision, pair-test and damage files share; not for other subsystems.
#pragma once

#include <string.h>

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
