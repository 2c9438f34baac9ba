#include "mission/targeting.h"

#include "gamedata/model/model_type.h"
#include "mission/object.h"

uint32_t Targeting_GetObjectBoxExtent(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || o->objectType >= MODEL_TYPE_COUNT) return 0;
    return (uint32_t)g_modelTypeTable[o->objectType].value;
}

#include "flight/flight_trace.h"

// Checks nothing until target selection is built; notes the call for tests.
void Player_ValidateCurrentTargets(int32_t player)
{
    (void)player;
    FlightTrace_Note("Player_ValidateCurrentTargets");
}
// Until target selection is built: the target's last attacker while that one lives.
int32_t Player_FindAttackerOfTarget(int32_t target, int32_t skip)
{
    const CraftRecord *c = Object_LiveCraft(target);
    if (!c || c->lastAttacker < 0 || c->lastAttacker == skip || !Object_LiveSlot(c->lastAttacker)) return 0xFFFF;
    return c->lastAttacker;
}
