// What each object type is: one row per object type, and the model handles loaded per type.
#pragma once

#include <stdint.h>

enum { MODEL_TYPE_COUNT = 557 };

struct ModelTypeEntry {
    uint8_t list_flags;
    uint8_t kind_flags;
    uint8_t reserved;
    uint8_t type_class;
    int32_t value;   // the type's size value
    void *resource;  // the locked model, or a texture type's current frame
    void *frames;    // a texture type's frames
    uint16_t type_flags;
    uint16_t model_def;  // row of g_modelDefs, 0xFFFF none
    uint16_t list;
    uint16_t line;
};

extern ModelTypeEntry g_modelTypeTable[MODEL_TYPE_COUNT];
// Public model handles by object type, 0 when the type has no model loaded.
extern uint16_t g_loadedModels[MODEL_TYPE_COUNT];
