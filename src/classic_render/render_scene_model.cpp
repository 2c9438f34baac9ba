/*
 * Draws object models by walking their node trees. An object drawer locks the model, places it
 * relative to the camera and walks each root; transform, vertex and texture nodes fill a
 * ModelNodeWalkState, and a face-data node draws with whatever has been gathered so far. Drawing a
 * mesh then means copying the state into the mesh queue, listing the faces that pass the cull,
 * projecting, and handing the copy to the face emitter. Several globals carry data between nodes
 * and roots, so RenderScene_ResetWalkTexture has to run before an object's first root, and
 * mesh_angle is set anew for each root.
 */
#include "classic_render/render_scene_model.h"

#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_project.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "combat/collision.h"
#include "combat/render_batch_pool.h"
#include "flight/flight.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "hangar/yard.h"
#include "host/runtime/math3d.h"
#include "host/runtime/memory.h"
#include "host/runtime/scalar.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Selects the child a switch node shows: 0 is the first child, a negative value shows all of them.
int32_t g_nodeSwitchIndex;
// Index into g_modelTextureOverrideSlots; anything outside the slots, such as -1, means the
// model's own textures.
int16_t g_curTextureId;
// Last texture met on the walk. It outlives the state copies, so a later root without a texture of
// its own can still pick it up.
const OptTextureHeader *g_curTextureDesc;
const uint16_t *g_curTexturePalette;
// Written by mesh_angle while the player sits in a turret, and read by articulate to recognise the
// turret's parts.
int32_t g_curMeshType;
// Grows along the walk and forms the high part of each face's sort key, so faces of later nodes
// get larger keys.
int32_t g_curLayerId;
// Clip codes for the mesh being drawn: 1 to 16 name screen edges and the near plane, and 32 tells
// the face emitter to skip screen clipping.
int32_t g_meshRenderFlags;
// -1 until looked up; a negative value makes RenderScene_TurnBridgeMesh search the model again.
int32_t g_rotatingBridgeMeshIndexCache = -1;
int32_t g_bBackdropMeshMode;
// Points into the locked model's payload, so it must not outlive that lock;
// RenderScene_ResetWalkTexture clears it before the next object.
const OptRotationScale *g_curRotScale;
float g_curRotAngle;

void RenderScene_ResetModelWalk(void)
{
    g_nodeSwitchIndex = 0;
    g_curTextureId = 0;
    g_curTextureDesc = nullptr;
    g_curTexturePalette = nullptr;
    g_curMeshType = 0;
    g_curLayerId = 0;
    g_meshRenderFlags = 0;
    g_rotatingBridgeMeshIndexCache = -1;
    g_bBackdropMeshMode = 0;
    g_curRotScale = nullptr;
    g_curRotAngle = 0.0f;
}

// ---- Transforms -----------------------------------------------------------------------------

static void mat_mul(float out[3][3], const float a[3][3], const float b[3][3])
{
    // Built in a local array because callers pass the same matrix as input and output.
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
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    memcpy(out, r, sizeof r);
}

// A child frame placed by x -> M x + t in its parent: the view sees A (M x + t) + o, and the
// eye moves into the child's frame.
static void place_child_frame(ModelNodeWalkState *c, const float m[3][3], const float t[3])
{
    float at[3], mt[3][3], rel[3];
    // The offset is turned by the parent's matrix, so this must come before model_to_view is
    // multiplied by the child's.
    mat_vec(at, c->model_to_view, t);
    for (int k = 0; k < 3; ++k) c->view_position[k] += at[k];
    mat_mul(c->model_to_view, c->model_to_view, m);
    // The transpose serves as the inverse, which is exact for a pure rotation.
    transpose(mt, m);
    mat_mul(c->view_to_model, mt, c->view_to_model);
    // The eye goes the opposite way to the geometry: the offset is taken off first, then the
    // inverse turn is applied.
    for (int k = 0; k < 3; ++k) rel[k] = c->eye_position[k] - t[k];
    mat_vec(c->eye_position, mt, rel);
}

// Turns the model by R about the model-space point P: the view sees A R (x - P) + A P + o.
static void turn_about(ModelNodeWalkState *c, const float p[3], const float r[3][3])
{
    float ap[3], arp[3];
    // The pivot's view position is taken before the turn and again after it. Adding the difference
    // to the origin keeps the pivot where it was while everything else swings around it.
    mat_vec(ap, c->model_to_view, p);
    mat_mul(c->model_to_view, c->model_to_view, r);
    mat_vec(arp, c->model_to_view, p);
    for (int k = 0; k < 3; ++k) c->view_position[k] += ap[k] - arp[k];
    float rt[3][3], e[3];
    transpose(rt, r);
    mat_mul(c->view_to_model, rt, c->view_to_model);
    // The eye is made relative to the pivot, turned back by the inverse and moved out again, so
    // culling sees the same turn as the vertices.
    float rel[3] = {c->eye_position[0] - p[0], c->eye_position[1] - p[1], c->eye_position[2] - p[2]};
    mat_vec(e, rt, rel);
    for (int k = 0; k < 3; ++k) c->eye_position[k] = e[k] + p[k];
}

static void axis_angle(float out[3][3], const float axis[3], float angle)
{
    float aa[4] = {axis[0], axis[1], axis[2], angle}, m[9];
    Math3D_BuildAxisAngleMatrix(m, aa);
    memcpy(out, m, sizeof m);
}

void RenderScene_ApplyRotationScale(ModelNodeWalkState *c, const float pivot[3], const float axis[3], float angle)
{
    // Most meshes carry no turn, and leaving early keeps their matrices free of rounding.
    if (!c || angle == 0.0f) return;
    double len = sqrt((double)axis[0] * axis[0] + (double)axis[1] * axis[1] + (double)axis[2] * axis[2]);
    // A zero axis turns nothing (its direction would divide by zero).
    if (!(len > 0.0)) return;
    // The stored axis may have any length; (0, 0, 32767) becomes (0, 0, 1).
    float unit[3] = {(float)(axis[0] / len), (float)(axis[1] / len), (float)(axis[2] / len)}, r[3][3];
    axis_angle(r, unit, angle);
    turn_about(c, pivot, r);
}

static void apply_scale(ModelNodeWalkState *c, const OptFloat *s)
{
    // A zero scale factor collapses the mesh; its inverse is taken as 0 rather than infinity.
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j) c->model_to_view[r][j] *= s[j];
    // The inverse matrix and the eye shrink by what the model grows: with a scale of 2, an eye at
    // 10 moves to 5 in the model's own units.
    for (int r = 0; r < 3; ++r) {
        float inv = s[r] != 0.0f ? 1.0f / s[r] : 0.0f;
        for (int j = 0; j < 3; ++j) c->view_to_model[r][j] *= inv;
        c->eye_position[r] *= inv;
    }
}

