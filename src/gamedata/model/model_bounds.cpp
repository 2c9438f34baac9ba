/*
 * Computes one bounding box per object type by merging the boxes of the model's mesh roots, and
 * answers size queries from the stored result. The getters go through cached(), which calls
 * ModelBounds_EnsureCached while a type's flag is zero and then reads the shared minimum and
 * maximum arrays. Types outside the table read as a zero box. A stored box stays in use until its
 * flag is cleared, even if the model behind it changes.
 */
#include "gamedata/model/model_bounds.h"

#include <string.h>

#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"

int32_t g_modelBoundsCached[MODEL_TYPE_COUNT];
float g_modelBoundsMin[MODEL_TYPE_COUNT][3];
float g_modelBoundsMax[MODEL_TYPE_COUNT][3];

// The box stored as the last two vertices of a vertex list; 0 with fewer than two.
static int vertex_list_box(const OptNode *verts, const OptFloat **min, const OptFloat **max)
{
    // With 10 vertices the minimum corner starts at float 24 and the maximum at float 27. Both
    // pointers go into the model's own data.
    if (!verts || verts->type != OPT_NODE_MESH_VERTICES || verts->data_count < 2 || !verts->data) return 0;
    const OptFloat *v = (const OptFloat *)verts->data;
    *min = v + (verts->data_count - 2) * 3;
    *max = v + (verts->data_count - 1) * 3;
    return 1;
}

// Takes the first source that exists: the root's own descriptor, then the first descriptor with
// data below it, then the corner pair of the first vertex list. On 0 the outputs are unset, so the
// caller has to test the result.
static int root_box(const OptNode *root, const OptFloat **min, const OptFloat **max)
{
    if (root->type == OPT_NODE_MESH_DESCRIPTOR && root->data) {
        const OptMeshDescriptor *d = (const OptMeshDescriptor *)root->data;
        *min = d->bounds_min;
        *max = d->bounds_max;
        return 1;
    }
    if (root->type != OPT_NODE_MESH_DESCRIPTOR && root->child_count > 0 && root->children) {
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(root);
        if (d) {
            *min = d->bounds_min;
            *max = d->bounds_max;
            return 1;
        }
    }
    return vertex_list_box(ModelMesh_FindFirstMeshVertsNode(root), min, max);
}

// Recomputes on every call; the test of the cached flag sits in cached().
void ModelBounds_EnsureCached(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return;
    // Leaves the flag unset, so the next getter call tries again and meanwhile reads what the
    // arrays hold, zeros at first.
    if (!ModelType_IsOptModel(object_type) && !g_flightRenderToFrontend) return;
    // An inverted box, so the first real box replaces both corners. If no root yields one it is
    // stored as it is: a size is then -1073741824 - 1073741824 = -2147483648, which to_int returns
    // as INT32_MIN.
    float lo[3] = {MODEL_BOUNDS_SENTINEL, MODEL_BOUNDS_SENTINEL, MODEL_BOUNDS_SENTINEL};
    float hi[3] = {-MODEL_BOUNDS_SENTINEL, -MODEL_BOUNDS_SENTINEL, -MODEL_BOUNDS_SENTINEL};
    OptModel *model = ModelMesh_LockModel(object_type, 1);
    if (model) {
        for (int32_t r = 0; r < model->root_count && model->roots; r++) {
            const OptNode *root = model->roots[r];
            if (!root || ModelMesh_RootIsTexture(root)) continue;
            const OptFloat *min, *max;
            if (!root_box(root, &min, &max)) continue;
            for (int32_t k = 0; k < 3; k++) {
                if (min[k] < lo[k]) lo[k] = min[k];
                if (max[k] > hi[k]) hi[k] = max[k];
            }
        }
        ModelMesh_Unlock(object_type);
    }
    memcpy(g_modelBoundsMin[object_type], lo, sizeof lo);
    memcpy(g_modelBoundsMax[object_type], hi, sizeof hi);
    g_modelBoundsCached[object_type] = 1;
}

static const float *cached(int32_t object_type, int max)
{
    static const float none[3] = {0, 0, 0};
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return none;
    if (!g_modelBoundsCached[object_type]) ModelBounds_EnsureCached(object_type);
    return max ? g_modelBoundsMax[object_type] : g_modelBoundsMin[object_type];
}

// Out of int range (the sentinel's sizes) truncates to the int minimum, as the x87 conversion did.
static int32_t to_int(float v)
{
    // Written as a negated range test so that NaN, which fails both comparisons, also returns here
    // and never reaches the cast.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    return (int32_t)v;
}

static int32_t size_along(int32_t object_type, int32_t axis)
{
    // Subtracts as floats and truncates once: -1.5 to 1.5 gives 3, where truncating each side
    // first would give 2.
    return to_int(cached(object_type, 1)[axis] - cached(object_type, 0)[axis]);
}

int32_t ModelBounds_GetMinY(int32_t object_type) { return to_int(cached(object_type, 0)[1]); }
int32_t ModelBounds_GetMinZ(int32_t object_type) { return to_int(cached(object_type, 0)[2]); }
int32_t ModelBounds_GetMaxY(int32_t object_type) { return to_int(cached(object_type, 1)[1]); }
int32_t ModelBounds_GetMaxZ(int32_t object_type) { return to_int(cached(object_type, 1)[2]); }
const float *ModelBounds_GetMinVector(int32_t object_type) { return cached(object_type, 0); }
const float *ModelBounds_GetMaxVector(int32_t object_type) { return cached(object_type, 1); }
int32_t ModelBounds_GetSizeX(int32_t object_type) { return size_along(object_type, 0); }
int32_t ModelBounds_GetSizeY(int32_t object_type) { return size_along(object_type, 1); }
int32_t ModelBounds_GetSizeZ(int32_t object_type) { return size_along(object_type, 2); }

int32_t ModelBounds_GetMaxExtent(int32_t object_type)
{
    const int32_t sx = ModelBounds_GetSizeX(object_type);
    const int32_t sy = ModelBounds_GetSizeY(object_type);
    const int32_t sz = ModelBounds_GetSizeZ(object_type);
    if (sy >= sx && sy >= sz) return sy;
    if (sz >= sx && sz >= sy) return sz;
    return sx;
}

double ModelBounds_ComputeMaxMinExtentRatio(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return 0.0;
    g_modelTypeTable[0].kind_flags |= MODEL_KIND_OPT;
    g_modelBoundsCached[object_type] = 0;
    ModelBounds_EnsureCached(object_type);
    g_modelTypeTable[0].kind_flags = 0;
    const double sx = ModelBounds_GetSizeX(object_type);
    const double sy = ModelBounds_GetSizeY(object_type);
    const double sz = ModelBounds_GetSizeZ(object_type);
    // Finds largest and smallest by pairwise tests: sizes 10, 40 and 20 fail the first two x
    // tests, then 40 > 20 gives 40 / 10 = 4.
    if (sx > sy) {
        if (sy > sz) return sx / sz;
        return sx > sz ? sx / sy : sz / sy;
    }
    if (sx > sz) return sy / sz;
    return sy > sz ? sy / sx : sz / sx;
}

int32_t ModelBounds_ClearCache(void)
{
    // Only the flags are cleared. The boxes stay until recomputed, and vectors handed out earlier
    // keep pointing at the same storage.
    memset(g_modelBoundsCached, 0, sizeof g_modelBoundsCached);
    return 1;
}
