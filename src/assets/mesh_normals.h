// Corner normals of an indexed triangle list: faces around a vertex are smoothed together only
// across shared edges that bend no more than the crease angle, so hard edges stay hard and curved
// surfaces shade smoothly. Each face counts with its corner angle at the vertex. A pure function:
// no state, no logging.
#pragma once

#include <stdint.h>

#define KELVO_MESH_NORMALS_MESSAGE_SIZE 192

struct KelvoMeshNormalsInput {
    const void *positions;  // 3 x f32 at the start of every stride
    uint64_t stride;        // at least 12
    uint32_t positionCount;
    const uint32_t *triangles;  // triangleCount x 3 position indices
    uint32_t triangleCount;
    float smoothingAngle;  // degrees, 0..180
};

enum {
    KELVO_MESH_NORMALS_OK = 0,
    KELVO_MESH_NORMALS_INVALID_INPUT = 1,
    KELVO_MESH_NORMALS_BAD_INDEX = 2,
    KELVO_MESH_NORMALS_ALLOCATION = 3,
};

struct KelvoMeshNormalsError {
    int32_t code;
    char message[KELVO_MESH_NORMALS_MESSAGE_SIZE];
};

// Writes triangleCount x 3 normals (3 x f32), normal j of triangle t at t x 3 + j. On failure the
// output is unspecified and `error` (optional, cleared on entry) holds the code and message.
bool Kelvo_MeshNormalsBuildCorners(const KelvoMeshNormalsInput *input, float (*out_normals)[3],
                                   KelvoMeshNormalsError *error);
