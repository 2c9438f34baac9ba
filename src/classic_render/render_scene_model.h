// Object model rendering: the draw context that places a model in view space, the whole-model
// turns (tumbling, rear cockpit view, rotating bridge), the per-mesh angles and type filters, and
// the model node walk that transforms, culls and projects each mesh into the face lists.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/opt_model.h"

struct ObjectSlot;
struct D3DINFO;
struct GlowMarkMeshEntry;
struct SceneSpan;

enum { MODEL_DRAW_GLOW_LAYERS = 15, MODEL_DRAW_GLOW_LAYER_SLOTS = 16, MODEL_DRAW_MESHES = 50 };
// Radians per unit of a craft's mesh rotation byte (256 to a turn, in single precision).
static const float RENDER_MESH_ROTATION_UNIT = 0.024543673f;

// The state that travels down a model's node tree; siblings share one copy, and every queued
// mesh keeps a copy of its own in the mesh queue.
struct ModelNodeWalkState {
    ObjectSlot *object;
    float mesh_angle;           // radians, the current root mesh's turn
    float view_position[3];     // the model origin in view space
    float model_to_view[3][3];  // model axes to view axes
    float eye_position[3];      // the camera in model space
    float view_to_model[3][3];  // the inverse of model_to_view
    int32_t vertex_count;
    const OptFloat *vertices;    // 3 each
    const OptFloat *tex_coords;  // 2 each
    const OptFloat *normals;     // 3 each
    int32_t face_count, edge_count;
    const OptFloat *face_normals;   // 3 per face
    const OptFloat *tex_gradients;  // 6 per face
    const uint8_t *faces;           // 64-byte face records
    const char *texture_name;
    const OptTextureHeader *texture_desc;
    const uint8_t *shade_tables;
    const uint16_t *palette;
    const void *deferred_marker;  // the alpha indicator: non-null draws translucent after the opaque geometry
    D3DINFO *hw_texture;
    int32_t vis_face_first, proj_vert_first, vis_face_count, proj_vert_count;
    const OptMeshDescriptor *descriptor;
    int32_t glow_layer_count;  // 0 to 15
    GlowMarkMeshEntry *glow_layers[MODEL_DRAW_GLOW_LAYER_SLOTS];
    // How many entries the three per-vertex arrays hold, so that no face index reads past them.
    int32_t tex_coord_count, normal_count;
};
static_assert(sizeof(void *) != 8 || sizeof(ModelNodeWalkState) == 384, "ModelNodeWalkState is 384 bytes");

// A face that survived culling.
struct VisibleFace {
    int32_t face_id;     // the face-id counter when the face was culled
    int32_t face_index;  // within its mesh
    ModelNodeWalkState *context;
    int32_t sort_key;    // layer id x 65,536 + face index
    int32_t near_field;  // 0, or minus the corners nearer than the near plane
    float planes[9];     // u*q, v*q and q over the screen
    void *link;          // null when queued
    void *light_cache;   // the face's light-sample slot
    float max_q, min_q;  // inverse-depth extremes of its corners
    int32_t lod_size;    // texel density for the mip choice
    // Space the face drawers use while drawing.
    int32_t first_row, end_row;
    SceneSpan **row_spans;
    float shade_slope[2];
    void *shade_origin;
    uint8_t reserved[32];
};
static_assert(sizeof(void *) != 8 || sizeof(VisibleFace) == 160, "a visible-face entry is 160 bytes");
static_assert(offsetof(VisibleFace, planes) == 24 && offsetof(VisibleFace, max_q) == 80, "visible-face layout");

extern int32_t g_nodeSwitchIndex;
extern int16_t g_curTextureId;
extern const OptTextureHeader *g_curTextureDesc;
extern const uint16_t *g_curTexturePalette;
extern int32_t g_curMeshType;
extern int32_t g_curLayerId;
extern int32_t g_meshRenderFlags;
extern int32_t g_rotatingBridgeMeshIndexCache;
// The walk's switch choice, mesh flags, layer and rotation state back as at program start.
void RenderScene_ResetModelWalk(void);

// Draws the object's model (nothing when its type has no loaded model).
void RenderScene_DrawObjectModel(ObjectSlot *object);
// The same through the hardware walk, without the rear view, type angles and filters.
void RenderScene_DrawObjectModelHardware(ObjectSlot *object);
// One mesh (counting meshes only) of the model the object shows, with every texture root; a
// mesh index outside the model draws nothing, not even the texture roots.
void RenderScene_DrawNoAssetSourceModel(ObjectSlot *object, int32_t mesh_index);
// A detached part: type 222, whose mobile object's `originType` (the parent's type, set when
// the part breaks off) names the model it shows.
enum { RENDER_FRAGMENT_TYPE = 222 };
// The type whose model the object shows: the origin type of a detached part with a mobile
// object, else its own.
int32_t RenderScene_ShownModelType(const ObjectSlot *object);
// The obstacle course's structure, whose meshes 3, 4 and 12 (zero-based) are the centrifuge's
// three arms, turned by the course's angles in the software walk.
enum { RENDER_COURSE_TYPE = 388 };
static const int32_t RENDER_COURSE_ARM_MESHES[3] = {3, 4, 12};
// Arm 0-2's turn in radians: the course's float angle, truncated, low 16 bits; 0 outside 0-2.
float RenderScene_CourseArmAngle(int32_t arm);
// Whether a root of mesh type `mesh_type` of a model of `type` is walked, at rough distance
// `distance` from the player, who may be inside an object of that type.
int RenderScene_TypeFilterWalksMesh(int32_t type, int32_t mesh_type, int has_descriptor, uint32_t distance,
                                    int player_inside);
