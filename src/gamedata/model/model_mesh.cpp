/*
 * Answers questions about the meshes inside loaded models: counts, types, bounds, vertices,
 * hardpoints, engine glows, rotation, nearest parts and hull textures. A typical query locks the
 * model by object type, maps a mesh index to a root, searches that root's node tree and unlocks
 * again, returning a number or a pointer into the model's data. Mesh indexes skip a leading
 * texture root, so searches over raw roots subtract the same offset. A second path reads per-type
 * cache rows, which have to be refilled after a model is loaded. Node searches, rotation results
 * and debris texture slots share global state, so their results last only until the next such
 * call.
 */
#include "gamedata/model/model_mesh.h"

#include <string.h>

#include "classic_render/sw3d.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/object.h"
#include "mission/player.h"

// One row per object type, with the mesh types and descriptor pointers that
// ModelMesh_FillObjectTypeMeshCacheRow collects. The pointers refer to the model's own data, so a
// row is valid only as long as the model it was filled from.
ObjectTypeMeshCache g_objectTypeMeshCache[MODEL_TYPE_COUNT];
// The cockpit and exterior rows replace the type's own row for the local player's craft, as
// ModelMesh_GetObjectTypeMeshDescriptor decides.
ObjectTypeMeshCache g_cockpitModelMeshCache;
ObjectTypeMeshCache g_exteriorModelMeshCache;
// While non-zero, callers that pass allow_frontend may lock a type that is not marked as an OPT
// model, and engine glow queries are redirected to type 0.
int32_t g_flightRenderToFrontend;

// Null means that nothing was locked. Every non-null result has to be matched by ModelMesh_Unlock
// with the same object type, on early exits too.
OptModel *ModelMesh_LockModel(int32_t object_type, int allow_frontend)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT || !g_loadedModels[object_type]) return nullptr;
    if (!ModelType_IsOptModel(object_type) && !(allow_frontend && g_flightRenderToFrontend)) return nullptr;
    return (OptModel *)Memory_LockHandle((MemHandle)g_loadedModels[object_type]);
}

// Does not check the type, so it may be called only after a successful lock.
void ModelMesh_Unlock(int32_t object_type) { Memory_UnlockHandle((MemHandle)g_loadedModels[object_type]); }

int ModelMesh_RootIsTexture(const OptNode *node)
{
    return node && (node->type == OPT_NODE_TEXTURE || node->type == OPT_NODE_HARDWARE_TEXTURE_REF);
}

// Returns 1 when the first root is a texture, else 0. With roots texture, A, B, mesh 0 is
// roots[1]. Texture roots further back do not shift the index.
static int32_t root_offset(const OptModel *model)
{
    return model->root_count > 0 && ModelMesh_RootIsTexture(model->roots[0]);
}

// An index past the end is clamped to the last root: with 3 roots and no leading texture, n = 5
// gives roots[2]. Negative indexes are not handled here, so callers reject them first.
OptNode *ModelMesh_MeshRoot(const OptModel *model, int32_t n)
{
    if (!model || model->root_count <= 0 || !model->roots) return nullptr;
    int32_t root = n + root_offset(model);
    if (root >= model->root_count) root = model->root_count - 1;
    return model->roots[root];
}

// Depth-first, parents before children. A descriptor without data yields null, and the search then
// goes on with the next sibling. References are not followed, unlike in walk_nodes.
OptMeshDescriptor *ModelMesh_FindDescriptorNodeRecursive(const OptNode *node)
{
    if (!node) return nullptr;
    if (node->type == OPT_NODE_MESH_DESCRIPTOR) return (OptMeshDescriptor *)node->data;
    for (int32_t i = 0; i < node->child_count && node->children; i++) {
        OptMeshDescriptor *found = ModelMesh_FindDescriptorNodeRecursive(node->children[i]);
        if (found) return found;
    }
    return nullptr;
}

// Returns the first match in the same depth-first order, even if its data pointer is null, so
// callers check the data themselves.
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

// The cap bounds how many entries ModelMesh_FillObjectTypeMeshCacheRow writes into one row.
static int32_t mesh_count_of(const OptModel *model)
{
    int32_t count = model->root_count - root_offset(model);
    if (count < 0) count = 0;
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

// The result points into the model and is not a copy. An index past the last mesh gives the last
// mesh's descriptor, because ModelMesh_MeshRoot clamps it.
OptMeshDescriptor *ModelMesh_GetDescriptor(int32_t object_type, int32_t n)
{
    if (n < 0) return nullptr;
    OptModel *model = ModelMesh_LockModel(object_type, 1);
    if (!model) return nullptr;
    OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(ModelMesh_MeshRoot(model, n));
    ModelMesh_Unlock(object_type);
    return d;
}

// A result of 0 can mean a missing mesh as well as a mesh whose type is 0.
int32_t ModelMesh_GetType(int32_t object_type, int32_t n)
{
    const OptMeshDescriptor *d = ModelMesh_GetDescriptor(object_type, n);
    return d ? d->mesh_type : 0;
}

int32_t ModelMesh_GetObjectTypeMeshCount(int32_t object_type)
{
    // Types past the table end up in ModelMesh_LockModel, which refuses them, so the answer is 0.
    if (object_type >= MODEL_TYPE_COUNT) return ModelMesh_GetCount(object_type);
    return object_type < 0 ? 0 : g_objectTypeMeshCache[object_type].mesh_count;
}

// Mirrors the clamping of ModelMesh_MeshRoot for cached rows. With an empty row it would give -1,
// so callers test mesh_count first.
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
    return cache->mesh_count ? cache->mesh_types[cache_clamp(cache, n)] : 0;
}

