#include "classic_render/render_scene_model.h"

#include <math.h>
#include <string.h>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/math3d.h"
#include "host/runtime/memory.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

VisibleFace g_visFaceList[VIS_FACE_CAPACITY];
ClipVertex g_projVertList[PROJ_VERT_CAPACITY];
int32_t g_nodeSwitchIndex;
int16_t g_curTextureId;
const OptTextureHeader *g_curTextureDesc;
const uint16_t *g_curTexturePalette;
int32_t g_curMeshType;
int32_t g_curLayerId;
int32_t g_meshRenderFlags;
int32_t g_rotatingBridgeMeshIndexCache = -1;

// Room the clipper and the corner splits need behind a mesh's own projected vertices.
enum { PROJ_VERT_SPARE = 256 };

// Whether `count` records of `size` bytes from `data` lie inside the model's payload.
// The rotation record of the root being walked, for a mesh that turns.
static const OptRotationScale *walk_rotation;

// The vertex turned by the mesh angle about the root's rotation axis through its pivot.
static void turn_vertex(const ModelDrawContext *c, const OptFloat *p, float out[3])
{
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
    if (c->mesh_angle == 0.0f || !walk_rotation) return;
    float k[3] = {walk_rotation->rotation_axis[0], walk_rotation->rotation_axis[1], walk_rotation->rotation_axis[2]};
    float len = sqrtf(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    if (!(len > 0.0f)) return;
    for (int i = 0; i < 3; ++i) k[i] /= len;
    float v[3] = {p[0] - walk_rotation->pivot[0], p[1] - walk_rotation->pivot[1], p[2] - walk_rotation->pivot[2]};
    float cs = cosf(c->mesh_angle), sn = sinf(c->mesh_angle);
    float dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; ++i) out[i] = v[i] * cs + cross[i] * sn + k[i] * dot * (1.0f - cs) + walk_rotation->pivot[i];
}

// Transforms and projects the mesh's vertices, collects the faces with a corner in front of the
// eye plane, reserves room in the frame buffers and hands the mesh to the face emitter.
static void draw_mesh(ModelDrawContext *c, int hardware)
{
    if (!c->vertices || c->vertex_count <= 0 || c->vertex_count > PROJ_VERT_CAPACITY - PROJ_VERT_SPARE) return;
    c->proj_vert_first = 0;
    c->proj_vert_count = c->vertex_count;
    int inside = 1;
    for (int32_t i = 0; i < c->vertex_count; ++i) {
        float p[3];
        turn_vertex(c, &c->vertices[i * 3], p);
        // The hangar's flattened pass lays every vertex at one height, under the floor line.
        if (hardware) {
            p[2] = g_renderProjectionDepthOverrideZ + 1.5f;
            p[1] = RenderScene_ClampProjectionY(p[0], p[1]);
        }
        float v[3];
        for (int r = 0; r < 3; ++r)
            v[r] = c->model_to_view[r][0] * p[0] + c->model_to_view[r][1] * p[1] + c->model_to_view[r][2] * p[2] +
                   c->view_position[r];
        ClipVertex *o = &g_projVertList[i];
        if (v[2] >= 1.0f) {
            float q = g_projScale / v[2];
            o->x = v[0] * q + g_flightVpCenterXf;
            o->y = v[1] * q + g_projOffsetYf + g_flightVpCenterYf;
            o->q = q;
            inside &= o->x >= 0 && o->y >= 0 && o->x <= g_flightVpMaxX && o->y <= g_flightVpMaxY;
        } else {
            o->x = v[0], o->y = v[1], o->q = v[2] - 1.0f;
            inside = 0;
        }
        o->alpha = 1.0f;
        o->red = o->green = o->blue = 0.5f;
        o->layer_count = 0;
        int has_uv = c->tex_coords && i < c->tex_coord_count;
        o->u = has_uv ? c->tex_coords[i * 2] : 0.0f;
        o->v = has_uv ? c->tex_coords[i * 2 + 1] : 0.0f;
    }
    int32_t faces = 0;
    for (int32_t f = 0; f < c->face_count && faces < VIS_FACE_CAPACITY; ++f) {
        int32_t rec[16];
        memcpy(rec, c->faces + (size_t)f * OPT_FACE_RECORD_SIZE, sizeof rec);
        int32_t corners = rec[7] == -1 ? 3 : 4, behind = 0, bad = 0;
        float lo_x = 1e30f, hi_x = -1e30f, lo_y = 1e30f, hi_y = -1e30f;
        for (int k = 0; k < corners; ++k) {
            if (rec[k] < 0 || rec[k] >= c->vertex_count) {
                bad = 1;
                break;
            }
            const ClipVertex *v = &g_projVertList[rec[k]];
            if (v->q < 0) {
                ++behind;
                continue;
            }
            lo_x = v->x < lo_x ? v->x : lo_x, hi_x = v->x > hi_x ? v->x : hi_x;
            lo_y = v->y < lo_y ? v->y : lo_y, hi_y = v->y > hi_y ? v->y : hi_y;
        }
        if (bad || behind == corners) continue;
        VisibleFace *e = &g_visFaceList[faces++];
        e->face_id = f;
        e->face_index = f;
        e->context = c;
        e->near_field = behind ? (hardware ? -1 : -behind) : 0;
        float size = (hi_x - lo_x) > (hi_y - lo_y) ? hi_x - lo_x : hi_y - lo_y;
        e->lod_size = behind ? 4096 : (int32_t)(size < 0 ? 0 : size > 1e6f ? 1e6f : size);
    }
    c->vis_face_first = 0;
    c->vis_face_count = faces;
    if (!faces) return;
    if (inside) g_meshRenderFlags |= 0x20;
    if (hardware) {
        RenderScene_ReserveFrameBuffers(8 * faces, 2 * faces);
        RenderScene_ClipAndEmitFace(c);
    } else {
        RenderScene_ReserveFrameBuffers(4 * faces, faces);
        RenderScene_DrawMeshFaces(c);
    }
    g_meshRenderFlags &= ~0x20;
}

