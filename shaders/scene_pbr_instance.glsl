// The per-instance uniform of every PBR draw (vertex uniform slot 0).
layout(set = 1, binding = 0, std140) uniform Instance {
    layout(row_major) mat4 jittered_view_proj;
    layout(row_major) mat4 view_proj;
    layout(row_major) mat4 model;
    uint variant_row;  // the instance's variant times the rows per variant
    uint rows_per_variant;
    uint material_count;
    uint velocity;  // 1 when camera motion counts in the velocity
    float emissive_strength;
    uint receives_shadows;
    uint screen_shadow_mask;
    uint table;
    uint prev_table;
    uint first_light;
    uint light_count;
    uint zero;
    layout(row_major) mat4 prev_view_proj;
    layout(row_major) mat4 prev_model;
} u;

layout(std430, set = 0, binding = 0) readonly buffer MeshTables { float f[]; } mesh_tables;

#include "scene_mesh_table.glsl"

// A vertex moved by its component's transform: the position, and the normal-like vector `n`.
vec3 mesh_table_rotate(uint base, uint component, vec3 n) { return mesh_table_apply(base, component, vec4(n, 0.0)); }

uint mesh_component(float index) { return uint(clamp(index, 0.0, 49.0)); }