void ModelMesh_FillObjectTypeMeshCacheRow(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return;
    ObjectTypeMeshCache *cache = &g_objectTypeMeshCache[object_type];
    // The row is cleared first, so a type without a usable model ends with count 0 and no pointers
    // from an earlier model.
    memset(cache, 0, sizeof *cache);
    cache->mesh_count = ModelMesh_GetCount(object_type);
    for (int32_t k = 0; k < cache->mesh_count; k++) {
        cache->mesh_types[k] = ModelMesh_GetType(object_type, k);
        cache->descriptors[k] = ModelMesh_GetDescriptor(object_type, k);
    }
}

// Visits each type in the table, loaded or not, which also empties the rows of types that have no
// model now.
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

// Truncates toward zero, and gives 0 when the mesh or its descriptor is missing. The lock behind
// it ignores the front-end switch, so types not marked as OPT read as 0.
static int32_t bound(int32_t object_type, int32_t n, int max, int axis)
{
    const OptMeshDescriptor *d = model_descriptor(object_type, n);
    return d ? (int32_t)(max ? d->bounds_max[axis] : d->bounds_min[axis]) : 0;
}

// Truncates each side before subtracting, so bounds of -1.5 and 1.5 give 1 - (-1) = 2. The
// whole-model sizes in ModelBounds subtract first and would give 3.
static int32_t size_along(int32_t object_type, int32_t n, int axis)
{
    return bound(object_type, n, 1, axis) - bound(object_type, n, 0, axis);
}

static int32_t centre(int32_t object_type, int32_t n, int axis)
{
    const OptMeshDescriptor *d = model_descriptor(object_type, n);
    return d ? (int32_t)d->centre[axis] : 0;
}

// The descriptor's target point counts only if it has a non-zero target id; otherwise the mesh
// centre is used.
static int32_t focus(int32_t object_type, int32_t n, int axis)
{
    const OptMeshDescriptor *d = model_descriptor(object_type, n);
    if (!d) return 0;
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

// Compares the stored spans after truncation, not the difference of the bounds, so it can disagree
// with the size getters.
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
    // The masked bit itself is returned, so the result is 0 or 2. Test it for non-zero, not for
    // equality with 1.
    return d ? (int32_t)(d->explosion_flags & 2) : 0;
}

int32_t ModelMesh_HasExplosionType1(int32_t t, int32_t n)
{
    const OptMeshDescriptor *d = model_descriptor(t, n);
    return d ? (int32_t)(d->explosion_flags & 1) : 0;
}

// Walks the raw roots without the texture offset, since only the presence of a mesh of type 3
// matters and not its index. The loop ends at the first hit.
int32_t ModelMesh_HasFuselage(int32_t t)
{
    OptModel *model = ModelMesh_LockModel(t, 0);
    if (!model) return 0;
    int32_t found = 0;
    for (int32_t r = 0; r < model->root_count && model->roots && !found; r++) {
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(model->roots[r]);
        found = d && d->mesh_type == 3;
    }
    ModelMesh_Unlock(t);
    return found;
}

// ---- vertices, hardpoints, engine glows, rotation

int32_t g_optHardpointSearchIndex;
// Running position of the glow search. The count and find functions reset it before each walk;
// after a count it holds the total, after a successful find the index found. The hardpoint counter
// works the same way.
int32_t g_optEngineGlowSearchIndex;
// The best node so far and, in the next variable, its area. ModelMesh_FindHullTexNode resets both,
// and hull_texture_search updates them together.
OptNode *g_modelTextureSearchBestNode;
int32_t g_optModelNodeSearchScratch;
// The full result of ModelMesh_ApplyAnimatedMeshRotationToPoint, whose return value carries at
// most x.
int32_t g_rotatedX, g_rotatedY, g_rotatedZ;
// Slots are handed out in rotation, so a new assignment replaces the oldest one once all are in
// use.
ModelTextureOverrideSlot g_modelTextureOverrideSlots[MODEL_TEXTURE_OVERRIDE_SLOTS];
uint16_t g_modelTextureOverrideNextSlot;

// Leaves out the last two entries, which hold the box corners, and caps the rest: 10 entries give
// 8, 300 give 256, while lists of 1 or 2 count in full. ModelMesh_FindNearestVertexForPoint relies
// on the cap, because its exclusion table has 256 bytes.
static int32_t usable_vertices(const OptNode *verts)
{
    if (!verts || !verts->data || verts->data_count <= 0) return 0;
    if (verts->data_count <= 2) return (int32_t)verts->data_count;
    return verts->data_count - 2 > 256 ? 256 : (int32_t)(verts->data_count - 2);
}

// Gives the vertex node only if it has data and at least one entry, so callers may index entry 0
// without another check.
static OptNode *mesh_vertices(int32_t object_type, int32_t n)
{
    if (n < 0) return nullptr;
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return nullptr;
    OptNode *verts = ModelMesh_FindFirstMeshVertsNode(ModelMesh_MeshRoot(model, n));
    ModelMesh_Unlock(object_type);
    return verts && verts->data && verts->data_count > 0 ? verts : nullptr;
}