// Node types 2, 4, 5 and 6; 1 when the node was one of them.
static int apply_transform(OptModel *m, const OptNode *node, ModelNodeWalkState *c)
{
    static const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    static const float zero[3] = {0, 0, 0};
    const OptFloat *d = (const OptFloat *)node->data;
    // The payload is byte-packed: its floats are copied out before use.
    float mat[3][3], t[3];
    // Type 2 holds an offset followed by a matrix, type 4 an offset alone, type 5 a matrix alone
    // and type 6 three scale factors. A payload that is too short leaves the state unchanged but
    // still returns 1, so the walker does not try the node as another type.
    switch (node->type) {
        case 2:
            if (!OptModel_SpanInPayload(m, d, 12, 4, 0)) return 1;
            memcpy(t, d, sizeof t);
            memcpy(mat, d + 3, sizeof mat);
            place_child_frame(c, mat, t);
            return 1;
        case 4:
            if (!OptModel_SpanInPayload(m, d, 3, 4, 0)) return 1;
            memcpy(t, d, sizeof t);
            place_child_frame(c, identity, t);
            return 1;
        case 5:
            if (!OptModel_SpanInPayload(m, d, 9, 4, 0)) return 1;
            memcpy(mat, d, sizeof mat);
            place_child_frame(c, mat, zero);
            return 1;
        case 6:
            if (OptModel_SpanInPayload(m, d, 3, 4, 0)) apply_scale(c, d);
            return 1;
        default:
            return 0;
    }
}

// ---- The walk -------------------------------------------------------------------------------

static const PlayerRecord *local_player(void) { return Player_Local(); }

static int in_turret_seat(void)
{
    const PlayerRecord *p = local_player();
    return g_cockpitViewActive && p && p->seat != 0;
}

static int is_face_list(int32_t type) { return type == 1 || type == 15 || type == 16 || type == 17; }

// Projects the eight corners of the mesh's bounding box. The result is 0 when the box lies wholly
// beyond one edge, 32 when it is wholly on screen, and otherwise the edges it crosses: 1 right, 2
// left, 4 bottom, 8 top, 16 near. Without a descriptor the global flags are returned as they are.
int32_t RenderScene_ComputeMeshDescriptorClipFlags(const ModelNodeWalkState *c)
{
    if (!c->descriptor) return g_renderFlags;
    OptMeshDescriptor box;
    memcpy(&box, c->descriptor, sizeof box);
    const OptMeshDescriptor *d = &box;
    // `all` starts with every code bit set and loses those a corner lacks; `any` gathers the bits
    // that some corner has.
    int32_t all = 0x7F, any = 0;
    // The three low bits of i choose minimum or maximum per axis: i = 5 takes the minimum x,
    // maximum y and minimum z.
    for (int i = 0; i < 8; ++i) {
        float p[3] = {i & 1 ? d->bounds_min[0] : d->bounds_max[0], i & 2 ? d->bounds_min[1] : d->bounds_max[1],
                      i & 4 ? d->bounds_min[2] : d->bounds_max[2]};
        float v[3];
        mat_vec(v, c->model_to_view, p);
        for (int k = 0; k < 3; ++k) v[k] += c->view_position[k];
        int32_t code = 0;
        float z = v[2];
        // Corners up to 1.1 count as near, but z is raised only to 1, which is enough to keep the
        // division below finite and positive.
        if (z < 1.1f) {
            code |= 16;
            if (z < 1.0f) z = 1.0f;
        }
        float q = g_projScale / z;
        float sx = v[0] * q + g_flightVpCenterXf;
        if (sx < 0)
            code |= 2;
        else if (sx > (float)g_flightVpWidth - 3.0f)
            code |= 1;
        float sy = v[1] * q + g_projOffsetYf + g_flightVpCenterYf;
        if (sy < 0)
            code |= 8;
        else if (sy > (float)g_flightVpHeight - 3.0f)
            code |= 4;
        all &= code;
        any |= code;
    }
    // A bit left in `all` means every corner lies beyond that same edge. Corners beyond different
    // edges leave it 0, and the box is then treated as crossing.
    if (all) return 0;
    return any ? any : 32;
}

// Returns the index of the child to walk, or -1 to draw nothing below this node. In flight it also
// sets g_meshRenderFlags, and it may reject the mesh by its bounding box.
int32_t RenderScene_ChooseLodChild(const OptNode *node, const ModelNodeWalkState *c, int set_clip_code)
{
    int32_t n = node->children ? node->child_count : 0;
    const OptFloat *values = (const OptFloat *)node->data;
    int32_t chosen = -1;
    // A forced level counts from 1, so 1 is child 0; a level the node does not have draws nothing.
    if (g_forcedLodLevel != 0) {
        if (n >= g_forcedLodLevel && n > 0 && g_forcedLodLevel > 0) chosen = g_forcedLodLevel - 1;
    } else if (viewZ < 1) {
        if (n > 0) chosen = 0;
    } else if (values) {
        // Values are compared as reciprocal distances. With viewZ 1000 and scale 1 the threshold
        // is 0.001, so values of 0.01 and 0.0005 choose child 1. A nearer object has a higher
        // threshold and stops at an earlier child.
        float threshold = g_lodDistanceScale > 0.0f ? 1.0f / ((float)viewZ * g_lodDistanceScale) : 1.0f;
        for (int32_t i = 0; i < n && chosen < 0; ++i)
            if (values[i] <= threshold) chosen = i;
    }
    if (!set_clip_code) return chosen;
    g_meshRenderFlags = g_renderFlags;
    // Only child 0 gets the box test; any other child keeps g_renderFlags.
    if (chosen != 0) return chosen;
    if (!c->descriptor) return 0;
    if (g_renderFlags == 64 || in_turret_seat()) {
        // 31 is the sum of all five edge codes, so every face is clipped against everything
        // without a box test.
        g_meshRenderFlags = 31;
    } else if (g_renderFlags == 32) {
        g_meshRenderFlags = 32;
    } else {
        int32_t code = RenderScene_ComputeMeshDescriptorClipFlags(c);
        // The box is off screen, so the whole branch is skipped before any vertex is projected.
        if (!code) return -1;
        g_meshRenderFlags = code;
    }
    return 0;
}

// Returns a child index, -1 to walk all children, or -2 when there are none.
static int32_t switch_child(const OptNode *node)
{
    int32_t n = node->children ? node->child_count : 0;
    if (n == 0) return -2;
    // An index below -1 walks every child, as -1 does.
    if (g_nodeSwitchIndex < 0) return -1;
    // An index past the end takes the last child: 5 with three children gives min(6, 3) - 1 = 2.
    int32_t k = g_nodeSwitchIndex + 1 < n ? g_nodeSwitchIndex + 1 : n;
    return k - 1;
}

