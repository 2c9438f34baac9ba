#version 450
#extension GL_GOOGLE_include_directive : require
// One group per cluster (tile x, tile y, depth slice): each thread tests every 64th light's
// sphere against the cluster's view-space box and appends the hits; the first 32 are kept.
layout(local_size_x = 64) in;

struct ClusterLight {
    vec4 position_radius;  // view space: x right, y down, z forward
    vec4 index_luminance;  // x: the light's index (int bits), y: luminance
};
layout(std430, set = 0, binding = 0) readonly buffer Lights { ClusterLight l[]; } lights;
layout(std430, set = 1, binding = 0) buffer Headers { uvec2 h[]; } headers;
layout(std430, set = 1, binding = 1) buffer Indices { uint i[]; } indices;
#define CLUSTER_SET 2
#define CLUSTER_BINDING 0
#include "scene_cluster_uniform.glsl"

shared uint s_count;

// The view-space point of a viewport pixel position at depth z.
vec2 view_at(vec2 pixel, float z)
{
    vec2 size = vec2(clusters.viewport.zw);
    float ndc_x = pixel.x / size.x * 2.0 - 1.0, ndc_y = 1.0 - pixel.y / size.y * 2.0;
    return vec2((ndc_x - clusters.frustum.z) * clusters.frustum.x * z, (clusters.frustum.w - ndc_y) * clusters.frustum.y * z);
}

void main()
{
    uvec3 g = gl_WorkGroupID;
    uint cluster = (g.z * clusters.grid.y + g.y) * clusters.grid.x + g.x;
    if (gl_LocalInvocationIndex == 0u) s_count = 0u;
    barrier();

    float near_plane = clusters.near_plane;
    float z0 = g.z == 0u ? 0.0 : near_plane * exp2(float(g.z) / clusters.slice_scale);
    float z1 = g.z + 1u >= clusters.grid.z ? 3.0e38 : near_plane * exp2(float(g.z + 1u) / clusters.slice_scale);
    vec2 p0 = vec2(g.xy * clusters.tile_size), p1 = min(p0 + vec2(clusters.tile_size), vec2(clusters.viewport.zw));
    float z_far = min(z1, 1.0e30);
    vec2 a = view_at(p0, z0), b = view_at(p1, z0), c = view_at(p0, z_far), d = view_at(p1, z_far);
    vec3 lo = vec3(min(min(a, b), min(c, d)), z0), hi = vec3(max(max(a, b), max(c, d)), z1);

    uint count = clusters.grid.w;
    for (uint i = gl_LocalInvocationIndex; i < count; i += 64u) {
        vec4 s = lights.l[i].position_radius;
        if (s.w <= 0.0) continue;
        vec3 nearest = clamp(s.xyz, lo, hi), delta = s.xyz - nearest;
        if (dot(delta, delta) > s.w * s.w) continue;
        uint slot = atomicAdd(s_count, 1u);
        if (slot < CLUSTER_SLOTS) indices.i[cluster * CLUSTER_SLOTS + slot] = uint(floatBitsToInt(lights.l[i].index_luminance.x));
    }
    barrier();
    if (gl_LocalInvocationIndex == 0u) headers.h[cluster] = uvec2(min(s_count, CLUSTER_SLOTS), s_count);
}