static void walk(OptModel *m, OptNode *node, ModelDrawContext *c, int hardware, int depth)
{
    if (!node || depth > OPT_MAX_NODE_DEPTH) return;
    if (node->type == OPT_NODE_REFERENCE) node = OptModel_ResolveNodeRef(node, m);
    if (!node) return;
    switch (node->type) {
        case OPT_NODE_MESH_VERTICES:
            if (OptModel_SpanInPayload(m, node->data, node->data_count, 12, 0)) {
                c->vertices = (const OptFloat *)node->data;
                c->vertex_count = (int32_t)node->data_count;
            }
            return;
        case OPT_NODE_TEXTURE_COORDINATES:
            if (OptModel_SpanInPayload(m, node->data, node->data_count, 8, 0)) {
                c->tex_coords = (const OptFloat *)node->data;
                c->tex_coord_count = (int32_t)node->data_count;
            }
            return;
        case OPT_NODE_HARDWARE_TEXTURE_REF:
            c->hw_texture = (D3DINFO *)node->data;
            c->texture_desc = c->hw_texture ? &c->hw_texture->header : nullptr;
            return;
        case OPT_NODE_FACE_DATA:
            if (OptModel_SpanInPayload(m, node->data, node->data_count, OPT_FACE_RECORD_SIZE, 4)) {
                c->faces = (const uint8_t *)node->data + 4;
                c->face_count = (int32_t)node->data_count;
                draw_mesh(c, hardware);
            }
            return;
        case OPT_NODE_FACE_GROUPING:
            // The highest level of detail comes first.
            if (node->children && node->child_count > 0) walk(m, node->children[0], c, hardware, depth + 1);
            return;
        case OPT_NODE_SWITCH:
            if (node->children && g_nodeSwitchIndex >= 0 && g_nodeSwitchIndex < node->child_count)
                walk(m, node->children[g_nodeSwitchIndex], c, hardware, depth + 1);
            return;
        default:
            break;
    }
    if (!node->children) return;
    for (int32_t i = 0; i < node->child_count; ++i) walk(m, node->children[i], c, hardware, depth + 1);
}