// Both outputs are written even on failure, as null and 0. The count is the usable one, while the
// returned node still has the full data_count.
OptNode *ModelMesh_GetVerticesData(int32_t object_type, int32_t n, OptFloat **vertices, int32_t *count)
{
    OptNode *verts = mesh_vertices(object_type, n);
    *vertices = verts ? (OptFloat *)verts->data : nullptr;
    *count = usable_vertices(verts);
    return verts;
}

void ModelMesh_GetVertexNormalsData(int32_t object_type, int32_t n, void **normals)
{
    *normals = nullptr;
    // The output is already null by now, so each early return leaves a defined result.
    if (n < 0) return;
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return;
    const OptNode *node = find_first_node_of_type(ModelMesh_MeshRoot(model, n), OPT_NODE_VERTEX_NORMALS);
    *normals = node ? node->data : nullptr;
    ModelMesh_Unlock(object_type);
}

// A model's float as the integer the x86 conversion gives: truncated, and the "integer
// indefinite" 0x80000000 for a value out of range or not a number, which any file may hold.
static int32_t to_i32(float v) { return v >= -2147483648.0f && v < 2147483648.0f ? (int32_t)v : INT32_MIN; }

// Clamps against the full list rather than the usable count, so the two box corners can be read
// too: with 10 entries, k = 12 reads entry 9.
static int32_t vertex_component(int32_t object_type, int32_t n, int32_t k, int axis)
{
    const OptNode *verts = mesh_vertices(object_type, n);
    if (!verts) return 0;
    if (k < 0) k = 0;
    if (k >= verts->data_count) k = (int32_t)verts->data_count - 1;
    return to_i32(((const OptFloat *)verts->data)[k * 3 + axis]);
}

int32_t ModelMesh_GetVertexX(int32_t t, int32_t n, int32_t k) { return vertex_component(t, n, k, 0); }
int32_t ModelMesh_GetVertexY(int32_t t, int32_t n, int32_t k) { return vertex_component(t, n, k, 1); }
int32_t ModelMesh_GetVertexZ(int32_t t, int32_t n, int32_t k) { return vertex_component(t, n, k, 2); }

// Draws from the full list, the last two entries included. Without vertices it returns 0, leaves
// *vertex untouched and does not call draw, so the random sequence does not advance.
int32_t ModelMesh_PickRandomVertexWith(int32_t object_type, int32_t n, uint32_t (*draw)(void), OptFloat **vertex)
{
    const OptNode *verts = mesh_vertices(object_type, n);
    if (!verts) return 0;
    *vertex = (OptFloat *)verts->data + (draw() % (uint32_t)verts->data_count) * 3;
    return 1;
}

int32_t ModelMesh_PickRandomVertex(int32_t object_type, int32_t n, OptFloat **vertex)
{
    return ModelMesh_PickRandomVertexWith(object_type, n, GameRand2, vertex);
}

// Pre-order over resolved nodes: counts nodes of `type`, or with `want` >= 0 returns the
// want-th one, `counter` carrying the position.
static OptNode *walk_nodes(OptNode *node, OptModel *model, int32_t type, int32_t want, int32_t *counter, int depth)
{
    // The depth limit ends the walk if references lead back into their own branch.
    if (!node || depth > OPT_MAX_NODE_DEPTH) return nullptr;
    node = OptModel_ResolveNodeRef(node, model);
    if (!node) return nullptr;
    // A counted node's children are still visited. To find want = 1, the first match raises the
    // counter from 0 to 1 and the second match is returned.
    if (node->type == type) {
        if (want >= 0 && *counter == want) return node;
        (*counter)++;
    }
    for (int32_t i = 0; i < node->child_count && node->children; i++) {
        OptNode *found = walk_nodes(node->children[i], model, type, want, counter, depth + 1);
        if (found) return found;
    }
    return nullptr;
}

int32_t ModelMesh_CountHardpointNodesRecursive(OptNode *node, OptModel *model)
{
    g_optHardpointSearchIndex = 0;
    // A want of -1 matches no position, so the walk never stops early and the counter ends as the
    // total.
    walk_nodes(node, model, OPT_NODE_HARDPOINT, -1, &g_optHardpointSearchIndex, 0);
    return g_optHardpointSearchIndex;
}

OptNode *ModelMesh_FindNthHardpointNodeRecursive(OptNode *node, OptModel *model, int32_t k)
{
    g_optHardpointSearchIndex = 0;
    // A negative k has to be refused here, because walk_nodes would take it as a request to count.
    return k < 0 ? nullptr : walk_nodes(node, model, OPT_NODE_HARDPOINT, k, &g_optHardpointSearchIndex, 0);
}

int32_t ModelMesh_CountEngineGlowNodesRecursive(OptNode *node, OptModel *model)
{
    g_optEngineGlowSearchIndex = 0;
    walk_nodes(node, model, OPT_NODE_ENGINE_GLOW, -1, &g_optEngineGlowSearchIndex, 0);
    return g_optEngineGlowSearchIndex;
}

OptNode *ModelMesh_FindNthEngineGlowNodeRecursive(OptNode *node, OptModel *model, int32_t k)
{
    g_optEngineGlowSearchIndex = 0;
    return k < 0 ? nullptr : walk_nodes(node, model, OPT_NODE_ENGINE_GLOW, k, &g_optEngineGlowSearchIndex, 0);
}

