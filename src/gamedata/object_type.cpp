/*
 * Holds the mission-side type tables and the linear lookups over them.
 */
#include "gamedata/object_type.h"

uint16_t g_objectTypeTables[CRAFT_TYPE_COUNT];
const uint8_t g_genusConvert[GENUS_SUBJECTS] = {0, 1, 3, 4, 2, 5, 8, 9, 17, 19, 18};
const uint8_t g_familyConvert[FAMILY_SUBJECTS] = {0, 1, 2};

int32_t Craft_FindCraftTypeForObjectType(int32_t object_type)
{
    for (int32_t i = 0; i < CRAFT_TYPE_COUNT; i++)
        if (g_objectTypeTables[i] == object_type) return i;
    // Craft type 0 is also a valid match, so 0 alone does not prove a miss.
    return 0;
}

int32_t ObjectType_GetWarheadKindIndex(int32_t object_type)
{
    if (object_type == 286) return 0;
    if (object_type == 287) return 1;
    // Kinds 0 and 1 are taken above, so 291 becomes 2 and 296 becomes 7.
    if (object_type >= 291 && object_type <= 296) return object_type - 289;
    return object_type;
}

ObjectTypeLoadPair g_objectTypeLoadPairs[OBJECT_TYPE_LOAD_PAIRS];
BackdropTypeEntry g_backdropTypeTable[BACKDROP_TYPE_COUNT];

int32_t ObjectType_GetLoadPair(int32_t object_type)
{
    // The first zero objectType ends the scan; pairs behind it are never reached.
    for (int32_t i = 0; i < OBJECT_TYPE_LOAD_PAIRS && g_objectTypeLoadPairs[i].objectType; i++)
        if (g_objectTypeLoadPairs[i].objectType == object_type) return g_objectTypeLoadPairs[i].extraType;
    return 0;
}
