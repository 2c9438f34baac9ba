/*
 * Answers questions about a loaded model's meshes by locking the model, picking the mesh's root
 * node and reading the first descriptor found below it. Count, type and descriptor queries also
 * accept a type that is not an OPT model while g_flightRenderToFrontend is set; the bounds,
 * centre, focus and flag queries do not. The per-type cache is filled through the first group, and
 * the two ObjectType getters read it without locking. Rows hold what was loaded when they were
 * filled, so a row has to be refilled after its type's model changes.
 */
#include "gamedata/model_mesh.h"

#include <string.h>

#include "gamedata/model_type.h"
#include "host/memory.h"

ObjectTypeMeshCache g_objectTypeMeshCache[MODEL_TYPE_COUNT];
ObjectTypeMeshCache g_cockpitModelMeshCache;
ObjectTypeMeshCache g_exteriorModelMeshCache;
int32_t g_flightRenderToFrontend;

// The range test comes first because it protects the g_loadedModels index. A null result means no
// lock was taken, so callers unlock only after a non-null one. The front-end exception needs both
// the caller's consent and the global flag.
OptModel *ModelMesh_LockModel(int32_t object_type, int allow_frontend)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT || !g_loadedModels[object_type]) return nullptr;
    if (!ModelType_IsOptModel(object_type) && !(allow_frontend && g_flightRenderToFrontend)) return nullptr;
    return (OptModel *)Memory_LockHandle((MemHandle)g_loadedModels[object_type]);
}

void ModelMesh_Unlock(int32_t object_type)
{
    Memory_UnlockHandle((MemHandle)g_loadedModels[object_type]);
}

int ModelMesh_RootIsTexture(const OptNode *node)
{
    return node && (node->type == OPT_NODE_TEXTURE || node->type == OPT_NODE_HARDWARE_TEXTURE_REF);
}

// Gives 1 when root 0 is a texture node, which shifts every mesh one root along, otherwise 0.
static int32_t root_offset(const OptModel *model)
{
    return model->root_count > 0 && ModelMesh_RootIsTexture(model->roots[0]);
}

OptNode *ModelMesh_MeshRoot(const OptModel *model, int32_t n)
{
    if (!model || model->root_count <= 0 || !model->roots) return nullptr;
    // With 4 roots of which root 0 is a texture, mesh 0 is root 1 and mesh 2 is root 3; mesh 7
    // would be root 8 and is clamped to 3. Negative n is not handled here, so callers reject it
    // beforehand.
    int32_t root = n + root_offset(model);
    if (root >= model->root_count) root = model->root_count - 1;
    return model->roots[root];
}

OptMeshDescriptor *ModelMesh_FindDescriptorNodeRecursive(const OptNode *node)
{
    if (!node) return nullptr;
    // A descriptor node ends the search of its own branch. If its data is null, the caller's loop
    // sees null and goes on to the next sibling.
    if (node->type == OPT_NODE_MESH_DESCRIPTOR) return (OptMeshDescriptor *)node->data;
    for (int32_t i = 0; i < node->child_count && node->children; i++) {
        OptMeshDescriptor *found = ModelMesh_FindDescriptorNodeRecursive(node->children[i]);
        if (found) return found;
    }
    return nullptr;
}

// Tests the node itself before its children, so a root of the wanted type is returned directly.
static OptNode *find_first_node_of_type(const OptNode *node, int32_t type)
{
    if (!node) return nullptr;
    if (node->type == type) return (OptNode *)node;
    for (int32_t i = 0; i < node->child_count && node->children; i++) {
        OptNode *found = find_first_node_of_type(node->children[i], type);
        if (found) return found;
    }
    return nullptr;
}

OptNode *ModelMesh_FindFirstMeshVertsNode(const OptNode *root)
{
    return find_first_node_of_type(root, OPT_NODE_MESH_VERTICES);
}

static int32_t mesh_count_of(const OptModel *model)
{
    int32_t count = model->root_count - root_offset(model);
    if (count < 0) count = 0;
    // The cap keeps the cache loops inside their MODEL_MESH_MAX arrays: 60 roots without a texture
    // root count as 50 meshes.
    return count > MODEL_MESH_MAX ? MODEL_MESH_MAX : count;
}