// Null means that the node's own texture is to be used.
static OptNode *override_texture(void)
{
    if (!g_bindMeshTextures || g_curTextureId < 0 || g_curTextureId >= MODEL_TEXTURE_OVERRIDE_SLOTS) return nullptr;
    return g_modelTextureOverrideSlots[g_curTextureId].texture;
}

static void take_texture(OptModel *m, const OptNode *node, ModelNodeWalkState *c, ModelWalkMode mode)
{
    const OptNode *src = mode == MODEL_WALK_FLIGHT && override_texture() ? override_texture() : node;
    if (!src->data || !OptModel_SpanInPayload(m, src->data, 1, sizeof(OptTextureHeader), 0)) {
        // A texture node of another model (an override) is trusted as its loader left it.
        if (src == node) return;
    }
    if (!src->data) return;
    c->texture_name = src->name;
    c->texture_desc = (const OptTextureHeader *)src->data;
    // The shade tables begin directly behind the header in the same block.
    c->shade_tables = (const uint8_t *)src->data + sizeof(OptTextureHeader);
    c->palette = OptModel_ResolveTexturePalette(src);
    g_curTextureDesc = c->texture_desc;
    g_curTexturePalette = c->palette;
    // Only the flight walk handles translucency, so the other modes leave the marker as it is.
    if (mode != MODEL_WALK_FLIGHT) return;
    const void *alpha = nullptr;
    // The alpha data sits in the texture node's first child. An override brings none, so a mesh
    // with an override texture is drawn as opaque.
    if (src == node && node->children && node->child_count > 0 && node->children[0]) alpha = node->children[0]->data;
    c->deferred_marker = alpha;
    g_curMeshFlags = (const uint8_t *)alpha;
}

static void take_hardware_texture(const OptNode *node, ModelNodeWalkState *c, ModelWalkMode mode)
{
    const OptNode *src = mode == MODEL_WALK_FLIGHT && override_texture() ? override_texture() : node;
    D3DINFO *info = (D3DINFO *)src->data;
    if (!info) return;
    c->hw_texture = info;
    if (mode != MODEL_WALK_FLIGHT) return;
    // The face emitter only tests this pointer for null; any other value sends the mesh to the
    // deferred chain.
    c->deferred_marker = info->alpha ? (const void *)info : nullptr;
    // The mip choice and the square padding read their sizes from this header.
    c->texture_desc = &info->header;
}

// The face data of the node: 1 when it is well formed for the state's vertices.
static int take_faces(OptModel *m, const OptNode *node, ModelNodeWalkState *c)
{
    int64_t n = node->data_count;
    // The payload is a 4-byte edge count and 100 bytes per face. These are separate arrays, not
    // interleaved: first all records, then all 12-byte normals, then all gradients.
    if (n <= 0 || !OptModel_SpanInPayload(m, node->data, n, 100, 4)) return 0;
    const uint8_t *d = (const uint8_t *)node->data;
    int32_t edges;
    // Copied out because the payload may lie at any byte offset.
    memcpy(&edges, d, 4);
    c->edge_count = edges;
    c->face_count = (int32_t)n;
    c->faces = d + 4;
    c->face_normals = (const OptFloat *)(d + 4 + n * OPT_FACE_RECORD_SIZE);
    c->tex_gradients = (const OptFloat *)(d + 4 + n * (OPT_FACE_RECORD_SIZE + 12));
    return 1;
}

static void draw_face_data(OptModel *m, const OptNode *node, ModelNodeWalkState *c, ModelWalkMode mode)
{
    if (!take_faces(m, node, c)) return;
    // Faces without a texture in their own branch use the last one met on the walk, together with
    // its alpha marker in flight. The hangar walk leaves them untextured.
    if (mode != MODEL_WALK_HANGAR && !c->texture_desc) {
        c->texture_desc = g_curTextureDesc;
        c->shade_tables = g_curTextureDesc ? (const uint8_t *)g_curTextureDesc + sizeof(OptTextureHeader) : nullptr;
        c->palette = g_curTexturePalette;
        if (mode == MODEL_WALK_FLIGHT) c->deferred_marker = g_curMeshFlags;
    }
    // Without a normals node the reader's per-vertex normals follow the face data, when it has them.
    int borrowed = 0;
    if (!c->normals && c->vertex_count > 0) {
        // The normals would begin after the 4-byte count and 100 bytes per face; they are used
        // only if a full set for all vertices still lies within the payload.
        const uint8_t *behind = (const uint8_t *)node->data + 4 + node->data_count * 100;
        if (OptModel_SpanInPayload(m, behind, c->vertex_count, 12, 0)) {
            c->normals = (const OptFloat *)behind;
            c->normal_count = c->vertex_count;
            borrowed = 1;
        }
    }
    if (mode == MODEL_WALK_FLIGHT)
        RenderScene_DrawSceneMesh(c);
    else if (mode == MODEL_WALK_HANGAR)
        RenderScene_DrawNodeMeshFaces(c);
    else
        RenderScene_DrawPreviewMesh(c);
    // Siblings share this state, so borrowed normals are taken off again; otherwise the next face
    // list would use them instead of its own.
    if (borrowed) c->normals = nullptr, c->normal_count = 0;
}

// Turns the state about the pivot stored in the node. In a turret seat, parts that follow the
// turret get its turn first and their own angle after it.
static void articulate(OptModel *m, const OptNode *node, ModelNodeWalkState *c, ModelWalkMode mode)
{
    if (!OptModel_SpanInPayload(m, node->data, 1, sizeof(OptRotationScale), 0)) return;
    OptRotationScale r;
    memcpy(&r, node->data, sizeof r);
    if (mode == MODEL_WALK_FLIGHT && in_turret_seat()) {
        // Parts of a turret turn with its type-24 part.
        if (g_curMeshType == 24) {
            // Remembers the pivot and angle for the parts that follow, so the type-24 mesh has to
            // come before those of type 21 and 22 in the walk.
            g_curRotScale = (const OptRotationScale *)node->data;
            g_curRotAngle = c->mesh_angle;
        } else if ((g_curMeshType == 21 || g_curMeshType == 22) && g_curRotScale) {
            // Type 21 turns by the full angle and type 22 by half: 0.4 radians on the type-24 part
            // gives 0.2 on a type-22 part.
            float angle = g_curMeshType == 21 ? g_curRotAngle : g_curRotAngle * 0.5f;
            OptRotationScale kept;
            memcpy(&kept, g_curRotScale, sizeof kept);
            RenderScene_ApplyRotationScale(c, kept.pivot, kept.rotation_axis, angle);
        }
    }
    RenderScene_ApplyRotationScale(c, r.pivot, r.rotation_axis, c->mesh_angle);
}

