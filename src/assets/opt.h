// OPT models turned into flight models in memory: the OPT reader, the conversion to a glTF
// document, the game's own mesh semantics taken straight from the OPT (components, hardpoints,
// engine glows, in the OPT's axes scaled by 25/1024), then the texture cook, whose consumer
// builds the merged mesh. Runs on the calling thread; nothing is kept between calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoFlightModel;

#define KELVO_OPT_ERROR_SIZE 256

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
static_assert(sizeof(KelvoOptAlphaOverride) == 16, "alpha override is 16 bytes");

struct KelvoOptBuildOptions {
    float smoothingAngle;                         // degrees, finite, 0..180
    float emissiveStrength;                       // finite, at least 0
    uint8_t emissive;                             // builds emissive maps and applies the strength
    const KelvoOptAlphaOverride *alphaOverrides;  // may be null only with a count of 0
    uint64_t alphaOverrideCount;
};
static_assert(sizeof(KelvoOptBuildOptions) == 32, "OPT build options are 32 bytes");

enum {
    KELVO_OPT_ERROR_NONE = 0,
    KELVO_OPT_ERROR_ARGUMENTS = 1,  // also: no memory for the override copy
    KELVO_OPT_ERROR_READ = 2,       // the reader's message
    KELVO_OPT_ERROR_CONVERT = 3,    // the converter's message
    KELVO_OPT_ERROR_BUILD = 4,      // native semantics, the flight-model contract or the cook
};

struct KelvoOptBuildError {
    int32_t code;
    char message[KELVO_OPT_ERROR_SIZE];
};
static_assert(sizeof(KelvoOptBuildError) == 260, "OPT build error is 260 bytes");

// `name` labels messages and the generated glTF names. The model is cleared first and on
// failure; on success the caller frees it with Kelvo_FlightModelFree. The error record (may be
// null) is cleared on entry and filled once, by the first failure.
bool Kelvo_OptModelBuildMemory(const void *bytes, size_t size, const char *name, const KelvoOptBuildOptions *options,
                               KelvoFlightModel *model, KelvoOptBuildError *error);
