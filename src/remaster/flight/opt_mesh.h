// The policy for meshes built from the game's OPT models: the alpha override database
// "remaster/opt_alpha_overrides.yaml" (which OPT texture is a cut-out or translucent), loaded
// once, and the build of a flight model from "FLIGHTMODELS/<name>.OPT" with the rules of that
// model. Messages go to the caller's buffer, cut to its size, when one of non-zero size is given.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoVfs;
struct KelvoFlightModel;

#define QOR_REMASTER_OPT_MAX_RULES 256

// One database entry in canonical form: '\\' as '/', 'a'-'z' upper case.
struct QorRemasterOptAlphaRule {
    char model[512];
    char texture[64];
    uint32_t mode;  // 0 opaque, 1 mask, 2 blend
    float alpha_cutoff;
};
static_assert(sizeof(QorRemasterOptAlphaRule) == 584, "alpha rule is 584 bytes");

// Loads the database from the resource root on the first call only; later calls give the
// remembered result ("invalid OPT alpha override database" after a failure).
int QorRemasterOptMesh_Init(KelvoVfs *vfs, char *error, size_t error_size);
// The out model is cleared first; on success the caller frees it with Kelvo_FlightModelFree.
int QorRemasterOptMesh_Build(KelvoVfs *vfs, const char *name, float smoothing_angle, float emissive_strength,
                             KelvoFlightModel *out, char *error, size_t error_size);
// Forgets the database, so the next Init loads again (tests, and a restart of the layer).
void QorRemasterOptMesh_Reset(void);
// The loaded rules (null count 0 before a successful Init).
const QorRemasterOptAlphaRule *QorRemasterOptMesh_Rules(uint32_t *out_count);
