/*
 * Reads a glTF document whose nodes carry roles and JSON extension values, and builds a flight
 * model of components, hardpoints, engine glows and a render mesh. File and memory entry points
 * parse the document and hand it to Kelvo_FlightModelBuildData, which checks the contract while it
 * fills the model. Each component goes through its extension keys, its box and rotation, its
 * triangles, and then its child nodes. Positions and directions are taken through the world matrix
 * and then into the model's own axes. A broken rule anywhere fails the whole build, and what was
 * allocated so far is released through the partly filled model.
 */
#include "assets/flight_model.h"

#include <SDL3/SDL_log.h>
#include <cjson/cJSON.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#define CGLTF_IMPLEMENTATION
#include <cgltf.h>

// The largest finite float; a double beyond it has no float value to convert to.
static const double k_float_max = 3.4028234663852886e38;

// ---- Extension values -------------------------------------------------------------------------

static bool json_float(const cJSON *v, float *out)
{
    if (!cJSON_IsNumber(v) || !isfinite(v->valuedouble) || fabs(v->valuedouble) > k_float_max) return false;
    *out = (float)v->valuedouble;
    return true;
}

// Accepts whole numbers within the bounds. JSON numbers arrive as doubles, which hold every 32-bit
// integer exactly, so the caller's cast loses nothing. A missing key comes in as null and fails,
// which is what makes a key required.
static bool json_integer(const cJSON *v, double lo, double hi, double *out)
{
    if (!cJSON_IsNumber(v)) return false;
    double d = v->valuedouble;
    if (!isfinite(d) || d != trunc(d) || d < lo || d > hi) return false;
    *out = d;
    return true;
}

static bool json_floats(const cJSON *v, int count, float *out)
{
    // The length must match exactly; longer arrays are refused, not cut. After a failure `out` may
    // be partly written.
    if (!cJSON_IsArray(v) || cJSON_GetArraySize(v) != count) return false;
    for (int i = 0; i < count; ++i)
        if (!json_float(cJSON_GetArrayItem(v, i), &out[i])) return false;
    return true;
}

static const cJSON *key(const cJSON *object, const char *name)
{
    return cJSON_GetObjectItemCaseSensitive(object, name);
}

// ---- Geometry helpers ---------------------------------------------------------------------------

static inline void to_model_space(const float v[3], float out[3])
{
    // Maps (x, y, z) to (-x, -z, y). The input is copied first, so `v` and `out` may be the same
    // array. The mapping is a mirror image (determinant -1), which matters wherever a cross
    // product is taken.
    float x = v[0], y = v[1], z = v[2];
    out[0] = -x;
    out[1] = -z;
    out[2] = y;
}

static void world_point(const float m[16], const float p[3], float out[3])
{
    float w[3];
    // Matrices are column-major: column c starts at m[c * 4], and the translation is at 12 to 14.
    for (int r = 0; r < 3; ++r) w[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    to_model_space(w, out);
}

// For directions: no translation, and unlike world_point the result is still in glTF axes.
static void world_linear(const float m[16], const float d[3], float out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
}

static bool finite3(const float v[3]) { return isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]); }

