#include "mission/targeting.h"

#include "gamedata/model/model_type.h"
#include "mission/object.h"

uint32_t Targeting_GetObjectBoxExtent(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || o->objectType >= MODEL_TYPE_COUNT) return 0;
    return (uint32_t)g_modelTypeTable[o->objectType].value;
}
