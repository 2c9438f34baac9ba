// The PBR colour-pass fragment: the material of the primitive's variant, metallic-roughness
// shading of the frame's directional lights (the key light, under its shadow, and up to three
// more) and of the point lights (the screen-wide ones and the pixel's cluster, or all of them
// while clustering is off), the vertex's local light, the ambient cube and the environment cube
// under the ambient occlusion, and emission. PBR_MASK makes it alpha-tested.
layout(location = 0) in vec3 v_world;
layout(location = 1) in vec3 v_normal;
layout(location = 2) in vec4 v_tangent;
layout(location = 3) in vec2 v_uv;
layout(location = 4) flat in uint v_primitive;
layout(location = 5) flat in uvec3 v_material;
layout(location = 6) in vec3 v_local_light;
layout(location = 7) flat in float v_emissive_strength;
layout(location = 8) in float v_visible;
layout(location = 9) flat in uvec2 v_shadow;
layout(location = 0) out vec4 o_color;

layout(set = 2, binding = 0) uniform sampler2D u_base_color;
layout(set = 2, binding = 1) uniform sampler2D u_normal_map;
layout(set = 2, binding = 2) uniform sampler2D u_metallic_roughness;
layout(set = 2, binding = 3) uniform sampler2D u_emissive;
// Occlusion (red) and the screen-space key-light shadow (green), at half the render size.
layout(set = 2, binding = 4) uniform sampler2D u_visibility;
layout(set = 2, binding = 7) uniform samplerCube u_environment;
// The key light's shadow map at samplers 5 and 6, its block at uniform 0.
#define SHADOW_SAMPLER_BINDING 5
#define SHADOW_UNIFORM_BINDING 0
#include "scene_directional_shadow_sample.glsl"

#define MATERIAL_BINDING 8
#include "scene_pbr_material.glsl"

struct Light {
    vec4 position_radius;
    vec4 color;
};
layout(std430, set = 2, binding = 10) readonly buffer PointLights { Light l[]; } point_lights;
layout(std430, set = 2, binding = 11) readonly buffer ClusterHeaders { uvec2 h[]; } cluster_headers;
layout(std430, set = 2, binding = 12) readonly buffer ClusterIndices { uint i[]; } cluster_indices;

// The frame's lighting block (368 bytes). The ambient cube's faces are +X, -X, +Y, -Y (the four
// sides), +Z (the ceiling) and -Z (the floor) of the world; directions point towards the light.
layout(set = 3, binding = 1, std140) uniform Lighting {
    vec4 tuning;  // intensity, specular multiplier, spare, diffuse wrap
    vec4 ao_a;    // 0, SSAO intensity, power, render width
    vec4 ao_b;    // render height, SSAO direct value, specular geometry adaptation, 0
    vec4 camera_position;
    vec4 key_direction;
    vec4 key_color;  // linear, times the light's intensity
    vec4 ambient[6];
    vec4 directions[3];
    vec4 colors[3];
    vec4 point_params;
    vec4 environment;  // x: intensity, 0 without an environment map
    vec4 environment_rotation[3];
} lighting;
#define CLUSTER_SET 3
#define CLUSTER_BINDING 2
#include "scene_cluster_uniform.glsl"

const float PI = 3.14159265;

struct Surface {
    vec3 position, normal, view, albedo, f0;
    float roughness, metallic;
};

// The specular lobe every light shares: distribution, geometry and Fresnel over the usual
// denominator; the Fresnel term goes back for the diffuse share.
vec3 specular_lobe(Surface s, vec3 l, float n_dot_l, out vec3 fresnel)
{
    vec3 h = normalize(l + s.view);
    float n_dot_v = max(dot(s.normal, s.view), 1e-4), n_dot_h = max(dot(s.normal, h), 0.0);
    float a = max(s.roughness * s.roughness, 1e-3), a2 = a * a;
    float denom = n_dot_h * n_dot_h * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * denom * denom);
    float k = (s.roughness + 1.0) * (s.roughness + 1.0) / 8.0;
    float geometry = (n_dot_v / (n_dot_v * (1.0 - k) + k)) * (n_dot_l / (n_dot_l * (1.0 - k) + k));
    fresnel = s.f0 + (1.0 - s.f0) * pow(1.0 - max(dot(h, s.view), 0.0), 5.0);
    return distribution * geometry * fresnel / (4.0 * n_dot_v * n_dot_l + 1e-4);
}

