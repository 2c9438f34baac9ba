// Questions about the meshes of an object type's loaded model, and a per-type summary of its
// meshes' types and descriptors.
#pragma once

#include <stdint.h>

#include "gamedata/opt_model.h"

#define MODEL_MESH_MAX 50

struct ObjectTypeMeshCache {
    int32_t mesh_count;
    int32_t mesh_types[MODEL_MESH_MAX];
    OptMeshDescriptor *descriptors[MODEL_MESH_MAX];
};

extern ObjectTypeMeshCache g_objectTypeMeshCache[557];
extern ObjectTypeMeshCache g_cockpitModelMeshCache;
extern ObjectTypeMeshCache g_exteriorModelMeshCache;
// Nonzero while the front end draws flight models: type checks then accept any loaded slot.
extern int32_t g_flightRenderToFrontend;

// Locks the type's model when it has one and passes the check (M, or M/F with `allow_frontend`);
// null otherwise. Pair with ModelMesh_Unlock.
OptModel *ModelMesh_LockModel(int32_t object_type, int allow_frontend);
void ModelMesh_Unlock(int32_t object_type);
// Root of mesh n, clamped to the last root; null without roots.
OptNode *ModelMesh_MeshRoot(const OptModel *model, int32_t n);
int ModelMesh_RootIsTexture(const OptNode *node);
// The first descriptor with data depth first below a node; a descriptor root gives its data.
OptMeshDescriptor *ModelMesh_FindDescriptorNodeRecursive(const OptNode *node);
// The mesh index (texture roots not counted) of the model's first bridge mesh (type 7), or -1.
int32_t ModelMesh_FindBridgeIndex(const OptModel *model);
OptNode *ModelMesh_FindFirstMeshVertsNode(const OptNode *root);

int32_t ModelMesh_GetCount(int32_t object_type);
int32_t ModelMesh_GetType(int32_t object_type, int32_t n);
OptMeshDescriptor *ModelMesh_GetDescriptor(int32_t object_type, int32_t n);
int32_t ModelMesh_GetObjectTypeMeshCount(int32_t object_type);
int32_t ModelMesh_GetObjectTypeMeshType(int32_t object_type, int32_t n);
void ModelMesh_FillObjectTypeMeshCacheRow(int32_t object_type);
void ModelMesh_BuildObjectTypeMeshCache(void);