// Single-child steps (references, switches, detail levels) continue in the loop; only a node whose
// children are all walked recurses. The state is changed in place, so a node's data reaches its
// descendants and later siblings.
static void walk(OptModel *m, OptNode *node, ModelNodeWalkState *c, ModelWalkMode mode, int depth)
{
    while (node) {
        // References can form a circle. Each reference, switch and detail step adds to depth as
        // well, so such a chain ends here.
        if (depth > MODEL_WALK_MAX_DEPTH) return;
        if (node->type == OPT_NODE_REFERENCE) {
            node = OptModel_ResolveNodeRef(node, m);
            if (!node) return;
            ++depth;
            continue;
        }
        int32_t type = node->type;
        if (type == OPT_NODE_SWITCH) {
            int32_t k = switch_child(node);
            if (k == -2) return;
            // With k = -1 control falls through to the child loop, and the switch acts like a
            // plain group.
            if (k >= 0) {
                ++g_curLayerId;
                node = node->children[k];
                ++depth;
                continue;
            }
        } else if (!node->data) {
            // A node without data only has its children walked.
        } else if (type == OPT_NODE_FACE_GROUPING) {
            int32_t n = node->children ? node->child_count : 0;
            if (!OptModel_SpanInPayload(m, node->data, n, 4, 0)) return;
            // Clip codes are wanted only in flight; the other modes get just the child index.
            int32_t k = RenderScene_ChooseLodChild(node, c, mode == MODEL_WALK_FLIGHT);
            if (k < 0) return;
            ++g_curLayerId;
            node = node->children[k];
            ++depth;
            continue;
        } else if (is_face_list(type)) {
            draw_face_data(m, node, c, mode);
        } else if (apply_transform(m, node, c)) {
        } else {
            switch (type) {
                case OPT_NODE_MESH_VERTICES:
                    if (OptModel_SpanInPayload(m, node->data, node->data_count, 12, 0)) {
                        c->vertices = (const OptFloat *)node->data;
                        c->vertex_count = (int32_t)node->data_count;
                        g_curVertexCount = c->vertex_count;
                    }
                    // Face ids restart with each vertex node and then run on through all its face
                    // lists, so the glow masks can be indexed by them.
                    g_faceIdCounter = 0;
                    break;
                case OPT_NODE_VERTEX_NORMALS:
                    if (OptModel_SpanInPayload(m, node->data, node->data_count, 12, 0)) {
                        c->normals = (const OptFloat *)node->data;
                        c->normal_count = (int32_t)node->data_count;
                        g_curVertNormals = c->normals;
                    }
                    break;
                case OPT_NODE_TEXTURE_COORDINATES:
                    if (OptModel_SpanInPayload(m, node->data, node->data_count, 8, 0)) {
                        c->tex_coords = (const OptFloat *)node->data;
                        c->tex_coord_count = (int32_t)node->data_count;
                    }
                    break;
                case OPT_NODE_TEXTURE:
                    // The hangar walk takes only hardware textures and the preview walk only
                    // these; flight accepts both.
                    if (mode != MODEL_WALK_HANGAR) take_texture(m, node, c, mode);
                    break;
                case OPT_NODE_HARDWARE_TEXTURE_REF:
                    if (mode != MODEL_WALK_PREVIEW) take_hardware_texture(node, c, mode);
                    break;
                case OPT_NODE_MESH_DESCRIPTOR:
                    if (mode == MODEL_WALK_FLIGHT &&
                        OptModel_SpanInPayload(m, node->data, 1, sizeof(OptMeshDescriptor), 0))
                        c->descriptor = (const OptMeshDescriptor *)node->data;
                    break;
                case OPT_NODE_ROTATION_SCALE:
                    articulate(m, node, c, mode);
                    break;
                default:
                    break;
            }
        }
        if (!node->children || node->child_count <= 0) return;
        // Siblings share one copy: what an earlier one sets, the later ones see.
        ModelNodeWalkState shared = *c;
        // Cleared for the children, which set their own. The values in `shared` are unaffected, so
        // vertices found higher up remain available.
        g_curVertNormals = nullptr;
        g_curMeshFlags = nullptr;
        g_curVertexCount = 0;
        for (int32_t i = 0; i < node->child_count; ++i) {
            ++g_curLayerId;
            walk(m, node->children[i], &shared, mode, depth + 1);
        }
        // Needed to leave the loop, which would otherwise process the same node again.
        return;
    }
}

void RenderScene_WalkModelNode(OptModel *model, OptNode *node, ModelNodeWalkState *state, ModelWalkMode mode)
{
    if (!model || !node || !state) return;
    walk(model, node, state, mode, 0);
}

void RenderScene_DrawModelNode(OptModel *model, OptNode *node, ModelNodeWalkState *state)
{
    RenderScene_WalkModelNode(model, node, state, MODEL_WALK_FLIGHT);
}

void RenderScene_DrawModelNodeHardware(OptModel *model, OptNode *node, ModelNodeWalkState *state)
{
    RenderScene_WalkModelNode(model, node, state, MODEL_WALK_HANGAR);
}

// ---- Meshes ---------------------------------------------------------------------------------

int RenderScene_MeshFitsSceneLists(const ModelNodeWalkState *c)
{
    // Each mesh projects into the list from the start, so the count is cleared even when the mesh
    // is then refused.
    g_projVertCount = 0;
    if (!g_meshQueue || g_meshQueueIndex < 0 || g_meshQueueIndex >= g_meshQueueMax) return 0;
    if (!c->vertices || c->vertex_count <= 0 || c->face_count <= 0 || !c->faces) return 0;
    // The whole face count must fit, even though culling will drop some, so the append loop cannot
    // run out halfway. The sum is 64-bit to rule out overflow.
    if (!g_visFaceList || (int64_t)g_visFaceCount + c->face_count > g_sceneFaceMax) return 0;
    if (c->vertex_count > g_projVertMax || c->vertex_count > g_vertexRemapCapacity) return 0;
    return c->edge_count <= g_sceneEdgeMax;
}

static ModelNodeWalkState *queue_copy(const ModelNodeWalkState *c)
{
    // The index is not advanced here. Hardware meshes are drawn at once and reuse the slot, while
    // the software path moves on after drawing.
    ModelNodeWalkState *copy = &g_meshQueue[g_meshQueueIndex];
    *copy = *c;
    return copy;
}