// The rotation of mesh m: seat angles in the cockpit, the course's arm angles for the course's
// arms, else the craft's mesh rotation bytes.
float RenderScene_MeshAngle(const ObjectSlot *object, int32_t mesh, int32_t mesh_type);
// The craft's rotation byte for mesh m in radians; 0 without a craft record.
float RenderScene_MeshRotationAngle(const ObjectSlot *object, int32_t mesh);
// Whether the craft record hides mesh m; meshes past its table are shown.
int RenderScene_MeshHidden(const ObjectSlot *object, int32_t mesh);
// Type 4's bridge mesh (the model's first of mesh type 7, looked up once) turns about the model's
// origin around -y by its rotation byte: when mesh m is that mesh and its byte is not 0, the
// state before the turn goes to `saved` and 1 is returned.
int RenderScene_TurnBridgeMesh(ModelNodeWalkState *state, ModelNodeWalkState *saved, const OptModel *model,
                               const ObjectSlot *object, int32_t mesh);

// Module values of the walk.
extern int32_t g_bBackdropMeshMode;  // set while backdrop meshes are drawn
extern const OptRotationScale *g_curRotScale;
extern float g_curRotAngle;
// The walk goes no deeper than this, so a reference to an ancestor ends its branch.
enum { MODEL_WALK_MAX_DEPTH = 64 };

// A zeroed walk state placing the object's model in view space (camera-relative origin, the
// object-view matrix and its inverse, the eye in model space).
void RenderScene_PlaceModel(ModelNodeWalkState *state, ObjectSlot *object);
// Starts an object's walk on the default white texture with no normals, alpha or vertices.
void RenderScene_ResetWalkTexture(void);
// The three walks over the same node types: the flight's, the hangar floor's and the front-end
// preview's (no culling, outlines only).
enum ModelWalkMode { MODEL_WALK_FLIGHT, MODEL_WALK_HANGAR, MODEL_WALK_PREVIEW };
void RenderScene_WalkModelNode(OptModel *model, OptNode *node, ModelNodeWalkState *state, ModelWalkMode mode);
// The preview walk's mesh: every face appended and its outline traced.
void RenderScene_DrawPreviewMesh(ModelNodeWalkState *state);
// The flight walk of a node and its subtree; the hangar floor walk.
void RenderScene_DrawModelNode(OptModel *model, OptNode *node, ModelNodeWalkState *state);
void RenderScene_DrawModelNodeHardware(OptModel *model, OptNode *node, ModelNodeWalkState *state);
// Resets the projected-vertex count; 1 when the mesh fits the mesh queue and the scene lists.
int RenderScene_MeshFitsSceneLists(const ModelNodeWalkState *state);
// Queue, cull, project and draw one mesh (flight walk; hangar walk).
void RenderScene_DrawSceneMesh(ModelNodeWalkState *state);
// The hardware output of one flight-walk mesh, whatever `g_useHardware3D` says.
void RenderScene_DrawMesh(ModelNodeWalkState *state);
// Stores the value at element byte_offset / 4 + 27 of the array and returns byte_offset / 4;
// nothing is written before the array's start.
int32_t RenderScene_SetMeshGapInt(int32_t *values, int32_t byte_offset, int32_t value);
void RenderScene_DrawNodeMeshFaces(ModelNodeWalkState *state);
// Append the mesh copy's faces to the visible-face list: seen from the eye, facing a fixed
// direction, or all; each returns the first index.
int32_t RenderScene_CullMeshFacesFromView(ModelNodeWalkState *copy);
int32_t RenderScene_CullMeshFaces(ModelNodeWalkState *copy);
int32_t RenderScene_AppendMeshFacesNoCull(ModelNodeWalkState *copy);
// The mesh's clip code from its descriptor box: 0 wholly outside one plane, 32 wholly inside.
int32_t RenderScene_ComputeMeshDescriptorClipFlags(const ModelNodeWalkState *state);
// The level-of-detail child to walk, or -1 for none (also sets the mesh clip code).
int32_t RenderScene_ChooseLodChild(const OptNode *node, const ModelNodeWalkState *state, int set_clip_code);
// The pivot rotation of a "RotationScale" record by `angle` radians.
void RenderScene_ApplyRotationScale(ModelNodeWalkState *state, const float pivot[3], const float axis[3], float angle);
