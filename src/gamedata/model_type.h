// What each object type is: one row per object type, and the model handles loaded per type.
#pragma once

#include <stdint.h>

#include "classic_render/std3d.h"

#define MODEL_TYPE_COUNT 557
#define MODEL_TYPE_HYPERSPACE_TUNNEL 238

struct ModelTypeEntry {
    uint8_t list_flags;
    uint8_t kind_flags;
    uint8_t reserved;
    uint8_t type_class;
    int32_t value;   // the type's size value
    void *resource;  // locked OptModel, or a texture type's current ModelTextureFrame
    void *frames;    // a texture type's ModelTextureFrame array
    uint16_t type_flags;
    uint16_t model_def;  // row of g_modelDefs, 0xFFFF none
    uint16_t list;
    uint16_t line;  // a texture type's frame count
};

// One loaded texture frame of a texture type.
struct ModelTextureFrame {
    Std3DTextureSurface *surface;
};

extern ModelTypeEntry g_modelTypeTable[MODEL_TYPE_COUNT];
// Public model handles by object type, 0 when the type has no model loaded.
extern uint16_t g_loadedModels[MODEL_TYPE_COUNT];