int32_t ModelMesh_CountHardpoints(int32_t object_type, int32_t n)
{
    OptModel *model = n < 0 ? nullptr : ModelMesh_LockModel(object_type, 1);
    if (!model) return 0;
    int32_t count = ModelMesh_CountHardpointNodesRecursive(ModelMesh_MeshRoot(model, n), model);
    ModelMesh_Unlock(object_type);
    return count;
}

// Shared lookup whose last argument decides whether the front-end switch may unlock types not
// marked as OPT: ModelMesh_GetHardpoint allows it, the single-coordinate getters do not. The
// result points into the model.
static const OptHardpoint *hardpoint(int32_t object_type, int32_t n, int32_t k, int allow_frontend)
{
    OptModel *model = n < 0 ? nullptr : ModelMesh_LockModel(object_type, allow_frontend);
    if (!model) return nullptr;
    const OptNode *node = ModelMesh_FindNthHardpointNodeRecursive(ModelMesh_MeshRoot(model, n), model, k);
    ModelMesh_Unlock(object_type);
    return node ? (const OptHardpoint *)node->data : nullptr;
}

int32_t ModelMesh_GetHardpointX(int32_t t, int32_t n, int32_t k)
{
    const OptHardpoint *h = hardpoint(t, n, k, 0);
    return h ? to_i32(h->x) : 0;
}

int32_t ModelMesh_GetHardpointY(int32_t t, int32_t n, int32_t k)
{
    const OptHardpoint *h = hardpoint(t, n, k, 0);
    // The y axis is reversed between model data and callers, and the sign changes after
    // truncation: 12.7 in the file becomes -12.
    return h ? -to_i32(h->y) : 0;
}

int32_t ModelMesh_GetHardpointZ(int32_t t, int32_t n, int32_t k)
{
    const OptHardpoint *h = hardpoint(t, n, k, 0);
    return h ? to_i32(h->z) : 0;
}

// Does one search for all values, where the three coordinate getters search once each. A missing
// hardpoint sets every output to 0, so type 0 does not tell the two cases apart.
void ModelMesh_GetHardpoint(int32_t t, int32_t n, int32_t k, int32_t *type, int32_t *x, int32_t *y, int32_t *z)
{
    const OptHardpoint *h = hardpoint(t, n, k, 1);
    *type = h ? h->type : 0;
    *x = h ? to_i32(h->x) : 0;
    *y = h ? -to_i32(h->y) : 0;
    *z = h ? to_i32(h->z) : 0;
}

// No pairing is looked up; the given index comes straight back.
int32_t ModelMesh_GetAlternateHardpointIndex(int32_t, int32_t, int32_t k) { return k; }

// While the front end draws flight models, engine glows come from the model in slot 0.
static int32_t glow_type(int32_t object_type) { return g_flightRenderToFrontend ? 0 : object_type; }

int32_t ModelMesh_CountEngineGlows(int32_t object_type, int32_t n)
{
    // Replaced before locking, so that lock and unlock act on the same type.
    object_type = glow_type(object_type);
    OptModel *model = n < 0 ? nullptr : ModelMesh_LockModel(object_type, 1);
    if (!model) return 0;
    int32_t count = ModelMesh_CountEngineGlowNodesRecursive(ModelMesh_MeshRoot(model, n), model);
    ModelMesh_Unlock(object_type);
    return count;
}

OptEngineGlow *ModelMesh_GetEngineGlowParam(int32_t object_type, int32_t n, int32_t k)
{
    // The same redirection as in ModelMesh_CountEngineGlows, which keeps the count and the k-th
    // lookup on one model.
    object_type = glow_type(object_type);
    OptModel *model = n < 0 ? nullptr : ModelMesh_LockModel(object_type, 1);
    if (!model) return nullptr;
    const OptNode *node = ModelMesh_FindNthEngineGlowNodeRecursive(ModelMesh_MeshRoot(model, n), model, k);
    ModelMesh_Unlock(object_type);
    return node ? (OptEngineGlow *)node->data : nullptr;
}

OptNode *ModelMesh_FindFirstRotScaleNode(const OptNode *node)
{
    return find_first_node_of_type(node, OPT_NODE_ROTATION_SCALE);
}

// A null result means that the mesh does not rotate, and
// ModelMesh_ApplyAnimatedMeshRotationToPoint then leaves the point as given.
OptRotationScale *ModelMesh_GetRotScaleData(int32_t object_type, int32_t n)
{
    OptModel *model = n < 0 ? nullptr : ModelMesh_LockModel(object_type, 0);
    if (!model) return nullptr;
    const OptNode *node = ModelMesh_FindFirstRotScaleNode(ModelMesh_MeshRoot(model, n));
    ModelMesh_Unlock(object_type);
    return node ? (OptRotationScale *)node->data : nullptr;
}

// Takes a product with 15 extra fraction bits back to its own scale and limits it to about 16
// bits: 3276800 becomes 100, and anything above 1073741823 becomes 32767.
static int32_t sat15(int64_t v)
{
    if (v > 1073741823) return 32767;
    if (v > -1073741824) return (int32_t)(v >> 15);
    return -32766;
}

