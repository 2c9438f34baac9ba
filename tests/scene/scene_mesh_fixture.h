// Small flight models for the mesh and PBR tests, written as binary glTF by the format writers
// and built by the flight-model builder: a UV sphere, a cube and a quad, each as one component,
// with atlases of chosen colours; and camera helpers for views that look at a point.
#pragma once

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "assets/flight_model.h"
#include "assets/ktx2.h"
#include "formats/flight_glb_writer.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"
#include "scene/scene_mesh.h"

namespace scene_mesh_test {

// A sphere of `radius` around `centre` in glTF space (y up), normals pointing outward.
inline formats::GlbPrimitive Sphere(float radius, const float centre[3], int rings = 16, int segments = 24)
{
    formats::GlbPrimitive p;
    for (int r = 0; r <= rings; ++r) {
        float v = (float)r / (float)rings, theta = v * 3.14159265f;
        for (int s = 0; s <= segments; ++s) {
            float u = (float)s / (float)segments, phi = u * 6.2831853f;
            float n[3] = {sinf(theta) * cosf(phi), cosf(theta), sinf(theta) * sinf(phi)};
            for (int i = 0; i < 3; ++i) {
                p.positions.push_back(centre[i] + radius * n[i]);
                p.normals.push_back(n[i]);
            }
            p.tangents.insert(p.tangents.end(), {-sinf(phi), 0.0f, cosf(phi), 1.0f});
            p.uvs.insert(p.uvs.end(), {u, v});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = (uint32_t)(r * (segments + 1) + s), b = a + (uint32_t)segments + 1;
            p.indices.insert(p.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return p;
}

// An axis-aligned box of half-size `h` around `centre`, four vertices per face.
inline formats::GlbPrimitive Cube(float h, const float centre[3])
{
    formats::GlbPrimitive p;
    static const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const float *n : normals) {
        // Two axes across the face.
        float a[3] = {n[0] != 0 ? 0.0f : 1.0f, n[0] != 0 ? 1.0f : 0.0f, 0};
        float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        uint32_t first = (uint32_t)p.positions.size() / 3;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const float *c : corners) {
            for (int i = 0; i < 3; ++i) {
                p.positions.push_back(centre[i] + h * (n[i] + c[0] * a[i] + c[1] * b[i]));
                p.normals.push_back(n[i]);
            }
            p.tangents.insert(p.tangents.end(), {a[0], a[1], a[2], 1.0f});
            p.uvs.insert(p.uvs.end(), {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        p.indices.insert(p.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return p;
}

// A square of half-size `h` that in flight-model space lies in the x-y plane at depth `z`,
// facing -z (towards a camera that looks along +z), written in glTF axes.
inline formats::GlbPrimitive Quad(float h, float z, const float centre_xy[2])
{
    formats::GlbPrimitive p;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const float *c : corners) {
        float x = centre_xy[0] + h * c[0], y = centre_xy[1] + h * c[1];
        // Flight (x, y, z) is glTF (-x, z, -y).
        p.positions.insert(p.positions.end(), {-x, z, -y});
        p.normals.insert(p.normals.end(), {0, -1, 0});
        p.tangents.insert(p.tangents.end(), {-1, 0, 0, 1});
        p.uvs.insert(p.uvs.end(), {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
    }
    p.indices = {0, 1, 2, 0, 2, 3};
    return p;
}

// The four atlases as 4x4 KTX2 files of one colour each (base colour in sRGB).
inline void AddAtlases(formats::GlbDocument &doc, const uint8_t colors[4][4])
{
    doc.images.clear();
    const char *names[4] = {"atlas_base_color", "atlas_normal", "atlas_metallic_roughness", "atlas_emissive"};
    for (int a = 0; a < 4; ++a) {
        std::vector<uint8_t> px;
        for (int i = 0; i < 16; ++i) px.insert(px.end(), colors[a], colors[a] + 4);
        uint8_t *bytes = nullptr;
        size_t size = 0;
        if (!write_ktx2_rgba_with_generated_mips_to_buffer(px.data(), 4, 4, a == 0, 1, &bytes, &size)) continue;
        doc.images.push_back({names[a], std::vector<uint8_t>(bytes, bytes + size)});
        free(bytes);
    }
}

// A model root with one component holding `primitives`, with plain atlases (white base colour,
// flat normals).
inline formats::GlbDocument Document(std::vector<formats::GlbPrimitive> primitives, int materials)
{
    formats::GlbDocument doc;
    doc.nodes.resize(2);
    doc.nodes[0].extension = R"({"role":"model"})";
    doc.nodes[0].children = {1};
    doc.nodes[1].extension = R"({"role":"component","meshType":1})";
    doc.nodes[1].mesh = 0;
    doc.scene_nodes = {0};
    // Each primitive takes material 0 unless it names another.
    for (formats::GlbPrimitive &p : primitives)
        if (p.material < 0 && materials > 0) p.material = 0;
    doc.meshes.push_back({std::move(primitives)});
    doc.materials.resize((size_t)materials);
    const uint8_t plain[4][4] = {
        {255, 255, 255, 255}, {128, 128, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    AddAtlases(doc, plain);
    return doc;
}

inline bool Build(const formats::GlbDocument &doc, KelvoFlightModel *model)
{
    memset(model, 0, sizeof *model);
    std::vector<uint8_t> glb = formats::GlbWrite(doc);
    return !glb.empty() && Kelvo_FlightModelBuildMemory(glb.data(), glb.size(), "craft", model);
}

inline void Translation(float out[16], float x, float y, float z)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    memcpy(out, identity, sizeof identity);
    out[3] = x;
    out[7] = y;
    out[11] = z;
}

// The GPU mesh of a document, its uploads submitted; null when it cannot be built.
inline KelvoSceneMesh *MakeMesh(const formats::GlbDocument &doc, const char *name)
{
    KelvoFlightModel model;
    if (!Build(doc, &model)) return nullptr;
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoSceneMesh *mesh = cb ? KelvoScene_MeshCreate(cb, &model, name, nullptr) : nullptr;
    if (cb && !Kelvo_SubmitCommandBuffer(cb)) {
        KelvoScene_MeshDestroy(mesh);
        mesh = nullptr;
    }
    Kelvo_FlightModelFree(&model);
    return mesh;
}

// An instance of `mesh` scaled per axis and placed at `at`, still (its previous transform the
// same).
inline KelvoSceneMeshInstance PlacedInstance(const KelvoSceneMesh *mesh, const float scale[3], const float at[3],
                                             uint8_t cull)
{
    KelvoSceneMeshInstance instance = {};
    instance.mesh = mesh;
    Translation(instance.model, at[0], at[1], at[2]);
    instance.model[0] = scale[0], instance.model[5] = scale[1], instance.model[10] = scale[2];
    memcpy(instance.prev_model, instance.model, sizeof instance.model);
    instance.cull = cull;
    return instance;
}

// The frame's lighting block: a white key light towards `key` (none when null), an even ambient
// on every face of the cube, and occlusion at `occlusion` strength with power 1 and no share of
// the direct light.
inline void SetLighting(KelvoScene *scene, const float *key, float ambient, float occlusion)
{
    float block[KELVO_SCENE_PBR_LIGHTING_BYTES / 4] = {};
    block[0] = block[1] = 1.0f;  // intensity, specular multiplier
    block[5] = occlusion;
    block[6] = 1.0f;
    for (int i = 0; i < 3 && key; ++i) block[16 + i] = key[i], block[20 + i] = 1.0f;
    for (int f = 0; f < 6; ++f)
        for (int c = 0; c < 3; ++c) block[24 + f * 4 + c] = ambient;
    KelvoScene_SetFrameUniformData(scene, 1, KELVO_SCENE_PBR_LIGHTING_SLOT, block, sizeof block);
}

// A camera at `eye` looking at `target` (turned about the vertical axis only).
inline KelvoSceneCamera LookAt(const float eye[3], const float target[3], float half_angle = 0.6f)
{
    KelvoSceneCamera camera = {};
    float dx = target[0] - eye[0], dz = target[2] - eye[2];
    float yaw = atan2f(-dx, dz);
    camera.orientation[0] = cosf(yaw * 0.5f);
    camera.orientation[2] = sinf(yaw * 0.5f);
    memcpy(camera.position, eye, sizeof camera.position);
    camera.half_angle_x = camera.half_angle_y = half_angle;
    camera.near_plane = 0.1f;
    return camera;
}

// A camera at `eye` looking at `target` (turned and pitched, without roll), for scenes whose up
// is -y: rows right, down, forward.
inline KelvoSceneCamera LookingAt(const float eye[3], const float target[3], float half_angle = 0.6f)
{
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float fl = sqrtf(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float &v : f) v /= fl;
    // right = down_world x forward, down = forward x right.
    float r[3] = {f[2], 0.0f, -f[0]};
    float rl = sqrtf(r[0] * r[0] + r[2] * r[2]);
    r[0] /= rl, r[2] /= rl;
    const float d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const float m[3][3] = {{r[0], r[1], r[2]}, {d[0], d[1], d[2]}, {f[0], f[1], f[2]}};
    KelvoSceneCamera camera = {};
    float w = sqrtf(fmaxf(0.0f, 1.0f + m[0][0] + m[1][1] + m[2][2])) * 0.5f;
    float x = sqrtf(fmaxf(0.0f, 1.0f + m[0][0] - m[1][1] - m[2][2])) * 0.5f;
    float y = sqrtf(fmaxf(0.0f, 1.0f - m[0][0] + m[1][1] - m[2][2])) * 0.5f;
    float z = sqrtf(fmaxf(0.0f, 1.0f - m[0][0] - m[1][1] + m[2][2])) * 0.5f;
    x = copysignf(x, m[2][1] - m[1][2]);
    y = copysignf(y, m[0][2] - m[2][0]);
    z = copysignf(z, m[1][0] - m[0][1]);
    camera.orientation[0] = w, camera.orientation[1] = x, camera.orientation[2] = y, camera.orientation[3] = z;
    memcpy(camera.position, eye, sizeof camera.position);
    camera.half_angle_x = camera.half_angle_y = half_angle;
    camera.near_plane = 0.1f;
    return camera;
}

// The pixel of a scene-space point seen through a view-projection, in a w x h target.
inline void Project(const float view_proj[16], const float p[3], int w, int h, int *x, int *y)
{
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] =
            view_proj[r * 4] * p[0] + view_proj[r * 4 + 1] * p[1] + view_proj[r * 4 + 2] * p[2] + view_proj[r * 4 + 3];
    *x = (int)((clip[0] / clip[3] + 1.0f) * 0.5f * (float)w);
    *y = (int)((1.0f - clip[1] / clip[3]) * 0.5f * (float)h);
}

}  // namespace scene_mesh_test