// Figures of mesh n's descriptor as int, 0 when absent.
int32_t ModelMesh_GetBoundsMinX(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsMinY(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsMinZ(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsMaxX(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsMaxY(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsMaxZ(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsSizeX(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsSizeY(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsSizeZ(int32_t object_type, int32_t n);
int32_t ModelMesh_GetBoundsVolume(int32_t object_type, int32_t n);
int32_t ModelMesh_GetCenterX(int32_t object_type, int32_t n);
int32_t ModelMesh_GetCenterY(int32_t object_type, int32_t n);
int32_t ModelMesh_GetCenterZ(int32_t object_type, int32_t n);
// The target point when the mesh has a target id, else its centre.
int32_t ModelMesh_GetComponentFocusX(int32_t object_type, int32_t n);
int32_t ModelMesh_GetComponentFocusY(int32_t object_type, int32_t n);
int32_t ModelMesh_GetComponentFocusZ(int32_t object_type, int32_t n);
int32_t ModelMesh_GetComponentMaxExtent(int32_t object_type, int32_t n);
int32_t ModelMesh_GetTargetId(int32_t object_type, int32_t n);
int32_t ModelMesh_IsObjectTypeMeshDamageable(int32_t object_type, int32_t n);
int32_t ModelMesh_HasExplosionType1(int32_t object_type, int32_t n);
// 1 when some mesh is a fuselage.
int32_t ModelMesh_HasFuselage(int32_t object_type);

enum { MODEL_TEXTURE_OVERRIDE_SLOTS = 32 };

struct ModelTextureOverrideSlot {
    uint16_t object_type;
    OptNode *texture;
};

extern int32_t g_optHardpointSearchIndex;
extern int32_t g_optEngineGlowSearchIndex;
extern OptNode *g_modelTextureSearchBestNode;
extern int32_t g_optModelNodeSearchScratch;
extern int32_t g_rotatedX, g_rotatedY, g_rotatedZ;
extern ModelTextureOverrideSlot g_modelTextureOverrideSlots[MODEL_TEXTURE_OVERRIDE_SLOTS];
extern uint16_t g_modelTextureOverrideNextSlot;

// Vertex list of mesh n with its usable count (the last two entries of a longer list are the box).
OptNode *ModelMesh_GetVerticesData(int32_t object_type, int32_t n, OptFloat **vertices, int32_t *count);
void ModelMesh_GetVertexNormalsData(int32_t object_type, int32_t n, void **normals);
int32_t ModelMesh_GetVertexX(int32_t object_type, int32_t n, int32_t k);
int32_t ModelMesh_GetVertexY(int32_t object_type, int32_t n, int32_t k);
int32_t ModelMesh_GetVertexZ(int32_t object_type, int32_t n, int32_t k);
int32_t ModelMesh_PickRandomVertex(int32_t object_type, int32_t n, OptFloat **vertex);
// The same with the vertex drawn from `draw` (nothing drawn when the mesh has no vertices): a
// point that becomes world state draws from the primary generator, which films and multiplayer
// replay; the secondary one is drawn for looks in every rendered frame.
int32_t ModelMesh_PickRandomVertexWith(int32_t object_type, int32_t n, uint32_t (*draw)(void), OptFloat **vertex);

int32_t ModelMesh_CountHardpointNodesRecursive(OptNode *node, OptModel *model);
OptNode *ModelMesh_FindNthHardpointNodeRecursive(OptNode *node, OptModel *model, int32_t k);
int32_t ModelMesh_CountEngineGlowNodesRecursive(OptNode *node, OptModel *model);
OptNode *ModelMesh_FindNthEngineGlowNodeRecursive(OptNode *node, OptModel *model, int32_t k);
int32_t ModelMesh_CountHardpoints(int32_t object_type, int32_t n);
// Hardpoint k of mesh n; y comes negated.
int32_t ModelMesh_GetHardpointX(int32_t object_type, int32_t n, int32_t k);
int32_t ModelMesh_GetHardpointY(int32_t object_type, int32_t n, int32_t k);
int32_t ModelMesh_GetHardpointZ(int32_t object_type, int32_t n, int32_t k);
void ModelMesh_GetHardpoint(int32_t object_type, int32_t n, int32_t k, int32_t *type, int32_t *x, int32_t *y,
                            int32_t *z);
int32_t ModelMesh_GetAlternateHardpointIndex(int32_t object_type, int32_t n, int32_t k);
int32_t ModelMesh_CountEngineGlows(int32_t object_type, int32_t n);
OptEngineGlow *ModelMesh_GetEngineGlowParam(int32_t object_type, int32_t n, int32_t k);
OptNode *ModelMesh_FindFirstRotScaleNode(const OptNode *node);
OptRotationScale *ModelMesh_GetRotScaleData(int32_t object_type, int32_t n);
// Rotates (x, y, z) about mesh n's rotation axis into g_rotatedX/Y/Z; returns g_rotatedX, 0 without data.
int32_t ModelMesh_ApplyAnimatedMeshRotationToPoint(uint16_t angle, int32_t object_type, int32_t n, int32_t x, int32_t y,
                                                   int32_t z);

struct CraftRecord;

// Set while the flight view or the hangar draws the local player's own craft from outside.
extern uint8_t g_drawingOwnCraft;

OptMeshDescriptor *ModelMesh_GetObjectTypeMeshDescriptor(int32_t object_type, int32_t n);
// Mesh whose box lies nearest the point (largest axis distance); a point inside a box ends the search.
int32_t ModelMesh_FindNearestByBounds(int32_t object_type, int32_t x, int32_t y, int32_t z);
// The weapon-system mesh nearest the point, else the first main hull.
int32_t ModelMesh_FindFloatHardpointComponent(int32_t object_type, int32_t x, int32_t y, int32_t z);
// Nearest mesh of the type (0 any) whose component still lives; -1 when none.
int32_t ModelMesh_FindNearestLiveComponentByType(int32_t object_type, int32_t mesh_type, int32_t x, int32_t y,
                                                 int32_t z, const CraftRecord *craft);
// The largest hull texture, for debris to wear; stored in override slots 0 to 31.
OptNode *ModelMesh_FindHullTexNode(int32_t object_type);
int32_t ModelMesh_AssignDebrisTexSlot(int32_t object_type, int32_t slot);
int32_t ModelMesh_AllocDebrisTexSlot(int32_t object_type);
// The main-hull mesh nearest the point that still has a live vertex.
int32_t ModelMesh_FindNearestLiveMainHullByBounds(int32_t object_type, int32_t x, int32_t y, int32_t z,
                                                  const CraftRecord *craft);
// The usable vertex of mesh n nearest the point, skipping listed and dead ones; -1 when none.
int32_t ModelMesh_FindNearestVertexForPoint(int32_t object_type, int32_t x, int32_t y, int32_t z, int32_t n,
                                            int32_t exclusion_count, const int32_t *exclusions,
                                            const uint8_t *component_map, const CraftRecord *craft);
// The live floating hardpoint nearest the point (records of three int32 and a component byte).
int32_t ModelMesh_FindNearestLiveFloatHardpoint(int32_t object_type, int32_t x, int32_t y, int32_t z,
                                                int32_t exclusion_count, const int32_t *exclusions,
                                                const void *floating_hardpoints, const CraftRecord *craft);