// Computes u * v * (1 - cos) with 30 fraction bits, where 32768 stands for 1. A negative cosine is
// split into u * v plus u * v * |cos|: for u = v = 16384 and co = -16384 that is 268435456 + 8192
// * 16384 = 402653184, or 0.375 = 0.25 * 1.5.
static int64_t axis_product(int64_t u, int64_t v, int64_t co)
{
    if (co >= 0) return ((u * v) >> 15) * (32767 - co);
    return u * v + ((u * v) >> 15) * -co;
}

// Rotates a point about the mesh's stored pivot and axis. The result goes to g_rotatedX,
// g_rotatedY and g_rotatedZ; the return value is x alone, or 0 for a mesh without rotation data,
// so callers should read the globals.
int32_t ModelMesh_ApplyAnimatedMeshRotationToPoint(uint16_t angle, int32_t object_type, int32_t n, int32_t x, int32_t y,
                                                   int32_t z)
{
    // Stored before the lookup, so a mesh without rotation data still leaves the unrotated point
    // in the globals.
    g_rotatedX = x, g_rotatedY = y, g_rotatedZ = z;
    const OptRotationScale *rs = ModelMesh_GetRotScaleData(object_type, n);
    if (!rs) return 0;
    const int64_t a = to_i32(rs->rotation_axis[0]), b = to_i32(rs->rotation_axis[1]), c = to_i32(rs->rotation_axis[2]);
    const int64_t px = to_i32(rs->pivot[0]), py = to_i32(rs->pivot[1]), pz = to_i32(rs->pivot[2]);
    const int64_t co = trig2_getsignedcos((int16_t)angle), si = trig2_getsignedsin((int16_t)angle);
    // Clearing the low 15 bits rounds each sine term down to a whole step of the 15-bit scale
    // before it is added to the matrix sums.
    const int64_t Sa = (a * si) & ~(int64_t)32767, Sb = (b * si) & ~(int64_t)32767, Sc = (c * si) & ~(int64_t)32767;
    // Axis-angle rotation matrix. The diagonal adds the cosine to the axis product; mirrored
    // off-diagonal entries share a product and take the sine term with opposite signs. sat15
    // brings each entry back to 15 fraction bits.
    const int64_t m[3][3] = {
        {sat15(co * 32768 + axis_product(a, a, co)), sat15(axis_product(a, b, co) - Sc),
         sat15(axis_product(a, c, co) + Sb)},
        {sat15(axis_product(a, b, co) + Sc), sat15(co * 32768 + axis_product(b, b, co)),
         sat15(axis_product(b, c, co) - Sa)},
        {sat15(axis_product(a, c, co) - Sb), sat15(axis_product(b, c, co) + Sa),
         sat15(co * 32768 + axis_product(c, c, co))},
    };
    // The pivot is in file axes but the point has y reversed, so the y offset is a sum: a pivot y
    // of 40 lies at -40 for the caller, and a point at -30 is 10 away. The result subtracts py for
    // the same reason.
    const int64_t d[3] = {x - px, y + py, z - pz};
    g_rotatedX = (int32_t)(px + sat15(m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2]));
    g_rotatedY = (int32_t)(sat15(m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2]) - py);
    g_rotatedZ = (int32_t)(pz + sat15(m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2]));
    return g_rotatedX;
}

// ---- cached descriptors, nearest searches, debris textures

uint8_t g_drawingOwnCraft;

// Returns null for an empty row before cache_clamp can produce -1.
static OptMeshDescriptor *cached_descriptor(const ObjectTypeMeshCache *cache, int32_t n)
{
    return cache->mesh_count ? cache->descriptors[cache_clamp(cache, n)] : nullptr;
}

// Gives -1 when there is no valid local player or no live craft in the player's slot.
static int32_t local_craft_type(void)
{
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS) return -1;
    const ObjectSlot *craft = Object_LiveSlot(g_players[g_localPlayer].craftSlot);
    return craft ? craft->objectType : -1;
}

OptMeshDescriptor *ModelMesh_GetObjectTypeMeshDescriptor(int32_t object_type, int32_t n)
{
    if (n < 0) return nullptr;
    // The cockpit row takes precedence over the exterior row, and the exterior one also needs
    // g_drawingOwnCraft and a loaded model. The match is by object type; other types go on to the
    // normal cache below.
    if ((g_cockpitViewActive && g_cockpitModel) || (g_drawingOwnCraft && g_exteriorModel && g_exteriorModelLoaded)) {
        if (object_type == local_craft_type())
            return cached_descriptor(
                g_cockpitViewActive && g_cockpitModel ? &g_cockpitModelMeshCache : &g_exteriorModelMeshCache, n);
    }
    if (object_type >= MODEL_TYPE_COUNT) return ModelMesh_GetDescriptor(object_type, n);
    return object_type < 0 ? nullptr : cached_descriptor(&g_objectTypeMeshCache[object_type], n);
}

// Distance to an interval, which is 0 anywhere inside it, the ends included.
static float axis_distance(float p, float lo, float hi)
{
    if (p > hi) return p - hi;
    if (p < lo) return lo - p;
    return 0.0f;
}

// Box searches: a root's distance, or a negative value when the root does not take part.
typedef double (*BoxDistanceFn)(const OptMeshDescriptor *d, const float p[3], int32_t mesh, const void *context);

// A point 3 outside in x and 4 outside in y is at distance 4, the larger of the two. A point
// inside the box gives 0.
static double largest_axis_distance(const OptMeshDescriptor *d, const float p[3])
{
    double best = 0;
    for (int k = 0; k < 3; k++) {
        const double a = axis_distance(p[k], d->bounds_min[k], d->bounds_max[k]);
        if (a > best) best = a;
    }
    return best;
}

