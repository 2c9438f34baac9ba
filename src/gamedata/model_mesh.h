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
OptNode *ModelMesh_FindFirstMeshVertsNode(const OptNode *root);

int32_t ModelMesh_GetCount(int32_t object_type);
int32_t ModelMesh_GetType(int32_t object_type, int32_t n);
OptMeshDescriptor *ModelMesh_GetDescriptor(int32_t object_type, int32_t n);
int32_t ModelMesh_GetObjectTypeMeshCount(int32_t object_type);
int32_t ModelMesh_GetObjectTypeMeshType(int32_t object_type, int32_t n);
void ModelMesh_FillObjectTypeMeshCacheRow(int32_t object_type);
void ModelMesh_BuildObjectTypeMeshCache(void);
