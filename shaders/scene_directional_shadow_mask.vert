#version 450
#extension GL_GOOGLE_include_directive : require
// Alpha-tested shadow casters: the texture coordinate and material for the cut-out.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in float a_component;
layout(location = 3) in uint a_primitive;
layout(location = 0) out vec2 v_uv;
layout(location = 1) flat out uint v_primitive;
layout(location = 2) flat out uvec3 v_material;

#include "scene_directional_shadow_draw.glsl"

void main()
{
    v_uv = a_uv;
    v_primitive = a_primitive;
    v_material = uvec3(uint(u.material_base), uint(u.variant_stride), uint(u.material_count));
    gl_Position = shadow_place(a_position, a_component);
}