int32_t ModelMesh_GetCount(int32_t object_type)
{
    OptModel *model = ModelMesh_LockModel(object_type, 1);
    if (!model) return 0;
    int32_t count = mesh_count_of(model);
    ModelMesh_Unlock(object_type);
    return count;
}

OptMeshDescriptor *ModelMesh_GetDescriptor(int32_t object_type, int32_t n)
{
    if (n < 0) return nullptr;
    OptModel *model = ModelMesh_LockModel(object_type, 1);
    if (!model) return nullptr;
    OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(ModelMesh_MeshRoot(model, n));
    ModelMesh_Unlock(object_type);
    return d;
}

// 0 stands both for a mesh without a descriptor and for a descriptor whose type is 0.
int32_t ModelMesh_GetType(int32_t object_type, int32_t n)
{
    const OptMeshDescriptor *d = ModelMesh_GetDescriptor(object_type, n);
    return d ? d->mesh_type : 0;
}

int32_t ModelMesh_GetObjectTypeMeshCount(int32_t object_type)
{
    // Types past the table have no cache row; the live query refuses them as well, so the answer
    // is 0.
    if (object_type >= MODEL_TYPE_COUNT) return ModelMesh_GetCount(object_type);
    return object_type < 0 ? 0 : g_objectTypeMeshCache[object_type].mesh_count;
}

// Needs a non-empty row: with mesh_count 0 it would yield index -1, which is why the caller tests
// the count first.
static int32_t cache_clamp(const ObjectTypeMeshCache *cache, int32_t n)
{
    return n < cache->mesh_count ? n : cache->mesh_count - 1;
}

int32_t ModelMesh_GetObjectTypeMeshType(int32_t object_type, int32_t n)
{
    if (n < 0) return 0;
    if (object_type >= MODEL_TYPE_COUNT) return ModelMesh_GetType(object_type, n);
    if (object_type < 0) return 0;
    const ObjectTypeMeshCache *cache = &g_objectTypeMeshCache[object_type];
    // An index past the end repeats the last mesh, as the live lookup does: with 3 meshes, n = 5
    // reads entry 2.
    return cache->mesh_count ? cache->mesh_types[cache_clamp(cache, n)] : 0;
}

void ModelMesh_FillObjectTypeMeshCacheRow(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return;
    ObjectTypeMeshCache *cache = &g_objectTypeMeshCache[object_type];
    // Clearing first leaves a type without a usable model as an empty row, with nothing left from
    // an earlier model.
    memset(cache, 0, sizeof *cache);
    cache->mesh_count = ModelMesh_GetCount(object_type);
    for (int32_t k = 0; k < cache->mesh_count; k++) {
        cache->mesh_types[k] = ModelMesh_GetType(object_type, k);
        cache->descriptors[k] = ModelMesh_GetDescriptor(object_type, k);
    }
}

void ModelMesh_BuildObjectTypeMeshCache(void)
{
    for (int32_t t = 0; t < MODEL_TYPE_COUNT; t++) ModelMesh_FillObjectTypeMeshCacheRow(t);
}

// Descriptor of mesh n under the M check alone.
static const OptMeshDescriptor *model_descriptor(int32_t object_type, int32_t n)
{
    if (n < 0) return nullptr;
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return nullptr;
    const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(ModelMesh_MeshRoot(model, n));
    ModelMesh_Unlock(object_type);
    return d;
}

// Axis 0, 1, 2 is X, Y, Z, and max selects the upper bound. A missing model or descriptor gives 0,
// the same as a bound lying at 0.
static int32_t bound(int32_t object_type, int32_t n, int max, int axis)
{
    const OptMeshDescriptor *d = model_descriptor(object_type, n);
    return d ? (int32_t)(max ? d->bounds_max[axis] : d->bounds_min[axis]) : 0;
}

// Both bounds become integers before the subtraction, and each is fetched under its own lock.
// Without a descriptor both are 0, so the size is 0 too.
static int32_t size_along(int32_t object_type, int32_t n, int axis)
{
    return bound(object_type, n, 1, axis) - bound(object_type, n, 0, axis);
}

static int32_t centre(int32_t object_type, int32_t n, int axis)
{
    const OptMeshDescriptor *d = model_descriptor(object_type, n);
    return d ? (int32_t)d->centre[axis] : 0;
}

