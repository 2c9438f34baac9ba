// Object types seen from the mission files: the craft-type numbering and warhead kinds.
#pragma once

#include <stdint.h>

#define CRAFT_TYPE_COUNT 232

// Begins with the object type of each craft type (0 to 231).
extern uint16_t g_objectTypeTables[CRAFT_TYPE_COUNT];

// The first craft type mapped to the object type; 0 when none.
int32_t Craft_FindCraftTypeForObjectType(int32_t object_type);
// Warhead kind 0 to 7 of a warhead object type; other types come back unchanged.
int32_t ObjectType_GetWarheadKindIndex(int32_t object_type);
