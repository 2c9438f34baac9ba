// OPT models turned into flight models in memory. For now this header holds only the caller's
// alpha override record, which the OPT to glTF conversion already takes; the build itself is not
// written yet.
#pragma once

#include <stdint.h>

enum {
    KELVO_OPT_ALPHA_OPAQUE = 0,
    KELVO_OPT_ALPHA_MASK = 1,
    KELVO_OPT_ALPHA_BLEND = 2,
};

// Names a texture by its OPT name or as "Tex%02d" with its table index, ignoring ASCII case.
struct KelvoOptAlphaOverride {
    const char *textureName;  // NUL-terminated, non-empty
    uint32_t alphaMode;       // KELVO_OPT_ALPHA_*; mask and blend need an alpha plane
    float alphaCutoff;        // finite, 0..1; used by mask
};