// The first rotation record within two levels of the root.
static const OptRotationScale *find_rotation(const OptModel *m, const OptNode *node, int depth)
{
    if (!node) return nullptr;
    if (node->type == OPT_NODE_ROTATION_SCALE)
        return OptModel_SpanInPayload(m, node->data, 1, sizeof(OptRotationScale), 0)
                   ? (const OptRotationScale *)node->data
                   : nullptr;
    if (depth >= 2 || !node->children) return nullptr;
    for (int32_t i = 0; i < node->child_count; ++i) {
        const OptRotationScale *r = find_rotation(m, node->children[i], depth + 1);
        if (r) return r;
    }
    return nullptr;
}

void RenderScene_DrawModelNode(OptModel *model, OptNode *node, ModelDrawContext *context)
{
    if (!model || !context) return;
    walk_rotation = find_rotation(model, node, 0);
    walk(model, node, context, 0, 0);
}

void RenderScene_DrawModelNodeHardware(OptModel *model, OptNode *node, ModelDrawContext *context)
{
    if (!model || !context) return;
    walk_rotation = nullptr;
    walk(model, node, context, 1, 0);
}

// ---- Object models --------------------------------------------------------------------------

static const float MESH_ROTATION_UNIT = 0.024543673f;  // radians per mesh rotation unit
static const float TURRET_ANGLE_UNIT = 9.587372e-05f;  // radians per 16-bit angle unit

static void mat_mul(float out[3][3], const float a[3][3], const float b[3][3])
{
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    memcpy(out, r, sizeof r);
}

static void mat_vec(float out[3], const float m[3][3], const float v[3])
{
    float r[3];
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    memcpy(out, r, sizeof r);
}