// The face's vertex indices, -1 when one lies outside its mesh (the face is then skipped).
static int32_t face_corners(const ModelNodeWalkState *c, int32_t f, int32_t rec[16])
{
    memcpy(rec, c->faces + (size_t)f * OPT_FACE_RECORD_SIZE, OPT_FACE_RECORD_SIZE);
    // The fourth vertex index is -1 on a triangle.
    int32_t n = rec[3] == -1 ? 3 : 4;
    for (int32_t k = 0; k < n; ++k)
        if (rec[k] < 0 || rec[k] >= c->vertex_count) return -1;
    return n;
}

static void *light_sample_slot(void)
{
    // Each face gets g_phongSlotStride samples of 12 bytes: with a stride of 16, slot 2 begins at
    // byte 384.
    int64_t offset = (int64_t)g_phongSlotIndex * g_phongSlotStride * 12;
    // The index stops at 199, so later faces share the last slot instead of running past the
    // storage.
    if (g_phongSlotIndex < 199) ++g_phongSlotIndex;
    if (!g_scenePhongData || offset < 0 || offset >= SCENE_LIGHT_SAMPLE_BYTES) return nullptr;
    return g_scenePhongData + offset;
}

// Faces pass when the direction from them to `eye` (or `fixed`, when given) meets their normal.
static int32_t append_faces(ModelNodeWalkState *copy, const float *eye, const float *fixed, int cull)
{
    // Remembered so that the faces of this mesh form one unbroken run in the shared list, which
    // vis_face_first and vis_face_count describe.
    int32_t first = g_visFaceCount;
    copy->vis_face_first = first;
    for (int32_t f = 0; f < copy->face_count; ++f) {
        // Counted before the face can be skipped, so an id does not depend on the viewing
        // direction or on damaged neighbours.
        int32_t id = g_faceIdCounter++;
        int32_t rec[16];
        if (face_corners(copy, f, rec) < 0) continue;
        if (cull) {
            const OptFloat *n = copy->face_normals + (size_t)f * 3;
            float d;
            if (fixed) {
                d = fixed[0] * n[0] + fixed[1] * n[1] + fixed[2] * n[2];
            } else {
                // One corner is enough: the sign of the distance to a plane is the same from any
                // point on it.
                const OptFloat *v = copy->vertices + (size_t)rec[0] * 3;
                d = (eye[0] - v[0]) * n[0] + (eye[1] - v[1]) * n[1] + (eye[2] - v[2]) * n[2];
            }
            // A face seen exactly edge-on is kept; a NaN result drops it.
            if (!(d >= 0.0f)) continue;
        }
        if (g_visFaceCount >= g_sceneFaceMax) break;
        VisibleFace *e = &g_visFaceList[g_visFaceCount++];
        memset(e, 0, sizeof *e);
        e->face_id = id;
        e->face_index = f;
        // Points to the queue copy, so that slot must stay untouched for as long as the entry is
        // in use.
        e->context = copy;
        // Layer 3 and face 7 give 196615, so the layer decides first and the face's position
        // within the list second.
        e->sort_key = g_curLayerId * 65536 + f;
        e->light_cache = light_sample_slot();
    }
    copy->vis_face_count = g_visFaceCount - first;
    return first;
}

// Culls in model space: the eye was carried along through each transform, so the stored vertices
// and normals can be used directly.
int32_t RenderScene_CullMeshFacesFromView(ModelNodeWalkState *copy)
{
    float eye[3] = {copy->eye_position[0], copy->eye_position[1], copy->eye_position[2]};
    if (g_bBackdropMeshMode) {
        // Backdrop meshes are tested as if from 100000 units further back along the view axis,
        // turned into model space, which makes the lines of sight nearly parallel.
        float far[3] = {0, 0, -100000.0f}, d[3];
        mat_vec(d, copy->view_to_model, far);
        for (int k = 0; k < 3; ++k) eye[k] += d[k];
    }
    return append_faces(copy, eye, nullptr, 1);
}

int32_t RenderScene_CullMeshFaces(ModelNodeWalkState *copy)
{
    // Only the sign of the normal's z matters here: (0, 0, -1) gives 1 and passes, (0, 0, 1) gives
    // -1 and is dropped.
    static const float toward[3] = {0, 0, -1};
    return append_faces(copy, nullptr, toward, 1);
}

int32_t RenderScene_AppendMeshFacesNoCull(ModelNodeWalkState *copy) { return append_faces(copy, nullptr, nullptr, 0); }