// The light a point light brings to a surface d away. The game's light values are strengths at
// the minimum distance (point_params.x): the light falls off with the square of the distance beyond
// it, and no single light brings more than the cap (point_params.w) in any channel, so an explosion
// beside a wall lights it without washing the whole view out. A zero record leaves the colour as is.
vec3 point_light_arriving(vec3 color, float d)
{
    float near = lighting.point_params.x, cap = lighting.point_params.w;
    if (near > 0.0 && d > near) color *= (near * near) / (d * d);
    float top = max(color.r, max(color.g, color.b));
    if (cap > 0.0 && top > cap) color *= cap / top;
    return color;
}

// A point light inside its range window: the diffuse wrapped by the record's diffuse wrap
// (point_params.z, 0 to 1) so that it reaches past the terminator as a directional light's wrap
// does, and the specular lobe times the record's specular weight (point_params.y), 0 leaving the
// diffuse alone. Without a record (no minimum distance) the lobe is whole and nothing is wrapped.
vec3 shade_point(Surface s, Light light)
{
    vec3 to_light = light.position_radius.xyz - s.position;
    float d = length(to_light), r = light.position_radius.w;
    if (r <= 0.0 || d >= r) return vec3(0.0);
    vec3 l = to_light / max(d, 1e-6);
    bool recorded = lighting.point_params.x > 0.0;
    float wrap = recorded ? clamp(lighting.point_params.z, 0.0, 1.0) : 0.0;
    float weight = recorded ? max(lighting.point_params.y, 0.0) : 1.0;
    float n_dot_l_raw = dot(s.normal, l);
    float diffuse_term = max((n_dot_l_raw + wrap) / (1.0 + wrap), 0.0);
    if (diffuse_term <= 0.0) return vec3(0.0);
    float n_dot_l = max(n_dot_l_raw, 0.0);
    float x = d / r, window = (1.0 - x * x) * (1.0 - x * x);
    vec3 fresnel;
    vec3 specular = specular_lobe(s, l, n_dot_l, fresnel) * n_dot_l;
    vec3 diffuse = (1.0 - fresnel) * (1.0 - s.metallic) * s.albedo * diffuse_term;
    // Diffuse is scaled so that a white surface facing a light at its centre returns its colour.
    return (diffuse + specular * PI * weight) * point_light_arriving(light.color.rgb * window, d);
}

// A directional light: wrapped diffuse (the tuning's wrap lets the light reach a little past the
// terminator) and the same specular lobe as the point lights, times the specular multiplier.
vec3 shade_directional(Surface s, vec3 direction, vec3 color)
{
    float len = length(direction);
    if (len <= 1e-4 || dot(color, color) <= 0.0) return vec3(0.0);
    vec3 l = direction / len;
    float wrap = clamp(lighting.tuning.w, 0.0, 1.0);
    float n_dot_l_raw = dot(s.normal, l);
    float diffuse_term = max((n_dot_l_raw + wrap) / (1.0 + wrap), 0.0);
    if (diffuse_term <= 0.0) return vec3(0.0);
    float n_dot_l = max(n_dot_l_raw, 0.0);
    vec3 fresnel;
    vec3 specular = specular_lobe(s, l, n_dot_l, fresnel) * n_dot_l;
    vec3 diffuse = (1.0 - fresnel) * (1.0 - s.metallic) * s.albedo * diffuse_term;
    return (diffuse + specular * PI * lighting.tuning.y) * color;
}

