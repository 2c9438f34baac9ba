// Object model rendering: the draw context that places a model in view space, the whole-model
// turns (tumbling, rear cockpit view, rotating bridge), the per-mesh angles and type filters, and
// the model node walk that transforms, culls and projects each mesh into the face lists.
#pragma once

#include <stdint.h>

#include "gamedata/opt_model.h"

struct ObjectSlot;
struct D3DINFO;
struct MeshGlowLayer;
struct SceneSpan;

enum { MODEL_DRAW_GLOW_LAYERS = 15, MODEL_DRAW_MESHES = 50 };

struct ModelDrawContext {
    ObjectSlot *object;
    float mesh_angle;  // radians, the current root mesh's turn
    float view_position[3];
    float model_to_view[3][3];
    float eye_position[3];  // the camera in model space
    float view_to_model[3][3];
    // Per mesh, filled by the node walk.
    const OptFloat *vertices;
    const uint8_t *faces;  // 64-byte face records
    const OptFloat *tex_coords;
    const OptFloat *normals;
    int32_t vertex_count, face_count, tex_coord_count;
    const OptTextureHeader *texture_desc;
    D3DINFO *hw_texture;
    const void *deferred_marker;  // non-null: drawn translucent after the opaque geometry
    int32_t vis_face_first, vis_face_count;
    int32_t proj_vert_first, proj_vert_count;
    int32_t glow_layer_count;
    MeshGlowLayer *glow_layers[MODEL_DRAW_GLOW_LAYERS];
    uint8_t walk_scratch[88];
};
static_assert(sizeof(void *) != 8 || sizeof(ModelDrawContext) == 416, "ModelDrawContext is 416 bytes");

// A face that survived culling.
struct VisibleFace {
    int32_t face_id, face_index;
    ModelDrawContext *context;
    int32_t near_field;  // minus the corners behind the eye plane
    int32_t lod_size;    // projected size for the mip choice
    int32_t first_row, end_row;
    SceneSpan **row_spans;
    float planes[9];  // u*q, v*q and q over the screen
    float shade_slope[2];
    void *shade_origin;
    void *light_cache;
    float max_q, min_q;
    uint8_t reserved[48];
};
static_assert(sizeof(void *) != 8 || sizeof(VisibleFace) == 160, "a visible-face entry is 160 bytes");

enum { VIS_FACE_CAPACITY = 8192, PROJ_VERT_CAPACITY = 16384 };
extern VisibleFace g_visFaceList[VIS_FACE_CAPACITY];
extern struct ClipVertex g_projVertList[PROJ_VERT_CAPACITY];

extern int32_t g_nodeSwitchIndex;
extern int16_t g_curTextureId;
extern const OptTextureHeader *g_curTextureDesc;
extern const uint16_t *g_curTexturePalette;
extern int32_t g_curMeshType;
extern int32_t g_curLayerId;
extern int32_t g_meshRenderFlags;
extern int32_t g_rotatingBridgeMeshIndexCache;

// Draws the object's model (nothing when its type has no loaded model).
void RenderScene_DrawObjectModel(ObjectSlot *object);
// The same through the hardware walk, without the rear view, type angles and filters.
void RenderScene_DrawObjectModelHardware(ObjectSlot *object);
// One mesh (counting meshes only) of the object's model, with every texture root.
void RenderScene_DrawNoAssetSourceModel(ObjectSlot *object, int32_t mesh_index);
// Whether a root of mesh type `mesh_type` of a model of `type` is walked, at rough distance
// `distance` from the player, who may be inside an object of that type.
int RenderScene_TypeFilterWalksMesh(int32_t type, int32_t mesh_type, int has_descriptor, uint32_t distance,
                                    int player_inside);
// The rotation of mesh m: seat angles in the cockpit, else the craft's mesh rotation bytes.
float RenderScene_MeshAngle(const ObjectSlot *object, int32_t mesh, int32_t mesh_type);

// The node walk: transforms, culls and projects each mesh below `node` and emits its faces.
void RenderScene_DrawModelNode(OptModel *model, OptNode *node, ModelDrawContext *context);
void RenderScene_DrawModelNodeHardware(OptModel *model, OptNode *node, ModelDrawContext *context);