// The object's patch list, unless the flight is drawn for the front end.
static GlowMarkPatch *object_glow_marks(const ModelNodeWalkState *copy)
{
    if (g_flightRenderToFrontend || !copy->object || !g_objRenderState || !g_objectTable) return nullptr;
    // The slot number comes from the pointer's distance to the table start, and the range test
    // below rejects objects that lie outside the table.
    int64_t slot = copy->object - g_objectTable;
    if (slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    return g_objRenderState[slot].glowMarks;
}

static void project(ModelNodeWalkState *copy)
{
    if (g_bBackdropMeshMode)
        RenderScene_ProjectDistantMeshVertices(copy);
    else
        RenderScene_ProjectMeshVertices(copy);
}

// Hardware path: the mesh is culled, projected and emitted at once, so neither its queue slot nor
// its face entries are kept afterwards.
void RenderScene_DrawMesh(ModelNodeWalkState *c)
{
    if (!RenderScene_MeshFitsSceneLists(c)) return;
    int32_t faces_before = g_visFaceCount;
    ModelNodeWalkState *copy = queue_copy(c);
    RenderScene_CullMeshFacesFromView(copy);
    int32_t n = copy->vis_face_count;
    if (!n) return;
    copy->glow_layer_count = 0;
    GlowMark_AppendObjectMeshTextureLayers(copy, object_glow_marks(copy));
    // Reserves four vertices and one triangle per visible face, the room RenderScene_DrawMeshFaces
    // expects. An empty vertex buffer is not flushed over the vertex test, as that would gain
    // nothing.
    if ((g_d3dVertexCount && g_d3dVertexCount + 4 * n > g_maxBatchVerts) || g_d3dIndexCount + n > g_maxBatchTris)
        RenderScene_SubmitFrameBuffers();
    if (copy->deferred_marker) {
        RenderScene_EnsureMeshBatches();
        RenderBatch *d = g_meshDeferredBatch;
        if (d && d->vertex_count &&
            (d->vertex_count + 4 * n > RENDER_BATCH_VERTS || d->triangle_count + n > RENDER_BATCH_TRIS)) {
            RenderBatch *fresh = RenderBatch_Alloc();
            if (fresh) {
                fresh->next = d;
                g_meshDeferredBatch = fresh;
            }
        }
    }
    project(copy);
    RenderScene_DrawMeshFaces(copy);
    // Gives the list entries back for the next mesh; the faces are already in the device buffers.
    g_visFaceCount = faces_before;
}

// In the software path the faces and the queue slot are kept, unlike in RenderScene_DrawMesh,
// because the entries still point at the copy.
void RenderScene_DrawSceneMesh(ModelNodeWalkState *c)
{
    if (g_useHardware3D) {
        RenderScene_DrawMesh(c);
        return;
    }
    if (!RenderScene_MeshFitsSceneLists(c)) return;
    ModelNodeWalkState *copy = queue_copy(c);
    RenderScene_CullMeshFacesFromView(copy);
    if (!copy->vis_face_count) return;
    project(copy);
    sw3d_ScanMeshFaceSpans(copy);
    RenderScene_DrawMeshFaces(copy);
    // Reached only by meshes with visible faces, so a fully culled mesh uses up no slot.
    ++g_meshQueueIndex;
}

// Converts a byte offset to an element and writes 27 elements beyond it: offset 8 gives index 2,
// writes values[29] and returns 2. The index is returned even when nothing is written.
int32_t RenderScene_SetMeshGapInt(int32_t *values, int32_t byte_offset, int32_t value)
{
    const int32_t index = byte_offset / 4;
    // An element before the array's start is never written.
    if (values && (int64_t)index + 27 >= 0) values[index + 27] = value;
    return index;
}

// Hangar counterpart of RenderScene_DrawMesh: culls by a fixed direction and emits whole
// untextured faces, with no glow marks or deferred batches.
void RenderScene_DrawNodeMeshFaces(ModelNodeWalkState *c)
{
    if (!RenderScene_MeshFitsSceneLists(c)) return;
    int32_t faces_before = g_visFaceCount;
    ModelNodeWalkState *copy = queue_copy(c);
    RenderScene_CullMeshFaces(copy);
    int32_t n = copy->vis_face_count;
    if (!n) return;
    copy->glow_layer_count = 0;
    // Twice the plain quad's vertices and triangles are reserved, since clipping can add corners.
    RenderScene_ReserveFrameBuffers(8 * n, 2 * n);
    RenderScene_TransformProjectVertices(copy);
    RenderScene_ClipAndEmitFace(copy);
    g_visFaceCount = faces_before;
}

// ---- Object models --------------------------------------------------------------------------

// Radians per unit of a turret or course angle (16 bits to a turn, in single precision).
static const float ANGLE16_RADIANS = 9.587372e-05f;

static ObjectSlot *player_craft(void)
{
    const PlayerRecord *p = local_player();
    // A craftSlot of 0xFFFF means the player has no craft.
    if (!p || !g_objectTable || p->craftSlot < 0 || p->craftSlot == 0xFFFF) return nullptr;
    return &g_objectTable[p->craftSlot];
}

// The view-space placement of the object: its offset d from the camera (or the cockpit eye)
// turned into view axes by the camera rows, (R0 . d, R1 . d, R2 . d), as the flight view's
// integer rows place it. Row i of the object-view matrix is model axis i in view axes, so a
// model point p lands at sum p_i x row i + origin: the walk, which applies its matrix by rows,
// takes the transpose, and the object-view matrix itself takes view axes back to the model's.
void RenderScene_PlaceModel(ModelNodeWalkState *c, ObjectSlot *o)
{
    // Starts with no vertices, textures or marker and with a mesh angle of 0; the walk fills in
    // what the model provides.
    memset(c, 0, sizeof *c);
    c->object = o;
    const PlayerRecord *p = local_player();
    float d[3];
    if (g_cockpitViewActive && p) {
        // In the cockpit view the model is placed by the eye offsets alone, without world
        // positions. The jolt counts in sixteenths, so 32 moves the view by 2 units.
        for (int k = 0; k < 3; ++k) d[k] = -p->eyeOffsets[k] - (float)p->camera.hitJolt[k] * 0.0625f;
    } else {
        // Subtracted as integers before the conversion: large world coordinates would lose their
        // low digits as floats.
        d[0] = (float)(o->worldX - (p ? p->camera.camX : 0));
        d[1] = (float)(o->worldY - (p ? p->camera.camY : 0));
        d[2] = (float)(o->worldZ - (p ? p->camera.camZ : 0));
    }
    mat_vec(c->view_position, g_viewMtx, d);
    transpose(c->model_to_view, g_objViewMatF);
    memcpy(c->view_to_model, g_objViewMatF, sizeof c->view_to_model);
    // The eye is the view-space origin. Relative to the model it is the negated position, turned
    // back into the model's axes.
    float minus[3] = {-c->view_position[0], -c->view_position[1], -c->view_position[2]};
    mat_vec(c->eye_position, c->view_to_model, minus);
}

// Applies only to seat 2. The half turn about x is made around the eye itself, so the eye stays in
// place and only the direction changes.
static void rear_view(ModelNodeWalkState *c)
{
    const PlayerRecord *p = local_player();
    if (!g_cockpitViewActive || !p || p->seat != 2) return;
    static const float half_turn_x[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    float eye[3] = {c->eye_position[0], c->eye_position[1], c->eye_position[2]};
    turn_about(c, eye, half_turn_x);
}

static void tumble(ModelNodeWalkState *c, const ObjectSlot *o)
{
    const MobileObject *m = o->mobileObject;
    if (!m || !m->spinAngle || o->genus != OBJECT_GENUS_DEBRIS) return;
    float pivot[3] = {(float)m->spinPivot[0], (float)m->spinPivot[1], (float)m->spinPivot[2]}, r[3][3];
    // Spin angles count 65536 to a turn: 16384 gives about 1.5708 radians, a quarter turn.
    axis_angle(r, m->spinAxis, (float)((double)m->spinAngle * 9.587379924285257e-05));
    turn_about(c, pivot, r);
}

void RenderScene_ResetWalkTexture(void)
{
    uint8_t *white = ModelTexture_GetDefaultWhiteTexture();
    // Faces met before any texture node then fall back on the default white texture instead of the
    // previous object's.
    g_curTextureDesc = (const OptTextureHeader *)white;
    g_curTexturePalette = white ? (const uint16_t *)(white + 110) : nullptr;
    g_curVertNormals = nullptr;
    g_curMeshFlags = nullptr;
    g_curVertexCount = 0;
    g_curMeshType = 0;
    g_curRotScale = nullptr;
}

// `course_parts`: the obstacle course's rotating parts take the course's angles (the software
// walk); the hardware walk turns them by their bytes like any mesh.
static float mesh_angle(const ObjectSlot *o, int32_t mesh, int32_t mesh_type, int course_parts)
{
    const MobileObject *mo = o ? o->mobileObject : nullptr;
    // Only objects with a craft record have turning meshes.
    if (!mo || !mo->craft) return 0.0f;
    const PlayerRecord *p = local_player();
    if (g_cockpitViewActive && p && p->seat != 0) {
        g_curMeshType = mesh_type;
        // Seat 0 has no turret, so seat 1 uses entry 0 of the angle tables.
        int32_t seat = p->seat - 1;
        // A seat outside the turret tables turns nothing.
        if (seat < 0 || seat >= 2) return 0.0f;
        const ObjectSlot *own = player_craft();
        const CraftRecord *craft = own && own->mobileObject ? own->mobileObject->craft : nullptr;
        if (!craft) return 0.0f;
        // Types 21 and 22 follow one turret angle and type 24 the other, negated. articulate later
        // adds the type-24 turn to the other two.
        if (mesh_type == 21 || mesh_type == 22) return (float)craft->turretAngleB[seat] * ANGLE16_RADIANS;
        if (mesh_type == 24) return (float)-craft->turretAngleA[seat] * ANGLE16_RADIANS;
        return 0.0f;
    }
    if (course_parts && o->objectType == RENDER_COURSE_TYPE)
        for (int32_t arm = 0; arm < 3; ++arm)
            if (mesh == RENDER_COURSE_ARM_MESHES[arm]) return RenderScene_CourseArmAngle(arm);
    return RenderScene_MeshRotationAngle(o, mesh);
}

float RenderScene_CourseArmAngle(int32_t arm)
{
    if (arm < 0 || arm >= 3) return 0.0f;
    // The course keeps its angle as a float in 16-bit angle units; like every float of outside
    // data it is truncated with saturation (NaN 0), and only its low 16 bits count.
    const int32_t whole = Scalar_FloatToIntSaturated((double)g_yardContext.centrifugeArms[arm].angle);
    // Whole turns fall away with the high bits: an angle of 81920 keeps 16384, about 1.5708
    // radians.
    return (float)(uint16_t)whole * ANGLE16_RADIANS;
}

float RenderScene_MeshRotationAngle(const ObjectSlot *o, int32_t mesh)
{
    const MobileObject *mo = o ? o->mobileObject : nullptr;
    const uint8_t *b = mo ? FlightObject_MeshAnimationByte(mo->craft, mesh) : nullptr;
    // Without an animation byte for the mesh it does not turn.
    return b ? (float)*b * RENDER_MESH_ROTATION_UNIT : 0.0f;
}

float RenderScene_MeshAngle(const ObjectSlot *o, int32_t mesh, int32_t mesh_type)
{
    return mesh_angle(o, mesh, mesh_type, 1);
}

// Turns the rotating bridge of type 4 about the model origin. On 1 the caller must copy `saved`
// back after drawing, or the following meshes would turn too; on 0 `saved` is not written.
int RenderScene_TurnBridgeMesh(ModelNodeWalkState *c, ModelNodeWalkState *saved, const OptModel *model,
                               const ObjectSlot *o, int32_t m)
{
    if (!o || o->objectType != 4 || !o->mobileObject) return 0;
    // The search runs only while the cached index is negative, so the result is reused for every
    // later mesh and object of this type.
    if (g_rotatingBridgeMeshIndexCache < 0 && model) g_rotatingBridgeMeshIndexCache = ModelMesh_FindBridgeIndex(model);
    if (m != g_rotatingBridgeMeshIndexCache) return 0;
    const uint8_t *b = FlightObject_MeshAnimationByte(o->mobileObject->craft, m);
    if (!b || !*b) return 0;
    static const float down[3] = {0.0f, -1.0f, 0.0f}, origin[3] = {0.0f, 0.0f, 0.0f};
    float r[3][3], rt[3][3];
    axis_angle(r, down, (float)*b * RENDER_MESH_ROTATION_UNIT);
    // Using the transpose reverses the sense of the turn.
    transpose(rt, r);
    *saved = *c;
    turn_about(c, origin, rt);
    return 1;
}

int RenderScene_TypeFilterWalksMesh(int32_t type, int32_t mesh_type, int has_descriptor, uint32_t distance,
                                    int player_inside)
{
    // Outside a station only its hull (and meshes without a descriptor) is drawn.
    if ((type == 382 || type == 388 || type == 393) && !player_inside && has_descriptor && mesh_type != 1) return 0;
    // Distance chooses between hull and details: mesh type 1 appears from 37440 upwards, type 2 at
    // any distance and the rest up to 25600.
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
    // Compares types, not slots: being inside one object of the type counts for all objects of
    // that type.
    return inside >= 0 && inside < g_objectTableSlotCount && g_objectTable[inside].objectType == type;
}

int RenderScene_MeshHidden(const ObjectSlot *o, int32_t m)
{
    const CraftRecord *craft = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    // Meshes beyond the state table have no entry and are shown.
    if (!craft || m < 0 || m >= MODEL_DRAW_MESHES) return 0;
    return craft->componentState[m] != 0;
}

// The battle-station beam: its model axes scaled, y to the beam's length over the type's radius.
static int stretch_beam(ModelNodeWalkState *c, const ObjectSlot *o)
{
    int32_t radius = g_modelTypeTable[306].value;
    // A type radius of 0 gives no stretch (the length would divide by zero).
    if (radius == 0) return 0;
    // A region number past the table falls back to entry 0.
    int32_t region = o->region < MISSION_MAX_REGIONS ? o->region : 0;
    // A beam distance of 5000 with a radius of 50 stretches the y axis by 100; the minus sign
    // below also reverses its direction.
    float length = g_tarnholdTunnelLaserRegions[region].beamDistance / (float)radius;
    // Model axes are the matrix's columns: x and z widen, y runs the beam's length.
    for (int k = 0; k < 3; ++k) {
        c->model_to_view[k][0] *= 100.0f;
        c->model_to_view[k][1] *= -length;
        c->model_to_view[k][2] *= 100.0f;
    }
    return 1;
}

// Returns null when the type is out of range, not loaded or cannot be locked. On success the
// caller owes one Memory_UnlockHandle with the handle stored here.
static OptModel *lock_model(int32_t type, uint16_t *out_handle)
{
    if (type < 0 || type >= MODEL_TYPE_COUNT || !g_loadedModels[type]) return nullptr;
    *out_handle = g_loadedModels[type];
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)*out_handle);
    // Runs after each lock and before any node is read, since the walk follows the pointers inside
    // the block.
    if (m) OptModel_AdjustOptimizedPolyObjectPointers(m);
    return m;
}