static int32_t focus(int32_t object_type, int32_t n, int axis)
{
    const OptMeshDescriptor *d = model_descriptor(object_type, n);
    if (!d) return 0;
    // A nonzero target_id marks the target point as the one to use; otherwise the focus falls back
    // to the mesh centre.
    return (int32_t)(d->target_id ? d->target_point[axis] : d->centre[axis]);
}

int32_t ModelMesh_GetBoundsMinX(int32_t t, int32_t n) { return bound(t, n, 0, 0); }
int32_t ModelMesh_GetBoundsMinY(int32_t t, int32_t n) { return bound(t, n, 0, 1); }
int32_t ModelMesh_GetBoundsMinZ(int32_t t, int32_t n) { return bound(t, n, 0, 2); }
int32_t ModelMesh_GetBoundsMaxX(int32_t t, int32_t n) { return bound(t, n, 1, 0); }
int32_t ModelMesh_GetBoundsMaxY(int32_t t, int32_t n) { return bound(t, n, 1, 1); }
int32_t ModelMesh_GetBoundsMaxZ(int32_t t, int32_t n) { return bound(t, n, 1, 2); }
int32_t ModelMesh_GetBoundsSizeX(int32_t t, int32_t n) { return size_along(t, n, 0); }
int32_t ModelMesh_GetBoundsSizeY(int32_t t, int32_t n) { return size_along(t, n, 1); }
int32_t ModelMesh_GetBoundsSizeZ(int32_t t, int32_t n) { return size_along(t, n, 2); }
int32_t ModelMesh_GetBoundsVolume(int32_t t, int32_t n)
{
    return size_along(t, n, 0) * size_along(t, n, 1) * size_along(t, n, 2);
}
int32_t ModelMesh_GetCenterX(int32_t t, int32_t n) { return centre(t, n, 0); }
int32_t ModelMesh_GetCenterY(int32_t t, int32_t n) { return centre(t, n, 1); }
int32_t ModelMesh_GetCenterZ(int32_t t, int32_t n) { return centre(t, n, 2); }
int32_t ModelMesh_GetComponentFocusX(int32_t t, int32_t n) { return focus(t, n, 0); }
int32_t ModelMesh_GetComponentFocusY(int32_t t, int32_t n) { return focus(t, n, 1); }
int32_t ModelMesh_GetComponentFocusZ(int32_t t, int32_t n) { return focus(t, n, 2); }

// Returns the largest of the three spans, compared after conversion to integers.
int32_t ModelMesh_GetComponentMaxExtent(int32_t t, int32_t n)
{
    const OptMeshDescriptor *d = model_descriptor(t, n);
    if (!d) return 0;
    int32_t best = (int32_t)d->span[0];
    for (int k = 1; k < 3; k++)
        if ((int32_t)d->span[k] > best) best = (int32_t)d->span[k];
    return best;
}

int32_t ModelMesh_GetTargetId(int32_t t, int32_t n)
{
    const OptMeshDescriptor *d = model_descriptor(t, n);
    return d ? d->target_id : 0;
}

int32_t ModelMesh_IsObjectTypeMeshDamageable(int32_t t, int32_t n)
{
    const OptMeshDescriptor *d = model_descriptor(t, n);
    // Yields 2 rather than 1 when the bit is set, so test the result for nonzero instead of
    // comparing it with 1.
    return d ? (int32_t)(d->explosion_flags & 2) : 0;
}

int32_t ModelMesh_HasExplosionType1(int32_t t, int32_t n)
{
    const OptMeshDescriptor *d = model_descriptor(t, n);
    return d ? (int32_t)(d->explosion_flags & 1) : 0;
}

int32_t ModelMesh_HasFuselage(int32_t t)
{
    OptModel *model = ModelMesh_LockModel(t, 0);
    if (!model) return 0;
    int32_t found = 0;
    // Walks the roots directly instead of by mesh number, so a texture root is searched too and
    // the MODEL_MESH_MAX cap does not apply. It stops at the first descriptor of type 3.
    for (int32_t r = 0; r < model->root_count && model->roots && !found; r++) {
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(model->roots[r]);
        found = d && d->mesh_type == 3;
    }
    ModelMesh_Unlock(t);
    return found;
}
