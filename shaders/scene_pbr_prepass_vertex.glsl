// The prepass vertex: the position now and in the previous frame (through the previous model
// matrix and mesh table, and the previous camera when camera motion counts), the normal, and
// for the alpha-tested and stamped ranges the texture coordinate and material.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in float a_component;
#ifdef PBR_PRIMITIVE
layout(location = 5) in uint a_primitive;
#endif
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec4 v_current;
layout(location = 2) out vec4 v_previous;
layout(location = 3) out vec2 v_uv;
layout(location = 4) flat out uint v_primitive;
layout(location = 5) flat out uvec3 v_material;
layout(location = 6) out float v_visible;

#include "scene_pbr_instance.glsl"

void main()
{
    uint component = mesh_component(a_component);
    uint base = u.table * MESH_TABLE_FLOATS, prev_base = u.prev_table * MESH_TABLE_FLOATS;
    vec4 world = u.model * vec4(mesh_table_apply(base, component, vec4(a_position, 1.0)), 1.0);
    vec4 prev_world = u.prev_model * vec4(mesh_table_apply(prev_base, component, vec4(a_position, 1.0)), 1.0);
    v_normal = normalize(mat3(u.model) * mesh_table_rotate(base, component, a_normal));
    v_current = u.view_proj * world;
    v_previous = (u.velocity != 0u ? u.prev_view_proj : u.view_proj) * prev_world;
    v_uv = a_uv;
#ifdef PBR_PRIMITIVE
    v_primitive = a_primitive;
#else
    v_primitive = 0u;
#endif
    v_material = uvec3(u.variant_row, u.rows_per_variant, u.material_count);
    v_visible = mesh_tables.f[base + MESH_TABLE_VISIBLE + component];
    gl_Position = u.jittered_view_proj * world;
}