// Flight drawing of a whole object. Each root is walked with the same state `c`, so a texture root
// serves the meshes after it, while angle and flags are set anew for each root.
void RenderScene_DrawObjectModel(ObjectSlot *o)
{
    if (!o) return;
    const MobileObject *mo = o->mobileObject;
    g_nodeSwitchIndex = mo ? mo->nodeSwitchIndex : 0;
    uint16_t handle = 0;
    OptModel *model = lock_model(o->objectType, &handle);
    if (!model) return;
    ModelNodeWalkState c;
    RenderScene_PlaceModel(&c, o);
    rear_view(&c);
    // Cut to 16 bits, -2 - signature becomes an override slot: a signature of -6, or 65530 read as
    // unsigned, gives slot 4. Other values fall outside the slots and leave the model's textures
    // alone.
    g_curTextureId = (int16_t)(-2 - (int32_t)o->signature);
    RenderScene_ResetWalkTexture();
    tumble(&c, o);
    int32_t type = o->objectType;
    int inside = (type == 382 || type == 388 || type == 393) && player_inside_type(type);
    uint32_t distance = 0;
    if (type == 393) {
        // Without a player craft the distance stays 0, which counts as near in the type filter.
        const ObjectSlot *own = player_craft();
        if (own)
            distance =
                collide_roughdistance3d(own->worldX - o->worldX, own->worldY - o->worldY, own->worldZ - o->worldZ);
        g_approxDist = (int32_t)distance;
    }
    int32_t counter = 0;
    ModelNodeWalkState saved;
    int restore = 0;
    for (int32_t i = 0; model->roots && i < model->root_count; ++i) {
        OptNode *node = model->roots[i];
        if (!node) continue;
        c.mesh_angle = 0.0f;
        if (!ModelMesh_RootIsTexture(node)) {
            // Counts only roots that are not textures, because component states and animation
            // bytes are numbered by mesh. It advances for hidden meshes as well, so the later
            // numbers still match.
            int32_t m = counter++;
            if (RenderScene_MeshHidden(o, m)) continue;
            const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(node);
            c.mesh_angle = mo && mo->craft ? RenderScene_MeshAngle(o, m, d ? d->mesh_type : 0) : 0.0f;
            ++g_curLayerId;
            if (!RenderScene_TypeFilterWalksMesh(type, d ? d->mesh_type : 0, d != nullptr, distance, inside)) continue;
            restore = RenderScene_TurnBridgeMesh(&c, &saved, model, o, m);
            if (type == 306 && stretch_beam(&c, o)) {
                // With 64, RenderScene_ChooseLodChild asks for full clipping without the box test,
                // as the stretched beam no longer matches its bounding box.
                g_renderFlags = g_meshRenderFlags = 64;
            } else {
                g_meshRenderFlags = g_renderFlags;
            }
        } else {
            ++g_curLayerId;
            g_meshRenderFlags = g_renderFlags;
        }
        RenderScene_DrawModelNode(model, node, &c);
        // The override lasts for the leading texture roots and the first mesh drawn; after that
        // the model's own textures return.
        if (counter) g_curTextureId = -1;
        if (restore) c = saved, restore = 0;
    }
    Memory_UnlockHandle((MemHandle)handle);
}

