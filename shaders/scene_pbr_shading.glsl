// The PBR colour-pass fragment: the material of the primitive's variant, metallic-roughness
// shading of the point lights (the screen-wide ones and the pixel's cluster, or all of them
// while clustering is off), the vertex's local light, an ambient term from the environment cube
// and the ambient visibility, and emission. PBR_MASK makes it alpha-tested.
layout(location = 0) in vec3 v_world;
layout(location = 1) in vec3 v_normal;
layout(location = 2) in vec4 v_tangent;
layout(location = 3) in vec2 v_uv;
layout(location = 4) flat in uint v_primitive;
layout(location = 5) flat in uvec3 v_material;
layout(location = 6) in vec3 v_local_light;
layout(location = 7) flat in float v_emissive_strength;
layout(location = 8) in float v_visible;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_base_color;
layout(set = 2, binding = 1) uniform sampler2D u_normal_map;
layout(set = 2, binding = 2) uniform sampler2D u_metallic_roughness;
layout(set = 2, binding = 3) uniform sampler2D u_emissive;
layout(set = 2, binding = 4) uniform sampler2D u_visibility;
// The shadow maps and their data blocks are bound (as fallbacks) until the key light casts shadows.
layout(set = 2, binding = 5) uniform sampler2D u_shadow_a;
layout(set = 2, binding = 6) uniform sampler2D u_shadow_b;
layout(set = 2, binding = 7) uniform samplerCube u_environment;

#define MATERIAL_BINDING 8
#include "scene_pbr_material.glsl"

struct Light {
    vec4 position_radius;
    vec4 color;
};
layout(std430, set = 2, binding = 10) readonly buffer PointLights { Light l[]; } point_lights;
layout(std430, set = 2, binding = 11) readonly buffer ClusterHeaders { uvec2 h[]; } cluster_headers;
layout(std430, set = 2, binding = 12) readonly buffer ClusterIndices { uint i[]; } cluster_indices;

layout(set = 3, binding = 0, std140) uniform ShadowA { vec4 data[4]; } shadow_a;
layout(set = 3, binding = 1, std140) uniform ShadowB { vec4 data[4]; } shadow_b;
#define CLUSTER_SET 3
#define CLUSTER_BINDING 2
#include "scene_cluster_uniform.glsl"

const float PI = 3.14159265;

struct Surface {
    vec3 position, normal, view, albedo, f0;
    float roughness, metallic;
};

vec3 shade_point(Surface s, Light light)
{
    vec3 to_light = light.position_radius.xyz - s.position;
    float d = length(to_light), r = light.position_radius.w;
    if (r <= 0.0 || d >= r) return vec3(0.0);
    vec3 l = to_light / max(d, 1e-6);
    float n_dot_l = max(dot(s.normal, l), 0.0);
    if (n_dot_l <= 0.0) return vec3(0.0);
    float x = d / r, window = (1.0 - x * x) * (1.0 - x * x);
    vec3 h = normalize(l + s.view);
    float n_dot_v = max(dot(s.normal, s.view), 1e-4), n_dot_h = max(dot(s.normal, h), 0.0);
    float a = max(s.roughness * s.roughness, 1e-3), a2 = a * a;
    float denom = n_dot_h * n_dot_h * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * denom * denom);
    float k = (s.roughness + 1.0) * (s.roughness + 1.0) / 8.0;
    float geometry = (n_dot_v / (n_dot_v * (1.0 - k) + k)) * (n_dot_l / (n_dot_l * (1.0 - k) + k));
    vec3 fresnel = s.f0 + (1.0 - s.f0) * pow(1.0 - max(dot(h, s.view), 0.0), 5.0);
    vec3 specular = distribution * geometry * fresnel / (4.0 * n_dot_v * n_dot_l + 1e-4);
    vec3 diffuse = (1.0 - fresnel) * (1.0 - s.metallic) * s.albedo;
    // Diffuse is scaled so that a white surface facing a light at its centre returns its colour.
    return (diffuse + specular * PI) * light.color.rgb * n_dot_l * window;
}

