#version 450
#extension GL_GOOGLE_include_directive : require
// A mesh overlay's vertex: moved by its component's transform in the model's mesh table, then by
// the model matrix, then projected; pulled toward the camera by the vertex parameter, in percent
// of its distance, so that a mark lying on the hull wins the depth test against it.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in float a_mesh_index;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out float v_visible;

layout(std430, set = 0, binding = 0) readonly buffer MeshTables { float f[]; } mesh_tables;

layout(set = 1, binding = 0, std140) uniform Overlay {
    layout(row_major) mat4 view_proj;
    layout(row_major) mat4 model;
    vec4 param;   // x: the overlay's vertex parameter
    uvec4 table;  // x: the mesh-table index
} u;

#include "scene_mesh_table.glsl"

void main()
{
    uint component = uint(clamp(a_mesh_index, 0.0, 49.0));
    uint base = u.table.x * MESH_TABLE_FLOATS;
    vec3 local = mesh_table_apply(base, component, vec4(a_position, 1.0));
    v_uv = a_uv;
    v_visible = mesh_tables.f[base + MESH_TABLE_VISIBLE + component];
    gl_Position = u.view_proj * (u.model * vec4(local, 1.0));
    // Reversed depth: a larger depth is nearer.
    gl_Position.z *= 1.0 + u.param.x * 0.01;
}