// The same point gives 9 + 16 = 25. The root is never taken, since the value is only compared with
// other squares.
static double squared_axis_distance(const OptMeshDescriptor *d, const float p[3])
{
    double sum = 0;
    for (int k = 0; k < 3; k++) {
        const double a = axis_distance(p[k], d->bounds_min[k], d->bounds_max[k]);
        sum += a * a;
    }
    return sum;
}

// Walks the roots; returns the leader's mesh index, or `none` when nothing was measured and
// `none_counts` is set. `leader` starts as given.
static int32_t box_search(OptModel *model, const float p[3], double best, int32_t leader, BoxDistanceFn fn,
                          const void *context, int none_counts, int32_t none)
{
    // Roots are walked by raw index, while the callbacks and the result use mesh indexes; this
    // offset converts between them.
    const int32_t offset = root_offset(model);
    int measured = 0;
    for (int32_t r = 0; r < model->root_count && model->roots; r++) {
        const OptNode *root = model->roots[r];
        if (!root || ModelMesh_RootIsTexture(root)) continue;
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(root);
        if (!d) continue;
        const double distance = fn(d, p, r - offset, context);
        if (distance < 0) continue;
        measured = 1;
        // The strict comparison keeps the earlier root on a tie.
        if (distance < best) {
            best = distance;
            leader = r;
            // No later box can be closer than one that contains the point.
            if (distance == 0) break;
        }
    }
    // Separates a search in which each root was skipped from one that measured boxes but kept the
    // starting leader.
    if (!measured && none_counts) return none;
    return leader - offset;
}

static double any_mesh_box(const OptMeshDescriptor *d, const float p[3], int32_t, const void *)
{
    return largest_axis_distance(d, p);
}

// Considers each mesh with a descriptor, whatever its type or state. It returns 0 when the model
// cannot be locked, the same value as for mesh 0.
int32_t ModelMesh_FindNearestByBounds(int32_t object_type, int32_t x, int32_t y, int32_t z)
{
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return 0;
    const float p[3] = {(float)x, (float)y, (float)z};
    int32_t mesh = box_search(model, p, 2147483648.0, 0, any_mesh_box, nullptr, 0, 0);
    ModelMesh_Unlock(object_type);
    return mesh;
}

static double weapon_system_box(const OptMeshDescriptor *d, const float p[3], int32_t, const void *)
{
    // A negative distance takes a mesh out of the search, so only types 28 and 29 compete.
    return d->mesh_type == 28 || d->mesh_type == 29 ? squared_axis_distance(d, p) : -1.0;
}

int32_t ModelMesh_FindFloatHardpointComponent(int32_t object_type, int32_t x, int32_t y, int32_t z)
{
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return 0;
    // The first root with mesh type 1 becomes the starting leader, so it is the answer when no
    // mesh of type 28 or 29 takes over.
    int32_t leader = 0;
    for (int32_t r = 0; r < model->root_count && model->roots; r++) {
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(model->roots[r]);
        if (model->roots[r] && !ModelMesh_RootIsTexture(model->roots[r]) && d && d->mesh_type == 1) {
            leader = r;
            break;
        }
    }
    const float p[3] = {(float)x, (float)y, (float)z};
    int32_t mesh = box_search(model, p, 2147483648.0, leader, weapon_system_box, nullptr, 0, 0);
    ModelMesh_Unlock(object_type);
    return mesh;
}

static int component_live(const CraftRecord *craft, int32_t index)
{
    // Component numbers beyond the status array count as destroyed.
    return craft && index >= 0 && index < CRAFT_COMPONENT_STATES &&
           craft->componentState[index] != CRAFT_COMPONENT_KNOCKED_OUT;
}

// Filter settings passed through box_search as an untyped pointer. The struct lives on the
// caller's stack, which is enough because the search finishes before the caller returns.
struct LiveSearch {
    int32_t object_type;
    int32_t mesh_type;
    const CraftRecord *craft;
};

static double live_component_box(const OptMeshDescriptor *d, const float p[3], int32_t mesh, const void *context)
{
    const LiveSearch *s = (const LiveSearch *)context;
    // A mesh type of 0 accepts all types. The mesh index also serves as the component number, so a
    // null craft or a destroyed component leaves the mesh out.
    if ((s->mesh_type && d->mesh_type != s->mesh_type) || !component_live(s->craft, mesh)) return -1.0;
    return squared_axis_distance(d, p);
}

int32_t ModelMesh_FindNearestLiveComponentByType(int32_t object_type, int32_t mesh_type, int32_t x, int32_t y,
                                                 int32_t z, const CraftRecord *craft)
{
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return 0;
    const float p[3] = {(float)x, (float)y, (float)z};
    const LiveSearch search = {object_type, mesh_type, craft};
    // The starting limit is 2147483648 squared, to suit squared distances. When no live mesh
    // qualifies the result is -1, whereas a model that cannot be locked gives 0.
    int32_t mesh = box_search(model, p, 4611686018427387904.0, 0, live_component_box, &search, 1, -1);
    ModelMesh_Unlock(object_type);
    return mesh;
}

