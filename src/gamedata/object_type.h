// Object types seen from the mission files: the craft-type numbering and warhead kinds.
#pragma once

#include <stdint.h>

#define CRAFT_TYPE_COUNT 232

// Begins with the object type of each craft type (0 to 231).
extern uint16_t g_objectTypeTables[CRAFT_TYPE_COUNT];

// A mission's genus and family subjects (0-10 and 0-2) in the numbering of the object types'
// genus and family bytes, which is also the index of their names (g_strShipGenus, g_strShipFamily).
enum { GENUS_SUBJECTS = 11, FAMILY_SUBJECTS = 3 };
extern const uint8_t g_genusConvert[GENUS_SUBJECTS];
extern const uint8_t g_familyConvert[FAMILY_SUBJECTS];

// The first craft type mapped to the object type; 0 when none.
int32_t Craft_FindCraftTypeForObjectType(int32_t object_type);
// Warhead kind 0 to 7 of a warhead object type; other types come back unchanged.
int32_t ObjectType_GetWarheadKindIndex(int32_t object_type);

// Object types loaded together: pairs of (object type, extra type), ended by a 0 type; from the
// type data's "pair" records.
enum { OBJECT_TYPE_LOAD_PAIRS = 64 };
struct ObjectTypeLoadPair {
    uint16_t objectType, extraType;
};
extern ObjectTypeLoadPair g_objectTypeLoadPairs[OBJECT_TYPE_LOAD_PAIRS];

// Backdrop kinds by a flight group's backdrop index (0 none): model type and flags; from the type
// data's "backdrop" records.
enum { BACKDROP_TYPE_COUNT = 256, BACKDROP_FLAG_IMAGE = 1, BACKDROP_FLAG_RING = 2, BACKDROP_FLAG_SCALE = 4 };
#pragma pack(push, 1)
struct BackdropTypeEntry {
    uint16_t modelType;
    uint8_t flags;
};
#pragma pack(pop)
static_assert(sizeof(BackdropTypeEntry) == 3, "backdrop table entry");
extern BackdropTypeEntry g_backdropTypeTable[BACKDROP_TYPE_COUNT];
// The extra type loaded with the object type, 0 none.
int32_t ObjectType_GetLoadPair(int32_t object_type);