// Hangar version of RenderScene_DrawObjectModel, without the turned rear seat, texture override,
// station filter or beam. Course parts turn by their animation bytes here, hence the final 0
// passed to mesh_angle.
void RenderScene_DrawObjectModelHardware(ObjectSlot *o)
{
    if (!o) return;
    g_nodeSwitchIndex = o->mobileObject ? o->mobileObject->nodeSwitchIndex : 0;
    uint16_t handle = 0;
    OptModel *model = lock_model(o->objectType, &handle);
    if (!model) return;
    ModelNodeWalkState c;
    RenderScene_PlaceModel(&c, o);
    RenderScene_ResetWalkTexture();
    tumble(&c, o);
    int32_t counter = 0;
    ModelNodeWalkState saved;
    for (int32_t i = 0; model->roots && i < model->root_count; ++i) {
        OptNode *node = model->roots[i];
        if (!node) continue;
        c.mesh_angle = 0.0f;
        int restore = 0;
        if (!ModelMesh_RootIsTexture(node)) {
            int32_t m = counter++;
            if (RenderScene_MeshHidden(o, m)) continue;
            restore = RenderScene_TurnBridgeMesh(&c, &saved, model, o, m);
            const OptMeshDescriptor *d = ModelMesh_FindDescriptorNodeRecursive(node);
            c.mesh_angle = o->mobileObject && o->mobileObject->craft ? mesh_angle(o, m, d ? d->mesh_type : 0, 0) : 0.0f;
        }
        ++g_curLayerId;
        RenderScene_DrawModelNodeHardware(model, node, &c);
        // Puts back the state from before the bridge turn, so the next root starts from the
        // object's own placement.
        if (restore) c = saved;
    }
    Memory_UnlockHandle((MemHandle)handle);
}

int32_t RenderScene_ShownModelType(const ObjectSlot *o)
{
    // A fragment is drawn with the model of the type it broke off from.
    if (o->objectType == RENDER_FRAGMENT_TYPE && o->mobileObject) return o->mobileObject->originType;
    return o->objectType;
}

// The root index of the model's k-th mesh (texture roots not counted), or -1.
static int32_t mesh_root_index(const OptModel *model, int32_t k)
{
    int32_t counter = 0;
    for (int32_t i = 0; k >= 0 && model->roots && i < model->root_count; ++i) {
        const OptNode *node = model->roots[i];
        if (!node || ModelMesh_RootIsTexture(node)) continue;
        // The counter advances at each mesh root until it meets k: with the roots texture, mesh,
        // mesh, k = 1 returns 2.
        if (counter++ == k) return i;
    }
    return -1;
}

// Draws a single mesh of the model, for example a fragment's. mesh_index counts meshes only and is
// translated to a root index first; if there is no such mesh, nothing is drawn and the lock is
// still released.
void RenderScene_DrawNoAssetSourceModel(ObjectSlot *o, int32_t mesh_index)
{
    if (!o) return;
    uint16_t handle = 0;
    OptModel *model = lock_model(RenderScene_ShownModelType(o), &handle);
    if (!model) return;
    const int32_t shown = mesh_root_index(model, mesh_index);
    if (shown >= 0) {
        ModelNodeWalkState c;
        RenderScene_PlaceModel(&c, o);
        RenderScene_ResetWalkTexture();
        tumble(&c, o);
        for (int32_t i = 0; i < model->root_count; ++i) {
            OptNode *node = model->roots[i];
            // Texture roots are walked too, since the chosen mesh may take its texture from one of
            // them.
            if (!node || (i != shown && !ModelMesh_RootIsTexture(node))) continue;
            ++g_curLayerId;
            RenderScene_DrawModelNode(model, node, &c);
        }
    }
    Memory_UnlockHandle((MemHandle)handle);
}