static void transpose(float out[3][3], const float m[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = m[j][i];
}

// Turns the model by R about the model-space point P: the view sees A R (x - P) + A P + t.
static void turn_about(ModelDrawContext *c, const float p[3], const float r[3][3])
{
    float ap[3], arp[3];
    mat_vec(ap, c->model_to_view, p);
    mat_mul(c->model_to_view, c->model_to_view, r);
    mat_vec(arp, c->model_to_view, p);
    for (int k = 0; k < 3; ++k) c->view_position[k] += ap[k] - arp[k];
    transpose(c->view_to_model, c->model_to_view);
    // The eye in model space: R^T (eye - P) + P.
    float rel[3] = {c->eye_position[0] - p[0], c->eye_position[1] - p[1], c->eye_position[2] - p[2]}, rt[3][3], e[3];
    transpose(rt, r);
    mat_vec(e, rt, rel);
    for (int k = 0; k < 3; ++k) c->eye_position[k] = e[k] + p[k];
}

static void axis_angle(float out[3][3], const float axis[3], float angle)
{
    float aa[4] = {axis[0], axis[1], axis[2], angle}, m[9];
    Math3D_BuildAxisAngleMatrix(m, aa);
    memcpy(out, m, sizeof m);
}

static const PlayerRecord *local_player(void) { return Player_Local(); }

static ObjectSlot *player_craft(void)
{
    const PlayerRecord *p = local_player();
    if (!p || !g_objectTable || p->craftSlot < 0 || p->craftSlot == 0xFFFF) return nullptr;
    return &g_objectTable[p->craftSlot];
}

// The view-space placement of the object: its offset from the camera (or the cockpit eye),
// turned by the camera, and the object-view matrix.
static void place_model(ModelDrawContext *c, ObjectSlot *o)
{
    memset(c, 0, sizeof *c);
    c->object = o;
    const PlayerRecord *p = local_player();
    if (g_cockpitViewActive && p) {
        for (int k = 0; k < 3; ++k) c->view_position[k] = -p->eyeOffsets[k] - (float)p->viewPan[k] * 0.0625f;
    } else {
        c->view_position[0] = (float)(o->worldX - (p ? p->cameraX : 0));
        c->view_position[1] = (float)(o->worldY - (p ? p->cameraY : 0));
        c->view_position[2] = (float)(o->worldZ - (p ? p->cameraZ : 0));
    }
    Math3D_RotateVec3(c->view_position, &g_viewMtx[0][0]);
    memcpy(c->model_to_view, g_objViewMatF, sizeof c->model_to_view);
    transpose(c->view_to_model, c->model_to_view);
    float minus[3] = {-c->view_position[0], -c->view_position[1], -c->view_position[2]};
    mat_vec(c->eye_position, c->view_to_model, minus);
}

static void rear_view(ModelDrawContext *c)
{
    const PlayerRecord *p = local_player();
    if (!g_cockpitViewActive || !p || p->seat != 2) return;
    static const float half_turn_x[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    float eye[3] = {c->eye_position[0], c->eye_position[1], c->eye_position[2]};
    turn_about(c, eye, half_turn_x);
}

static void tumble(ModelDrawContext *c, const ObjectSlot *o)
{
    const MobileObject *m = o->mobileObject;
    if (!m || !m->spinAngle || o->genus != 11) return;
    float pivot[3] = {(float)m->spinPivot[0], (float)m->spinPivot[1], (float)m->spinPivot[2]}, r[3][3];
    axis_angle(r, m->spinAxis, (float)((double)m->spinAngle * 9.587379924285257e-05));
    turn_about(c, pivot, r);
}

static void reset_render_state(void)
{
    g_curTextureDesc = nullptr;
    g_curTexturePalette = nullptr;
    g_curVertNormals = nullptr;
    g_curMeshFlags = nullptr;
    g_curVertexCount = 0;
    g_curMeshType = 0;
}

float RenderScene_MeshAngle(const ObjectSlot *o, int32_t mesh, int32_t mesh_type)
{
    const MobileObject *mo = o ? o->mobileObject : nullptr;
    if (!mo || !mo->craft) return 0.0f;
    const PlayerRecord *p = local_player();
    if (g_cockpitViewActive && p && p->seat != 0) {
        g_curMeshType = mesh_type;
        int32_t seat = p->seat - 1;
        // A seat outside the turret tables turns nothing.
        if (seat < 0 || seat >= 2) return 0.0f;
        const ObjectSlot *own = player_craft();
        const CraftRecord *craft = own && own->mobileObject ? own->mobileObject->craft : nullptr;
        if (!craft) return 0.0f;
        if (mesh_type == 21 || mesh_type == 22) return (float)craft->turretAngleB[seat] * TURRET_ANGLE_UNIT;
        if (mesh_type == 24) return (float)-craft->turretAngleA[seat] * TURRET_ANGLE_UNIT;
        return 0.0f;
    }
    (void)mesh;
    // The craft record carries no per-mesh rotation bytes yet: every other mesh is still.
    return 0.0f;
}

int RenderScene_TypeFilterWalksMesh(int32_t type, int32_t mesh_type, int has_descriptor, uint32_t distance,
                                    int player_inside)
{
    // Outside a station only its hull (and meshes without a descriptor) is drawn.
    if ((type == 382 || type == 388 || type == 393) && !player_inside && has_descriptor && mesh_type != 1) return 0;
    if (type == 393 && has_descriptor) {
        if (mesh_type == 1) return distance > 37439;
        if (mesh_type == 2) return 1;
        return distance <= 25600;
    }
    return 1;
}

static int player_inside_type(int32_t type)
{
    const ObjectSlot *own = player_craft();
    if (!own || !own->mobileObject || !g_objectTable) return 0;
    int32_t inside = own->mobileObject->containingObject;
    return inside >= 0 && inside < g_objectTableSlotCount && g_objectTable[inside].objectType == type;
}

// Whether the craft record marks mesh m destroyed; meshes past the record's table are intact.
static int mesh_destroyed(const ObjectSlot *o, int32_t m)
{
    const CraftRecord *craft = o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!craft || m < 0 || m >= MODEL_DRAW_MESHES) return 0;
    return craft->componentState[m] != 0;
}

// The battle-station beam: rows scaled to the beam's length over the type's radius.
static int stretch_beam(ModelDrawContext *c, const ObjectSlot *o)
{
    int32_t radius = g_modelTypeTable[306].value;
    // A type radius of 0 gives no stretch (the length would divide by zero).
    if (radius == 0) return 0;
    int32_t region = o->region < MISSION_MAX_REGIONS ? o->region : 0;
    float length = g_tarnholdTunnelLaserRegions[region].beamDistance / (float)radius;
    for (int k = 0; k < 3; ++k) {
        c->model_to_view[0][k] *= 100.0f;
        c->model_to_view[1][k] *= -length;
        c->model_to_view[2][k] *= 100.0f;
    }
    return 1;
}

static OptModel *lock_model(int32_t type, uint16_t *out_handle)
{
    if (type < 0 || type >= MODEL_TYPE_COUNT || !g_loadedModels[type]) return nullptr;
    *out_handle = g_loadedModels[type];
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)*out_handle);
    if (m) OptModel_AdjustOptimizedPolyObjectPointers(m);
    return m;
}

