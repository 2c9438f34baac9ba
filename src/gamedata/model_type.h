// The per-object-type model table as far as the model textures read it (the static rows and
// the lookups come later).
#pragma once

#include <stdint.h>

#include "classic_render/std3d.h"

#define MODEL_TYPE_COUNT 557
#define MODEL_TYPE_HYPERSPACE_TUNNEL 238

struct ModelTypeEntry {
    uint8_t list_flags;
    uint8_t kind_flags;
    uint8_t reserved;
    uint8_t model_class;
    int32_t value;
    void *resource;  // locked OptModel, or a texture type's current ModelTextureFrame
    void *frames;    // a texture type's ModelTextureFrame array
    uint16_t type_flags;
    uint16_t model_def;
    uint16_t list;
    uint16_t line;  // a texture type's frame count
};

// One loaded texture frame of a texture type.
struct ModelTextureFrame {
    Std3DTextureSurface *surface;
};

extern ModelTypeEntry g_modelTypeTable[MODEL_TYPE_COUNT];
extern uint16_t g_loadedModels[MODEL_TYPE_COUNT];