vec3 directional_lights_at(Surface s, float key_shadow)
{
    vec3 sum = shade_directional(s, lighting.key_direction.xyz, lighting.key_color.rgb) * key_shadow;
    for (int i = 0; i < 3; ++i) sum += shade_directional(s, lighting.directions[i].xyz, lighting.colors[i].rgb);
    return sum * max(lighting.tuning.x, 0.0);
}

// The ambient cube at a normal: each axis's face weighted by the square of that component.
vec3 ambient_at(vec3 n)
{
    vec3 w = n * n;
    return w.x * (n.x >= 0.0 ? lighting.ambient[0].rgb : lighting.ambient[1].rgb) +
           w.y * (n.y >= 0.0 ? lighting.ambient[2].rgb : lighting.ambient[3].rgb) +
           w.z * (n.z >= 0.0 ? lighting.ambient[4].rgb : lighting.ambient[5].rgb);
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
    if (texture_present(m.transforms[0])) base *= material_texture(u_base_color, m.transforms[0], v_uv);
#ifdef PBR_MASK
    if (base.a < m.params.z) discard;
#endif
    vec3 n = normalize(v_normal);
    if ((m.flags.x & MATERIAL_NORMAL_MAP) != 0u) {
        vec3 t = normalize(v_tangent.xyz - n * dot(n, v_tangent.xyz));
        vec3 b = cross(n, t) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
        vec3 tangent_normal = material_texture(u_normal_map, m.transforms[1], v_uv).xyz * 2.0 - 1.0;
        n = normalize(mat3(t, b, n) * tangent_normal);
    }
    float metallic = m.params.x, roughness = m.params.y;
    if ((m.flags.x & MATERIAL_MR_MAP) != 0u) {
        vec4 mr = material_texture(u_metallic_roughness, m.transforms[2], v_uv);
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

    // The visibility target covers the render target at half its size.
    vec2 visibility_uv = gl_FragCoord.xy / (2.0 * vec2(textureSize(u_visibility, 0)));
    vec2 visibility = textureSize(u_visibility, 0).x > 1 ? texture(u_visibility, visibility_uv).rg : vec2(1.0);
    float occlusion = clamp(1.0 - max(lighting.ao_a.y, 0.0) * (1.0 - pow(visibility.x, max(lighting.ao_a.z, 0.01))),
                            0.0, 1.0);
    float key_shadow = 1.0;
    if (v_shadow.x != 0u) key_shadow = v_shadow.y != 0u ? visibility.y : shadow_visibility(v_world, normalize(v_normal));
    vec3 ambient_light = ambient_at(n);
    if (lighting.environment.x > 0.0) {
        mat3 rotation = mat3(lighting.environment_rotation[0].xyz, lighting.environment_rotation[1].xyz,
                             lighting.environment_rotation[2].xyz);
        // The rows rotate the world normal into the cube's frame (GLSL matrices take columns).
        ambient_light += texture(u_environment, transpose(rotation) * n).rgb * lighting.environment.x;
    }
    vec3 ambient = s.albedo * (1.0 - s.metallic) * ambient_light * occlusion;
    // The direct light takes the occlusion only in the configured share.
    float direct_occlusion = mix(1.0, occlusion, clamp(lighting.ao_b.y, 0.0, 1.0));
    vec3 color = (directional_lights_at(s, key_shadow) + point_lights_at(s)) * direct_occlusion +
                 s.albedo * v_local_light + ambient;
    color *= shadow_cascade_tint(v_world);

    vec3 emissive = m.emissive.rgb * m.emissive.w;
    if ((m.flags.x & MATERIAL_EMISSIVE_MAP) != 0u) {
        vec4 e = material_texture(u_emissive, m.transforms[3], v_uv);
        emissive *= (m.flags.x & MATERIAL_LEGACY_EMISSIVE) != 0u ? e.rgb * e.a : e.rgb;
    }
    color += emissive * v_emissive_strength;
    // Only blended materials are see-through.
    o_color = vec4(color, (m.flags.x & MATERIAL_BLEND) != 0u ? base.a : 1.0);
}