uint cluster_of_pixel(vec3 position)
{
    vec2 pixel = max(gl_FragCoord.xy - vec2(clusters.viewport.xy), vec2(0.0));
    uvec2 tile = min(uvec2(pixel / float(max(clusters.tile_size, 1u))), clusters.grid.xy - 1u);
    float z = dot(position - clusters.camera_position, clusters.view_direction);
    float depth = max(z, clusters.near_plane) / clusters.near_plane;
    uint slice = uint(clamp(floor(log2(depth) * clusters.slice_scale), 0.0, float(clusters.grid.z - 1u)));
    return (slice * clusters.grid.y + tile.y) * clusters.grid.x + tile.x;
}

vec3 point_lights_at(Surface s)
{
    vec3 sum = vec3(0.0);
    uint flags = clusters.flags;
    if ((flags & 1u) == 0u) {
        uint count = flags >> 16;
        for (uint i = 0u; i < count; ++i) sum += shade_point(s, point_lights.l[i]);
        return sum;
    }
    uint wide = (flags >> 8) & 255u;
    for (uint i = 0u; i < min(wide, 4u); ++i) sum += shade_point(s, point_lights.l[clusters.screen_wide[i]]);
    uint cluster = cluster_of_pixel(s.position);
    uint count = min(cluster_headers.h[cluster].x, CLUSTER_SLOTS);
    for (uint i = 0u; i < count; ++i) sum += shade_point(s, point_lights.l[cluster_indices.i[cluster * CLUSTER_SLOTS + i]]);
    if ((flags & 2u) != 0u) sum += vec3(float(count) / float(CLUSTER_SLOTS), 0.0, 0.0);
    return sum;
}

void main()
{
    if (v_visible < 0.5) discard;
    Material m = material_of(v_material, v_primitive);
    vec4 base = m.base_color;
    if (texture_present(m.transforms[0])) base *= texture(u_base_color, texture_uv(m.transforms[0], v_uv));
#ifdef PBR_MASK
    if (base.a < m.params.z) discard;
#endif
    vec3 n = normalize(v_normal);
    if ((m.flags.x & MATERIAL_NORMAL_MAP) != 0u) {
        vec3 t = normalize(v_tangent.xyz - n * dot(n, v_tangent.xyz));
        vec3 b = cross(n, t) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
        vec3 tangent_normal = texture(u_normal_map, texture_uv(m.transforms[1], v_uv)).xyz * 2.0 - 1.0;
        n = normalize(mat3(t, b, n) * tangent_normal);
    }
    float metallic = m.params.x, roughness = m.params.y;
    if ((m.flags.x & MATERIAL_MR_MAP) != 0u) {
        vec4 mr = texture(u_metallic_roughness, texture_uv(m.transforms[2], v_uv));
        roughness *= mr.g;
        metallic *= mr.b;
    }
    Surface s;
    s.position = v_world;
    s.normal = n;
    s.view = normalize(clusters.camera_position - v_world);
    s.albedo = base.rgb;
    s.metallic = clamp(metallic, 0.0, 1.0);
    s.roughness = clamp(roughness, 0.04, 1.0);
    s.f0 = mix(vec3(0.04), base.rgb, s.metallic);

    vec2 screen = gl_FragCoord.xy / vec2(textureSize(u_visibility, 0));
    float visibility = textureSize(u_visibility, 0).x > 1 ? texture(u_visibility, screen).r : 1.0;
    vec3 ambient = s.albedo * (1.0 - s.metallic) * texture(u_environment, n).rgb * 0.03 * visibility;
    vec3 color = point_lights_at(s) + s.albedo * v_local_light + ambient;

    vec3 emissive = m.emissive.rgb * m.emissive.w;
    if ((m.flags.x & MATERIAL_EMISSIVE_MAP) != 0u) {
        vec4 e = texture(u_emissive, texture_uv(m.transforms[3], v_uv));
        emissive *= (m.flags.x & MATERIAL_LEGACY_EMISSIVE) != 0u ? e.rgb * e.a : e.rgb;
    }
    color += emissive * v_emissive_strength;
    // Only blended materials are see-through.
    o_color = vec4(color, (m.flags.x & MATERIAL_BLEND) != 0u ? base.a : 1.0);
}