void RenderScene_DrawObjectModel(ObjectSlot *o)
{
    if (!o) return;
    const MobileObject *mo = o->mobileObject;
    g_nodeSwitchIndex = 0;
    uint16_t handle = 0;
    OptModel *model = lock_model(o->objectType, &handle);
    if (!model) return;
    ModelDrawContext c;
    place_model(&c, o);
    rear_view(&c);
    g_curTextureId = (int16_t)(-2 - (int32_t)o->signature);
    reset_render_state();
    tumble(&c, o);
    int32_t type = o->objectType;
    int inside = (type == 382 || type == 388 || type == 393) && player_inside_type(type);
    uint32_t distance = 0;
    if (type == 393) {
        const ObjectSlot *own = player_craft();
        if (own)
            distance =
                collide_roughdistance3d(own->worldX - o->worldX, own->worldY - o->worldY, own->worldZ - o->worldZ);
        g_approxDist = (int32_t)distance;
    }
    if (type == 4 && g_rotatingBridgeMeshIndexCache < 0)
        g_rotatingBridgeMeshIndexCache = ModelMesh_FindBridgeIndex(model);
    int32_t counter = 0;
    for (int32_t i = 0; model->roots && i < model->root_count; ++i) {
        OptNode *node = model->roots[i];
        if (!node) continue;
        c.mesh_angle = 0.0f;
        if (!ModelMesh_RootIsTexture(node)) {
            int32_t m = counter++;
            if (mesh_destroyed(o, m)) continue;
            const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(node);
            c.mesh_angle = mo && mo->craft ? RenderScene_MeshAngle(o, m, d ? d->mesh_type : 0) : 0.0f;
            ++g_curLayerId;
            if (!RenderScene_TypeFilterWalksMesh(type, d ? d->mesh_type : 0, d != nullptr, distance, inside)) continue;
            if (type == 306 && stretch_beam(&c, o)) {
                g_renderFlags = g_meshRenderFlags = 64;
            } else {
                g_meshRenderFlags = g_renderFlags;
            }
        } else {
            ++g_curLayerId;
            g_meshRenderFlags = g_renderFlags;
        }
        RenderScene_DrawModelNode(model, node, &c);
        if (counter) g_curTextureId = -1;
    }
    Memory_UnlockHandle((MemHandle)handle);
}

void RenderScene_DrawObjectModelHardware(ObjectSlot *o)
{
    if (!o) return;
    g_nodeSwitchIndex = 0;
    uint16_t handle = 0;
    OptModel *model = lock_model(o->objectType, &handle);
    if (!model) return;
    ModelDrawContext c;
    place_model(&c, o);
    reset_render_state();
    tumble(&c, o);
    int32_t counter = 0;
    for (int32_t i = 0; model->roots && i < model->root_count; ++i) {
        OptNode *node = model->roots[i];
        if (!node) continue;
        c.mesh_angle = 0.0f;
        if (!ModelMesh_RootIsTexture(node)) {
            int32_t m = counter++;
            if (mesh_destroyed(o, m)) continue;
        }
        ++g_curLayerId;
        RenderScene_DrawModelNodeHardware(model, node, &c);
    }
    Memory_UnlockHandle((MemHandle)handle);
}

void RenderScene_DrawNoAssetSourceModel(ObjectSlot *o, int32_t mesh_index)
{
    if (!o) return;
    uint16_t handle = 0;
    OptModel *model = lock_model(o->objectType, &handle);
    if (!model) return;
    ModelDrawContext c;
    place_model(&c, o);
    reset_render_state();
    tumble(&c, o);
    int32_t counter = 0;
    for (int32_t i = 0; model->roots && i < model->root_count; ++i) {
        OptNode *node = model->roots[i];
        if (!node) continue;
        if (!ModelMesh_RootIsTexture(node) && counter++ != mesh_index) continue;
        ++g_curLayerId;
        RenderScene_DrawModelNode(model, node, &c);
    }
    Memory_UnlockHandle((MemHandle)handle);
}
