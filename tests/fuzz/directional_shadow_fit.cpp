// The directional shadow's normalisation and its three fits on arbitrary requests (NaN and huge
// origins, zero and huge directions, any splits, sizes and biases) over arbitrary caster bounds,
// model matrices and flags, under a sane camera: every fitted matrix and cascade row stays
// finite, every tile inside the atlas, and every listed caster names a reference of the frame.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scene/directional_shadow.h"
#include "scene/scene.h"
#include "scene/scene_mesh.h"

namespace {

// Cleared at the start of each run, so no instances, casters or held shadow extents pass from one
// input to the next.
KelvoScene g_scene;
// Instances and casters number at most 63 each, so a run uses at most 126 of these slots.
KelvoSceneMesh g_meshes[128];

struct Input {
    const uint8_t *data;
    size_t left;
    // The output is zeroed before the copy, so a read past the end of the input gives zeros and a
    // partial read keeps a zero tail.
    void take(void *out, size_t size)
    {
        memset(out, 0, size);
        const size_t n = size < left ? size : left;
        memcpy(out, data, n);
        data += n;
        left -= n;
    }
    // Maps 16 bits evenly onto lo to hi, so the result is finite for finite limits; once the input
    // has run out it is lo.
    float number(float lo, float hi)
    {
        uint16_t v = 0;
        take(&v, sizeof v);
        return lo + (hi - lo) * (float)v / 65535.0f;
    }
    uint8_t byte()
    {
        uint8_t b = 0;
        take(&b, 1);
        return b;
    }
};

// The camera the program would build: a unit quaternion, bounded position and frustum.
void camera_of(Input *in, KelvoSceneCamera *c)
{
    memset(c, 0, sizeof *c);
    float q[4], length = 0.0f;
    // With no input left each component is -1, the length is 2 and the stored quaternion is four
    // times -0.5, still of unit length.
    for (float &v : q) v = in->number(-1.0f, 1.0f), length += v * v;
    length = sqrtf(length);
    // Too short a quaternion to divide by becomes the identity but for remainders under 0.01 in
    // the other components.
    if (length < 0.01f) q[0] = length = 1.0f;
    for (int i = 0; i < 4; ++i) c->orientation[i] = q[i] / length;
    for (float &p : c->position) p = in->number(-1.0e6f, 1.0e6f);
    c->half_angle_x = in->number(0.05f, 1.5f);
    c->half_angle_y = in->number(0.05f, 1.5f);
    c->near_plane = in->number(0.0f, 100.0f);
    c->offset_x = in->number(-1.0f, 1.0f);
    c->offset_y = in->number(-1.0f, 1.0f);
}

int finite_all(const float *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!isfinite(v[i])) return 0;
    return 1;
}

// Conditions written as !(a > b) also abort on NaN, which fails every ordered comparison.
void check_block(const KelvoSceneShadowBlock *k, int32_t cascades)
{
    for (int32_t c = 0; c < cascades; ++c) {
        if (!finite_all(k->light_matrix[c], 16) || !finite_all(k->split[c], 4) || !finite_all(k->texel[c], 4)) abort();
        const float *t = k->atlas_transform[c], *r = k->clamp_rect[c];
        if (!(t[0] > 0.0f && t[1] > 0.0f && t[2] >= 0.0f && t[3] >= 0.0f)) abort();
        // The tile starts at t[2], t[3] and spans t[0], t[1]; the small tolerance allows for
        // rounding where it touches the far edge of the atlas.
        if (t[2] + t[0] > 1.0f + 1e-6f || t[3] + t[1] > 1.0f + 1e-6f) abort();
        if (!(r[0] >= t[2] && r[1] >= t[3] && r[2] <= t[2] + t[0] && r[3] <= t[3] + t[1] && r[0] < r[2])) abort();
        if (!(k->texel[c][0] > 0.0f && k->texel[c][1] > 0.0f)) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in = {data, size};
    memset(&g_scene, 0, sizeof g_scene);
    KelvoSceneDirectionalShadow request;
    // Raw bytes fill the request, so its floats can hold any bit pattern, unlike the camera's
    // bounded ones.
    in.take(&request, sizeof request);
    KelvoSceneCamera camera;
    camera_of(&in, &camera);
    g_scene.camera = g_scene.camera_in_use = camera;
    // number() can return exactly 0 for the near plane; the camera in use needs one above zero,
    // while g_scene.camera keeps the 0.
    if (!(g_scene.camera_in_use.near_plane > 0.0f)) g_scene.camera_in_use.near_plane = 0.001f;
    const uint32_t instances = in.byte() % 64, casters = in.byte() % 64;
    for (uint32_t i = 0; i < instances + casters; ++i) {
        KelvoSceneMesh *mesh = &g_meshes[i];
        memset(mesh, 0, sizeof *mesh);
        // The mesh's own address only makes the handles non-null; nothing run from here may read
        // through them as a buffer.
        mesh->vertex_buffer = mesh->index_buffer = reinterpret_cast<KelvoBuffer *>(mesh);
        mesh->opaque_count = in.byte() & 1 ? 36 : 0;
        mesh->mask_count = in.byte() & 1 ? 6 : 0;
        in.take(mesh->bounds, sizeof mesh->bounds);
        KelvoSceneMeshInstance instance = {};
        instance.mesh = mesh;
        in.take(instance.model, sizeof instance.model);
        instance.flags = in.byte();
        instance.cull = in.byte();
        // The order fixes the split: the first `instances` meshes are added as drawn instances,
        // the rest as shadow casters, and the two lists are indexed separately.
        if (i < instances)
            KelvoScene_AddMeshInstance(&g_scene, &instance);
        else
            KelvoScene_AddShadowCaster(&g_scene, &instance);
    }
    g_scene.temporal.reset_history = in.byte() & 1;
    // Three frames of the same request: the held extents of the fits meet themselves.
    for (int frame = 0; frame < 3; ++frame) {
        KelvoScene_SetDirectionalShadow(&g_scene, &request);
        const int active = KelvoSceneDirectionalShadow_Fit(&g_scene);
        const KelvoSceneShadowState *s = &g_scene.shadows;
        // The return value, the state and the statistics must agree on whether a shadow is active.
        if (active != s->active || active != s->stats.active) abort();
        if (!active) continue;
        const int32_t atlas = s->request.atlas_size, count = s->request.cascade_count;
        // A power of two shares no bit with its predecessor: 2048 & 2047 is 0, whereas 3000 & 2999
        // is not.
        if (atlas < 1024 || atlas > 8192 || (atlas & (atlas - 1)) || count < 1 || count > 4) abort();
        check_block(&s->block, count);
        if (s->local_active) check_block(&s->local_block, 1);
        // The bound is inclusive: one list is checked beyond those numbered by cascade.
        for (uint32_t list = 0; list <= (uint32_t)KELVO_SCENE_SHADOW_CASCADES; ++list) {
            if (s->list_counts[list] > KELVO_SCENE_SHADOW_LIST_CAP) abort();
            for (uint32_t i = 0; i < s->list_counts[list]; ++i) {
                const uint32_t ref = s->lists[list][i];
                // References below the base index the instances, the others index the casters
                // after the base is subtracted; base + 2 therefore needs at least three casters.
                if (ref < KELVO_SCENE_SHADOW_CASTER_BASE ? ref >= g_scene.instance_count
                                                         : ref - KELVO_SCENE_SHADOW_CASTER_BASE >= g_scene.caster_count)
                    abort();
            }
        }
    }
    return 0;
}
