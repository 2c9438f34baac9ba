// A shadow caster's vertex: moved by its component's mesh-table transform and the model matrix
// into the cascade's light space. Hidden components leave the clip volume; depth beyond the
// map's range is clamped, so casters outside it still shade what lies behind them.
layout(set = 1, binding = 0, std140) uniform ShadowDraw {
    layout(row_major) mat4 light;
    layout(row_major) mat4 model;
    int table;
    int material_base;
    int variant_stride;
    int material_count;
} u;

layout(std430, set = 0, binding = 0) readonly buffer MeshTables { float f[]; } mesh_tables;

#include "scene_mesh_table.glsl"

vec4 shadow_place(vec3 position, float component_index)
{
    uint component = uint(clamp(component_index, 0.0, 49.0));
    uint base = uint(u.table) * MESH_TABLE_FLOATS;
    if (mesh_tables.f[base + MESH_TABLE_VISIBLE + component] < 0.5) return vec4(2.0, 2.0, 2.0, 1.0);
    vec4 p = u.light * (u.model * vec4(mesh_table_apply(base, component, vec4(position, 1.0)), 1.0));
    p.z = clamp(p.z, 0.0, 1.0);
    return p;
}