// The largest texture under the node. A mesh that names its texture through a reference (a
// texture defined at the top or in an earlier mesh, as most models do) counts the texture it names.
static void hull_texture_search(OptModel *model, const OptNode *node, int depth)
{
    if (!node || depth > OPT_MAX_NODE_DEPTH) return;
    if (node->type == OPT_NODE_REFERENCE) {
        // The named node takes the reference's place, so both its own texture and its children are
        // examined.
        node = OptModel_ResolveNodeRef((OptNode *)node, model);
        if (!node) return;
    }
    // Stays -1 for nodes that are not textures of the current renderer, so they can never beat the
    // starting best of 0.
    int32_t area = -1;
    // Only one texture kind counts at a time: hardware references with 3D hardware in use, plain
    // textures otherwise.
    if (g_useHardware3D && node->type == OPT_NODE_HARDWARE_TEXTURE_REF && node->data) {
        const D3DINFO *info = (const D3DINFO *)node->data;
        area = info->header.width * info->header.height;
    } else if (!g_useHardware3D && node->type == OPT_NODE_TEXTURE && node->data) {
        const OptTextureHeader *h = (const OptTextureHeader *)node->data;
        area = h->width * h->height;
    }
    // The first of several equally large textures wins, and a texture with area 0 is never chosen.
    if (area > g_optModelNodeSearchScratch) {
        g_optModelNodeSearchScratch = area;
        g_modelTextureSearchBestNode = (OptNode *)node;
    }
    for (int32_t i = 0; i < node->child_count && node->children; i++)
        hull_texture_search(model, node->children[i], depth + 1);
}

OptNode *ModelMesh_FindHullTexNode(int32_t object_type)
{
    // Reset before the early returns, so a failed search does not leave an earlier model's node in
    // the globals.
    g_optModelNodeSearchScratch = 0;
    g_modelTextureSearchBestNode = nullptr;
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT || !g_loadedModels[object_type]) return nullptr;
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return nullptr;
    for (int32_t r = 0; r < model->root_count && model->roots; r++) {
        const OptNode *root = model->roots[r];
        if (!root || root->type == OPT_NODE_HARDWARE_TEXTURE_REF) continue;
        const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(root);
        // Only meshes of type 1 are searched, and the best node carries over from one to the next,
        // so the result is the largest texture among all of them.
        if (d && d->mesh_type == 1) hull_texture_search(model, root, 0);
    }
    ModelMesh_Unlock(object_type);
    return g_modelTextureSearchBestNode;
}

// The slot is written only after a texture was found; on -1 its earlier contents stay. The stored
// pointer refers to the model's own node.
int32_t ModelMesh_AssignDebrisTexSlot(int32_t object_type, int32_t slot)
{
    if (slot < 0 || slot >= MODEL_TEXTURE_OVERRIDE_SLOTS) return -1;
    OptNode *texture = ModelMesh_FindHullTexNode(object_type);
    if (!texture) return -1;
    g_modelTextureOverrideSlots[slot].object_type = (uint16_t)object_type;
    g_modelTextureOverrideSlots[slot].texture = texture;
    return slot;
}

int32_t ModelMesh_AllocDebrisTexSlot(int32_t object_type)
{
    // Checked before a slot is taken, so a type without a hull texture does not use up a turn in
    // the rotation.
    if (!ModelMesh_FindHullTexNode(object_type)) return -1;
    // The counter may rest one past the last slot after the previous call; it returns to 0 here
    // before use.
    if (g_modelTextureOverrideNextSlot >= MODEL_TEXTURE_OVERRIDE_SLOTS) g_modelTextureOverrideNextSlot = 0;
    const int32_t slot = g_modelTextureOverrideNextSlot++;
    return ModelMesh_AssignDebrisTexSlot(object_type, slot);
}

// A map byte of 0 means no component. Otherwise the low 7 bits give the number: 131 gives
// component 3, and 128 gives component 0, which a plain 0 could not express.
static int map_vertex_live(const uint8_t *map, int32_t i, const CraftRecord *craft)
{
    return map[i] && component_live(craft, map[i] & 127);
}

// A mesh of type 1 takes part if at least one of its usable vertices belongs to a live component,
// and is then measured by its whole box. A mesh without a vertex map or vertices is skipped.
static double live_main_hull_box(const OptMeshDescriptor *d, const float p[3], int32_t mesh, const void *context)
{
    const LiveSearch *s = (const LiveSearch *)context;
    if (d->mesh_type != 1) return -1.0;
    OptFloat *verts;
    int32_t count;
    const uint8_t *map = FeDiskIo_GetMeshVertexComponentMap(s->object_type, mesh);
    // Takes and releases its own lock while the surrounding search still holds one on the same
    // model.
    if (!ModelMesh_GetVerticesData(s->object_type, mesh, &verts, &count) || !map) return -1.0;
    for (int32_t i = 0; i < count; i++)
        if (map_vertex_live(map, i, s->craft)) return largest_axis_distance(d, p);
    return -1.0;
}

int32_t ModelMesh_FindNearestLiveMainHullByBounds(int32_t object_type, int32_t x, int32_t y, int32_t z,
                                                  const CraftRecord *craft)
{
    OptModel *model = ModelMesh_LockModel(object_type, 0);
    if (!model) return 0;
    const float p[3] = {(float)x, (float)y, (float)z};
    const LiveSearch search = {object_type, 1, craft};
    // With none_counts at 0, a search in which no hull is live returns the starting leader instead
    // of a separate failure value.
    int32_t mesh = box_search(model, p, 2147483648.0, 0, live_main_hull_box, &search, 0, 0);
    ModelMesh_Unlock(object_type);
    return mesh;
}

