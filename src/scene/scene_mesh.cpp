#include "scene/scene_mesh.h"

int32_t KelvoSceneMesh_ClampVariant(const KelvoSceneMesh *mesh, int32_t variant)
{
    // A mesh without declared variants still has its one slot.
    int64_t last = mesh && mesh->variant_slots > 1 ? (int64_t)mesh->variant_slots - 1 : 0;
    if (variant < 0) return 0;
    return variant > last ? (int32_t)last : variant;
}
