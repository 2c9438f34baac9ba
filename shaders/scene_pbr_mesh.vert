#version 450
#extension GL_GOOGLE_include_directive : require
// A mesh vertex of the colour passes: moved by its component's mesh-table transform and the
// model matrix; the instance's local lights are summed here as diffuse light.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in float a_component;
layout(location = 5) in uint a_primitive;
layout(location = 0) out vec3 v_world;
layout(location = 1) out vec3 v_normal;
layout(location = 2) out vec4 v_tangent;
layout(location = 3) out vec2 v_uv;
layout(location = 4) flat out uint v_primitive;
layout(location = 5) flat out uvec3 v_material;
layout(location = 6) out vec3 v_local_light;
layout(location = 7) flat out float v_emissive_strength;
layout(location = 8) out float v_visible;
layout(location = 9) flat out uvec2 v_shadow;  // receives shadows, reads the screen-space shadow

#include "scene_pbr_instance.glsl"

struct Light {
    vec4 position_radius;
    vec4 color;
};
layout(std430, set = 0, binding = 1) readonly buffer LocalLights { Light l[]; } local_lights;

void main()
{
    uint component = mesh_component(a_component);
    uint base = u.table * MESH_TABLE_FLOATS;
    vec3 local = mesh_table_apply(base, component, vec4(a_position, 1.0));
    vec4 world = u.model * vec4(local, 1.0);
    mat3 model3 = mat3(u.model);
    vec3 n = normalize(model3 * mesh_table_rotate(base, component, a_normal));
    v_world = world.xyz;
    v_normal = n;
    v_tangent = vec4(normalize(model3 * mesh_table_rotate(base, component, a_tangent.xyz) + vec3(1e-6)), a_tangent.w);
    v_uv = a_uv;
    v_primitive = a_primitive;
    v_material = uvec3(u.variant_row, u.rows_per_variant, u.material_count);
    v_emissive_strength = u.emissive_strength;
    v_visible = mesh_tables.f[base + MESH_TABLE_VISIBLE + component];
    v_shadow = uvec2(u.receives_shadows, u.screen_shadow_mask);
    vec3 light = vec3(0.0);
    for (uint i = 0u; i < min(u.light_count, 16u); ++i) {
        Light l = local_lights.l[u.first_light + i];
        vec3 to_light = l.position_radius.xyz - world.xyz;
        float d = length(to_light), r = l.position_radius.w;
        if (r <= 0.0 || d >= r) continue;
        float x = d / r, window = (1.0 - x * x) * (1.0 - x * x);
        light += l.color.rgb * window * max(dot(n, to_light / max(d, 1e-6)), 0.0);
    }
    v_local_light = light;
    gl_Position = u.jittered_view_proj * world;
}