// The length of a matrix column is the scale along that local axis; its sign is lost.
static float column_length(const float m[16], int c)
{
    return sqrtf(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
}

// `first` makes the point the whole box, so the starting contents of `lo` and `hi` do not matter.
static void grow_box(float lo[3], float hi[3], const float p[3], bool first)
{
    for (int i = 0; i < 3; ++i) {
        if (first || p[i] < lo[i]) lo[i] = p[i];
        if (first || p[i] > hi[i]) hi[i] = p[i];
    }
}

// ---- Node transforms ----------------------------------------------------------------------------

static bool transform_finite(const cgltf_node *n)
{
    for (int i = 0; i < 3; ++i)
        if (!isfinite(n->translation[i]) || !isfinite(n->scale[i])) return false;
    for (int i = 0; i < 4; ++i)
        if (!isfinite(n->rotation[i])) return false;
    return true;
}

// Rotation axes are later divided by a single scale, which is right only if all three are equal. A
// missing scale counts as 1.
static bool uniform_positive_scale(const cgltf_node *n)
{
    if (!n->has_scale) return true;
    const float *s = n->scale;
    return s[0] > 0.0f && fabsf(s[0] - s[1]) <= 1e-6f && fabsf(s[0] - s[2]) <= 1e-6f;
}

// The root only groups: it must have children but no mesh, skin or raw matrix, since the checks
// look at separate translation, rotation and scale.
static bool root_ok(const cgltf_node *n)
{
    return Kelvo_GltfNodeRole(n) == KELVO_NODE_ROLE_MODEL && !n->mesh && !n->skin && !n->has_matrix &&
           transform_finite(n) && uniform_positive_scale(n) && n->children_count > 0;
}

static bool hardpoint_ok(const cgltf_node *n)
{
    if (n->mesh || n->children_count || n->has_matrix || !transform_finite(n)) return false;
    // A hardpoint may only be moved, not turned or scaled. A quaternion and its negative are the
    // same rotation, so w may be 1 or -1, hence the inner fabsf.
    if (n->has_rotation && (fabsf(n->rotation[0]) > 1e-6f || fabsf(n->rotation[1]) > 1e-6f ||
                            fabsf(n->rotation[2]) > 1e-6f || fabsf(fabsf(n->rotation[3]) - 1.0f) > 1e-6f))
        return false;
    if (n->has_scale)
        for (int i = 0; i < 3; ++i)
            if (fabsf(n->scale[i] - 1.0f) > 1e-6f) return false;
    return true;
}

static bool engine_glow_node_ok(const cgltf_node *n)
{
    if (n->mesh || n->children_count || n->has_matrix || !transform_finite(n)) return false;
    float sx = n->has_scale ? n->scale[0] : 1.0f, sy = n->has_scale ? n->scale[1] : 1.0f,
          sz = n->has_scale ? n->scale[2] : 1.0f;
    // Z may be negative, as build_engine_glows carries its sign into the glow's size; zero would
    // leave an axis without direction.
    return sx > 0.0f && sy > 0.0f && sz != 0.0f;
}

// ---- Components ---------------------------------------------------------------------------------

struct BuildState {
    const cgltf_data *data;
    KelvoFlightModel *model;
};

static const cgltf_attribute *position_attribute(const cgltf_primitive *p)
{
    for (cgltf_size i = 0; i < p->attributes_count; ++i)
        if (p->attributes[i].type == cgltf_attribute_type_position && p->attributes[i].index == 0)
            return &p->attributes[i];
    return nullptr;
}

// Runs over the primitives twice: first to check them and add up the sizes, then to fill arrays
// allocated once. All primitives of the mesh end up in one vertex array and one triangle list.
static bool fill_geometry(const cgltf_node *n, const float w[16], KelvoFlightComponent *c)
{
    const cgltf_mesh *mesh = n->mesh;
    if (!mesh->primitives_count) return false;
    uint32_t vertices = 0, triangles = 0;
    for (cgltf_size p = 0; p < mesh->primitives_count; ++p) {
        const cgltf_primitive *prim = &mesh->primitives[p];
        const cgltf_attribute *pos = position_attribute(prim);
        if (!prim->attributes_count || !pos || !pos->data || prim->type != cgltf_primitive_type_triangles) return false;
        // Without indices the vertices form triangles in their stored order, so their number must
        // be a multiple of three as well.
        cgltf_size index_count = prim->indices ? prim->indices->count : pos->data->count;
        if (!index_count || index_count % 3 || pos->data->count > 0xFFFFFFFFu || index_count / 3 > 0xFFFFFFFFu)
            return false;
        // The totals size the arrays and number the vertices, so a sum that wraps 32 bits is
        // refused.
        if (__builtin_add_overflow(vertices, (uint32_t)pos->data->count, &vertices) ||
            __builtin_add_overflow(triangles, (uint32_t)(index_count / 3), &triangles))
            return false;
    }
    if (!vertices || !triangles) return false;
    // These two belong to the component from the start, so Kelvo_FlightModelFree releases them if
    // a later step fails. `world` is temporary and freed below on success and failure alike.
    c->vertices = (float(*)[3])malloc((size_t)vertices * sizeof *c->vertices);
    c->triangles = (KelvoFlightTriangle *)malloc((size_t)triangles * sizeof *c->triangles);
    float(*world)[3] = (float(*)[3])malloc((size_t)vertices * sizeof *world);
    bool ok = c->vertices && c->triangles && world;
    uint32_t first_vertex = 0;
    for (cgltf_size p = 0; p < mesh->primitives_count && ok; ++p) {
        const cgltf_primitive *prim = &mesh->primitives[p];
        const cgltf_accessor *pos = position_attribute(prim)->data;
        for (cgltf_size i = 0; i < pos->count && ok; ++i) {
            float v[3] = {0, 0, 0};
            uint32_t at = first_vertex + (uint32_t)i;
            ok = cgltf_accessor_read_float(pos, i, v, 3) && finite3(v);
            if (!ok) break;
            for (int r = 0; r < 3; ++r) world[at][r] = w[r] * v[0] + w[4 + r] * v[1] + w[8 + r] * v[2] + w[12 + r];
            ok = finite3(world[at]);
            to_model_space(world[at], c->vertices[at]);
            grow_box(c->geometryMin, c->geometryMax, c->vertices[at], at == 0);
        }
        cgltf_size index_count = prim->indices ? prim->indices->count : pos->count;
        for (cgltf_size t = 0; t + 2 < index_count && ok; t += 3) {
            uint32_t idx[3];
            for (int k = 0; k < 3 && ok; ++k) {
                cgltf_size value = prim->indices ? cgltf_accessor_read_index(prim->indices, t + k) : t + k;
                // Indices count from the start of their own primitive, so they are checked against
                // that primitive and then shifted: after a first primitive of 24 vertices, index 5
                // of the second is stored as 29.
                ok = value < pos->count;
                idx[k] = first_vertex + (uint32_t)value;
            }
            if (!ok) break;
            // The normal is computed from the glTF-space positions and converted afterwards. Taken
            // from the converted vertices it would point the other way, because the axis change
            // mirrors.
            const float *p0 = world[idx[0]], *p1 = world[idx[1]], *p2 = world[idx[2]];
            float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            float nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
            float len = sqrtf(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
            // A length that is not finite fails the component, while a zero length only drops the
            // triangle. `triangleCount` can therefore be lower than the number allocated.
            ok = isfinite(len);
            if (!ok || len == 0.0f) continue;  // a degenerate triangle is not stored
            KelvoFlightTriangle &tri = c->triangles[c->triangleCount++];
            memcpy(tri.index, idx, sizeof idx);
            for (float &x : nrm) x /= len;
            to_model_space(nrm, tri.normal);
        }
        // Moves past this primitive's vertices in the shared array; both the vertex writes and the
        // index shift depend on it.
        first_vertex += (uint32_t)pos->count;
    }
    free(world);
    c->vertexCount = vertices;
    for (int i = 0; i < 3; ++i) {
        c->geometrySize[i] = c->geometryMax[i] - c->geometryMin[i];
        c->geometryCentre[i] = (c->geometryMin[i] + c->geometryMax[i]) * 0.5f;
    }
    return ok;
}

// The descriptor box through the component's world matrix; false for a bad or non-finite box.
static bool fill_descriptor(const cJSON *ext, const float w[16], KelvoFlightComponent *c, bool *given)
{
    const char *names[4] = {"span", "center", "boundsMin", "boundsMax"};
    int present = 0;
    // The four box keys come together or not at all. With none, this succeeds and `given` tells
    // build_component to use the geometry's box; one to three are an error.
    for (const char *name : names) present += key(ext, name) != nullptr;
    *given = present == 4;
    if (present == 0) return true;
    if (present != 4) return false;
    float span[3], center[3], lo[3], hi[3];
    if (!json_floats(key(ext, "span"), 3, span) || !json_floats(key(ext, "center"), 3, center) ||
        !json_floats(key(ext, "boundsMin"), 3, lo) || !json_floats(key(ext, "boundsMax"), 3, hi))
        return false;
    for (int i = 0; i < 3; ++i)
        if (span[i] < 0.0f || lo[i] > hi[i]) return false;
    world_point(w, center, c->centre);
    // Extents: absolute entries of the linear part, glTF rows x, z, y for model x, y, z.
    const int rows[3] = {0, 2, 1};
    // A turned box needs the sum of each axis's absolute share. Signs drop out, so the mirrored
    // axes only change which row is read: under an identity matrix a span of (2, 4, 6) becomes (2,
    // 6, 4).
    for (int i = 0; i < 3; ++i) {
        float s = 0;
        for (int col = 0; col < 3; ++col) s += fabsf(w[col * 4 + rows[i]]) * span[col];
        c->span[i] = s;
    }
    // Bits 0, 1 and 2 of `corner` choose the high or low x, y and z; corner 5 is high x, low y,
    // high z. All eight are needed because rotation and the flipped axes can turn a minimum into a
    // maximum.
    for (int corner = 0; corner < 8; ++corner) {
        float p[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]}, out[3];
        world_point(w, p, out);
        if (!finite3(out)) return false;
        grow_box(c->boundsMin, c->boundsMax, out, corner == 0);
    }
    return finite3(c->centre) && finite3(c->span);
}

static bool fill_rotation(const cJSON *rotation, const float w[16], KelvoFlightComponent *c)
{
    // The rotation is optional: without it `hasRotation` keeps the 0 from calloc. Once given, it
    // must hold the pivot and all three axes.
    if (!rotation) return true;
    if (!cJSON_IsObject(rotation)) return false;
    float pivot[3], axes[3][3];
    const char *names[3] = {"rotationAxis", "directionAxis", "upAxis"};
    if (!json_floats(key(rotation, "pivot"), 3, pivot)) return false;
    for (int a = 0; a < 3; ++a)
        if (!json_floats(key(rotation, names[a]), 3, axes[a])) return false;
    world_point(w, pivot, c->pivot);
    // The length of one column serves for all three axes, as root and component are limited to
    // uniform scale. Dividing by it removes the nodes' scale but keeps the length the axis was
    // authored with.
    const float s = column_length(w, 0);
    float *out[3] = {c->rotationAxis, c->directionAxis, c->upAxis};
    for (int a = 0; a < 3; ++a) {
        float l[3];
        world_linear(w, axes[a], l);
        for (float &x : l) x /= s;
        to_model_space(l, out[a]);
    }
    c->hasRotation = 1;
    return true;
}

static bool read_component_keys(const cJSON *ext, KelvoFlightComponent *c, float target[3], bool *has_target)
{
    double v;
    // The mesh type is required. Flags and target id may be missing and then stay 0, but a present
    // value of the wrong kind is an error.
    if (!json_integer(key(ext, "meshType"), 0, KELVO_FLIGHT_MAX_MESH_TYPE, &v)) return false;
    c->meshType = (uint32_t)v;
    if (const cJSON *flags = key(ext, "explosionFlags")) {
        if (!json_integer(flags, 0, 4294967295.0, &v)) return false;
        c->explosionFlags = (uint32_t)v;
    }
    if (const cJSON *id = key(ext, "targetId")) {
        if (!json_integer(id, -2147483648.0, 2147483647.0, &v)) return false;
        c->targetId = (int32_t)v;
    }
    const cJSON *t = key(ext, "target");
    *has_target = t != nullptr;
    if (t && !json_floats(t, 3, target)) return false;  // checked even when unused
    // A target id other than 0 needs a target point to go with it.
    return c->targetId == 0 || *has_target;
}

static bool build_hardpoints(const cgltf_node *n, KelvoFlightComponent *c)
{
    // Counted first, so the array is allocated once and its elements never move. A component
    // without hardpoints is valid and keeps a null array.
    uint32_t count = 0;
    for (cgltf_size i = 0; i < n->children_count; ++i)
        count += Kelvo_GltfNodeRole(n->children[i]) == KELVO_NODE_ROLE_HARDPOINT;
    if (!count) return true;
    c->hardpoints = (KelvoFlightHardpoint *)calloc(count, sizeof *c->hardpoints);
    if (!c->hardpoints) return false;
    for (cgltf_size i = 0; i < n->children_count; ++i) {
        const cgltf_node *h = n->children[i];
        if (Kelvo_GltfNodeRole(h) != KELVO_NODE_ROLE_HARDPOINT) continue;
        if (!hardpoint_ok(h)) return false;
        // The final 1 makes cJSON refuse anything after the JSON value. A failed parse gives null,
        // every key lookup on it then gives null, and the required `type` fails the build.
        cJSON *ext = cJSON_ParseWithOpts(Kelvo_GltfNodeExtensionText(h), nullptr, 1);
        double type;
        bool ok = json_integer(key(ext, "type"), 0, KELVO_FLIGHT_MAX_HARDPOINT_TYPE, &type);
        cJSON_Delete(ext);
        if (!ok) return false;
        KelvoFlightHardpoint &hp = c->hardpoints[c->hardpointCount++];
        hp.type = (uint32_t)type;
        // The hardpoint's position is the node's own origin taken through its world matrix.
        float w[16], origin[3] = {0, 0, 0};
        cgltf_node_transform_world(h, w);
        world_point(w, origin, hp.position);
    }
    return true;
}

static bool json_colour(const cJSON *v, float out[4])
{
    if (!json_floats(v, 4, out)) return false;
    for (int i = 0; i < 4; ++i)
        if (out[i] < 0.0f || out[i] > 1.0f) return false;
    return true;
}

static bool build_engine_glows(const cgltf_node *n, uint32_t component, KelvoFlightModel *model,
                               KelvoFlightComponent *c)
{
    // All glows share one array of the model. Components are built one after another, so a
    // component's glows are the unbroken run from this index on, `engineGlowCount` long.
    c->firstEngineGlow = model->engineGlowCount;
    for (cgltf_size i = 0; i < n->children_count; ++i) {
        const cgltf_node *g = n->children[i];
        if (Kelvo_GltfNodeRole(g) != KELVO_NODE_ROLE_ENGINE_GLOW) continue;
        if (!engine_glow_node_ok(g)) return false;
        KelvoFlightEngineGlow glow = {};
        cJSON *ext = cJSON_ParseWithOpts(Kelvo_GltfNodeExtensionText(g), nullptr, 1);
        bool ok =
            json_colour(key(ext, "coreColor"), glow.coreColor) && json_colour(key(ext, "outerColor"), glow.outerColor);
        const cJSON *enabled = key(ext, "enabled");
        if (enabled && !cJSON_IsBool(enabled)) ok = false;
        // A missing key means enabled; anything but a JSON boolean was refused just above.
        glow.enabled = enabled ? (cJSON_IsTrue(enabled) ? 1 : 0) : 1;
        cJSON_Delete(ext);
        if (!ok) return false;
        KelvoFlightEngineGlow *grown = (KelvoFlightEngineGlow *)realloc(
            model->engineGlows, ((size_t)model->engineGlowCount + 1) * sizeof *model->engineGlows);
        // When realloc fails the old array is still held by the model and freed with it. The glow
        // itself is built in a local and counted only once complete.
        if (!grown) return false;
        model->engineGlows = grown;
        float w[16], origin[3] = {0, 0, 0};
        cgltf_node_transform_world(g, w);
        float sizes[3] = {column_length(w, 0), column_length(w, 1), column_length(w, 2)};
        // The columns are divided by these lengths next, so each must be above 0; the negated form
        // also refuses NaN.
        if (!(sizes[0] > 0.0f) || !(sizes[1] > 0.0f) || !(sizes[2] > 0.0f)) return false;
        // Restores the sign lost in the length. For a z scale of -2 the column is (0, 0, -2) and
        // the size -2, so the axis comes out as (0, 0, 1) and the sign lives only in `sizeZ`.
        if (g->has_scale && g->scale[2] < 0.0f) sizes[2] = -sizes[2];
        world_point(w, origin, glow.position);
        float *axes[3] = {glow.axisX, glow.axisY, glow.axisZ};
        for (int a = 0; a < 3; ++a) {
            float col[3] = {w[a * 4] / sizes[a], w[a * 4 + 1] / sizes[a], w[a * 4 + 2] / sizes[a]};
            to_model_space(col, axes[a]);
        }
        glow.sizeX = sizes[0];
        glow.sizeY = sizes[1];
        glow.sizeZ = sizes[2];
        glow.component = component;
        model->engineGlows[model->engineGlowCount++] = glow;
        ++c->engineGlowCount;
    }
    return true;
}

static bool build_component(const cgltf_node *n, uint32_t index, KelvoFlightModel *model)
{
    KelvoFlightComponent *c = &model->components[index];
    if (Kelvo_GltfNodeRole(n) != KELVO_NODE_ROLE_COMPONENT) return false;
    // Children may only be hardpoints or glows, so a plain node without a role, which roles_ok
    // lets pass, is refused here.
    for (cgltf_size i = 0; i < n->children_count; ++i) {
        int role = Kelvo_GltfNodeRole(n->children[i]);
        if (role != KELVO_NODE_ROLE_HARDPOINT && role != KELVO_NODE_ROLE_ENGINE_GLOW) return false;
    }
    if (!n->mesh || n->skin || n->has_matrix || !transform_finite(n) || !uniform_positive_scale(n)) return false;
    cJSON *ext = cJSON_ParseWithOpts(Kelvo_GltfNodeExtensionText(n), nullptr, 1);
    float w[16], target[3] = {0, 0, 0};
    bool has_target = false, box_given = false;
    cgltf_node_transform_world(n, w);
    c->hasDescriptor = 1;
    // The steps stop at the first failure, and the JSON is released before the result is looked
    // at, so no path leaks it.
    bool ok = read_component_keys(ext, c, target, &has_target) && fill_descriptor(ext, w, c, &box_given) &&
              fill_rotation(key(ext, "rotation"), w, c);
    cJSON_Delete(ext);
    if (!ok) return false;
    if (c->targetId != 0) world_point(w, target, c->target);
    if (!fill_geometry(n, w, c)) return false;
    // Without a box in the extension the component takes the one measured from its vertices, so
    // fill_geometry has to run first.
    if (!box_given) {
        memcpy(c->span, c->geometrySize, sizeof c->span);
        memcpy(c->centre, c->geometryCentre, sizeof c->centre);
        memcpy(c->boundsMin, c->geometryMin, sizeof c->boundsMin);
        memcpy(c->boundsMax, c->geometryMax, sizeof c->boundsMax);
    }
    return build_hardpoints(n, c) && build_engine_glows(n, index, model, c);
}

// Every node of the document against the role contract.
static bool roles_ok(const cgltf_data *data, const cgltf_node *root)
{
    // Goes through every node of the document, not just those below the root, so a role on a stray
    // node is caught too. Components must sit directly below the root, and hardpoints and glows
    // directly below a component.
    for (cgltf_size i = 0; i < data->nodes_count; ++i) {
        const cgltf_node *n = &data->nodes[i];
        int role = Kelvo_GltfNodeRole(n);
        const cgltf_node *parent = n->parent;
        switch (role) {
            case KELVO_NODE_ROLE_NONE:
                break;
            case KELVO_NODE_ROLE_MODEL:
                if (n != root) return false;
                break;
            case KELVO_NODE_ROLE_COMPONENT:
                if (parent != root) return false;
                break;
            case KELVO_NODE_ROLE_HARDPOINT:
            case KELVO_NODE_ROLE_ENGINE_GLOW:
                if (!parent || parent->parent != root || Kelvo_GltfNodeRole(parent) != KELVO_NODE_ROLE_COMPONENT)
                    return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// Whether data at `view` + `offset` lies on a multiple of `size` in memory, as the format asks
// of every accessor: cgltf reads the components in place, so a misplaced one is refused.
static bool aligned_in_memory(const cgltf_buffer_view *view, cgltf_size offset, cgltf_size size)
{
    if (!view || !view->buffer || !view->buffer->data || size == 0) return true;  // validation refuses it
    // The address itself is tested, so the result depends on where the buffer lies as well as on
    // the offsets. The stride counts too: with 4-byte components and a stride of 14, the first
    // element could be aligned and the second not. A stride of 0 passes.
    const uintptr_t at = (uintptr_t)view->buffer->data + view->offset + offset;
    return at % size == 0 && view->stride % size == 0;
}

static bool accessors_aligned(const cgltf_data *data)
{
    for (cgltf_size i = 0; i < data->accessors_count; ++i) {
        const cgltf_accessor *a = &data->accessors[i];
        const cgltf_size size = cgltf_component_size(a->component_type);
        if (!aligned_in_memory(a->buffer_view, a->offset, size)) return false;
        if (a->is_sparse && (!aligned_in_memory(a->sparse.indices_buffer_view, a->sparse.indices_byte_offset,
                                                cgltf_component_size(a->sparse.indices_component_type)) ||
                             !aligned_in_memory(a->sparse.values_buffer_view, a->sparse.values_byte_offset, size)))
            return false;
    }
    return true;
}

static bool build_model(const cgltf_data *data, const char *name, KelvoFlightModel *model)
{
    // Comes before cgltf_validate, which itself reads index values out of the buffers.
    if (!accessors_aligned(data)) {
        SDL_Log("[flight_model] '%s' has an accessor whose data is not aligned to its components", name);
        return false;
    }
    if (cgltf_validate((cgltf_data *)data) != cgltf_result_success) return false;
    // The scene must have exactly one root node, and the document no animations or skins.
    if (!data->scene || data->scene->nodes_count != 1 || data->animations_count || data->skins_count) return false;
    const cgltf_node *root = data->scene->nodes[0];
    if (!root_ok(root)) return false;
    // Zeroed, so components not reached before a failure hold null pointers that the cleanup can
    // pass to free.
    model->components = (KelvoFlightComponent *)calloc(root->children_count, sizeof *model->components);
    if (!model->components) return false;
    model->componentCount = (uint32_t)root->children_count;
    // -1 means there is none; otherwise the first component with mesh type 7 is kept.
    model->firstType7Component = -1;
    for (uint32_t i = 0; i < model->componentCount; ++i) {
        if (!build_component(root->children[i], i, model)) return false;
        const KelvoFlightComponent &c = model->components[i];
        if (c.meshType == 7 && model->firstType7Component < 0) model->firstType7Component = (int32_t)i;
        // The model's box grows by the measured geometry, not by the boxes given in the
        // extensions.
        grow_box(model->boundsMin, model->boundsMax, c.geometryMin, i == 0);
        grow_box(model->boundsMin, model->boundsMax, c.geometryMax, false);
    }
    for (int i = 0; i < 3; ++i) {
        float side = model->boundsMax[i] - model->boundsMin[i];
        if (i == 0 || side > model->maxExtent) model->maxExtent = side;
    }
    if (!roles_ok(data, root)) return false;
    return Kelvo_GltfMeshBuildData(data, name, &model->mesh);
}

bool Kelvo_FlightModelBuildData(const cgltf_data *data, const char *name, KelvoFlightModel *model)
{
    if (!data || !model) return false;
    if (!name) name = "<memory glTF>";
    // Overwrites the model without freeing it, so one that was built before must go through
    // Kelvo_FlightModelFree first. After a failure the model is freed and zeroed again.
    memset(model, 0, sizeof *model);
    if (build_model(data, name, model)) return true;
    SDL_Log("[flight_model] '%s' has an invalid %s contract", name, KELVO_FLIGHT_MODEL_EXTENSION);
    Kelvo_FlightModelFree(model);
    return false;
}

bool Kelvo_FlightModelBuild(const char *path, KelvoFlightModel *model)
{
    if (!path || !model) return false;
    cgltf_options options = {};
    cgltf_data *data = nullptr;
    // Failures while parsing or loading return before the model is touched, so its contents are
    // then whatever the caller had there.
    if (cgltf_parse_file(&options, path, &data) != cgltf_result_success) return false;
    if (cgltf_load_buffers(&options, data, path) != cgltf_result_success) {
        cgltf_free(data);
        return false;
    }
    bool ok = Kelvo_FlightModelBuildData(data, path, model);
    cgltf_free(data);
    return ok;
}

static bool build_from_aligned(const void *bytes, size_t size, const char *name, KelvoFlightModel *model)
{
    cgltf_options options = {};
    cgltf_data *data = nullptr;
    if (cgltf_parse(&options, bytes, size, &data) != cgltf_result_success) return false;
    // A binary glTF's own chunk is the first buffer's data; nothing is read from elsewhere.
    cgltf_buffer *first = data->buffers_count ? &data->buffers[0] : nullptr;
    // Only a first buffer without a URI can take the binary chunk, and the chunk must be at least
    // as large as the buffer claims. The memory is part of the input, so cgltf is told not to free
    // it.
    if (first && !first->data && !first->uri && data->bin && data->bin_size >= first->size) {
        first->data = (void *)data->bin;
        first->data_free_method = cgltf_data_free_method_none;
    }
    // A buffer still without data, such as one that names a URI, fails the build.
    for (cgltf_size i = 0; i < data->buffers_count; ++i)
        if (!data->buffers[i].data) {
            cgltf_free(data);
            return false;
        }
    bool ok = Kelvo_FlightModelBuildData(data, name, model);
    cgltf_free(data);
    return ok;
}

bool Kelvo_FlightModelBuildMemory(const void *bytes, size_t size, const char *name, KelvoFlightModel *model)
{
    // The name is required here, while Kelvo_FlightModelBuildData substitutes one for null.
    if (!bytes || !size || !name || !name[0] || !model) return false;
    // cgltf reads the binary chunk headers as 4-byte words in place: it gets a copy of its own,
    // aligned as the allocator aligns, so no caller's buffer can make that read misaligned.
    void *copy = malloc(size);
    if (!copy) return false;
    memcpy(copy, bytes, size);
    bool ok = build_from_aligned(copy, size, name, model);
    // The parsed document may point into the copy, so it has to be released first, which
    // build_from_aligned does before it returns.
    free(copy);
    return ok;
}

// Gives up only the render mesh; components, hardpoints and glows stay usable until the model is
// freed.
void Kelvo_FlightModelReleaseRenderData(KelvoFlightModel *model)
{
    if (model) Kelvo_GltfMeshFree(&model->mesh);
}

void Kelvo_FlightModelFree(KelvoFlightModel *model)
{
    if (!model) return;
    Kelvo_GltfMeshFree(&model->mesh);
    // Also runs on a half-built model: arrays that were never allocated are null, which free
    // accepts.
    for (uint32_t i = 0; i < model->componentCount && model->components; ++i) {
        free(model->components[i].vertices);
        free(model->components[i].triangles);
        free(model->components[i].hardpoints);
    }
    free(model->components);
    free(model->engineGlows);
    // Clears the pointers and counts together, so the model no longer refers to freed memory.
    memset(model, 0, sizeof *model);
}
