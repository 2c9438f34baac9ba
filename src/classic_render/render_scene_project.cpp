/*
 * Projects the visible faces of one mesh in three ways, for flight, for the distant backdrop and
 * for the floor, through the shared routine project_mesh. The mesh's range in g_visFaceList must
 * be filled first. The first face to use a vertex has it written to g_projVertList, and later
 * faces find it through g_vertexRemap. The q values of the corners, scale over depth, then give
 * the face its range and near mark and, in flight without a hardware mipmap filter, its texture
 * planes. g_projVertCount moves on only when the whole mesh is done.
 */
#include "classic_render/render_scene_project.h"

#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_clip.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "mission/object.h"
#include "mission/player.h"

enum { DISTANT_DEPTH = 100000 };

static float dot3(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
static float dot3o(const OptFloat *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Adds up directional light and then point light for each channel, spreads what exceeds 1 and
// clamps. Projectiles skip all of this and come out white. A null state counts as no projectile,
// and a null position leaves out the point lights.
void RenderScene_ComputeVertexLighting(const ModelNodeWalkState *c, ClipVertex *out, const OptFloat *n,
                                       const OptFloat *p)
{
    out->alpha = 1.0f;
    const ObjectSlot *o = c ? c->object : nullptr;
    if (o && (Object_GenusIsProjectile(o->genus))) {
        out->red = out->green = out->blue = 1.0f;
        return;
    }
    static const OptFloat none[3] = {0, 0, 0};
    if (!n) n = none;
    float r = 0, g = 0, b = 0;
    if (!g_dirLightingEnabled) {
        // Flat grey stands in for the directional lights when they are off; the point lights are
        // still added to it.
        r = g = b = 0.4f;
    } else {
        int32_t count =
            g_dirLightCount < FLIGHT_MAX_DIRECTIONAL_LIGHTS ? g_dirLightCount : FLIGHT_MAX_DIRECTIONAL_LIGHTS;
        for (int32_t i = 0; i < count; ++i) {
            const FlightDirectionalLight *l = &g_directionalLights[i];
            const float dir[3] = {l->objX, l->objY, l->objZ};
            float t = dot3o(n, dir);
            // Surfaces turned away get nothing; the negated form also skips a NaN product.
            if (!(t > 0.0f)) continue;
            r += t * l->intensity * l->red;
            g += t * l->intensity * l->green;
            b += t * l->intensity * l->blue;
        }
    }
    int32_t points = g_objectPointLightCount < FLIGHT_MAX_OBJECT_POINT_LIGHTS ? g_objectPointLightCount
                                                                              : FLIGHT_MAX_OBJECT_POINT_LIGHTS;
    for (int32_t i = 0; p && i < points; ++i) {
        const FlightPointLight *l = &g_objectPointLights[i];
        float d[3] = {l->fx - p[0], l->fy - p[1], l->fz - p[2]};
        float a[3] = {fabsf(d[0]), fabsf(d[1]), fabsf(d[2])};
        int big = a[0] >= a[1] && a[0] >= a[2] ? 0 : a[1] >= a[2] ? 1 : 2;
        // Estimates the distance without a square root: the largest component plus 0.2941 of the
        // other two. An offset of 3, 4, 0 gives about 4.88, where the true length is 5.
        float h = a[big] + 0.2941f * (a[0] + a[1] + a[2] - a[big]);
        // A light at the vertex itself has no direction: it adds nothing.
        if (!(h > 0.0f)) continue;
        // The angle only decides whether the light counts, and a vertex turned slightly away still
        // passes. The strength below depends on distance alone: h 2 and intensity 4 give k 1.
        if (!(dot3o(n, d) / h >= -0.3f)) continue;
        float k = 0.5f / h * l->intensity;
        r += k * l->red;
        g += k * l->green;
        b += k * l->blue;
    }
    // All three excesses are taken before any channel changes, so the result doesn't depend on
    // channel order. Red 1.5 with green and blue at 0.2 has an excess of 0.5: green and blue rise
    // to 0.25 and red ends at 1.
    float er = r > 1.0f ? r - 1.0f : 0.0f, eg = g > 1.0f ? g - 1.0f : 0.0f, eb = b > 1.0f ? b - 1.0f : 0.0f;
    r += 0.1f * (eg + eb);
    g += 0.1f * (er + eb);
    b += 0.1f * (er + eg);
    out->red = r > 1.0f ? 1.0f : r;
    out->green = g > 1.0f ? 1.0f : g;
    out->blue = b > 1.0f ? 1.0f : b;
}

// Only the rotation is applied, since a gradient is a direction and has no place. Must run before
// RenderScene_ComputeTexturePlanes, which reads these six floats and then overwrites them.
void RenderScene_TransformFaceTextureGradients(VisibleFace *face, const OptFloat *gr, const ModelNodeWalkState *c)
{
    const float *m = &c->model_to_view[0][0];
    for (int v = 0; v < 2; ++v) {
        const OptFloat *g = gr + v * 3;
        // The model-space change per unit turned into view axes (the storage order of the matrix).
        for (int k = 0; k < 3; ++k)
            face->planes[v * 3 + k] =
                (float)((double)m[k * 3] * g[0] + (double)m[k * 3 + 1] * g[1] + (double)m[k * 3 + 2] * g[2]);
    }
}

static void cross(float out[3], const float a[3], const float b[3])
{
    // Built in a local array, so out may be the same array as a or b.
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    memcpy(out, r, sizeof r);
}

// The gradients are the view-space steps for one unit of u and of v. The result is three rows,
// each linear in the screen pixel x, y: u over depth, v over depth and 1 over depth. Dividing the
// first two by the third gives u and v at a pixel. For a face square to the view at depth 10, the
// third row is 0, 0, 0.1.
void RenderScene_ComputeTexturePlanes(VisibleFace *face, const float p0[3], float u0, float v0, int32_t corners,
                                      float sum, const ModelNodeWalkState *c)
{
    float gu[3] = {face->planes[0], face->planes[1], face->planes[2]};
    float gv[3] = {face->planes[3], face->planes[4], face->planes[5]};
    float o[3], n[3], a[3], b[3];
    // Steps back from the first vertex to the point where u and v are both 0, which the cross
    // products below need as their origin.
    for (int k = 0; k < 3; ++k) o[k] = p0[k] - u0 * gu[k] - v0 * gv[k];
    cross(n, gu, gv);
    // Parallel or zero gradients span no plane; the face is then treated as square to the view.
    if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) n[2] = 1.0f;
    float d = dot3(o, n);
    float *pl = face->planes;
    // A face seen edge-on has no perspective: its coordinates stay those of its first vertex.
    if (d == 0.0f || !isfinite(d)) {
        memset(pl, 0, 9 * sizeof *pl);
        pl[2] = u0, pl[5] = v0, pl[8] = 1.0f;
        face->lod_size = 0;
        return;
    }
    cross(a, gv, o);
    cross(b, o, gu);
    const float s = g_invProjScale, cy = g_projOffsetYf + g_flightVpCenterYf, cx = g_flightVpCenterXf;
    const float *rows[3] = {a, b, n};
    for (int r = 0; r < 3; ++r) {
        float pa = s * rows[r][0] / d, pb = s * rows[r][1] / d;
        pl[r * 3] = pa;
        pl[r * 3 + 1] = pb;
        // Moves the constant term from the viewport centre to pixel 0,0, so that a row can be
        // evaluated with plain pixel coordinates.
        pl[r * 3 + 2] = rows[r][2] / d - cx * pa - cy * pb;
    }
    double density = 0.0;
    const OptTextureHeader *t = c->texture_desc;
    if (sum > 0.0f && t) {
        // Corners over sum inverts the mean q, so k is a typical depth: 4 corners with a sum of 8
        // and a scale of 512 give 256. Its square turns the per-pixel change of u and v over depth
        // into texture area per pixel; the factor 256 makes one texel per pixel read 256.
        double k = (double)corners / sum * g_projScale;
        double w = t->width, h = t->height;
        density = k * k * fabs((double)pl[0] * pl[4] - (double)pl[1] * pl[3]) * (w * h * 256.0);
    }
    // Tested before the cast: NaN or a value too large for int32_t becomes the maximum. Without a
    // texture or a positive sum it is 0.
    face->lod_size = density >= 0.0 && density < 2147483647.0 ? (int32_t)density : 2147483647;
}

// The vertex's slot in the remap, -1 for an index outside the mesh.
static int32_t *remap_of(const ModelNodeWalkState *c, int32_t vi)
{
    return vi >= 0 && vi < c->vertex_count && vi < g_vertexRemapCapacity ? &g_vertexRemap[vi] : nullptr;
}

static void reset_remap(const ModelNodeWalkState *c)
{
    int32_t n = c->vertex_count < g_vertexRemapCapacity ? c->vertex_count : g_vertexRemapCapacity;
    for (int32_t i = 0; i < n; ++i) g_vertexRemap[i] = -1;
}

static void to_view(const ModelNodeWalkState *c, const OptFloat *p, float v[3])
{
    for (int r = 0; r < 3; ++r)
        v[r] = c->model_to_view[r][0] * p[0] + c->model_to_view[r][1] * p[1] + c->model_to_view[r][2] * p[2] +
               c->view_position[r];
}

static const OptFloat *pair_of(const OptFloat *pairs, int32_t count, int32_t i)
{
    return pairs && i >= 0 && i < count ? pairs + (size_t)i * 2 : nullptr;
}

// Only PROJECT_FLIGHT fills glow layers and texture planes; PROJECT_FLOOR vertices carry a
// position and q alone.
enum ProjectKind { PROJECT_FLIGHT, PROJECT_DISTANT, PROJECT_FLOOR };

// Writes a new projected vertex for model vertex vi; returns its depth field.
static float project_vertex(ModelNodeWalkState *c, ProjectKind kind, int32_t vi, const int32_t *rec, int k,
                            float distant_k, ClipVertex *o, float view[3])
{
    const OptFloat *p = c->vertices + (size_t)vi * 3;
    to_view(c, p, view);
    memset(o, 0, sizeof *o);
    if (kind == PROJECT_DISTANT) {
        // The large added depth flattens the mesh's perspective, while distant_k keeps its size.
        // With a scale of 512 and the mesh at depth 1000, distant_k is 51200 and q is about 0.507,
        // close to the plain 0.512.
        float z = view[2] + (float)DISTANT_DEPTH;
        float q = z != 0.0f ? distant_k / z : 0.0f;
        o->x = view[0] * q + (float)(g_flightVpWidth / 2);
        o->y = (float)(g_flightVpHeight / 2) + (float)g_projOffsetY + view[1] * q;
        o->q = q;
    } else if (kind == PROJECT_FLOOR) {
        // Back to world axes (the camera rows are orthonormal: their transpose undoes them),
        // laid on the floor plane, and into view axes by the rows again.
        float w[3];
        for (int r = 0; r < 3; ++r)
            w[r] = g_viewMtx[0][r] * view[0] + g_viewMtx[1][r] * view[1] + g_viewMtx[2][r] * view[2];
        const PlayerRecord *pl = Player_Local();
        float px = pl ? (float)pl->camera.camX : 0.0f, py = pl ? (float)pl->camera.camY : 0.0f,
              pz = pl ? (float)pl->camera.camZ : 0.0f;
        float a = w[0] + px, b = RenderScene_ClampProjectionY(w[0] + px, w[1] + py);
        // Every vertex gets the same height, whatever its own was, which is what flattens the
        // model.
        float wf[3] = {a - px, b - py, g_renderProjectionDepthOverrideZ + 1.5f - pz};
        view[0] = TRANSFM2_ViewTransformX(wf[0], wf[1], wf[2]);
        view[1] = TRANSFM2_ViewTransformY(wf[0], wf[1], wf[2]);
        view[2] = TRANSFM2_ViewTransformZ(wf[0], wf[1], wf[2]);
        if (view[2] < 1.0f) {
            o->x = view[0], o->y = view[1], o->q = view[2] - 1.0f;
        } else {
            float q = g_projScale / view[2];
            o->x = (float)(g_flightVpWidth / 2) + view[0] * q;
            o->y = (float)(g_flightVpHeight / 2) + (float)g_projOffsetY + view[1] * q;
            o->q = q;
        }
        // Leaves before lighting and texture coordinates, so those fields keep the zeros from the
        // memset.
        return o->q;
    } else if (view[2] >= 1.0f) {
        float q = g_projScale / view[2];
        o->x = view[0] * q + g_flightVpCenterXf;
        o->y = g_projOffsetYf + g_flightVpCenterYf + view[1] * q;
        o->q = q;
    } else {
        o->x = view[0], o->y = view[1], o->q = view[2] - 1.0f;
    }
    // In the face record, entries 0 to 3 are vertices, 8 to 11 texture coordinates and 12 to 15
    // normals: corner 2 uses 2, 10 and 14. An index out of range means no normal, and so no
    // directional light.
    const OptFloat *n = c->normals && rec[12 + k] >= 0 && rec[12 + k] < c->normal_count
                            ? c->normals + (size_t)rec[12 + k] * 3
                            : nullptr;
    RenderScene_ComputeVertexLighting(c, o, n, p);
    const OptFloat *uv = pair_of(c->tex_coords, c->tex_coord_count, rec[8 + k]);
    if (uv) o->u = uv[0], o->v = uv[1];
    if (kind == PROJECT_FLIGHT) {
        int32_t layers = c->glow_layer_count < MODEL_DRAW_GLOW_LAYERS ? c->glow_layer_count : MODEL_DRAW_GLOW_LAYERS;
        o->layer_count = layers > 0 ? layers : 0;
        for (int32_t j = 0; j < o->layer_count; ++j) {
            const GlowMarkMeshEntry *e = c->glow_layers[j];
            // Glow coordinates are indexed by model vertex, not by the face's texture index; a
            // layer without an entry stays at 0,0.
            if (e && e->uv) o->layers[j][0] = e->uv[vi * 2], o->layers[j][1] = e->uv[vi * 2 + 1];
        }
    }
    return o->q;
}

// The remap knows only the vertex index, so a shared vertex keeps the normal and texture
// coordinates of the first face that reached it.
static void project_mesh(ModelNodeWalkState *c, ProjectKind kind)
{
    c->proj_vert_first = g_projVertCount;
    c->proj_vert_count = 0;
    if (!g_projVertList || !g_vertexRemap) return;
    reset_remap(c);
    float distant_k = 0.0f;
    if (kind == PROJECT_DISTANT)
        distant_k =
            c->view_position[2] != 0.0f ? g_projScale / c->view_position[2] * (float)DISTANT_DEPTH : g_projScale;
    // A hardware mipmap filter makes the planes and their density unnecessary here, so they are
    // computed only when it is 0.
    const int planes = kind == PROJECT_FLIGHT && g_hwMipmapFilter == 0;
    int32_t count = 0;
    int32_t last = c->vis_face_first + c->vis_face_count;
    if (last > g_sceneFaceMax) last = g_sceneFaceMax;
    for (int32_t fi = c->vis_face_first; fi < last; ++fi) {
        VisibleFace *face = &g_visFaceList[fi];
        int32_t f = face->face_index;
        if (f < 0 || f >= c->face_count) continue;
        int32_t rec[16];
        memcpy(rec, c->faces + (size_t)f * OPT_FACE_RECORD_SIZE, sizeof rec);
        if (planes && c->tex_gradients)
            RenderScene_TransformFaceTextureGradients(face, c->tex_gradients + (size_t)f * 6, c);
        // lo starts at the q of depth 1, the largest a projected corner can have, and hi at 0, so
        // the first corner sets both.
        float hi = 0.0f, lo = g_projScale, sum = 0.0f, first_view[3] = {0, 0, 0};
        int32_t near = 0, corners = 0;
        for (int k = 0; k < 4; ++k) {
            int32_t vi = rec[k];
            if (vi == -1) break;
            int32_t *slot = remap_of(c, vi);
            if (!slot) break;
            float q, view[3];
            if (*slot < 0) {
                // Checked before the slot is assigned, so a vertex that finds no room stays at -1
                // and never points past the list.
                if (g_projVertCount + count >= g_projVertMax) break;
                *slot = count++;
                q = project_vertex(c, kind, vi, rec, k, distant_k, &g_projVertList[c->proj_vert_first + *slot], view);
            } else {
                q = g_projVertList[c->proj_vert_first + *slot].q;
                to_view(c, c->vertices + (size_t)vi * 3, view);
            }
            if (k == 0) memcpy(first_view, view, sizeof view);
            // A negative q means a depth below 1. In flight, near counts such corners downwards,
            // so two give -2; for the floor it is just -1. The corner then enters the range and
            // the sum as if at depth 1.
            if (q < 0.0f) {
                near = kind == PROJECT_FLOOR ? -1 : near - 1;
                q = g_projScale;
            }
            hi = q > hi ? q : hi;
            lo = q < lo ? q : lo;
            sum += q;
            ++corners;
        }
        face->near_field = near;
        face->max_q = hi;
        face->min_q = lo;
        if (planes && c->tex_coords && c->tex_gradients) {
            const OptFloat *uv = pair_of(c->tex_coords, c->tex_coord_count, rec[8]);
            RenderScene_ComputeTexturePlanes(face, first_view, uv ? uv[0] : 0.0f, uv ? uv[1] : 0.0f, corners, sum, c);
        }
    }
    c->proj_vert_count = count;
    // The bounds check in the loop adds count to the old total, so the total may only move on
    // here.
    g_projVertCount += count;
}

void RenderScene_ProjectMeshVertices(ModelNodeWalkState *c) { project_mesh(c, PROJECT_FLIGHT); }
void RenderScene_ProjectDistantMeshVertices(ModelNodeWalkState *c) { project_mesh(c, PROJECT_DISTANT); }
void RenderScene_TransformProjectVertices(ModelNodeWalkState *c) { project_mesh(c, PROJECT_FLOOR); }
