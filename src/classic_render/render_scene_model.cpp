#include "classic_render/render_scene_model.h"

#include <string.h>

#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_texture.h"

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
static int in_payload(const OptModel *m, const void *data, int64_t count, int64_t size, int64_t skip)
{
    if (!data || count < 0) return 0;
    const uint8_t *p = (const uint8_t *)data, *base = m->payload;
    if (!base || p < base) return 0;
    int64_t offset = p - base;
    return offset + skip + count * size <= (int64_t)m->payload_size;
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
        const OptFloat *p = &c->vertices[i * 3];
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
        const int32_t *rec = (const int32_t *)(c->faces + (size_t)f * OPT_FACE_RECORD_SIZE);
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
            if (in_payload(m, node->data, node->data_count, 12, 0)) {
                c->vertices = (const OptFloat *)node->data;
                c->vertex_count = (int32_t)node->data_count;
            }
            return;
        case OPT_NODE_TEXTURE_COORDINATES:
            if (in_payload(m, node->data, node->data_count, 8, 0)) {
                c->tex_coords = (const OptFloat *)node->data;
                c->tex_coord_count = (int32_t)node->data_count;
            }
            return;
        case OPT_NODE_HARDWARE_TEXTURE_REF:
            c->hw_texture = (D3DINFO *)node->data;
            c->texture_desc = c->hw_texture ? &c->hw_texture->header : nullptr;
            return;
        case OPT_NODE_FACE_DATA:
            if (in_payload(m, node->data, node->data_count, OPT_FACE_RECORD_SIZE, 4)) {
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

void RenderScene_DrawModelNode(OptModel *model, OptNode *node, ModelDrawContext *context)
{
    if (!model || !context) return;
    walk(model, node, context, 0, 0);
}

void RenderScene_DrawModelNodeHardware(OptModel *model, OptNode *node, ModelDrawContext *context)
{
    if (!model || !context) return;
    walk(model, node, context, 1, 0);
}
