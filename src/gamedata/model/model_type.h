// What each object type is: one row per object type, and the model handles loaded per type.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "classic_render/std3d.h"

#define MODEL_TYPE_COUNT 557
#define MODEL_TYPE_HYPERSPACE_TUNNEL 238
#define MODEL_FILE_NAME_SIZE 40

enum {
    MODEL_LIST_NAMED = 0x02,  // list flags: the file name is in a craft list
    MODEL_KIND_OPT = 0x01,
    MODEL_KIND_TEXTURE = 0x04,
    MODEL_TYPE_FLOATING_HARDPOINTS = 0x0800,
};

struct ModelTypeEntry {
    uint8_t list_flags;
    uint8_t kind_flags;
    uint8_t reserved;
    uint8_t type_class;
    int32_t value;        // the type's size value
    void *resource;       // locked OptModel, or a texture type's current SpriteTexLevelImage
    void *frames;         // an animated texture type's SpriteTexLevelImage frame table
    uint16_t type_flags;  // a texture type's render and type flags (FEDISKIO_TEX_*)
    uint16_t model_def;   // row of g_modelDefs, 0xFFFF none
    uint16_t list;
    uint16_t line;  // a texture type's frame count
};

extern ModelTypeEntry g_modelTypeTable[MODEL_TYPE_COUNT];
// Public model handles by object type, 0 when the type has no model loaded.
extern uint16_t g_loadedModels[MODEL_TYPE_COUNT];
// File names of the models the hangar and obstacle course load singly, by object type; empty
// for the others. Filled from the type data.
extern char g_hangarModelFiles[MODEL_TYPE_COUNT][MODEL_FILE_NAME_SIZE];

// The row's model definition (0xFFFF none); -1 outside the table.
int32_t GetModelIndexFromType(int32_t object_type);
int ModelType_IsOptModel(int32_t object_type);
// The 56 types the hangar and the obstacle course load one by one.
int ModelType_IsHangarType(int32_t object_type);
// Loads one hangar or course model into its row; its public handle, or 0.
int32_t Hangar_LoadCraftModelByType(int32_t object_type);
// Frees the type's loaded model and forgets its handle; nothing for a type without one.
void ModelType_FreeLoadedModel(int32_t object_type);

// Fills the static columns from the type data text (see resources/gamedata/model_types.txt);
// on failure the tables are left empty and `error` names the file and line.
// Empties the type tables as before a type-data file is read: every type without a model
// definition (type 0 keeps row 0), no object, hangar, load-pair, backdrop or silhouette entries.
void ModelType_ResetTables(void);
int ModelType_LoadTypeDataText(const char *path, char *text, char *error, size_t cap);
// Reads the file from the resource folder.
int ModelType_LoadTypeData(const char *path, char *error, size_t cap);