// Equals the cap in usable_vertices and exceeds the largest 8-bit hardpoint count, so point
// indexes from either search fit the table. Raising that cap means raising this as well.
enum { NEAREST_MAX_EXCLUDED = 256 };

// Turns the list into a lookup table. At most limit - 1 entries are read, so exclusions alone
// cannot rule out every point: with 4 points and 6 entries only the first 3 count. A null list
// excludes nothing, and indexes outside the table are ignored.
static void mark_excluded(uint8_t *excluded, int32_t limit, int32_t count, const int32_t *list)
{
    memset(excluded, 0, NEAREST_MAX_EXCLUDED);
    for (int32_t i = 0; list && i < count && i < limit - 1; i++)
        if (list[i] >= 0 && list[i] < NEAREST_MAX_EXCLUDED) excluded[list[i]] = 1;
}

// Returns a vertex index, -1 when the mesh has no vertices or none qualifies to start with, and 0
// when the type has no OPT model loaded. Callers have to check for the model themselves if that 0
// matters.
int32_t ModelMesh_FindNearestVertexForPoint(int32_t object_type, int32_t x, int32_t y, int32_t z, int32_t n,
                                            int32_t exclusion_count, const int32_t *exclusions,
                                            const uint8_t *component_map, const CraftRecord *craft)
{
    if (!ModelType_IsOptModel(object_type) || !g_loadedModels[object_type]) return 0;
    OptFloat *v;
    int32_t u;
    if (!ModelMesh_GetVerticesData(object_type, n, &v, &u) || !u) return -1;
    uint8_t excluded[NEAREST_MAX_EXCLUDED];
    mark_excluded(excluded, u, exclusion_count, exclusions);
    int32_t start = 0;
    // With a map, the first candidate must belong to a live component and not be excluded. If
    // there is none, the search fails even if other vertices have no component.
    if (component_map) {
        while (start < u && (!map_vertex_live(component_map, start, craft) || excluded[start])) start++;
        if (start == u) return -1;
    }
    const float p[3] = {(float)x, (float)y, (float)z};
    int32_t leader = -1;
    float best = 0;
    for (int32_t i = start; i < u; i++) {
        // After the start, vertices without a component also compete, excluded or not. Without a
        // map every vertex competes and the exclusions have no effect.
        const int candidate = i == start || !component_map || !component_map[i] ||
                              (map_vertex_live(component_map, i, craft) && !excluded[i]);
        if (!candidate) continue;
        const float dx = v[i * 3] - p[0], dy = v[i * 3 + 1] - p[1], dz = v[i * 3 + 2] - p[2];
        const float d = dx * dx + dy * dy + dz * dz;
        // The first candidate sets the distance whatever its size, and later ones must be strictly
        // closer.
        if (leader < 0 || d < best) leader = i, best = d;
    }
    return leader;
}

int32_t ModelMesh_FindNearestLiveFloatHardpoint(int32_t object_type, int32_t x, int32_t y, int32_t z,
                                                int32_t exclusion_count, const int32_t *exclusions,
                                                const void *floating_hardpoints, const CraftRecord *craft)
{
    const int32_t row = GetModelIndexFromType(object_type);
    if (row < 0 || row >= MODEL_DEF_COUNT || !floating_hardpoints) return -1;
    // The count comes from the model definition, so the array passed in must hold at least that
    // many records for this type.
    int32_t h = g_modelDefs[row].floatHardpointCount;
    uint8_t excluded[NEAREST_MAX_EXCLUDED];
    mark_excluded(excluded, h, exclusion_count, exclusions);
    const FloatHardpoint *points = (const FloatHardpoint *)floating_hardpoints;
    int32_t leader = -1;
    float best = 0;
    for (int32_t i = 0; i < h; i++) {
        FloatHardpoint fp;
        // The records are packed to 13 bytes, so from the second one on their integers are not
        // aligned; the copy gives a local record to read from.
        memcpy(&fp, &points[i], sizeof fp);
        if (excluded[i] || !component_live(craft, fp.component)) continue;
        // The record order is first, third, negated second, so the fields are paired by meaning:
        // negSecond with y and third with z.
        const float a = (float)fp.first - (float)x, b = (float)fp.negSecond - (float)y, c = (float)fp.third - (float)z;
        const float d = a * a + b * b + c * c;
        if (leader < 0 || d < best) leader = i, best = d;
    }
    return leader;
}

// Works on a model the caller already holds and does no locking. For roots texture, A and a type 7
// mesh it returns 1.
int32_t ModelMesh_FindBridgeIndex(const OptModel *model)
{
    if (!model || !model->roots) return -1;
    int32_t mesh = 0;
    for (int32_t i = 0; i < model->root_count; ++i) {
        const OptNode *root = model->roots[i];
        // Texture roots are left out of the count wherever they stand, while a null root still
        // counts as a mesh.
        if (root && ModelMesh_RootIsTexture(root)) continue;
        const OptMeshDescriptor *d = root ? ModelMesh_FindDescriptorNodeRecursive(root) : nullptr;
        if (d && d->mesh_type == 7) return mesh;
        ++mesh;
    }
    return -1;
}
